/*
 * Bridges one TLS connection to a plain line. Serve makes the handshake, then starts a thread that
 * runs the caller's function on one end of a socket pair, while its own thread relays between the
 * other end and the TLS connection. Whichever side finishes first shuts down its end of the pair,
 * which wakes the other.
 */
#include "tools/zukhost/tls_relay.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace zukhost {
namespace {

// Takes the oldest error from OpenSSL's queue for this thread.
std::string OpenSslReason() {
  char text[256];
  ERR_error_string_n(ERR_get_error(), text, sizeof text);
  return text;
}

// Relays until either side ends: the client's TLS records to the bureau's
// line and back.
void Relay(SSL* ssl, int connection, int line) {
  char buffer[4096];
  for (;;) {
    pollfd waits[2] = {{connection, POLLIN, 0}, {line, POLLIN, 0}};
    // Bytes already decrypted wait inside the SSL object, where poll cannot see them; polling then
    // could wait forever with data at hand.
    if (SSL_pending(ssl) == 0 && ::poll(waits, 2, -1) < 0) return;
    if (SSL_pending(ssl) > 0 || (waits[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      int got = SSL_read(ssl, buffer, sizeof buffer);
      if (got <= 0) return;
      for (int sent = 0; sent < got;) {
        ssize_t put = ::write(line, buffer + sent, static_cast<size_t>(got - sent));
        if (put <= 0) return;
        sent += static_cast<int>(put);
      }
    }
    if (waits[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t got = ::read(line, buffer, sizeof buffer);
      if (got <= 0) return;
      if (SSL_write(ssl, buffer, static_cast<int>(got)) <= 0) return;
    }
  }
}

}  // namespace

std::unique_ptr<TlsRelay> TlsRelay::Create(const std::string& certificate, const std::string& key,
                                           std::string& reason) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (context == nullptr || SSL_CTX_use_certificate_chain_file(context, certificate.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1) {
    reason = OpenSslReason();
    // SSL_CTX_free accepts null, so this also covers a context that was never made.
    SSL_CTX_free(context);
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  return std::unique_ptr<TlsRelay>(new TlsRelay(context));
}

TlsRelay::~TlsRelay() { SSL_CTX_free(static_cast<SSL_CTX*>(context_)); }

bool TlsRelay::Serve(int connection, const std::function<bool(int line)>& serve,
                     std::string& reason) {
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
  SSL_set_fd(ssl, connection);
  if (SSL_accept(ssl) != 1) {
    reason = OpenSslReason();
    SSL_free(ssl);
    return false;
  }
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    SSL_free(ssl);
    reason = "no socket pair";
    return false;
  }
  bool reset = false;
  std::thread bureau([&serve, &reset, line = pair[0]] {
    reset = serve(line);
    ::shutdown(line, SHUT_RDWR);  // the bureau's end of the call ends the relay
  });
  Relay(ssl, connection, pair[1]);
  // Either end closing ends the call for both.
  ::shutdown(pair[1], SHUT_RDWR);
  // The join comes before the closes and the test of reset: until then the thread still uses its
  // descriptor and may yet set reset.
  bureau.join();
  ::close(pair[0]);
  ::close(pair[1]);
  if (!reset) SSL_shutdown(ssl);
  SSL_free(ssl);
  return true;
}

}  // namespace zukhost
