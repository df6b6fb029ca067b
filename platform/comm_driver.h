// The communications driver: one serial device (a real port or a
// pseudo-terminal), polled without blocking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct CommConfig {
  uint32_t speed = 1200;  // bits per second
  bool hardware_handshake = false;
};

struct CommStatus {
  bool cts_hold = false;   // transmission waits for CTS
  bool rlsd_hold = false;  // transmission waits for the carrier
  uint32_t in_queue = 0;   // bytes received and not yet read
  uint32_t out_queue = 0;  // bytes queued and not yet sent
};

// Error word bits.
inline constexpr uint16_t kCommErrorOverrun = 0x0002;
inline constexpr uint16_t kCommErrorParity = 0x0004;
inline constexpr uint16_t kCommErrorFrame = 0x0008;
inline constexpr uint16_t kCommErrorBreak = 0x0010;
inline constexpr uint16_t kCommErrorHangUp = 0x8000;

// A serial port's error counters, as the kernel keeps them.
struct PortCounters {
  uint32_t overrun = 0;
  uint32_t buffer_overrun = 0;
  uint32_t parity = 0;
  uint32_t frame = 0;
  uint32_t breaks = 0;
};
// The error word for what the counters added between two readings.
uint16_t CommErrorFromCounters(const PortCounters& before, const PortCounters& after);

class CommDriver {
 public:
  virtual ~CommDriver() = default;
  // The port by its settings name ("COMn:", a device path or tcp:HOST:PORT), for this
  // program alone; a negative result when it cannot be opened or is in use.
  virtual int Open(const std::string& port_name) = 0;
  // 8 data bits, no parity, one stop bit, raw bytes, DTR and RTS raised, no
  // XON/XOFF; RTS/CTS flow control as asked.
  virtual bool Configure(const CommConfig& config) = 0;
  virtual bool SetHardwareHandshake(bool on) = 0;
  // The error word since the last call (0: none; each error is reported
  // once), and the status.
  virtual uint16_t GetError(CommStatus* status) = 0;
  // Reads what has arrived, at most max bytes; 0 when nothing is there.
  virtual int Read(uint8_t* buffer, size_t max) = 0;
  // Queues bytes for sending; the count queued (fewer, or 0, when the device
  // takes no more now), -1 when the device failed.
  virtual int Write(const uint8_t* data, size_t count) = 0;
  virtual void Flush(bool transmit_queue) = 0;
  virtual void SetBreak(bool on) = 0;
  // Restores the device as it was found and lets it go; DTR drops.
  virtual void Close() = 0;
  // Sleeps ms, whatever is pending.
  virtual void Idle(int ms) = 0;
  // Sleeps at most ms, less when input arrives (or is already waiting).
  virtual void WaitReadable(int ms) = 0;
  // Sleeps at most ms, less when the device can take bytes again.
  virtual void WaitWritable(int ms) = 0;
  // The CA certificates that a TLS connection's host is verified against;
  // empty for the system's trust store.
  virtual void SetCaFile(const std::string& /*path*/) {}
  // Why the last Open failed, when the driver knows; empty otherwise.
  virtual std::string OpenFailure() const { return {}; }
  // Why the open line failed, in plain words, once GetError told of it (the
  // connection was closed by the host, it was reset); empty when unknown.
  virtual std::string LineFailure() const { return {}; }
};

// The driver on termios.
std::unique_ptr<CommDriver> MakeTermiosDriver();
// A TCP connection to a host ("tcp:HOST:PORT") as the line: no speed and no
// modem lines; the peer closing the connection is the hang-up.
std::unique_ptr<CommDriver> MakeSocketDriver();
// The program's driver: each Open takes the socket driver for a "tcp:" port
// name and the termios driver for every other.
std::unique_ptr<CommDriver> MakeSystemCommDriver();

}  // namespace platform
