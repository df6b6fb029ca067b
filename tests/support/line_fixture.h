// A serial line on the in-memory driver and the virtual clock, with a peer
// that answers every complete packet written to it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kermit/packet.h"
#include "line/serial_line.h"
#include "platform/scripted/scripted_comm_driver.h"
#include "resources/string_table.h"
#include "session/call_status.h"
#include "session/session_log.h"
#include "tests/kermit/peer_line.h"
#include "tests/support/line_stack.h"
#include "tests/support/scripted_windowing.h"

namespace testing_support {

using kermit_testing::PeerPacket;
using kermit_testing::SeenPacket;

class LineFixture : public ::testing::Test, protected LineStack {
 protected:
  LineFixture() {
    comm_.PortName = "COM1:";
    comm_.LineSpeed = 19200;
    log_.BeginLog();
    line_.OpenPort(comm_);
    driver_.on_idle = [this] { AnswerWrittenPackets(); };
  }

  // Every packet this side wrote, kept and answered by the peer.
  void AnswerWrittenPackets() {
    while (auto seen =
               kermit_testing::NextWrittenPacket(driver_.written, scanned_, check_in_use_)) {
      seen_.push_back(*seen);
      if (!peer_) continue;
      std::string reply = peer_(*seen);
      if (!reply.empty()) driver_.Arrive(reply, clock_.NowMs() + reply_delay_ms_);
    }
  }
  // A far end that answers each line this side writes (up to its CR): the
  // modem or the host. Every line is kept in lines_answered_.
  void AnswerLines(std::function<std::string(const std::string& line)> answer) {
    driver_.on_idle = [this, answer] { AnswerWrittenLines(answer); };
  }
  void AnswerWrittenLines(const std::function<std::string(const std::string&)>& answer) {
    size_t end;
    while ((end = driver_.written.find('\r', lines_scanned_)) != std::string::npos) {
      std::string line = driver_.written.substr(lines_scanned_, end - lines_scanned_);
      lines_scanned_ = end + 1;
      lines_answered_.push_back(line);
      std::string reply = answer(line);
      if (!reply.empty()) driver_.Arrive(reply, clock_.NowMs() + line_reply_delay_ms_);
    }
  }
  std::string SeenTypes() const {
    std::string types;
    for (const SeenPacket& packet : seen_) types += packet.type;
    return types;
  }

  platform::VirtualClock clock_{1000};
  platform::ScriptedCommDriver driver_{clock_};
  std::function<void(bool)> pump_;
  line::SerialLine line_{driver_, clock_, abort_, log_, [this](bool yield) {
                           if (pump_) pump_(yield);
                         }};
  line::LineSettings comm_;
  // The call's status that the modem scripts and the login report to,
  // shown nowhere.
  class NoDisplay final : public frontend::CallDisplay {
   public:
    bool Open(std::function<void()>) override { return true; }
    void Close() override {}
    void Status(unsigned, const std::string&, std::string_view, uint32_t, uint32_t) override {}
    void Field(frontend::CallField, const std::string&) override {}
    void Bytes(std::string_view, uint32_t, uint32_t) override {}
    void Serve(bool) override {}
  } display_;
  session::SendTotals totals_;
  session::CallStatus status_{strings_, display_, abort_, progress_, totals_};

  std::function<std::string(const SeenPacket&)> peer_;
  size_t lines_scanned_ = 0;
  std::vector<std::string> lines_answered_;
  std::vector<SeenPacket> seen_;
  size_t scanned_ = 0;
  int check_in_use_ = 1;
  uint32_t reply_delay_ms_ = 5;
  uint32_t line_reply_delay_ms_ = 10;  // how long the far end of AnswerLines takes
};

}  // namespace testing_support
