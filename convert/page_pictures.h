// Pages drawn small, to compare the PostScript made of a PDF file with the
// file itself where transparency had to be turned into something that
// PostScript can show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace convert {

// The resolution of the drawings compared.
inline constexpr int kCompareDpi = 50;

// At most this many of a document's pages with transparency are compared,
// spread over it.
std::vector<int> PagesToCompare(const std::vector<int>& transparent_pages);

// Ghostscript's arguments to draw those pages (1-based) of the run's input
// into page-1.ppm, page-2.ppm, ... (in the order listed).
std::vector<std::string> DrawPagesArguments(const std::string& gs, const std::vector<int>& pages);
std::string DrawnPage(const std::string& directory, size_t position);

// A drawing in binary PPM (as Ghostscript's ppmraw writes it).
struct Picture {
  int width = 0, height = 0;
  std::string pixels;  // RGB, 8 bits a channel, row by row
};
// The drawings one after the other in the bytes (a page each); those
// before the first that is not one whole.
std::vector<Picture> ReadPictures(std::string_view ppm);

// Whether two drawings (PPM files) show one picture: of the same size, and
// differing by more than a quarter of a channel's range in few pixels
// (anti-aliasing moves edges a little; a shape drawn opaque that should
// show through differs by far more).
bool SamePicture(const std::string& first, const std::string& second);

}  // namespace convert
