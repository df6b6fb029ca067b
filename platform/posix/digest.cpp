/*
 * Hashes a file's contents with SHA-256 into lowercase hex, and encodes bytes in memory as Base64,
 * both through OpenSSL's EVP functions and with no state shared between the two.
 */
#include "platform/digest.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "platform/file_system.h"

namespace platform {

std::optional<std::string> FileSha256(const std::string& path) {
  auto file = OpenInputFile(path);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  bool ok = file && digest && EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) == 1;
  std::vector<uint8_t> buffer(size_t{1} << 20);
  // A null file or context leaves ok false, so Read is not reached; a negative count clears ok and
  // gives nullopt, never the digest of a part.
  for (long got; ok && (got = file->Read(buffer.data(), buffer.size())) != 0;)
    ok = got > 0 && EVP_DigestUpdate(digest.get(), buffer.data(), static_cast<size_t>(got)) == 1;
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ok || EVP_DigestFinal_ex(digest.get(), value, &length) != 1) return std::nullopt;
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // High half first: the byte 0xa7 becomes "a7".
    hex += kDigits[value[i] >> 4];
    hex += kDigits[value[i] & 15];
  }
  return hex;
}

std::string Base64(std::string_view bytes) {
  // Four characters per started group of three, plus the NUL that EVP_EncodeBlock writes but does
  // not count: 5 bytes need 8 + 1.
  std::vector<unsigned char> encoded((bytes.size() + 2) / 3 * 4 + 1);
  int length = EVP_EncodeBlock(encoded.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(encoded.data()), static_cast<size_t>(length));
}

}  // namespace platform
