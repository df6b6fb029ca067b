// The program's icon "APPLICON": a 32 x 32 picture, one character a pixel.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windowing.h"

namespace resources {

// '.' transparent, 'k' black, 'w' white, 'b' dark blue, 'l' light blue,
// 'o' orange, 'g' grey.
const std::array<std::string_view, 32>& AppIcon();

// The colours of the letters above.
const std::vector<platform::IconColour>& IconPalette();

// The same picture pixel for pixel, as the themes' 32 x 32 icon.
std::string AppIconSmallSvg();
// The picture drawn anew for any size (today's screens, a dock's large
// icons), as the themes' scalable icon.
std::string AppIconSvg();

}  // namespace resources
