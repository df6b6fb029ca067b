// The same cases on every driver: termios on a pseudo-terminal pair, a TCP
// connection to a host and the scripted driver in virtual time. What the line does on one it must
// do on the other, or the scripted tests prove nothing about a device.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "line/serial_line.h"
#include "platform/scripted/scripted_comm_driver.h"
#include "resources/string_table.h"
#include "session/session_log.h"
#include "tests/support/line_stack.h"

namespace line {
namespace {

// The far end of the line, and the machine the port is on.
class Device {
 public:
  virtual ~Device() = default;
  virtual platform::CommDriver& driver() = 0;
  virtual platform::Clock& clock() = 0;
  virtual std::string port_name() const = 0;
  // Another program's driver on the same machine.
  virtual std::unique_ptr<platform::CommDriver> OtherDriver() = 0;
  virtual void PeerSends(std::string bytes) = 0;
  // What the peer has read of what the line wrote.
  virtual std::string PeerReceived() = 0;
  virtual void PeerStopsReading() = 0;
  // How long the device may go on taking bytes after its peer stopped
  // reading: a connection's window trickles open while the far kernel
  // compacts its queue (100 ms on the fast clock).
  virtual uint32_t TrickleMs() const { return 0; }
  // How much faster than real time the device's clock runs.
  virtual uint32_t ClockFactor() const { return 1; }
  virtual void PeerHangsUp() = 0;
  // The far end has closed its side since PeerHangsUp.
  virtual bool PeerGone() const { return true; }
  // Lets the device move on while a test waits for something to arrive.
  virtual void Settle() = 0;
};

// Real time, run fast: a 30-second window passes in 0.3 s, while every wait
// of the line still sleeps on the device as it would in use.
class FastClock final : public platform::Clock {
 public:
  static constexpr uint32_t kFactor = 100;
  uint32_t NowMs() override { return start_ + (real_.NowMs() - start_) * kFactor; }

 private:
  platform::MonotonicClock real_;
  uint32_t start_ = real_.NowMs();
};

// A peer thread on the far end of a stream: a pseudo-terminal's master or a
// connection's socket.
class StreamPeer : public Device {
 public:
  ~StreamPeer() override {
    StopPeer();
    if (fd_ >= 0) ::close(fd_);
  }

  platform::CommDriver& driver() override { return *driver_; }
  platform::Clock& clock() override { return clock_; }
  uint32_t ClockFactor() const override { return FastClock::kFactor; }
  void PeerSends(std::string bytes) override {
    std::lock_guard lock(mutex_);
    outgoing_ += bytes;
  }
  std::string PeerReceived() override {
    std::lock_guard lock(mutex_);
    return received_;
  }
  void PeerStopsReading() override { reading_ = false; }
  void PeerHangsUp() override { hang_up_ = true; }
  bool PeerGone() const override { return hang_up_ && fd_ < 0; }
  void Settle() override { ::usleep(1000); }

 protected:
  explicit StreamPeer(std::unique_ptr<platform::CommDriver> driver) : driver_(std::move(driver)) {}
  // The far end's descriptor, once there is one; run on the peer thread.
  virtual int FarEnd() = 0;
  void StartPeer() {
    peer_ = std::thread([this] { Serve(); });
  }
  void StopPeer() {
    stop_ = true;
    if (peer_.joinable()) peer_.join();
  }

 private:
  void Serve() {
    while (!stop_ && fd_ < 0) fd_ = FarEnd();
    while (!stop_) {
      if (hang_up_) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      pollfd wait{fd_, POLLIN, 0};
      ::poll(&wait, 1, 1);
      char buffer[4096];
      if (reading_) {
        ssize_t got = ::read(fd_, buffer, sizeof buffer);
        std::lock_guard lock(mutex_);
        if (got > 0) received_.append(buffer, static_cast<size_t>(got));
      }
      std::lock_guard lock(mutex_);
      if (!outgoing_.empty()) {
        ssize_t put = ::write(fd_, outgoing_.data(), std::min<size_t>(outgoing_.size(), 512));
        if (put > 0) outgoing_.erase(0, static_cast<size_t>(put));
      }
    }
  }

  std::atomic<int> fd_{-1};
  FastClock clock_;
  std::unique_ptr<platform::CommDriver> driver_;
  std::thread peer_;
  std::mutex mutex_;
  std::string outgoing_, received_;
  std::atomic<bool> reading_{true}, hang_up_{false}, stop_{false};
};

class PseudoTerminal final : public StreamPeer {
 public:
  PseudoTerminal() : StreamPeer(platform::MakeTermiosDriver()) {
    int slave = -1;
    char name[128] = {};
    if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0) return;
    ::close(slave);
    name_ = name;
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
    StartPeer();
  }
  // The peer thread may still be asking for the far end: it stops while
  // this object is whole.
  ~PseudoTerminal() override { StopPeer(); }
  std::string port_name() const override { return name_; }
  std::unique_ptr<platform::CommDriver> OtherDriver() override {
    return platform::MakeTermiosDriver();
  }

