/*
 * Judges page shapes by the ratio of the long side to the short one and words the result for the
 * user. FrameWarnings passes over the pages that fit 3:2 and gathers the others by ShapeName,
 * while ShapeLines describes every page.
 */
#include "preview/slide_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace preview {
namespace {

// At least 1 whichever way up the page is: 720 x 480 and 480 x 720 both give 1.5. Both sides must
// be above zero.
double LongOverShort(const PageShape& shape) {
  return std::max(shape.width, shape.height) / std::min(shape.width, shape.height);
}

// Six significant digits without trailing zeros: 612.0 becomes "612", 841.89 stays "841.89".
std::string Points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// "4", "2 and 5", "2, 4-6 and 9" of the page numbers (ascending).
std::string PageList(const std::vector<int>& pages) {
  // Neighbouring numbers are joined first: 2, 4, 5, 6, 9 become the runs "2", "4-6" and "9", and
  // "and" goes before the last run.
  std::vector<std::string> runs;
  for (size_t k = 0; k < pages.size();) {
    size_t end = k;
    while (end + 1 < pages.size() && pages[end + 1] == pages[end] + 1) ++end;
    runs.push_back(end == k ? std::to_string(pages[k])
                            : std::to_string(pages[k]) + "-" + std::to_string(pages[end]));
    k = end + 1;
  }
  std::string list;
  for (size_t k = 0; k < runs.size(); ++k)
    list += (k == 0 ? "" : k + 1 == runs.size() ? " and " : ", ") + runs[k];
  return list;
}

}  // namespace

// For 612 x 792 the ratio is 1.294, about 3% from both 5:4 and 4:3, so the name is "1.29:1".
std::string ShapeName(const PageShape& shape) {
  static const int kCommon[][2] = {{1, 1}, {5, 4}, {4, 3}, {3, 2}, {16, 10}, {16, 9}};
  double ratio = LongOverShort(shape);
  for (const auto& common : kCommon)
    if (std::abs(ratio / (static_cast<double>(common[0]) / common[1]) - 1) <= 0.01)
      return std::to_string(common[0]) + ":" + std::to_string(common[1]);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f:1", ratio);
  return text;
}

bool FitsTheSlideFrame(const PageShape& shape) {
  // Ratios from 1.47 to 1.53 pass.
  return std::abs(LongOverShort(shape) / 1.5 - 1) <= 0.02;
}

std::vector<std::string> FrameWarnings(const std::string& name,
                                       const std::vector<PageShape>& shapes) {
  // Each shape with its pages, in the order of their first page.
  std::vector<std::pair<std::string, std::vector<int>>> pages_of;
  for (const PageShape& shape : shapes) {
    if (FitsTheSlideFrame(shape)) continue;
    // Pages are gathered by name, not by size: 640 x 480 and 1024 x 768 share the line of 4:3.
    std::string name_of_shape = ShapeName(shape);
    auto found = std::find_if(pages_of.begin(), pages_of.end(),
                              [&](const auto& entry) { return entry.first == name_of_shape; });
    if (found == pages_of.end()) found = pages_of.insert(pages_of.end(), {name_of_shape, {}});
    found->second.push_back(shape.page);
  }
  std::vector<std::string> lines;
  for (const auto& [shape, pages] : pages_of)
    lines.push_back(
        name + ": " + (pages.size() == 1 ? "page " : "pages ") + PageList(pages) +
        (pages.size() == 1 ? " is " : " are ") + shape +
        (pages.size() == 1 ? ": the slide will have borders" : ": the slides will have borders"));
  return lines;
}

std::vector<std::string> ShapeLines(const std::string& name, const std::vector<PageShape>& shapes) {
  std::vector<std::string> lines;
  for (const PageShape& shape : shapes)
    lines.push_back(name + ": page " + std::to_string(shape.page) + " is " + Points(shape.width) +
                    " x " + Points(shape.height) + " points, " + ShapeName(shape));
  return lines;
}

}  // namespace preview
