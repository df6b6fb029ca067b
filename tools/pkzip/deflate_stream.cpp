#include "tools/pkzip/deflate_stream.h"

#include <libdeflate.h>

#include <memory>

namespace pkzip {

DeflateStream Deflate(std::string_view data) {
  // Level 12 is libdeflate's optimal parsing: archives below 7-Zip's
  // strongest deflate on PostScript, in a tenth of Zopfli's time.
  std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(12), libdeflate_free_compressor);
  DeflateStream stream;
  stream.bytes.resize(libdeflate_deflate_compress_bound(compressor.get(), data.size()));
  size_t size = libdeflate_deflate_compress(compressor.get(), data.data(), data.size(),
                                            stream.bytes.data(), stream.bytes.size());
  stream.bytes.resize(size);
  stream.crc32 = libdeflate_crc32(0, data.data(), data.size());
  return stream;
}

}  // namespace pkzip
