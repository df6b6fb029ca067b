/*
 * Holds the program's icon as rows of letters with a palette that gives each letter its colour,
 * and turns the two into SVG text. AppIconSvg reads the same two tables that are handed to other
 * callers, so a change to the picture or a colour shows in both forms. Both tables are built once
 * and returned by reference.
 */
#include "resources/icon.h"

#include <cstdio>

namespace resources {

// A framed slide with the blue glow of the about box, on the orange base.
const std::array<std::string_view, 32>& AppIcon() {
  // The array type fixes the number of rows at 32, but nothing checks their width: each string
  // must be 32 characters long.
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

const std::vector<platform::IconColour>& IconPalette() {
  // The dot has no entry, and that is what makes it transparent in the SVG: no colour matches it,
  // so no rectangle is written.
  static const std::vector<platform::IconColour> palette = {
      {'k', 0, 0, 0},      {'w', 255, 255, 255}, {'b', 64, 64, 128},
      {'l', 96, 128, 224}, {'o', 184, 55, 0},    {'g', 160, 160, 164}};
  return palette;
}

std::string AppIconSvg() {
  const auto& rows = AppIcon();
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\" "
      "shape-rendering=\"crispEdges\">\n";
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) {
      for (const platform::IconColour& colour : IconPalette()) {
        // Row 2, column 2 holds 'k', for example, and becomes a black square at x 2, y 2.
        if (colour.code != rows[y][x]) continue;
        // The longest line, with two-digit coordinates, takes 58 characters and the closing zero,
        // so it fits.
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

}  // namespace resources
