/*
 * Reads a growing PostScript file in pieces and splits it at its page comments, with one running
 * hash a page. The offset, the partial match and the last hash carry over between looks, so a
 * comment cut between two reads is still found. Two such lists are then compared place by place.
 */
#include "convert/page_counter.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/file_system.h"

namespace convert {
namespace {

constexpr std::string_view kPageComment = "\n%%Page: ";
constexpr size_t kPiece = size_t{1} << 20;
constexpr uint64_t kFnvOffset = 14695981039346656037ull, kFnvPrime = 1099511628211ull;

}  // namespace

int PageCounter::Look() {
  for (;;) {
    uint64_t size = platform::StatFile(path_).size;
    if (size <= read_) return pages();
    std::optional<std::string> piece = platform::ReadFileRange(
        path_, read_, static_cast<size_t>(std::min<uint64_t>(size - read_, kPiece)));
    if (!piece || piece->empty()) return pages();
    read_ += piece->size();
    for (char c : *piece) {
      // The comment begins with the only line end in it: after a mismatch
      // a match can begin only at a line end.
      matched_ = c == kPageComment[matched_] ? matched_ + 1 : c == '\n' ? 1 : 0;
      if (matched_ == kPageComment.size()) {
        fingerprints_.push_back(kFnvOffset);
        matched_ = 0;
      }
      // Bytes before the first page comment enter no fingerprint; those after the last page's
      // comment, to the end of the file, all count to that page.
      if (!fingerprints_.empty())
        fingerprints_.back() = (fingerprints_.back() ^ static_cast<unsigned char>(c)) * kFnvPrime;
    }
  }
}

std::vector<int> DifferingPages(const std::vector<uint64_t>& first,
                                const std::vector<uint64_t>& second) {
  std::vector<int> differing;
  // A page that only one list has counts as differing: {5, 7} against {5} gives page 2.
  for (size_t k = 0; k < std::max(first.size(), second.size()); ++k)
    if (k >= first.size() || k >= second.size() || first[k] != second[k])
      differing.push_back(static_cast<int>(k + 1));
  return differing;
}

}  // namespace convert
