// What the Kermit engine needs of the line it talks over: bytes read up to
// a terminator with a wait, bytes written, the input dropped, a pause. The
// serial line implements it; tests and fuzzers use one in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kermit {

class ByteLink {
 public:
  virtual ~ByteLink() = default;
  // Bytes up to and including the terminator, at most max, each awaited at
  // most timeout_seconds; -1 on a time-out, an abort or a line failure.
  virtual int ReadUntil(std::string& buffer, size_t max, int timeout_seconds,
                        uint8_t terminator) = 0;
  // The count written, 0 for an empty block, -1 on failure.
  virtual int WriteBytes(std::string_view bytes) = 0;
  virtual void FlushInput() = 0;
  // True when a byte can be read at once (a sender with packets in flight
  // reads the replies that came without waiting for more).
  virtual bool InputPending() = 0;
  // Returns early when the engine is told to abort.
  virtual void PauseSeconds(int seconds) = 0;
  // A monotonic clock in milliseconds: the round trip is measured on it.
  virtual uint32_t NowMs() const = 0;
  // The line failed (an error, the carrier gone, a silence past all
  // patience): every read and write fails, and the transfer stops as a
  // Cancel stops it.
  virtual bool Lost() const { return false; }
};

}  // namespace kermit
