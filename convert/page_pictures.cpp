/*
 * Chooses which pages to compare, builds the Ghostscript command that draws them as PPM files, and
 * judges whether two drawn files look alike. Files are found by a page's place in the list, so
 * both drawings must be made from the same list in the same order.
 */
#include "convert/page_pictures.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "platform/file_system.h"
#include "platform/limited_program.h"

namespace convert {
namespace {

constexpr size_t kMostCompared = 24;
constexpr int kChannelFuzz = 64;
// A share of the pixels: a picture of 1,000 by 800 may differ in 4,000 of them.
constexpr double kMostDiffering = 0.005;

}  // namespace

// A malformed or cut picture ends the reading; the whole ones before it are still returned.
std::vector<Picture> ReadPictures(std::string_view ppm) {
  std::vector<Picture> pictures;
  size_t at = 0;
  while (ppm.substr(at).starts_with("P6")) {
    // "P6", then width, height and the largest value, with comment lines
    // between; one white space before the pixels.
    at += 2;
    int numbers[3] = {};
    for (int& number : numbers) {
      // A comment without a line end sets at to npos, which the next check takes as the end of the
      // data.
      while (at < ppm.size() &&
             (std::isspace(static_cast<unsigned char>(ppm[at])) || ppm[at] == '#'))
        at = ppm[at] == '#' ? ppm.find('\n', at) : at + 1;
      if (at >= ppm.size() || !std::isdigit(static_cast<unsigned char>(ppm[at]))) return pictures;
      while (at < ppm.size() && std::isdigit(static_cast<unsigned char>(ppm[at])))
        number = number * 10 + (ppm[at++] - '0');
    }
    ++at;
    const size_t length = size_t{3} * numbers[0] * numbers[1];
    if (numbers[2] != 255 || at + length > ppm.size()) return pictures;
    pictures.push_back({numbers[0], numbers[1], std::string(ppm.substr(at, length))});
    at += length;
  }
  return pictures;
}

std::vector<int> PagesToCompare(const std::vector<int>& transparent_pages) {
  if (transparent_pages.size() <= kMostCompared) return transparent_pages;
  std::vector<int> spread;
  // Even steps with both ends kept: of 47 pages, k * 46 / 23 takes places 0, 2, 4 and so on to 46.
  // The list is longer than kMostCompared here, so no place comes twice.
  for (size_t k = 0; k < kMostCompared; ++k)
    spread.push_back(transparent_pages[k * (transparent_pages.size() - 1) / (kMostCompared - 1)]);
  return spread;
}

std::vector<std::string> DrawPagesArguments(const std::string& gs, const std::vector<int>& pages) {
  std::string list;
  for (int page : pages) list += (list.empty() ? "" : ",") + std::to_string(page);
  // Without -q Ghostscript tells each page: the marks of progress.
  return {gs,
          "-dSAFER",
          "-dBATCH",
          "-dNOPAUSE",
          "-sDEVICE=ppmraw",
          "-r" + std::to_string(kCompareDpi),
          "-dTextAlphaBits=4",
          "-dGraphicsAlphaBits=4",
          "-sPageList=" + list,
          "-sOutputFile=page-%d.ppm",
          "-f",
          platform::kLimitedInputName};
}

// For the pages 3, 7 and 12, page 12 has position 2 and is in page-3.ppm.
std::string DrawnPage(const std::string& directory, size_t position) {
  return directory + "page-" + std::to_string(position + 1) + ".ppm";
}

// A file that cannot be read, or does not hold exactly one picture, makes the answer false, and
// the caller then sends the conversion with pictures.
bool SamePicture(const std::string& first, const std::string& second) {
  auto read = [](const std::string& path) {
    std::vector<Picture> pictures = ReadPictures(platform::ReadWholeFile(path).value_or(""));
    return pictures.size() == 1 ? std::optional<Picture>(std::move(pictures.front()))
                                : std::nullopt;
  };
  std::optional<Picture> a = read(first), b = read(second);
  if (!a || !b || a->width != b->width || a->height != b->height) return false;
  size_t differing = 0;
  // The casts matter where char is signed: 127 and 128 would otherwise be 255 apart instead of 1.
  // The break counts a pixel once, however many of its channels differ.
  for (size_t at = 0; at + 2 < a->pixels.size(); at += 3)
    for (size_t channel = 0; channel < 3; ++channel)
      if (std::abs(static_cast<unsigned char>(a->pixels[at + channel]) -
                   static_cast<unsigned char>(b->pixels[at + channel])) > kChannelFuzz) {
        ++differing;
        break;
      }
  return static_cast<double>(differing) <=
         kMostDiffering * static_cast<double>(a->pixels.size() / 3);
}

}  // namespace convert
