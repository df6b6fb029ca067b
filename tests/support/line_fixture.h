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
#include "session/send_status.h"
#include "session/session_log.h"
#include "tests/support/line_stack.h"
#include "tests/support/scripted_windowing.h"

namespace testing_support {

// A packet as a Kermit peer writes it, type-1 (or the given) check.
inline std::string PeerPacket(char type, int sequence, std::string_view data, int check = 1) {
  std::string body = {kermit::tochar(static_cast<int>(data.size()) + check + 2),
                      kermit::tochar(sequence), type};
  body += data;
  body += kermit::BlockCheck(check, body);
  return "\x01" + body + "\r";
}

struct SeenPacket {
  char type;
  int sequence;
  std::string data;
};

class LineFixture : public ::testing::Test, protected LineStack {
 protected:
  LineFixture() {
    comm_.PortName = "COM1:";
    comm_.LineSpeed = 19200;
    log_.BeginLog();
    line_.OpenPort(comm_);
    driver_.on_idle = [this] { AnswerWrittenPackets(); };
  }

  // Every packet this side wrote, parsed the simple way: mark, length,
  // sequence, type, data (normal and extended forms, type-1 checks).
  void AnswerWrittenPackets() {
    for (;;) {
      size_t mark = driver_.written.find('\x01', scanned_);
      if (mark == std::string::npos) return;
      size_t end = driver_.written.find('\r', mark);
      if (end == std::string::npos) return;
      std::string packet = driver_.written.substr(mark, end - mark);
      scanned_ = end + 1;
      if (packet.size() < 5) continue;
      int length = kermit::unchar(packet[1]);
      size_t start = length == 0 ? 7 : 4;
      int check = check_in_use_;
      if (packet[3] == 'S' || packet[3] == 'I') check = 1;
      SeenPacket seen{packet[3], kermit::unchar(packet[2]),
                      packet.substr(start, packet.size() - start - check)};
      seen_.push_back(seen);
      if (peer_) {
        std::string reply = peer_(seen);
        if (!reply.empty()) driver_.Arrive(reply, clock_.NowMs() + reply_delay_ms_);
      }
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
  // The status window the modem scripts and the login report to.
  shell::Desktop desktop_{ui_};
  session::SendTotals totals_;
  session::SendStatus status_{desktop_, messenger_, abort_, progress_, totals_};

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
