/*
 * Drives the call's status window through session::CallStatus, as a transfer does. The tests
 * change the shared abort, progress and totals state, call CallStatus, and read the result back
 * from the headless window's numbered controls. Keys go the other way: they are pressed in the
 * window and show up in the abort state. Opening the window disables the main window, and closing
 * it undoes that along with the wait cursor and the mouse capture.
 */
#include "shell/app/status_window.h"

#include <gtest/gtest.h>

#include "resources/string_table.h"
#include "session/call_status.h"
#include "tests/support/scripted_windowing.h"

namespace shell {
namespace {

// Records the filled rectangles in drawing order and ignores all other drawing, which is enough to
// measure the progress bar.
class BarPainter final : public platform::Painter {
 public:
  void SetMapping(int, int, int, int, int, int) override {}
  void FillRect(const platform::Rect& rect, platform::Color color) override {
    fills.push_back({rect, color});
  }
  void FrameRect(const platform::Rect&, platform::Color) override {}
  void FillPattern(const platform::Rect&, platform::Color) override {}
  void FillPolygon(const std::vector<std::pair<int, int>>&, platform::Color) override {}
  void FillEllipse(const platform::Rect&, platform::Color) override {}
  void Line(int, int, int, int, platform::Color) override {}
  void SelectFont(const platform::FontSpec&) override {}
  platform::Size TextExtent(std::string_view) override { return {}; }
  void Text(int, int, std::string_view, platform::Color) override {}
  std::vector<std::pair<platform::Rect, platform::Color>> fills;
};

class StatusWindowTest : public ::testing::Test {
 protected:
  StatusWindowTest() {
    main_ = ui_.CreateMainWindow({}, nullptr);
    // Has to be set before Open, which disables the main window it finds through the desktop.
    desktop_.main_window = main_->handle();
    // An EXPECT, because the fatal ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(status_.Open("Syracuse", "5551234"));
  }
  platform::HeadlessWindow& Window() {
    return *static_cast<platform::HeadlessWindow*>(window_.window());
  }
  // Draws control 909 at 200 by 20 and returns the right edge of the first rectangle filled, which
  // is the width of the done part. at(0) throws when nothing was filled.
  int BarSplit() {
    BarPainter painter;
    Window().Draw(909, painter, 200, 20);
    return painter.fills.at(0).first.right;
  }

  platform::StringTable strings_{resources::StringTableEntries()};
  testing_support::ScriptedWindowing ui_;
  Messenger messenger_{strings_, ui_};
  Desktop desktop_{ui_};
  platform::Window* main_ = nullptr;
  session::AbortState abort_;
  session::ProgressState progress_;
  session::SendTotals totals_;
  StatusWindow window_{desktop_, messenger_};
  // Holds references into the members above, so the order of declaration matters: the strings,
  // window and states must exist first.
  session::CallStatus status_{strings_, window_, abort_, progress_, totals_};
};

TEST_F(StatusWindowTest, OpeningDisablesTheMainWindowAndShowsTheDestination) {
  EXPECT_FALSE(main_->IsWindowEnabled());
  EXPECT_EQ(desktop_.StatusWindow(), window_.window());
  EXPECT_EQ(Window().GetText(907, 80), "Destination: Syracuse");
  EXPECT_EQ(Window().GetText(908, 80), "Phone Number: 5551234");
  status_.Close();
  EXPECT_TRUE(main_->IsWindowEnabled());
  EXPECT_EQ(desktop_.StatusWindow(), nullptr);
}

TEST_F(StatusWindowTest, TheProgressBarAndItsFields) {
  EXPECT_EQ(BarSplit(), 0);  // no total: an empty bar, no division
  totals_.TotalBytes = 1000;
  progress_.BytesDone = 250;
  progress_.CurrentFileBytes = 250;
  progress_.current_name = "REVIEW.CPS";
  progress_.current_size = 700;
  status_.UpdateProgress();
  // 250 bytes of finished files and 250 of the current one are 500 of 1000, half of the 200 wide
  // bar.
  EXPECT_EQ(BarSplit(), 100);
  EXPECT_EQ(Window().GetText(903, 80), "REVIEW.CPS now being sent");
  EXPECT_EQ(Window().GetText(902, 80), "500 bytes sent");
  EXPECT_EQ(Window().GetText(905, 80), "500 bytes left");
  // 250 + 804 is 1054, more than the total of 1000; the bytes left stop at 0 instead of going
  // below it.
  progress_.CurrentFileBytes = 804;  // the host's name for the file counted as well
  status_.UpdateProgress();
  EXPECT_EQ(Window().GetText(905, 80), "0 bytes left");
  progress_.CurrentFileBytes = 250;
  // The status line changes to the file only once.
  status_.ShowStatus(3980);
  progress_.status_text_id = 3870;
  status_.UpdateProgress();
  EXPECT_EQ(Window().GetText(903, 80), "Sending Document");
}

TEST_F(StatusWindowTest, SpaceDoesNotCancelButEscapeDoes) {
  // Focus is put on the Cancel button, where a space would normally press it.
  Window().SetFocus(2);
  Window().PressKey(platform::kKeySpace);
  EXPECT_FALSE(abort_.Cancelled);
  Window().PressKey(platform::kKeyEscape);
  EXPECT_TRUE(abort_.Cancelled && abort_.ReadAbort && abort_.WriteAbort);
  EXPECT_TRUE(abort_.CancelFile && abort_.CancelBatch);
  EXPECT_EQ(abort_.StopTransfer, true);
  // Cancel is disabled once used, so it cannot be pressed again while the transfer winds down.
  EXPECT_FALSE(Window().IsEnabled(2));
  EXPECT_EQ(Window().GetText(903, 80), "Transmission Cancelled");
  // The wait cursor and the capture last until Close, not just while the key is handled.
  EXPECT_TRUE(ui_.wait_cursor());
  EXPECT_EQ(ui_.captured(), window_.window());
  status_.Close();
  EXPECT_FALSE(ui_.wait_cursor());
  EXPECT_EQ(ui_.captured(), nullptr);
}

TEST_F(StatusWindowTest, ThePumpServesTheWindowAndFocusesCancel) {
  int pumped = 0;
  ui_.pump_hook = [&] { ++pumped; };
  status_.Pump(true);
  EXPECT_EQ(pumped, 1);
  // Control 2 is Cancel, so the keyboard reaches it without a click.
  EXPECT_EQ(Window().FocusedControl(), 2);
}

}  // namespace
}  // namespace shell
