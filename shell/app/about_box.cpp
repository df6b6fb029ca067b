/*
 * Answers the About dialog's messages and paints its client area. The painting uses fixed logical
 * coordinates, 252 by 185 units from (150, 111), which SetMapping fits to the client size, so the
 * picture scales with the window. Layers go down back to front: the bands, the black panel with
 * its glow, the pictogram, then the text.
 */
#include "shell/app/about_box.h"

#include "resources/string_table.h"

namespace shell {
namespace {

using platform::Color;
using platform::Rect;

constexpr Color kBlack{0, 0, 0};
constexpr Color kWhite{255, 255, 255};
constexpr Color kGrey{128, 128, 128};
constexpr Color kDarkBlue{64, 64, 128};
constexpr Color kOrange{184, 55, 0};
constexpr Color kBrown{114, 33, 0};

// A slide projector seen from the side, standing on the orange band.
void PaintPictogram(platform::Painter& painter) {
  // Later shapes cover earlier ones, so the order of these calls is part of the picture.
  painter.FillRect({247, 282, 304, 296}, kBrown);
  painter.FillRect({252, 262, 292, 281}, kGrey);      // body
  painter.FillRect({256, 266, 288, 277}, kBlack);     // slide tray window
  painter.FillPattern({258, 268, 272, 275}, kWhite);  // the slide in the tray
  painter.FillEllipse({254, 251, 266, 263}, kBlack);  // reels
  painter.FillEllipse({276, 251, 288, 263}, kBlack);
  painter.Line(260, 253, 260, 261, kWhite);
  painter.Line(282, 253, 282, 261, kWhite);
  painter.FillRect({291, 266, 299, 279}, kBlack);  // lens
  painter.FillPattern({293, 268, 297, 277}, kWhite);
  painter.FillPolygon({{303, 281}, {291, 284}, {291, 278}}, kBlack);
  painter.Line(248, 281, 291, 281, kWhite);
  painter.Line(252, 262, 292, 262, kWhite);
}

}  // namespace

intptr_t DPROCABOUT(Desktop& desktop, platform::Window& dialog, const platform::Message& message) {
  if (message.kind == platform::MessageKind::kInitDialog) {
    CentreDialog(desktop, dialog);
    return 1;
  }
  if (message.kind == platform::MessageKind::kCommand &&
      (message.id == platform::kIdOk || message.id == platform::kIdCancel)) {
    dialog.End(1);
    return 1;
  }
  return 0;
}

void WPROCABOUT(const platform::StringTable& strings, platform::Painter& painter,
                platform::Size client) {
  painter.SetMapping(150, 111, 252, 185, client.width, client.height);
  painter.FillRect({151, 111, 402, 296}, kWhite);
  painter.FillRect({150, 111, 402, 258}, kDarkBlue);
  painter.FillRect({150, 258, 402, 296}, kOrange);

  painter.FillRect({169, 119, 382, 241}, kBlack);
  painter.FrameRect({169, 119, 382, 242}, kWhite);
  Rect glow{173, 120, 378, 238};
  // Each step moves the sides in by 7 and the top and bottom by 3 while blue rises by 10. The
  // thirteenth rectangle is {257, 156, 294, 202} with blue 120; a sixteenth would put left (278)
  // past right (273).
  for (int step = 0; step < 13; ++step) {
    painter.FillRect(glow, Color{0, 0, static_cast<uint8_t>(step * 10)});
    glow = {glow.left + 7, glow.top + 3, glow.right - 7, glow.bottom - 3};
  }
  PaintPictogram(painter);

  const platform::FontSpec font_a{"Helvetica", 16, 6, 700};
  const platform::FontSpec font_b{"Helvetica", 13, 2, 400};
  int y = 135;
  // Counts through the string ids, so the About texts must keep consecutive numbers, with those in
  // the larger font before kTextAboutService.
  for (unsigned id = resources::kTextAboutTitle; id <= resources::kTextAboutCopyright; ++id) {
    painter.SelectFont(id < resources::kTextAboutService ? font_a : font_b);
    std::string text = strings.Load(id, 128).value_or("");
    platform::Size extent = painter.TextExtent(text);
    // Centres the line in the 252 units: a width of 100 starts at 150 + 76 = 226.
    int x = 150 + (252 - extent.width) / 2;
    // The black shadow, 2 units left and down, goes first so that the white text lies over it.
    painter.Text(x - 2, y + extent.height + 2, text, kBlack);
    painter.Text(x, y + extent.height, text, kWhite);
    y += extent.height + 1;
  }
}

}  // namespace shell
