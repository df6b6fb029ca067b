// A user interface for tests: every message box is recorded, and answered with
// the next scripted answer or, when none is left, with its default button.
#pragma once

#include <deque>
#include <vector>

#include "platform/user_interface.h"

namespace platform {

class RecordingUserInterface final : public UserInterface {
 public:
  int MessageBox(const MessageBoxRequest& request) override {
    shown.push_back(request);
    if (!answers.empty()) {
      int answer = answers.front();
      answers.pop_front();
      return answer;
    }
    if (request.buttons == MessageButtons::kOkCancel && request.default_button == 2)
      return kIdCancel;
    return kIdOk;
  }

  std::vector<MessageBoxRequest> shown;
  std::deque<int> answers;
};

}  // namespace platform
