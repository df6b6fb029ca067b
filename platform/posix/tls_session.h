// The client side of a TLS connection over a connected, non-blocking socket:
// TLS 1.2 or later, the server's certificate verified against the system's
// trust store or a CA file, and its name against the host that was dialled.
#pragma once

#include <openssl/ssl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class TlsSession {
 public:
  // The session after a completed handshake within timeout_ms; nullptr with
  // the reason otherwise (the certificate's fault, or the connection's).
  static std::unique_ptr<TlsSession> Connect(int fd, const std::string& host,
                                             const std::string& ca_file, int timeout_ms,
                                             std::string& reason);
  ~TlsSession();
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  // Bytes read (> 0), 0 when none can be read now, -1 when the connection ended.
  int Read(uint8_t* buffer, size_t max);
  // Bytes taken (> 0), 0 when none can be taken now, -1 when the connection ended.
  int Write(const uint8_t* data, size_t count);
  // Decrypted bytes waiting in the session, which the socket no longer counts.
  size_t Pending() const;

 private:
  TlsSession(SSL_CTX* context, SSL* ssl) : context_(context), ssl_(ssl) {}
  SSL_CTX* context_;
  SSL* ssl_;
};

}  // namespace platform
