// The raw deflate streams that pkzip stores: libdeflate's strongest level.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pkzip {

struct DeflateStream {
  std::vector<uint8_t> bytes;  // raw deflate, as a ZIP entry holds it
  uint32_t crc32 = 0;          // of the uncompressed data
};

DeflateStream Deflate(std::string_view data);

}  // namespace pkzip
