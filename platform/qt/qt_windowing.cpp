/*
 * Keeps the windows in a map by handle and runs them on Qt's event loop. Creating a window
 * registers it, builds its widgets and, for a dialog, delivers kInitDialog; destroying it erases
 * the map entry that owns it. Modal dialogs nest an event loop inside the caller, so timers and
 * other windows' events can run in the middle of a call. Handle 0 means no window, and
 * main_handle_ stands in as owner where none is given. A terminating signal travels through a pipe
 * into the loop, which then closes the windows step by step.
 */
#include "platform/qt/qt_windowing.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileDialog>
#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/qt/qt_window.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace platform {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A signal handler may only write: the loop reads the note from the pipe.
int terminate_note = -1;

// The pipe does not block, so when it is full the byte is dropped and the handler still returns at
// once; the unread bytes wake the loop anyway.
extern "C" void NoteTerminate(int signal) {
  char note = static_cast<char>(signal);
  (void)!::write(terminate_note, &note, 1);
}

}  // namespace

// A second call does nothing, and if no pipe can be made the signals keep their former handling.
// The handlers are installed last because NoteTerminate needs terminate_note to be set.
void QtWindowing::EndOnTerminate() {
  int notes[2];
  if (terminate_notifier_ || ::pipe2(notes, O_CLOEXEC | O_NONBLOCK) != 0) return;
  terminate_note = notes[1];
  terminate_notifier_ = std::make_unique<QSocketNotifier>(notes[0], QSocketNotifier::Read);
  QObject::connect(terminate_notifier_.get(), &QSocketNotifier::activated, [this, notes] {
    char note;
    // Empties the pipe, since the notifier would fire again for as long as a byte stays unread.
    while (::read(notes[0], &note, 1) == 1) {
    }
    // ending_ stays set once the end has begun, so further signals do not start it again.
    if (ending_) return;
    ending_ = std::make_unique<QTimer>();
    QObject::connect(ending_.get(), &QTimer::timeout, [this] { EndStep(); });
    ending_->start(50);
    EndStep();
  });
  struct sigaction action {};
  action.sa_handler = NoteTerminate;
  ::sigemptyset(&action.sa_mask);
  // System calls that the signal interrupts are resumed where possible instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

// Takes at most one action per tick, then returns to the loop so that nested dialogs and
// procedures can unwind before the next look at windows_.
void QtWindowing::EndStep() {
  // A status window's Cancel ends its order, the preview's hides it; each
  // goes once its owner is done with it.
  for (auto& [handle, window] : windows_)
    if (window->kind() == QtWindow::Kind::kModeless && cancelled_.insert(handle).second) {
      // The handle went into cancelled_ before this call, so a tick that runs inside Deliver does
      // not cancel the same window twice. The return matters too: the procedure may change
      // windows_, which would invalidate the iteration.
      window->Deliver(Message{MessageKind::kCommand, kIdCancel, kButtonClicked});
      return;
    }
  // With dialogs stacked, each tick closes the active one; the one below it is found on a later
  // tick.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->close();
    return;
  }
  for (const auto& [handle, window] : windows_)
    if (window->kind() == QtWindow::Kind::kModeless) return;  // the order is still ending
  ending_->stop();
  PostClose(main_handle_);
}

// QApplication keeps a reference to argc, so both arguments must outlive this object.
QtWindowing::QtWindowing(int& argc, char** argv)
    : application_(std::make_unique<QApplication>(argc, argv)) {
  QApplication::setApplicationName("tozuk");
  // Closing the last window does not end the loop; PostQuit does.
  QApplication::setQuitOnLastWindowClosed(false);
  // The session manager asks before the desktop session ends; a running
  // transmission refuses.
  QObject::connect(application_.get(), &QGuiApplication::commitDataRequest,
                   [this](QSessionManager& manager) {
                     auto it = windows_.find(main_handle_);
                     if (it == windows_.end()) return;
                     if (it->second->Deliver(Message{MessageKind::kQueryEndSession}) == 0 &&
                         manager.allowsInteraction())
                       manager.cancel();
                   });
}

// Widgets must be destroyed while the QApplication still exists, so the windows go first.
QtWindowing::~QtWindowing() {
  windows_.clear();
  application_.reset();
}

// The map takes ownership; the returned pointer is good until DestroyWindow erases the entry.
QtWindow* QtWindowing::Register(std::unique_ptr<QtWindow> window) {
  QtWindow* raw = window.get();
  windows_[raw->handle()] = std::move(window);
  return raw;
}

// Owner 0 means the active window, or else the main one. A handle that is not 0 but unknown yields
// null, with no such fallback.
QWidget* QtWindowing::OwnerWidget(WindowHandle owner) {
  if (owner == 0) {
    if (QWidget* active = QApplication::activeWindow()) return active;
    owner = main_handle_;
  }
  auto it = windows_.find(owner);
  return it == windows_.end() ? nullptr : it->second->widget();
}

