// Digests and encodings for bytes that must be recognised again or carried
// as text, by OpenSSL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The SHA-256 of the file's bytes, in lowercase hexadecimal; nullopt when it
// cannot be read or is no regular file (as OpenInputFile).
std::optional<std::string> FileSha256(const std::string& path);

// The bytes in base64 (RFC 4648, with padding).
std::string Base64(std::string_view bytes);

}  // namespace platform
