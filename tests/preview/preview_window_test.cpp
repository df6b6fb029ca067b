#include "preview/preview_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "resources/control_ids.h"
#include "resources/dialogs.h"
#include "tests/support/app_fixture.h"

namespace preview {
namespace {

using platform::HeadlessWindow;
using namespace resources;

std::string Slide(int n) {
  return "%!PS-Adobe-3.0\n" + std::to_string(n % 7 / 7.0) +
         " 0.4 0.8 sethsbcolor 0 0 612 792 rectfill showpage\n";
}

// The desktop with ten slides and the preview shown.
class PreviewWindowTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    if (FindGhostscript().empty()) GTEST_SKIP() << "Ghostscript is not installed";
    for (int k = 0; k < 10; ++k) root_.Write("slides/s" + std::to_string(k) + ".cps", Slide(k));
    Start();
    Menu(kCommandPreview);
    ASSERT_TRUE(app_->preview_window.shown());
  }
  HeadlessWindow& Preview() {
    return static_cast<HeadlessWindow&>(*app_->ui.FindWindow(app_->preview_window.handle()));
  }
  // Ticks as the background task does until a picture is shown.
  std::string AwaitPicture() {
    for (int k = 0; k < 400; ++k) {
      app_->preview_window.Tick();
      if (!Preview().Picture(kPreviewPicture).empty()) return Preview().Picture(kPreviewPicture);
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ADD_FAILURE() << "no picture";
    return {};
  }
};

TEST_F(PreviewWindowTest, TheSelectedFilesFirstPageIsShown) {
  MainDialog().SelectRow(kFileListBox, 3);
  EXPECT_EQ(Preview().GetText(kPreviewName, 100), "s3.cps");
  std::string picture = AwaitPicture();
  EXPECT_EQ(picture.substr(1, 3), "PNG");
  // Hidden and shown again: the same picture from the session's cache.
  Menu(kCommandPreview);
  EXPECT_FALSE(app_->preview_window.shown());
  Menu(kCommandPreview);
  int renders = app_->preview_renderer.renders();
  EXPECT_TRUE(AwaitPicture() == picture);
  EXPECT_EQ(app_->preview_renderer.renders(), renders);
}

// Each selection ends the render before it: the last file's picture is the
// one shown, and the list never waited for a render.
TEST_F(PreviewWindowTest, ANewerSelectionEndsAnOlderRender) {
  for (int k = 0; k < 10; ++k) MainDialog().SelectRow(kFileListBox, k);
  EXPECT_EQ(Preview().GetText(kPreviewName, 100), "s9.cps");
  std::string last = AwaitPicture();
  for (int k = 0; k < 40; ++k) app_->preview_window.Tick();
  EXPECT_TRUE(Preview().Picture(kPreviewPicture) == last);
  EXPECT_FALSE(app_->preview_renderer.busy());
  // s0 was never finished: selecting it renders it now.
  int renders = app_->preview_renderer.renders();
  MainDialog().SelectRow(kFileListBox, 0);
  EXPECT_TRUE(AwaitPicture() != last);  // another slide's colour
  EXPECT_EQ(app_->preview_renderer.renders(), renders + 1);
}

// The preview opens at the next start as it was when the window closed.
TEST_F(PreviewWindowTest, ThePreviewOpensAsItWasLeft) {
  Menu(kCommandExit);
  Start();
  EXPECT_TRUE(app_->preview_window.shown());
  Preview().Press(2);  // its own Close, carried out at the next tick
  app_->preview_window.Tick();
  EXPECT_FALSE(app_->preview_window.shown());
  Menu(kCommandExit);
  Start();
  EXPECT_FALSE(app_->preview_window.shown());
}

TEST(PreviewRendererTest, WithoutGhostscriptOrPostScriptItSaysWhy) {
  testing_support::TempDirectory dir;
  dir.Write("slide.cps", Slide(1));
  dir.Write("archive.cps", "PK\x03\x04");
  PreviewRenderer without("", 72, {});
  without.Request(dir.File("slide.cps"));
  auto shown = without.Poll();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->reason, "No preview: Ghostscript is not installed.");
  EXPECT_FALSE(without.Poll());
  PreviewRenderer renderer(FindGhostscript(), 72, {});
  renderer.Request(dir.File("archive.cps"));
  EXPECT_EQ(renderer.Poll()->reason, "No preview: the file is not PostScript.");
  EXPECT_EQ(renderer.renders(), 0);
}

}  // namespace
}  // namespace preview