QWidget* QtWindowing::WidgetOf(WindowHandle handle) {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : it->second->widget();
}

// The pointer stays good while other classes are added, as map nodes do not move; registering the
// same name again replaces the procedure behind it.
const PaintProcedure* QtWindowing::WindowClass(const std::string& name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : &it->second;
}

int QtWindowing::MessageBox(const MessageBoxRequest& request) {
  QMessageBox box(OwnerWidget(request.owner));
  box.setText(ToQt(request.text));
  box.setWindowTitle(request.caption ? ToQt(*request.caption) : QString("ToZUK"));
  box.setIcon(request.icon == MessageIcon::kExclamation ? QMessageBox::Warning
              : request.icon == MessageIcon::kQuestion  ? QMessageBox::Question
                                                        : QMessageBox::NoIcon);
  bool yes_no = request.buttons == MessageButtons::kYesNo;
  QPushButton* ok = box.addButton(yes_no ? QMessageBox::Yes : QMessageBox::Ok);
  QPushButton* cancel = nullptr;
  if (request.buttons != MessageButtons::kOk)
    cancel = box.addButton(yes_no ? QMessageBox::No : QMessageBox::Cancel);
  // A request for button 2 counts only if there is a second button; a plain OK box keeps OK as its
  // default.
  box.setDefaultButton(cancel != nullptr && request.default_button == 2 ? cancel : ok);
  // Escape or closing the box counts as the second button, so a kYesNo box then returns kIdNo.
  if (cancel != nullptr) box.setEscapeButton(cancel);
  box.exec();
  // Without the null test, a box with no second button and no clicked button would compare null
  // with null and report Cancel.
  bool second = box.clickedButton() == cancel && cancel != nullptr;
  if (yes_no) return second ? kIdNo : kIdYes;
  return second ? kIdCancel : kIdOk;
}

void QtWindowing::RegisterWindowClass(const std::string& name, PaintProcedure paint) {
  classes_[name] = std::move(paint);
}

// Returns only after the dialog has ended. With owner 0 the widget's parent may be another active
// window, while the handle recorded as owner is the main window's.
intptr_t QtWindowing::RunModalDialog(const DialogTemplate& dialog, Procedure procedure,
                                     WindowHandle owner) {
  QWidget* owner_widget = OwnerWidget(owner);
  WindowHandle owner_handle = owner != 0 ? owner : main_handle_;
  QtWindow* window = Register(std::make_unique<QtWindow>(*this, next_handle_++, owner_handle,
                                                         QtWindow::Kind::kModal, procedure));
  window->BuildDialog(dialog, owner_widget);
  window->Deliver(Message{MessageKind::kInitDialog});
  intptr_t result = 0;
  // The procedure may end the dialog during kInitDialog; exec() would then wait for an end that
  // has already happened.
  if (!window->ended()) {
    auto* frame = static_cast<QDialog*>(window->widget());
    // The zero timer fires once exec() runs its loop, so the focus is applied after the dialog is
    // shown.
    QTimer::singleShot(0, frame, [window] { window->ApplyPendingFocus(); });
    frame->exec();
  }
  // The result is read first because DestroyWindow frees the window.
  result = window->result();
  DestroyWindow(window);
  return result;
}

Window* QtWindowing::CreateModelessDialog(const DialogTemplate& dialog, Procedure procedure,
                                          WindowHandle owner) {
  auto kind = dialog.child ? QtWindow::Kind::kChild : QtWindow::Kind::kModeless;
  QtWindow* window =
      Register(std::make_unique<QtWindow>(*this, next_handle_++, owner, kind, procedure));
  QWidget* parent = nullptr;
  if (auto it = windows_.find(owner); it != windows_.end()) {
    parent = it->second->widget();
    // The cast is unchecked: the owner of a child dialog must be a window whose widget is a
    // QMainWindow.
    if (dialog.child) parent = static_cast<QMainWindow*>(parent)->centralWidget();
  }
  window->BuildDialog(dialog, parent);
  window->Deliver(Message{MessageKind::kInitDialog});
  return window;
}

// Frees the window, so no pointer to it may be used afterwards; null is ignored.
void QtWindowing::DestroyWindow(Window* window) {
  if (window == nullptr) return;
  windows_.erase(window->handle());
}

Window* QtWindowing::CreateMainWindow(const MainWindowTemplate& main_template,
                                      Procedure procedure) {
  QtWindow* window = Register(
      std::make_unique<QtWindow>(*this, next_handle_++, 0, QtWindow::Kind::kMain, procedure));
  window->BuildMain(main_template);
  // Makes this window the fallback owner and the one that EndStep and the session manager address.
  main_handle_ = window->handle();
  return window;
}

Window* QtWindowing::FindWindow(WindowHandle handle) {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : it->second.get();
}

void QtWindowing::PostClose(WindowHandle handle) {
  QWidget* widget = WidgetOf(handle);
  // Queued, so the close runs from the event loop after the caller has returned, not inside its
  // call.
  if (widget != nullptr) QMetaObject::invokeMethod(widget, "close", Qt::QueuedConnection);
}

