/*
 * Turns Qt's events for frames, the client area, painted windows and list rows into the messages,
 * commands and callbacks of the platform's windows. Closing is decided by the window's procedure:
 * the frames ask it first and let Qt close only as it answers. List rows are drawn by
 * TabStopDelegate, whose Place works out the position and shortened text of each part for both
 * painting and tooltips, so a tooltip shows just what the row had to cut.
 */
#include "platform/qt/qt_widgets.h"

#include "platform/qt/qt_guard.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QToolTip>
#include <QUrl>
#include <algorithm>

#include "platform/qt/qt_painter.h"
#include "platform/qt/qt_window.h"

namespace platform {

// Qt sees only the keys the window did not handle.
void DialogFrame::keyPressEvent(QKeyEvent* event) {
  if (!window_.HandleDialogKey(event->key())) QDialog::keyPressEvent(event);
}

void DialogFrame::closeEvent(QCloseEvent* event) {
  // The close box means Cancel; the dialog ends only when its procedure says so.
  if (!window_.ended()) {
    event->ignore();
    window_.Command(kIdCancel, kButtonClicked, false);
    return;
  }
  QDialog::closeEvent(event);
}

// QDialog calls this for Escape and when it closes; until the procedure has ended the dialog,
// neither may hide it.
void DialogFrame::reject() {
  if (window_.ended()) QDialog::reject();
}

void ChildFrame::keyPressEvent(QKeyEvent* event) {
  if (!window_.HandleDialogKey(event->key())) QWidget::keyPressEvent(event);
}

// An answer of 1 keeps the window open. Any other answer lets it close, and kDestroy follows only
// then.
void MainFrame::closeEvent(QCloseEvent* event) {
  if (window_.Deliver(Message{MessageKind::kClose}) == 1) {
    event->ignore();
    return;
  }
  event->accept();
  window_.Deliver(Message{MessageKind::kDestroy});
}

namespace {

// The local files of a drag; empty when it carries anything else.
std::vector<std::string> DroppedPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    // One address that is not a local file refuses the whole drag, not just that item.
    if (!url.isLocalFile()) return {};
    paths.push_back(url.toLocalFile().toStdString());
  }
  return paths;
}

}  // namespace

void MainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Without this acceptance Qt would not deliver the drop.
  if (!DroppedPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainFrame::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = DroppedPaths(event->mimeData());
  if (paths.empty()) return;
  event->acceptProposedAction();
  Message message{MessageKind::kDropFiles};
  // The message only points at this local vector, which is gone when dropEvent returns.
  message.paths = &paths;
  window_.Deliver(message);
}

bool MainFrame::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) window_.Deliver(Message{MessageKind::kSetFocus});
  return QMainWindow::event(event);
}

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The size sent is the client area's own, but the state is the top-level window's, as only that
  // is maximized or minimized.
  QWidget* top = window();
  int state = top->isMaximized()   ? kSizeMaximized
              : top->isMinimized() ? kSizeMinimized
                                   : kSizeRestored;
  window_.Deliver(Message{MessageKind::kSize, 0, 0, width(), height(), state});
  window_.UpdateMinimumSize();
}

void PaintedWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  QtPainter adapter(painter);
  // Guarded needs a result, so the call returns a 0 that nobody reads. The last argument keeps an
  // error from opening a box in the middle of painting.
  if (paint_)
    Guarded(
        0,
        [&] {
          paint_(adapter, Size{width(), height()});
          return 0;
        },
        false);
}

void PaintedWindow::mousePressEvent(QMouseEvent*) {
  if (click_) click_();
}

QString ElideKeepingExtension(const QFontMetrics& metrics, const QString& text, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  qsizetype dot = text.lastIndexOf('.');
  QString extension = dot > 0 ? text.mid(dot) : QString();
  // The extension counts with its dot, so 2 to 6 means one to five characters after it: ".txt" is
  // kept whole, while a lone final dot or ". Smith" is cut as ordinary text. A dot in first place
  // starts no extension.
  if (extension.size() < 2 || extension.size() > 6 || extension.contains(' '))
    return metrics.elidedText(text, Qt::ElideRight, width);
  QString stem = metrics.elidedText(text.left(dot), Qt::ElideRight,
                                    width - metrics.horizontalAdvance(extension));
  // Too narrow for any of the stem: the front of the name says more.
  if (stem.size() <= 1) return metrics.elidedText(text, Qt::ElideRight, width);
  return stem + extension;
}

std::vector<TabStopDelegate::PlacedPart> TabStopDelegate::Place(const QFontMetrics& metrics,
                                                                const QString& row,
                                                                int width) const {
  auto* list = qobject_cast<const QWidget*>(parent());
  // Stops move right by what the list has gained over its designed width: designed at 300 and now
  // 360 wide, a stop at 100 becomes 160. A narrower list leaves them where they are.
  int extra =
      list != nullptr && designed_width_ > 0 ? std::max(0, list->width() - designed_width_) : 0;
  std::vector<int> stops = stops_;
  for (int& stop : stops) stop += extra;
  auto next_stop = [&](int x) {
    for (int stop : stops)
      if (stop > x) return stop;
    return -1;
  };
  const int gap = metrics.horizontalAdvance(' ');
  std::vector<PlacedPart> placed;
  int x = 0;
  const QStringList parts = row.split('\t');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) {  // a tab: to the next stop right of the text so far
      int next = next_stop(x);
      // Past the last stop, tabs go to multiples of default_stop_: with 32, text ending at 50
      // continues at 64.
      x = next >= 0 ? next : (x / default_stop_ + 1) * default_stop_;
    }
    // A part followed by another ends before the stop the next one starts at.
    int end = width;
    if (i + 1 < parts.size()) {
      // With stops at 100 and 200, a first part starting at 0 is cut to end one space before 100,
      // so the next part still lands on 100 instead of being pushed to 200.
      int stop = next_stop(x);
      if (stop >= 0) end = stop - gap;
    }
    QString shown = ElideKeepingExtension(metrics, parts[i], std::max(0, end - x));
    placed.push_back({x, shown, parts[i]});
    x += metrics.horizontalAdvance(shown);
  }
  return placed;
}

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  QStyleOptionViewItem base = option;
  initStyleOption(&base, index);
  QString text = base.text;
  // The style draws the background and selection without text; the parts are drawn over them
  // below.
  base.text.clear();
  base.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);

  painter->save();
  bool selected = option.state & QStyle::State_Selected;
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  const int left = option.rect.left() + 2;
  // The width is 2 less because the text starts 2 pixels in; helpEvent must pass the same width to
  // find the same cuts.
  for (const PlacedPart& part : Place(QFontMetrics(option.font), text, option.rect.width() - 2))
    painter->drawText(
        QRect(left + part.x, option.rect.top(), option.rect.width(), option.rect.height()),
        Qt::AlignLeft | Qt::AlignVCenter, part.shown);
  painter->restore();
}

bool TabStopDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() == QEvent::ToolTip && index.isValid()) {
    QString whole;
    for (const PlacedPart& part :
         Place(QFontMetrics(option.font), index.data(Qt::DisplayRole).toString(),
               option.rect.width() - 2))
      if (part.shown != part.whole) whole += (whole.isEmpty() ? "" : "\n") + part.whole;
    // Cut parts are shown in full, one to a line; a row with nothing cut hides any tooltip left
    // from another row.
    if (!whole.isEmpty()) {
      QToolTip::showText(event->globalPos(), whole, view->viewport(), option.rect);
      return true;
    }
    QToolTip::hideText();
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace platform
