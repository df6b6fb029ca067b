// The program's icon "APPLICON": a 32 x 32 picture, one character a pixel.
#pragma once

#include <array>
#include <string_view>

namespace resources {

// '.' transparent, 'k' black, 'w' white, 'b' dark blue, 'l' light blue,
// 'o' orange, 'g' grey.
const std::array<std::string_view, 32>& AppIcon();

}  // namespace resources