 private:
  int FarEnd() override { return master_; }
  int master_ = -1;
  std::string name_;
};

// A host on the loopback network that takes one connection.
class TcpConnection final : public StreamPeer {
 public:
  TcpConnection() : StreamPeer(platform::MakeSystemCommDriver()) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int small = 4096;  // a peer that stops reading soon stops the writer
    ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    name_ = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    StartPeer();
  }
  ~TcpConnection() override {
    StopPeer();
    ::close(listener_);
  }
  std::string port_name() const override { return name_; }
  std::unique_ptr<platform::CommDriver> OtherDriver() override {
    return platform::MakeSystemCommDriver();
  }
  uint32_t TrickleMs() const override { return 10000; }

 private:
  int FarEnd() override {
    pollfd wait{listener_, POLLIN, 0};
    if (::poll(&wait, 1, 10) <= 0) return -1;
    int connection = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK);
    return connection;
  }
  int listener_ = -1;
  std::string name_;
};

class ScriptedDevice final : public Device {
 public:
  ScriptedDevice() {
    driver_.drain_per_ms = 2;  // 19200 bits/s
    driver_.transmit_capacity = 4096;
  }
  platform::CommDriver& driver() override { return driver_; }
  platform::Clock& clock() override { return clock_; }
  std::string port_name() const override { return "COM2:"; }
  std::unique_ptr<platform::CommDriver> OtherDriver() override {
    auto other = std::make_unique<platform::ScriptedCommDriver>(clock_);
    other->ports_in_use = driver_.ports_in_use;
    return other;
  }
  void PeerSends(std::string bytes) override { driver_.Arrive(std::move(bytes), clock_.NowMs()); }
  std::string PeerReceived() override { return driver_.written; }
  void PeerStopsReading() override { driver_.drain_per_ms = 0; }
  void PeerHangsUp() override { driver_.HangUp(); }
  void Settle() override { driver_.Idle(1); }

 private:
  platform::VirtualClock clock_{5000};
  platform::ScriptedCommDriver driver_{clock_};
};

struct DeviceKind {
  const char* name;
  std::function<std::unique_ptr<Device>()> make;
};

void PrintTo(const DeviceKind& kind, std::ostream* out) { *out << kind.name; }

class LineContractTest : public ::testing::TestWithParam<DeviceKind>,
                         protected testing_support::LineStack {
 protected:
  void SetUp() override {
    device_ = GetParam().make();
    ASSERT_FALSE(device_->port_name().empty());
    comm_.PortName = device_->port_name();
    comm_.LineSpeed = 19200;
    log_.BeginLog();
    line_ = std::make_unique<SerialLine>(device_->driver(), device_->clock(), abort_, log_,
                                         [this](bool yield) {
                                           if (pump_) pump_(yield);
                                         });
    ASSERT_TRUE(line_->OpenPort(comm_));
  }
  void TearDown() override {
    if (line_) line_->ClosePort();
  }

  uint32_t Now() { return device_->clock().NowMs(); }
  // Waits (in device time) until the condition holds; false after limit_ms.
  bool Await(const std::function<bool()>& condition, uint32_t limit_ms = 200000) {
    uint32_t start = Now();
    while (!condition()) {
      if (Now() - start > limit_ms) return false;
      device_->Settle();
    }
    return true;
  }
  // A loop that pumps without sleeping would run forever in virtual time;
  // this ends it, and the pump count shows it.
  void CountPumps() {
    pump_ = [this](bool) {
      if (++pumps_ > 5'000'000)
        abort_ = kermit::AbortState{.ReadAbort = true, .WriteAbort = true, .StopTransfer = true};
    };
  }

  std::unique_ptr<Device> device_;
  line::LineSettings comm_;
  std::function<void(bool)> pump_;
  long pumps_ = 0;
  std::unique_ptr<SerialLine> line_;
};

TEST_P(LineContractTest, EverySpeedOfTheTableConfigures) {
  for (uint32_t speed : {300u, 1200u, 2400u, 4800u, 9600u, 14400u, 19200u, 38400u, 57600u, 115200u})
    EXPECT_TRUE(device_->driver().Configure(platform::CommConfig{speed, false})) << speed;
}

TEST_P(LineContractTest, TenKilobytesGoBothWaysUnchanged) {
  std::string block;
  for (int i = 0; i < 10240; ++i) block += static_cast<char>((i * 7) & 0xFF);
  ASSERT_EQ(line_->WriteBytes(block), static_cast<int>(block.size()));
  ASSERT_TRUE(Await([&] { return device_->PeerReceived().size() >= block.size(); }));
  EXPECT_EQ(device_->PeerReceived(), block);

  device_->PeerSends(block);
  std::string read;
  while (read.size() < block.size()) {
    int byte = line_->ReadByte(5);
    ASSERT_GE(byte, 0) << "after " << read.size() << " bytes";
    read += static_cast<char>(byte);
  }
  EXPECT_EQ(read, block);
}

