#include "resources/icon.h"

namespace resources {

// A framed slide with the blue glow of the about box, on the orange base.
const std::array<std::string_view, 32>& AppIcon() {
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

}  // namespace resources
