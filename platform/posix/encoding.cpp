/*
 * Turns bytes into padded Base64 without line breaks, using OpenSSL.
 */
#include "platform/encoding.h"

#include <openssl/evp.h>

#include <vector>

namespace platform {

std::string Base64(std::string_view bytes) {
  // EVP_EncodeBlock also writes a NUL, which its returned length leaves out: 4 bytes need 8 + 1.
  std::vector<unsigned char> encoded((bytes.size() + 2) / 3 * 4 + 1);
  int length = EVP_EncodeBlock(encoded.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(encoded.data()), static_cast<size_t>(length));
}

}  // namespace platform
