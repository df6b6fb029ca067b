/*
 * Checks the helpers that dialogs share: placing a dialog over its parent, filtering what reaches
 * a text field, and moving the focus. The windows are headless, so typing, pasting and focus
 * changes are made by calls and read back at once. The About box is drawn into a painter that
 * records the calls instead of showing them, and the dialog templates are checked as data.
 */
#include "base/dialog_helpers.h"

#include <gtest/gtest.h>

#include <set>

#include "resources/dialogs.h"
#include "resources/string_table.h"
#include "shell/app/about_box.h"
#include "tests/support/scripted_windowing.h"

namespace shell {
namespace {

using platform::HeadlessWindow;

// Gives the tests a template with two text fields, 10 and 11, so that one can hold the focus while
// the other is tried. The size is in dialog units, not pixels.
platform::DialogTemplate Sized(int width, int height) {
  platform::DialogTemplate dialog{"TEST", "Test", width, height};
  dialog.controls = {{platform::ControlKind::kEdit, 10, "", 0, 0, 40, 12},
                     {platform::ControlKind::kEdit, 11, "", 0, 20, 40, 12}};
  return dialog;
}

// The position is the parent's corner plus half the difference in size, then moved onto the
// screen. In the first case the dialog is 200 by 100 pixels, so x = 100 + (400 - 200) / 2 = 200.
// In the third, y would be 700 + (100 - 200) / 2 = 650, and 768 - 200 = 568 is the lowest place
// that fits. A dialog larger than the screen keeps its top left corner visible.
TEST(CentreDialogTest, OnTheParentButNeverPastTheScreen) {
  testing_support::ScriptedWindowing ui;
  Desktop desktop{ui};
  platform::MainWindowTemplate main_template;
  platform::Window* main = ui.CreateMainWindow(main_template, nullptr);
  desktop.main_window = main->handle();
  struct Case {
    int parent_x, parent_y, parent_width, parent_height;
    int width, height;  // dialog units (2 pixels each here)
    int x, y;
  };
  for (const Case& c : {Case{100, 100, 400, 300, 100, 50, 200, 200},
                        Case{100, 100, 100, 100, 200, 200, 0, 0},      // larger than the parent
                        Case{900, 700, 200, 100, 100, 100, 824, 568},  // kept on the screen
                        Case{0, 0, 1024, 768, 600, 500, 0, 0}}) {      // larger than the screen
    main->Move(c.parent_x, c.parent_y);
    main->ResizeClient(c.parent_width, c.parent_height);
    platform::DialogTemplate dialog = Sized(c.width, c.height);
    ui.RunModalDialog(
        dialog,
        [&](platform::Window& window, const platform::Message& message) -> intptr_t {
          // The place is checked while the dialog is being initialised, since its window exists
          // just for the length of RunModalDialog. End then lets that call return, so the loop can
          // go on to the next case.
          if (message.kind != platform::MessageKind::kInitDialog) return 0;
          CentreDialog(desktop, window);
          EXPECT_EQ(window.Bounds().left, c.x) << c.width;
          EXPECT_EQ(window.Bounds().top, c.y) << c.width;
          window.End(1);
          return 1;
        },
        0);
  }
}

// The filter sees one typed character at a time and returns it to accept it or 0 to drop it; 8 is
// the backspace. Because pasted text goes past the filter, whoever reads such a field must still
// expect characters that are not digits.
TEST(FiltersTest, NumericFieldTakesDigitsAndBackspaceOnly) {
  HeadlessWindow dialog(1, 0, nullptr, nullptr);
  platform::DialogTemplate source = Sized(100, 100);
  HeadlessWindow window(2, 0, &source, nullptr);
  InstallNumericFilter(window, 10);
  window.Type(10, "12-a3.4");
  EXPECT_EQ(window.GetText(10, 80), "1234");
  window.Paste(10, "-5x");  // pasted text is not filtered
  EXPECT_EQ(window.GetText(10, 80), "-5x");
  EXPECT_EQ(SCPROCEDITNUMERIC(8), 8);
  EXPECT_EQ(SCPROCEDITNUMERIC('-'), 0);
  EXPECT_EQ(SCPROCEDITNUMERIC(0x0660), 0);  // other scripts' digits are not digits here
}

TEST(FiltersTest, ScrollTextNeitherTakesTheFocusNorTyping) {
  platform::DialogTemplate source = Sized(100, 100);
  HeadlessWindow window(2, 0, &source, nullptr);
  window.SetText(11, "summary");
  InstallScrollTextFilter(window, 11);
  // Field 10 takes the focus first, so that there is a known place for it to stay when field 11
  // refuses it.
  window.Focus(10);
  window.Focus(11);
  EXPECT_EQ(window.FocusedControl(), 10);
  window.Type(11, "typed");
  EXPECT_EQ(window.GetText(11, 80), "summary");
}

TEST(FocusFieldTest, SelectsAllOfTheText) {
  platform::DialogTemplate source = Sized(100, 100);
  HeadlessWindow window(2, 0, &source, nullptr);
  window.SetText(10, "13088");
  FocusField(window, 10);
  EXPECT_EQ(window.FocusedControl(), 10);
  // The pair is the start and the end of the selection; "13088" has five characters, so 0 to 5
  // covers it all.
  EXPECT_EQ(window.TextSelection(10), std::make_pair(0, 5));
}

// Records what the About box draws.
class RecordingPainter final : public platform::Painter {
 public:
  void SetMapping(int ox, int oy, int ww, int wh, int vw, int vh) override {
    mapping = {ox, oy, ww, wh, vw, vh};
  }
  void FillRect(const platform::Rect& rect, platform::Color) override { fills.push_back(rect); }
  void FrameRect(const platform::Rect&, platform::Color) override {}
  void FillPattern(const platform::Rect&, platform::Color) override {}
  void FillPolygon(const std::vector<std::pair<int, int>>&, platform::Color) override {}
  void FillEllipse(const platform::Rect&, platform::Color) override {}
  void Line(int, int, int, int, platform::Color) override {}
  void SelectFont(const platform::FontSpec& font) override { height = font.height; }
  // Every character is 5 units wide whatever the font, so the test can work out the centred
  // position from the length of the text alone.
  platform::Size TextExtent(std::string_view text) override {
    return {static_cast<int>(text.size()) * 5, height};
  }
  void Text(int x, int y, std::string_view text, platform::Color color) override {
    // Text in any colour but white is left out, so the count and the indexes in the test below
    // refer to the white lines alone.
    if (color == platform::Color{255, 255, 255}) texts.push_back({x, y, std::string(text)});
  }
  std::vector<int> mapping;
  std::vector<platform::Rect> fills;
  struct Drawn {
    int x, y;
    std::string text;
  };
  std::vector<Drawn> texts;
  int height = 0;
};

// The drawing uses fixed logical units, an area of 252 by 185 from (150, 111), and the mapping
// stretches it to the control. The text positions must therefore be the same for both client
// sizes. The y of a line is its top plus its own height, which gives 151, 168 and 182 for the
// first three.
TEST(AboutBoxTest, ThePictureFillsTheControlAndCentresItsLines) {
  platform::StringTable strings(resources::StringTableEntries());
  for (platform::Size client : {platform::Size{400, 240}, platform::Size{123, 77}}) {
    RecordingPainter painter;
    WPROCABOUT(strings, painter, client);
    EXPECT_EQ(painter.mapping, (std::vector<int>{150, 111, 252, 185, client.width, client.height}));
    ASSERT_EQ(painter.texts.size(), 4u);
    EXPECT_EQ(painter.texts[0].text, *strings.Load(1800));
    // Lines follow each other at their heights: 16 + 1, then 13 + 1.
    EXPECT_EQ(painter.texts[0].y, 135 + 16);
    EXPECT_EQ(painter.texts[1].y, 135 + 17 + 16);
    EXPECT_EQ(painter.texts[2].y, 135 + 34 + 13);
    for (const auto& line : painter.texts)
      EXPECT_EQ(line.x, 150 + (252 - static_cast<int>(line.text.size()) * 5) / 2);
  }
}

TEST(DialogTemplatesTest, EveryTemplateNamesItsControlsOnce) {
  for (const auto& dialog : resources::AllDialogs()) {
    std::set<int> ids;
    for (const auto& control : dialog.controls) {
      // The id -1 may occur many times in a template; any other id has to be unique, or a control
      // could not be told from another by its id.
      if (control.id == -1) continue;
      EXPECT_TRUE(ids.insert(control.id).second) << dialog.name << " " << control.id;
      EXPECT_LE(control.x + control.width, dialog.width + 4) << dialog.name << " " << control.id;
    }
  }
  ASSERT_NE(resources::FindDialog("DLG_MAIN"), nullptr);
  EXPECT_TRUE(resources::FindDialog("DLG_MAIN")->child);
}

}  // namespace
}  // namespace shell
