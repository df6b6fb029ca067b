// The headless user interface as tests drive it: a script per run of a
// dialog, message boxes recorded with answers given in advance, a hook for
// every pump. A missing control or an unscripted sink error fails the test.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless_windowing.h"

namespace testing_support {

class RecordingSink : public platform::MessageSink {
 public:
  // Answers for the next message boxes, in order; without one a box takes its default.
  std::deque<int> answers;
  std::vector<platform::MessageBoxRequest> shown;

  int Show(const platform::MessageBoxRequest& request) override {
    shown.push_back(request);
    if (answers.empty()) return platform::DefaultAnswer(request);
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Error(std::string_view text) override { ADD_FAILURE() << text; }
};

class ScriptedWindowing : public RecordingSink, public platform::HeadlessWindowing {
 public:
  using Script = Answer;

  ScriptedWindowing() : HeadlessWindowing(static_cast<RecordingSink&>(*this)) {}

  // The next modal run of the named template runs script after its opening.
  // A dialog without a script is cancelled (command 2).
  void OnDialog(const std::string& name, Script script) { scripts_[name].push_back(script); }
  std::vector<std::string> dialogs_run;
  std::function<void()> pump_hook;
  std::function<void(int ms)> wait_hook;

  void PumpMessages() override {
    if (pump_hook) pump_hook();
  }
  void WaitForInput(int ms) override {
    if (wait_hook) wait_hook(ms);
    PumpMessages();
  }
  // How many message boxes had shown when each notification was made.
  std::vector<size_t> boxes_before_notification;
  void Notify(const std::string& summary, const std::string& body) override {
    boxes_before_notification.push_back(shown.size());
    HeadlessWindowing::Notify(summary, body);
  }

 protected:
  bool AnswerDialog(platform::HeadlessWindow& dialog) override {
    dialogs_run.push_back(dialog.name());
    auto& queue = scripts_[dialog.name()];
    if (!queue.empty()) {
      Script script = queue.front();
      queue.pop_front();
      script(dialog);
    }
    return true;
  }

 private:
  std::map<std::string, std::deque<Script>> scripts_;
};

}  // namespace testing_support