int QtWindowing::RunMessageLoop() { return QApplication::exec(); }

// QApplication::exit does nothing while no loop is running, so the call is put off until events
// are processed.
void QtWindowing::PostQuit(int code) {
  QTimer::singleShot(0, application_.get(), [code] { QApplication::exit(code); });
}

void QtWindowing::PumpMessages() { QApplication::processEvents(QEventLoop::AllEvents); }

// Sleeps until some event arrives, at most ms; the local timer dies on return, so an early wake-up
// leaves no stray tick.
void QtWindowing::WaitForInput(int ms) {
  // The timer's event ends the wait at the latest.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(ms);
  QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// The task first runs after 100 ms and then at that interval, until RemoveBackgroundTask deletes
// its timer by id.
BackgroundTask QtWindowing::AddBackgroundTask(std::function<void()> task) {
  // Timers run in nested event loops too: modal dialogs and the pumps.
  auto timer = std::make_unique<QTimer>();
  QObject::connect(timer.get(), &QTimer::timeout, std::move(task));
  timer->start(100);
  int id = next_task_++;
  background_[id] = std::move(timer);
  return BackgroundTask(*this, id);
}

void QtWindowing::RemoveBackgroundTask(int id) { background_.erase(id); }

// Qt stacks override cursors, so the flag keeps at most one pushed. Callers nest by restoring the
// returned value: an inner call with true returns true, and setting that again leaves the outer
// wait cursor in place.
bool QtWindowing::SetWaitCursor(bool wait) {
  bool previous = wait_cursor_;
  if (wait && !wait_cursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!wait && wait_cursor_) QApplication::restoreOverrideCursor();
  wait_cursor_ = wait;
  return previous;
}

bool QtWindowing::SetClipboardText(std::string_view text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  clipboard->setText(ToQt(text));
  return true;
}

bool QtWindowing::HasActiveWindow() const { return QApplication::activeWindow() != nullptr; }

void QtWindowing::Notify(const std::string& summary, const std::string& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // The argument types are part of the D-Bus signature: 0u travels as an unsigned and -1 as a
  // signed 32-bit integer.
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                     "/org/freedesktop/Notifications",
                                                     "org.freedesktop.Notifications", "Notify");
  // Application, no notification to replace, icon, texts, no actions, no
  // hints, the server's own time-out; nobody waits for the answer.
  call << QString("ToZUK") << 0u << QString("tozuk") << ToQt(summary) << ToQt(body) << QStringList()
       << QVariantMap() << -1;
  bus.call(call, QDBus::NoBlock);
}

void QtWindowing::RequestAttention(WindowHandle window) {
  if (QWidget* widget = WidgetOf(window)) QApplication::alert(widget);
}

// One directory is watched for one window at a time; an empty name ends the watch. The handler
// reads watching_ when it fires, so it is connected only once.
void QtWindowing::WatchDirectory(WindowHandle window, const std::string& directory) {
  if (!watcher_) {
    watcher_ = std::make_unique<QFileSystemWatcher>();
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, [this] {
      auto found = windows_.find(watching_);
      if (found != windows_.end()) found->second->Deliver(Message{MessageKind::kDirectoryChanged});
    });
  }
  // Each scan names its directory: one already watched stays so, missing
  // nothing that comes in between.
  QString path = ToQt(directory);
  // Qt drops a directory that was deleted from its list, so the comparison then fails and the path
  // is added anew.
  if (window == watching_ && watcher_->directories() == QStringList{path}) return;
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  watching_ = window;
  if (!directory.empty()) watcher_->addPath(path);
}

std::optional<std::string> QtWindowing::ChooseDirectory(WindowHandle owner,
                                                        const std::string& title,
                                                        const std::string& start) {
  // The platform's native chooser where it has one (a portal, the desktop's
  // own dialog), Qt's otherwise.
  QString chosen = QFileDialog::getExistingDirectory(WidgetOf(owner), ToQt(title), ToQt(start),
                                                     QFileDialog::ShowDirsOnly);
  // An empty path means the user cancelled.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

Size QtWindowing::ScreenSize() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {1024, 768};
  QRect geometry = screen->availableGeometry();
  return {geometry.width(), geometry.height()};
}

Rect QtWindowing::AvailableArea() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {0, 0, 1024, 768};
  QRect area = screen->availableGeometry();
  // right and bottom lie just past the area: left 0 and width 1920 give 1920, where QRect::right()
  // would give 1919.
  return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

}  // namespace platform

namespace platform {

// Null only releases the mouse. captured_ is a plain pointer, so the capture must be released
// before its window is destroyed.
void QtWindowing::CaptureMouse(Window* window) {
  if (captured_ != nullptr) captured_->releaseMouse();
  captured_ = window != nullptr ? WidgetOf(window->handle()) : nullptr;
  if (captured_ != nullptr) captured_->grabMouse();
}

}  // namespace platform
