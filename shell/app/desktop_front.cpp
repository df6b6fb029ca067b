/*
 * Shows an order's progress and asks its questions through message boxes, status windows and modal
 * dialogs. StageBegan opens either the compression window of status_ or the window checks_, and
 * compressing_ records which, so that StageText, Serve and CloseStage turn to the right one.
 * Cancel in either window only sets cancelled_, which Serve returns to its caller after handling
 * the waiting input. Each question runs to its end and its result becomes an Answer.
 */
#include "shell/app/desktop_front.h"

#include "base/paths.h"
#include "base/settings.h"
#include "resources/control_ids.h"
#include "resources/dialogs.h"
#include "resources/string_table.h"
#include "shell/app/transmission_summary.h"

namespace shell {
namespace {

using frontend::Answer;
using platform::Message;
using platform::MessageKind;
using platform::Window;

// An argument the notice lacks becomes an empty one, so Show can pass four whatever the notice
// holds.
TemplateArg Arg(const frontend::Notice& notice, size_t k) {
  return k < notice.args.size() ? TemplateArg(notice.args[k]) : TemplateArg();
}

Answer YesOrNo(bool yes) { return yes ? Answer::kYes : Answer::kNo; }

}  // namespace

void DesktopFront::Show(platform::WindowHandle owner, const frontend::Notice& notice) {
  // Without a text id the notice carries its finished text, which is shown as it is and without
  // the owner.
  if (notice.text_id == 0) {
    messenger_.ShowNote(notice.text);
    return;
  }
  // A note takes a caption and the first argument alone; a warning takes up to four arguments and
  // no caption.
  if (notice.kind == frontend::Notice::Kind::kNote) {
    messenger_.ShowNote(owner, notice.text_id, notice.caption, Arg(notice, 0));
    return;
  }
  messenger_.ShowWarning(owner, notice.text_id, Arg(notice, 0), Arg(notice, 1), Arg(notice, 2),
                         Arg(notice, 3));
}

void DesktopFront::Tell(const frontend::Notice& notice) {
  Show(notice.over_main_window ? desktop_.main_window : 0, notice);
}

bool DesktopFront::StageBegan(frontend::Stage stage) {
  // Cleared here, or a Cancel from an earlier stage would stop this one at its first Serve.
  cancelled_ = false;
  if (stage == frontend::Stage::kCompressing) {
    compressing_ = status_.OpenCompressionStatus([this] { cancelled_ = true; });
    // False when the window did not open; compressing_ is then false too, so nothing later counts
    // on that window. This is the one case in which a stage is refused.
    return compressing_;
  }
  // Without its template the work still runs, unwatched.
  if (const platform::DialogTemplate* found = resources::FindDialog("DLG_PREFLIGHTSTAT"))
    checks_ = desktop_.ui.CreateModelessDialog(
        *found,
        [this](Window&, const Message& message) -> intptr_t {
          if (message.kind != MessageKind::kCommand || message.id != platform::kIdCancel) return 0;
          // The window is not closed here: it stays until the caller has seen the flag through
          // Serve and ends the stage.
          cancelled_ = true;
          return 1;
        },
        desktop_.main_window);
  return true;
}

void DesktopFront::StageText(const std::string& text) {
  if (compressing_) {
    // The window can be missing even while compressing, and the text is then dropped.
    if (status_.window() != nullptr) status_.window()->SetText(resources::kCompressionOutput, text);
  } else if (checks_ != nullptr) {
    checks_->SetText(resources::kPreflightProgress, text);
  }
}

bool DesktopFront::Serve(int wait_ms) {
  // Only compression waits for input, up to wait_ms. The other stages handle what has arrived and
  // go straight back to their work.
  if (compressing_) {
    if (wait_ms > 0) desktop_.ui.WaitForInput(wait_ms);
    status_.Serve(true);
    return cancelled_;
  }
  // A click on Cancel sets cancelled_ while the messages run, so the flag is read after them.
  desktop_.ui.PumpMessages();
  return cancelled_;
}

// Runs at a stage's end and again from the destructor. Flag and pointer are reset, so a second run
// does nothing. The Cancel handlers hold this object's address, so their windows must not outlive
// it.
void DesktopFront::CloseStage() {
  if (compressing_) status_.Close();
  compressing_ = false;
  if (checks_ != nullptr) desktop_.ui.DestroyWindow(checks_);
  checks_ = nullptr;
}

namespace {
constexpr const char* kNotConvertedText =
    "These documents could not be made into PostScript.  Nothing was sent.";
}  // namespace

bool DesktopFront::ListFilesThatMayNotImage(const std::vector<std::string>& lines,
                                            bool may_send_anyway) {
  // The handler may capture by reference because the dialog ends before this method returns. Only
  // Send Anyway ends it with 1; any other result counts as no.
  return RunModalDialog(desktop_, "DLG_PREFLIGHT",
                        [&](Window& dialog, const Message& message) -> intptr_t {
                          if (message.kind == MessageKind::kInitDialog) {
                            CentreDialog(desktop_, dialog);
                            for (const std::string& line : lines)
                              dialog.ListAdd(resources::kPreflightList, line);
                            // With may_send_anyway false the button is disabled, which leaves the
                            // button renamed OK, and that ends the dialog with 0.
                            dialog.Enable(resources::kPreflightSendAnyway, may_send_anyway);
                            // Nothing to answer: what happened is told.
                            if (!may_send_anyway) {
                              dialog.SetText(resources::kPreflightQuestion, kNotConvertedText);
                              dialog.SetText(platform::kIdCancel, "OK");
                            }
                            dialog.SetFocus(platform::kIdCancel);
                            // The focus was set by hand, hence 0; DeliveryDirectory sets none and
                            // returns 1.
                            return 0;
                          }
                          if (message.kind != MessageKind::kCommand) return 0;
                          if (message.id == resources::kPreflightSendAnyway ||
                              message.id == platform::kIdCancel) {
                            dialog.End(message.id == resources::kPreflightSendAnyway ? 1 : 0);
                            return 1;
                          }
                          return 0;
                        }) == 1;
}

void DesktopFront::ConversionFailed(const std::vector<std::string>& lines) {
  // The result means nothing here, as Send Anyway cannot be chosen.
  ListFilesThatMayNotImage(lines, false);
}

void DesktopFront::CallSummary(const std::string& destination, const std::string& shown,
                               const std::vector<std::string>& /*failures: the text holds them*/) {
  ShowTransmissionSummary(desktop_, messenger_, destination, shown);
}

void DesktopFront::OrderEnded(const frontend::OrderEnd& end) {
  // An order that ends while the user works elsewhere is told by the
  // desktop, and the window asks for attention.
  if (desktop_.ui.HasActiveWindow()) return;
  std::string number = end.order_number.value_or("");
  // Delivery is looked at first, so an order that failed is told as not delivered even if it has a
  // number. A delivered one without a number gets the text that does not mention it.
  unsigned text = !end.delivered   ? resources::kTextOrderNotDelivered
                  : number.empty() ? resources::kTextOrderDeliveredWithoutNumber
                                   : resources::kTextOrderDelivered;
  desktop_.ui.Notify(messenger_.FillMessageFrom(text, number), end.destination);
  desktop_.ui.RequestAttention(desktop_.main_window);
}

Answer DesktopFront::ReplaceEarlierOrder(const std::string& directory, const std::string& listed) {
  // Anything but Yes leaves the earlier order alone.
  return YesOrNo(messenger_.AskYesNo(desktop_.main_window, resources::kTextReplaceEarlierOrder, 2,
                                     directory, listed) == platform::kIdYes);
}

Answer DesktopFront::SendAnyway(const std::vector<std::string>& failed,
                                const std::vector<std::string>& warned) {
  // One list, the failed files first. Unlike at the console, warnings alone also bring up the
  // question.
  std::vector<std::string> lines = failed;
  lines.insert(lines.end(), warned.begin(), warned.end());
  return YesOrNo(ListFilesThatMayNotImage(lines, true));
}

Answer DesktopFront::SendGrown(const std::string& converted, const std::string& documents,
                               const std::string& time) {
  return YesOrNo(messenger_.AskYesNo(desktop_.main_window, resources::kTextDocumentsGrew, 2,
                                     converted, documents, time) == platform::kIdYes);
}

Answer DesktopFront::DeliveryDirectory(const std::string& offered,
                                       const frontend::DirectoryCheck& check) {
  // The path is not returned: check is what receives it, so a Yes means that check was given the
  // text and refused nothing.
  return YesOrNo(
      RunModalDialog(desktop_, "DLG_DISKPATH", [&](Window& dialog, const Message& message) {
        if (message.kind == MessageKind::kInitDialog) {
          CentreDialog(desktop_, dialog);
          dialog.SetText(resources::kDiskPathEdit, offered);
          // The lambda names no return type, so all its returns must agree; a bare 1 would be an
          // int and clash with the others where intptr_t is wider.
          return intptr_t{1};
        }
        if (message.kind != MessageKind::kCommand) return intptr_t{0};
        if (message.id == platform::kIdOk) {
          // A refusal shows over the dialog, which stays for another try.
          if (auto refusal = check(dialog.GetText(resources::kDiskPathEdit, kPathSize)))
            Show(dialog.handle(), *refusal);
          else
            dialog.End(1);
          return intptr_t{1};
        }
        if (message.id == resources::kDiskPathBrowse) {
          std::string start = dialog.GetText(resources::kDiskPathEdit, kPathSize);
          // A chooser left without a choice gives nothing, and the typed text stays.
          if (auto chosen = desktop_.ui.ChooseDirectory(dialog.handle(), "Output Directory", start))
            dialog.SetText(resources::kDiskPathEdit, *chosen);
          dialog.SetFocus(platform::kIdOk);
          return intptr_t{1};
        }
        return EndOnCancel(dialog, message.id);
      }) == 1);
}

}  // namespace shell
