// The bureau over TLS: each accepted connection's handshake made with the
// bureau's certificate, then its bytes relayed in the clear to the bureau on
// a socket pair, so that the bureau serves it as any other line.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zukhost {

class TlsRelay {
 public:
  // nullptr with the reason when the certificate or key cannot be used.
  static std::unique_ptr<TlsRelay> Create(const std::string& certificate, const std::string& key,
                                          std::string& reason);
  ~TlsRelay();
  // Serves one accepted connection: serve(line) runs on the clear side of
  // the relay; when it returns true the connection is reset, without TLS's
  // close. False (and nothing served) when the client's handshake failed.
  bool Serve(int connection, const std::function<bool(int line)>& serve, std::string& reason);

 private:
  explicit TlsRelay(void* context) : context_(context) {}
  void* context_;  // SSL_CTX
};

}  // namespace zukhost
