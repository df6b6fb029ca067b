/*
 * Runs a TLS client over a descriptor that is already connected, then moves bytes through it
 * without waiting. Connect drives the handshake against one deadline and returns a session only
 * once it has completed; Read, Write and Pending then work on that session's SSL object. A read or
 * write that moved nothing goes through Ended, which turns OpenSSL's error codes into 0 or -1 with
 * errno. The descriptor stays the caller's: the session does not close it, so it must stay open
 * until the session is destroyed.
 */
#include "platform/posix/tls_session.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>
#include <poll.h>

#include <cerrno>
#include <chrono>

namespace platform {
namespace {

// Takes the oldest entry off the thread's error queue, so a second call would give the next one.
std::string OpenSslReason() {
  unsigned long error = ERR_get_error();
  if (error == 0) return "the TLS handshake failed";
  char text[256];
  ERR_error_string_n(error, text, sizeof text);
  return text;
}

bool IsAddress(const std::string& host) {
  unsigned char bytes[16];
  return ::inet_pton(AF_INET, host.c_str(), bytes) == 1 ||
         ::inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

}  // namespace

std::unique_ptr<TlsSession> TlsSession::Connect(int fd, const std::string& host,
                                                const std::string& ca_file, int timeout_ms,
                                                std::string& reason) {
  // The queue outlasts calls; an entry left by earlier work would be reported as this connection's
  // reason.
  ERR_clear_error();
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context == nullptr) {
    reason = OpenSslReason();
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  bool trusted = ca_file.empty()
                     ? SSL_CTX_set_default_verify_paths(context) == 1
                     : SSL_CTX_load_verify_locations(context, ca_file.c_str(), nullptr) == 1;
  if (!trusted) {
    reason = "the CA file " + ca_file + " cannot be used (" + OpenSslReason() + ")";
    SSL_CTX_free(context);
    return nullptr;
  }
  SSL* ssl = SSL_new(context);
  // From here the session owns both pointers and each early return frees them, even when ssl is
  // null.
  std::unique_ptr<TlsSession> session(new TlsSession(context, ssl));
  if (ssl == nullptr) {
    reason = OpenSslReason();
    return nullptr;
  }
  // The certificate must name what was dialled: the host name, or the address.
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  if (IsAddress(host)) {
    X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
  } else {
    // Names come from subjectAltName alone, as browsers have it (RFC 6125):
    // a certificate that names the host only in its common name is refused.
    X509_VERIFY_PARAM_set_hostflags(
        param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    SSL_set1_host(ssl, host.c_str());
    // The server name extension carries host names only, so the address branch sends none.
    SSL_set_tlsext_host_name(ssl, host.c_str());
  }
  // A write may take part of the data, and a retry may pass the same bytes from another address.
  SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_set_fd(ssl, fd);
  // One deadline covers all rounds: with 5000 ms allowed and 1200 spent, the next poll waits at
  // most 3800.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int result = SSL_connect(ssl);
    if (result == 1) return session;
    int error = SSL_get_error(ssl, result);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if ((error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) && left > 0) {
      pollfd wait{fd, static_cast<short>(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
      ::poll(&wait, 1, static_cast<int>(left));
      continue;
    }
    // Asked first, because a refused certificate also ends the handshake with a general error that
    // hides the cause.
    long verified = SSL_get_verify_result(ssl);
    if (verified != X509_V_OK)
      reason = std::string("the host's certificate is not trusted: ") +
               X509_verify_cert_error_string(verified);
    else if (left <= 0)
      reason = "the TLS handshake did not complete in time";
    else
      reason = OpenSslReason();
    return nullptr;
  }
}

TlsSession::~TlsSession() {
  if (ssl_ != nullptr) {
    SSL_shutdown(ssl_);  // best effort: the socket does not wait
    SSL_free(ssl_);
  }
  SSL_CTX_free(context_);
}

namespace {

// 0 for now, or -1 for the connection's end with errno telling how: 0 for
// the peer's orderly close, the system's error, or EPROTO for TLS's own.
int Ended(int error, int system_error) {
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return 0;
  errno = error == SSL_ERROR_ZERO_RETURN ? 0 : error == SSL_ERROR_SYSCALL ? system_error : EPROTO;
  return -1;
}

}  // namespace

int TlsSession::Read(uint8_t* buffer, size_t max) {
  errno = 0;
  int got = SSL_read(ssl_, buffer, static_cast<int>(max));
  if (got > 0) return got;
  // Saved at once, since SSL_get_error may change errno.
  int system_error = errno;
  return Ended(SSL_get_error(ssl_, got), system_error);
}

int TlsSession::Write(const uint8_t* data, size_t count) {
  // Ended would take a result of 0 for a failure, so an empty write is answered here.
  if (count == 0) return 0;
  errno = 0;
  int put = SSL_write(ssl_, data, static_cast<int>(count));
  if (put > 0) return put;
  int system_error = errno;
  return Ended(SSL_get_error(ssl_, put), system_error);
}

size_t TlsSession::Pending() const { return static_cast<size_t>(SSL_pending(ssl_)); }

}  // namespace platform
