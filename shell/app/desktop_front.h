// The desktop's side of an order: its reports shown in the status windows
// and message boxes, its questions asked in the dialogs, exactly as the
// windows have always shown and asked them.
#pragma once

#include <string>
#include <vector>

#include "base/dialog_helpers.h"
#include "base/messages.h"
#include "frontend/order_progress.h"
#include "frontend/order_questions.h"
#include "shell/app/status_window.h"

namespace shell {

class DesktopFront final : public frontend::OrderProgress, public frontend::OrderQuestions {
 public:
  DesktopFront(Desktop& desktop, Messenger& messenger)
      : desktop_(desktop), messenger_(messenger), status_(desktop, messenger) {}
  ~DesktopFront() override { CloseStage(); }

  void Tell(const frontend::Notice& notice) override;
  bool StageBegan(frontend::Stage stage) override;
  void StageText(const std::string& text) override;
  bool Serve(int wait_ms) override;
  void StageEnded() override { CloseStage(); }
  void ConversionFailed(const std::vector<std::string>& lines) override;
  frontend::CallDisplay& Call() override { return status_; }
  void CallSummary(const std::string& destination, const std::string& shown,
                   const std::vector<std::string>& failures) override;
  void OrderEnded(const frontend::OrderEnd& end) override;

  frontend::Answer ReplaceEarlierOrder(const std::string& directory,
                                       const std::string& listed) override;
  frontend::Answer SendAnyway(const std::vector<std::string>& failed,
                              const std::vector<std::string>& warned) override;
  frontend::Answer SendGrown(const std::string& converted, const std::string& documents,
                             const std::string& time) override;
  frontend::Answer DeliveryDirectory(const std::string& offered,
                                     const frontend::DirectoryCheck& check) override;

  StatusWindow& status_window() { return status_; }

 private:
  void CloseStage();
  // Slides That May Not Image over the lines: true for Send Anyway, which
  // may_send_anyway offers.
  bool ListFilesThatMayNotImage(const std::vector<std::string>& lines, bool may_send_anyway);
  void Show(platform::WindowHandle owner, const frontend::Notice& notice);

  Desktop& desktop_;
  Messenger& messenger_;
  StatusWindow status_;  // the call's, and the compression's
  // The conversion's and the check's status window (DLG_PREFLIGHTSTAT).
  platform::Window* checks_ = nullptr;
  bool cancelled_ = false;  // the stage's Cancel
  bool compressing_ = false;
};

}  // namespace shell
