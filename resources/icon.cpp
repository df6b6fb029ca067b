/*
 * Supplies the application icon in two forms: a 32 x 32 letter grid with its colour table, and SVG
 * text. The small SVG is generated from the grid and the table on each call, so an edit to either
 * reaches it. The scalable SVG is a fixed drawing that reads neither, so a change to the picture
 * has to be repeated there by hand.
 */
#include "resources/icon.h"

#include <cstdio>

namespace resources {

// A framed slide with the blue glow of the about box, on the orange base.
const std::array<std::string_view, 32>& AppIcon() {
  // Built on the first call and kept, so the returned reference and the views into the literals
  // stay valid. Column x of row y is the pixel at (x, y), counted from the top left.
  static const std::array<std::string_view, 32> icon = {
      "................................", "................................",
      "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..", "..kwwwwwwwwwwwwwwwwwwwwwwwwwwk..",
      "..kwwwwwwwwwwwwwwwwwwwwwwwwwwk..", "..kwwkkkkkkkkkkkkkkkkkkkkkkwwk..",
      "..kwwkbbbbbbbbbbbbbbbbbbbbkwwk..", "..kwwkbbbbbbbbbbbbbbbbbbbbkwwk..",
      "..kwwkbbbbllllllllllllbbbbkwwk..", "..kwwkbbbbllllllllllllbbbbkwwk..",
      "..kwwkbbbbllwwwwwwwwllbbbbkwwk..", "..kwwkbbbbllwwwwwwwwllbbbbkwwk..",
      "..kwwkbbbbllwwwwwwwwllbbbbkwwk..", "..kwwkbbbbllwwwwwwwwllbbbbkwwk..",
      "..kwwkbbbbllllllllllllbbbbkwwk..", "..kwwkbbbbllllllllllllbbbbkwwk..",
      "..kwwkbbbbbbbbbbbbbbbbbbbbkwwk..", "..kwwkbbbbbbbbbbbbbbbbbbbbkwwk..",
      "..kwwkkkkkkkkkkkkkkkkkkkkkkwwk..", "..kwwwwwwwwwwwwwwwwwwwwwwwwwwk..",
      "..kwwwwwwwwwwwwwwwwwwwwwwwwwwk..", "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
      "................................", "..........gggggggggggg..........",
      ".........gkkkkkkkkkkkkg.........", ".........gkwwwwwwwwwwkg.........",
      ".........gkkkkkkkkkkkkg.........", "......oooooooooooooooooooo......",
      "......oooooooooooooooooooo......", "......oooooooooooooooooooo......",
      "................................", "................................",
  };
  return icon;
}

// '.' has no entry on purpose: a letter without a colour is left undrawn, which is what makes it
// transparent.
const std::vector<platform::IconColour>& IconPalette() {
  static const std::vector<platform::IconColour> palette = {
      {'k', 0, 0, 0},      {'w', 255, 255, 255}, {'b', 64, 64, 128},
      {'l', 96, 128, 224}, {'o', 184, 55, 0},    {'g', 160, 160, 164}};
  return palette;
}

// Looks each pixel's letter up in the palette and writes one unit square per match. For example,
// the first 'o', at column 6 of row 27, has the colour 184, 55, 0 and becomes a rect with x="6"
// y="27" fill="#b83700".
std::string AppIconSmallSvg() {
  const auto& rows = AppIcon();
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\" "
      "shape-rendering=\"crispEdges\">\n";
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) {
      for (const platform::IconColour& colour : IconPalette()) {
        if (colour.code != rows[y][x]) continue;
        char rect[128];
        std::snprintf(
            rect, sizeof rect,
            "<rect x=\"%zu\" y=\"%zu\" width=\"1\" height=\"1\" fill=\"#%02x%02x%02x\"/>\n", x, y,
            colour.red, colour.green, colour.blue);
        svg += rect;
      }
    }
  }
  return svg + "</svg>\n";
}

// The raw string needs its svg delimiter because the text itself holds a parenthesis followed by a
// quote, in url(#glow), which would end a plain raw string early. The glow's outer stops, #6080e0
// and #404080, are the palette's 'l' and 'b'.
std::string AppIconSvg() {
  // The small icon's slide in its mount, its picture glowing blue, on the
  // grey stand and the orange base, in its colours.
  return R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <defs>
    <radialGradient id="glow" cx="50%" cy="48%" r="62%">
      <stop offset="0" stop-color="#c8d8ff"/>
      <stop offset="0.45" stop-color="#6080e0"/>
      <stop offset="1" stop-color="#404080"/>
    </radialGradient>
    <linearGradient id="base" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#d65a1e"/>
      <stop offset="1" stop-color="#9c2e00"/>
    </linearGradient>
  </defs>
  <rect x="18" y="14" width="220" height="162" rx="16" fill="#ffffff" stroke="#000000"
        stroke-width="8"/>
  <rect x="50" y="38" width="156" height="114" rx="5" fill="url(#glow)" stroke="#000000"
        stroke-width="6"/>
  <rect x="94" y="70" width="68" height="50" rx="4" fill="#ffffff" fill-opacity="0.92"/>
  <path d="M84 190 h88 v20 h-88 z" fill="#ffffff" stroke="#000000" stroke-width="5"/>
  <path d="M80 186 h96" stroke="#a0a0a4" stroke-width="6" stroke-linecap="round"/>
  <rect x="48" y="216" width="160" height="26" rx="7" fill="url(#base)"/>
</svg>
)svg";
}

}  // namespace resources
