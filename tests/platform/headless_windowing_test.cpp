/*
 * Runs dialogs without a screen, with a script for each template name acting as the user. The
 * script works on the dialog's controls, its button presses reach the dialog procedure, and the
 * value given to End comes back from RunModalDialog. Errors go to a collecting sink, where the
 * tests can count them. The last test needs no dialog and checks how often background tasks run.
 */
#include "platform/headless/headless_windowing.h"

#include <gtest/gtest.h>

#include "resources/dialogs.h"

namespace platform {
namespace {

class CollectingSink final : public MessageSink {
 public:
  std::vector<std::string> messages, errors;
  // Keeps the text and answers at once, so no message box waits for a user.
  int Show(const MessageBoxRequest& request) override {
    messages.push_back(request.text);
    return DefaultAnswer(request);
  }
  void Error(std::string_view text) override { errors.emplace_back(text); }
};

// A procedure that ends with OK when pressed, and otherwise with Cancel.
intptr_t EndOnButtons(Window& dialog, const Message& message) {
  if (message.kind == MessageKind::kCommand && (message.id == kIdOk || message.id == kIdCancel))
    dialog.End(message.id == kIdOk ? 1 : 0);
  return 1;
}

TEST(HeadlessWindowingTest, DialogsAreAnsweredByTemplateNameOrCancelledWithAnError) {
  CollectingSink sink;
  std::string typed;
  HeadlessWindowing ui(sink, {{"DLG_DISKPATH", [&](HeadlessWindow& dialog) {
                                 dialog.Type(940, "/media/stick");
                                 typed = dialog.GetText(940, 100);
                                 dialog.Press(kIdOk);
                               }}});
  EXPECT_EQ(ui.RunModalDialog(*resources::FindDialog("DLG_DISKPATH"), EndOnButtons, 0), 1);
  EXPECT_EQ(typed, "/media/stick");
  EXPECT_TRUE(sink.errors.empty());

  // There is no script for this template, so the dialog is cancelled and returns 0. The error
  // names the template to show which script is needed.
  EXPECT_EQ(ui.RunModalDialog(*resources::FindDialog("DLG_CONFIG"), EndOnButtons, 0), 0);
  ASSERT_EQ(sink.errors.size(), 1u);
  EXPECT_NE(sink.errors[0].find("DLG_CONFIG"), std::string::npos);
}

TEST(HeadlessWindowingTest, AMissingControlIsReportedAndReadsEmpty) {
  CollectingSink sink;
  HeadlessWindowing ui(sink, {{"DLG_DISKPATH", [](HeadlessWindow& dialog) {
                                 dialog.SetText(999, "lost");
                                 EXPECT_EQ(dialog.GetText(999, 100), "");
                                 EXPECT_FALSE(dialog.HasControl(999));
                                 dialog.Press(kIdOk);
                               }}});
  EXPECT_EQ(ui.RunModalDialog(*resources::FindDialog("DLG_DISKPATH"), EndOnButtons, 0), 1);
  // SetText and GetText report one error each; HasControl only asks and adds none.
  ASSERT_EQ(sink.errors.size(), 2u);
  EXPECT_EQ(sink.errors[0], "dialog DLG_DISKPATH has no control 999");
}

TEST(HeadlessWindowingTest, BackgroundTasksRunFromWaitsAndPumpsAtMostEvery100Ms) {
  CollectingSink sink;
  HeadlessWindowing ui(sink);
  int runs = 0;
  BackgroundTask task = ui.AddBackgroundTask([&runs] { ++runs; });
  // All the pumps together should take less than 100 ms, so the task comes due once at most.
  for (int pump = 0; pump < 1000; ++pump) ui.PumpMessages();  // a busy transfer's pumps
  EXPECT_LE(runs, 1);
  // Each wait is longer than the 100 ms interval, so five waits give at least five runs.
  for (int wait = 0; wait < 5; ++wait) ui.WaitForInput(110);
  EXPECT_GE(runs, 5);
}

}  // namespace
}  // namespace platform