TEST_P(LineContractTest, APeerThatNeverReadsFailsTheWriteWithinTheWindow) {
  device_->PeerStopsReading();
  CountPumps();
  uint32_t start = Now();
  EXPECT_EQ(line_->WriteBytes(std::string(256 * 1024, 'w')), -1);
  uint32_t waited = Now() - start;
  EXPECT_GE(waited, SerialLine::kStuckMs);
  // The window is checked between sleeps: it may pass by two of them.
  EXPECT_LT(waited, SerialLine::kStuckMs + 5000 + device_->TrickleMs() +
                        2 * SerialLine::kLongestSleepMs * device_->ClockFactor());
  EXPECT_LE(pumps_, static_cast<long>(waited)) << "the write spun instead of sleeping";
}

TEST_P(LineContractTest, CancelEndsAStalledWriteAtOnce) {
  device_->PeerStopsReading();
  uint32_t start = Now();
  std::optional<uint32_t> pressed;
  pump_ = [&](bool) {
    if (pressed || Now() - start <= 1000) return;
    pressed = Now();
    abort_.WriteAbort = abort_.ReadAbort = true;
  };
  EXPECT_EQ(line_->WriteBytes(std::string(256 * 1024, 'c')), -1);
  ASSERT_TRUE(pressed);
  EXPECT_LT(Now() - *pressed, 1000u);
}

// A modem line's pause sleeps; a connection's is none.
TEST_P(LineContractTest, APauseSleepsWhileInputWaits) {
  device_->PeerSends("OK\r\n\r\nOK\r\n");
  ASSERT_TRUE(Await([&] {
    platform::CommStatus status;
    device_->driver().GetError(&status);
    return status.in_queue > 0;
  }));
  CountPumps();
  uint32_t start = Now();
  line_->PauseSeconds(3);
  uint32_t waited = Now() - start;
  if (std::string(GetParam().name) == "Tcp") {
    EXPECT_LT(waited, 1000u);  // no modem listens on a connection: nothing to wait for
  } else {
    EXPECT_GE(waited, 3000u);
    EXPECT_LE(pumps_, static_cast<long>(waited)) << "the pause spun instead of sleeping";
  }
  EXPECT_EQ(line_->ReadByte(1), 'O');  // the answer is still there
}

TEST_P(LineContractTest, AHangUpIsReportedOnce) {
  device_->PeerHangsUp();
  ASSERT_TRUE(Await([&] { return line_->CheckLineError(); }));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(line_->CheckLineError());
  EXPECT_EQ(line_->ReadByte(1), -1);
  // Once, with what the driver knows of it in plain words.
  std::string why = device_->driver().LineFailure();
  if (std::string(GetParam().name) != "Scripted") {
    EXPECT_FALSE(why.empty());
  }
  EXPECT_EQ(log_.summary(),
            "Modem timed out\r\n" + (why.empty() ? "" : "        (" + why + ")\r\n"));
}

// Whoever looks first (a write's wait for clear-to-send, a flush), the end
// of the line is kept: a wait after it returns at once, without spinning on
// a descriptor that is readable for ever at its end.
TEST_P(LineContractTest, AHangUpEndsEveryWaitAfterItAtOnce) {
  device_->PeerHangsUp();
  ASSERT_TRUE(Await([&] {
    line_->FlushInput();
    return line_->WriteBytes("ATH0\r") < 0;
  }));
  EXPECT_TRUE(line_->Closed());
  CountPumps();
  uint32_t start = Now();
  EXPECT_EQ(line_->ReadByte(5), -1);
  EXPECT_LT(Now() - start, 1000u);
  EXPECT_LE(pumps_, 10) << "the read spun at the end of the line";
}

// A read alone sees the end too, though the descriptor reads as readable.
TEST_P(LineContractTest, AReadAfterTheEndReturnsAtOnce) {
  device_->PeerHangsUp();
  ASSERT_TRUE(Await([&] { return device_->PeerGone(); }));
  CountPumps();
  uint32_t start = Now();
  EXPECT_EQ(line_->ReadByte(5), -1);
  EXPECT_LT(Now() - start, 1000u);
  EXPECT_LE(pumps_, 10) << "the read spun at the end of the line";
  EXPECT_TRUE(line_->Closed());
}

TEST_P(LineContractTest, ASecondOpenOfThePortIsRefused) {
  if (std::string(GetParam().name) == "Tcp") GTEST_SKIP() << "a host takes more than one caller";
  auto other = device_->OtherDriver();
  EXPECT_LT(other->Open(device_->port_name()), 0);
  line_->ClosePort();
  EXPECT_GE(other->Open(device_->port_name()), 0);
  other->Close();
  EXPECT_TRUE(line_->OpenPort(comm_));
}

INSTANTIATE_TEST_SUITE_P(
    EveryDriver, LineContractTest,
    ::testing::Values(DeviceKind{"PseudoTerminal",
                                 [] { return std::make_unique<PseudoTerminal>(); }},
                      DeviceKind{"Tcp", [] { return std::make_unique<TcpConnection>(); }},
                      DeviceKind{"Scripted", [] { return std::make_unique<ScriptedDevice>(); }}),
    [](const ::testing::TestParamInfo<DeviceKind>& kind) { return std::string(kind.param.name); });

}  // namespace
}  // namespace line
