// The pages a converter has written so far, counted in the PostScript file
// as it grows (a "%%Page:" comment a page): its progress, where it tells
// none itself; and each page's fingerprint, to tell which pages of two
// conversions of one document differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace convert {

class PageCounter {
 public:
  explicit PageCounter(std::string path) : path_(std::move(path)) {}
  // Reads what was added since the last look; the pages begun so far.
  int Look();
  int pages() const { return static_cast<int>(fingerprints_.size()); }
  // A fingerprint of each page's text (the last one's complete once the
  // file is).
  const std::vector<uint64_t>& fingerprints() const { return fingerprints_; }

 private:
  std::string path_;
  uint64_t read_ = 0;
  size_t matched_ = 0;  // how much of the page comment the last bytes began
  std::vector<uint64_t> fingerprints_;
};

// The pages (1-based) whose fingerprints differ.
std::vector<int> DifferingPages(const std::vector<uint64_t>& first,
                                const std::vector<uint64_t>& second);

}  // namespace convert
