#include "kermit/engine.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/kermit/peer_line.h"
#include "tests/support/temp_directory.h"

namespace kermit {
namespace {

using kermit_testing::PeerPacket;
using kermit_testing::SeenPacket;

// The peer's Send-Init: short packets of 94, time-out 15, repeat counts, check 1.
const std::string kPeerInit = "~/ @-#Y1~";
// What a special answer returns for a packet the peer leaves unanswered.
const std::string kSilent = "(silent)";

class EngineTest : public kermit_testing::PeerFixture {
 protected:
  EngineTest() {
    // A peer that acknowledges everything, the Send-Init with its parameters.
    peer_ = [this](const SeenPacket& packet) -> std::string {
      if (packet.type == 'E' || packet.type == 'Y') return "";
      if (auto reply = special_(packet); !reply.empty()) return reply == kSilent ? "" : reply;
      if (packet.type == 'S' || packet.type == 'I') return Reply(packet, 'Y', kPeerInit);
      if (packet.type == 'D') received_ += Decode(packet.data);
      return Reply(packet, 'Y', "");
    };
  }
  // The answer to a packet, with the check in use for it.
  std::string Reply(const SeenPacket& packet, char type, std::string_view data) const {
    bool init = packet.type == 'S' || packet.type == 'I';
    return PeerPacket(type, packet.sequence, data, init ? 1 : check_in_use_);
  }
  std::string Decode(const std::string& data) { return active_->packets().DecodedText(data); }
  void Send(const std::string& path, const std::string& as_name, Engine* engine = nullptr) {
    FileReport report = (engine ? *engine : engine_).SendFile({path, as_name}, 19200);
    results_.push_back(report.outcome);
    if (!report.reason.empty()) errors_.push_back(report.reason);
    AnswerWrittenPackets();  // what went out after the last wait
  }

  Engine engine_{line_, abort_, progress_};
  Engine* active_ = &engine_;
  std::function<std::string(const SeenPacket&)> special_ = [](const SeenPacket&) {
    return std::string();
  };
  std::vector<FileOutcome> results_;
  std::vector<std::string> errors_;
  std::string received_;
  testing_support::TempDirectory dir_;
};

TEST_F(EngineTest, AFileGoesOutAsSendInitHeaderDataEndOfFileAndEnd) {
  std::string content;
  for (int i = 0; i < 1000; ++i) content += static_cast<char>(i * 7);
  dir_.Write("slides.cps", content);
  uint32_t start = line_.NowMs();
  Send(dir_.File("slides.cps"), "12345001.SLI");
  std::string types = SeenTypes();
  EXPECT_EQ(types.front(), 'S');
  EXPECT_EQ(types.substr(0, 2), "SF");
  EXPECT_EQ(types.substr(types.size() - 2), "ZB");
  EXPECT_EQ(types.find_first_not_of("SFD"), types.size() - 2);
  EXPECT_EQ(seen_[1].data, "12345001.SLI");
  for (size_t i = 0; i < seen_.size(); ++i) EXPECT_EQ(seen_[i].sequence, static_cast<int>(i));
  EXPECT_EQ(received_, content);
  EXPECT_EQ(results_.back(), FileOutcome::kArrived);
  EXPECT_GE(line_.NowMs() - start, 3000u);  // one second before, two after
}

TEST_F(EngineTest, AnEmptyFileHasNoDataPackets) {
  dir_.Write("empty", "");
  Send(dir_.File("empty"), "X9999.END");
  EXPECT_EQ(SeenTypes(), "SFZB");
  EXPECT_EQ(seen_[2].data, "");
  EXPECT_EQ(results_.back(), FileOutcome::kArrived);
}

TEST_F(EngineTest, AnUnreadableFileIsSkippedWithoutAPacket) {
  Send(dir_.File("missing"), "A.SLI");
  EXPECT_EQ(SeenTypes(), "");
  EXPECT_EQ(results_, std::vector<FileOutcome>{FileOutcome::kSkipped});
}

TEST_F(EngineTest, APeerErrorDiscardsTheFile) {
  dir_.Write("f", std::string(500, 'x'));
  special_ = [this](const SeenPacket& packet) {
    return packet.type == 'D' ? Reply(packet, 'E', "Disk full") : std::string();
  };
  Send(dir_.File("f"), "F.SLI");
  EXPECT_EQ(SeenTypes(), "SFD");  // no error packet goes back
  EXPECT_EQ(results_.back(), FileOutcome::kDiscarded);
}

// A file has arrived once its end of file is acknowledged: an end of
// transmission refused, unanswered or cancelled undoes nothing, and a peer
// error before the acknowledgement still fails it.
TEST_F(EngineTest, AFileArrivesWithTheAcknowledgementOfItsEndOfFile) {
  struct Case {
    char packet;         // the peer's answer to this one is the case's
    const char* answer;  // "E", "silent" or "cancel"
    FileOutcome result;
  };
  for (const Case& c :
       {Case{'B', "E", FileOutcome::kArrived}, Case{'B', "silent", FileOutcome::kArrived},
        Case{'B', "cancel", FileOutcome::kArrived}, Case{'Z', "E", FileOutcome::kDiscarded}}) {
    results_.clear();
    seen_.clear();
    dir_.Write("f", std::string(300, 'x'));
    special_ = [this, c](const SeenPacket& packet) -> std::string {
      if (packet.type != c.packet) return std::string();
      if (std::string(c.answer) == "cancel") {
        abort_.Cancelled = true;
        abort_.StopTransfer = true;
        return kSilent;
      }
      return std::string(c.answer) == "E" ? Reply(packet, 'E', "no") : kSilent;
    };
    Send(dir_.File("f"), "F.END");
    EXPECT_EQ(results_.back(), c.result) << c.packet << " " << c.answer;
    abort_ = {};
  }
}

TEST_F(EngineTest, XInAnAcknowledgementStopsTheFile) {
  dir_.Write("f", std::string(2000, 'x') + std::string(2000, 'y'));
  special_ = [this](const SeenPacket& packet) {
    return packet.type == 'D' ? Reply(packet, 'Y', "X") : std::string();
  };
  Send(dir_.File("f"), "F.SLI");
  EXPECT_EQ(SeenTypes(), "SFDZB");
  EXPECT_EQ(seen_[3].data, "D");
  EXPECT_EQ(results_.back(), FileOutcome::kDiscarded);
}

TEST_F(EngineTest, CancelInAnyStateSendsAnErrorAndEndsAtOnce) {
  std::string content;
  for (int i = 0; i < 5000; ++i) content += static_cast<char>('a' + i % 23);
  dir_.Write("f", content);
  // Cancel pressed while the engine waits for the reply to each kind of packet.
  for (char during : std::string("SFDZB")) {
    seen_.clear();
    results_.clear();
    special_ = [this, during](const SeenPacket& packet) {
      if (packet.type == during) abort_.StopTransfer = true;
      return std::string();
    };
    uint32_t start = line_.NowMs();
    Send(dir_.File("f"), "F.SLI");
    std::string types = SeenTypes();
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.back(), 'E') << during;
    // Nothing new after it (a repetition of it may go out before the command is seen).
    EXPECT_EQ(types.find_first_not_of(std::string(1, during) + "E", types.find(during)),
              std::string::npos)
        << types;
    EXPECT_EQ(Decode(seen_.back().data), "User cancelled transaction") << during;
    // At the end of transmission the file has arrived: a Cancel comes too late.
    EXPECT_EQ(results_.back(), during == 'B' ? FileOutcome::kArrived : FileOutcome::kDiscarded)
        << during;
    EXPECT_LT(line_.NowMs() - start, 1000u + 1500u) << during;  // no closing pause
  }
}

// Cancel as the status window presses it, in the middle of a file: the
// receiver is asked to discard what it got before the error packet ends the
// transaction; a receiver that does not answer gets two tries.
TEST_F(EngineTest, ACancelInTheMiddleOfAFileAsksTheReceiverToDiscardIt) {
  dir_.Write("f", std::string(5000, 'x'));
  struct Case {
    char during;
    bool peer_answers;
    const char* types_after;  // what follows the packet during whose wait Cancel came
  };
  for (const Case& c : {Case{'D', true, "ZE"}, Case{'F', true, "ZE"}, Case{'D', false, "ZZE"}}) {
    seen_.clear();
    results_.clear();
    bool pressed = false;
    special_ = [&](const SeenPacket& packet) -> std::string {
      if (packet.type == 'Z' && !c.peer_answers) return kSilent;
      if (packet.type != c.during || pressed) return std::string();
      pressed = true;
      abort_.Cancelled = abort_.ReadAbort = abort_.WriteAbort = true;
      abort_.CancelFile = abort_.CancelBatch = true;
      abort_.StopTransfer = true;
      return kSilent;
    };
    uint32_t start = line_.NowMs();
    Send(dir_.File("f"), "F.SLI");
    std::string types = SeenTypes();
    size_t at = types.find(c.during);
    ASSERT_NE(at, std::string::npos) << c.during;
    EXPECT_EQ(types.substr(at + 1), c.types_after) << c.during << " " << types;
    EXPECT_EQ(seen_[at + 1].data, "D") << c.during;
    EXPECT_EQ(seen_[at + 1].sequence, seen_[at].sequence + 1) << c.during;
    EXPECT_EQ(results_.back(), FileOutcome::kDiscarded) << c.during;
    EXPECT_TRUE(abort_.ReadAbort && abort_.WriteAbort) << "the line is given back aborted";
    EXPECT_LT(line_.NowMs() - start, 1000u + 2 * 16000u) << c.during;
    abort_ = kermit::AbortState{};
  }
}

TEST_F(EngineTest, TheLowerCaseAFromThePeerCancels) {
  dir_.Write("f", std::string(500, 'x'));
  special_ = [this](const SeenPacket& packet) {
    return packet.type == 'F' ? Reply(packet, 'a', "") : std::string();
  };
  Send(dir_.File("f"), "F.SLI");
  EXPECT_EQ(SeenTypes(), "SFE");
  EXPECT_EQ(results_.back(), FileOutcome::kDiscarded);
}

TEST_F(EngineTest, AnUnexpectedPacketIsAnsweredWithAnError) {
  dir_.Write("f", "abc");
  special_ = [this](const SeenPacket& packet) {
    return packet.type == 'F' ? Reply(packet, 'W', "") : std::string();
  };
  Send(dir_.File("f"), "F.SLI");
  EXPECT_EQ(SeenTypes().back(), 'E');
  EXPECT_EQ(Decode(seen_.back().data), "Unknown packet type");
}

TEST_F(EngineTest, TheFinishCommandEvenAfterAnErrorToTheParameters) {
  for (bool peer_knows_i : {true, false}) {
    seen_.clear();
    special_ = [this, peer_knows_i](const SeenPacket& packet) {
      if (packet.type == 'I' && !peer_knows_i) return Reply(packet, 'E', "what?");
      return std::string();
    };
    EXPECT_TRUE(engine_.FinishServer()) << peer_knows_i;
    AnswerWrittenPackets();
    ASSERT_EQ(SeenTypes(), "IG") << peer_knows_i;
    EXPECT_EQ(seen_[1].data, "F");
    EXPECT_EQ(seen_[1].sequence, 0);
  }
}

TEST_F(EngineTest, TwoTransactionsKeepTheAgreedParameters) {
  std::string peer_long =
      std::string("~/ @-#Y3~") + tochar(2) + tochar(0) + tochar(10) + tochar(50);
  special_ = [&](const SeenPacket& packet) {
    return packet.type == 'S' ? Reply(packet, 'Y', peer_long) : std::string();
  };
  check_in_use_ = 3;
  dir_.Write("f", std::string(3000, 'q') + "tail");
  Send(dir_.File("f"), "A.SLI");
  EXPECT_EQ(engine_.packets().link().max_send_length, 1000);
  EXPECT_EQ(received_.size(), 3004u);
  size_t packets_first = seen_.size();
  received_.clear();
  Send(dir_.File("f"), "B.SLI");
  EXPECT_EQ(seen_.size(), 2 * packets_first);
  EXPECT_EQ(received_.substr(received_.size() - 4), "tail");
  EXPECT_EQ(results_.back(), FileOutcome::kArrived);
}

TEST_F(EngineTest, ANakForTheNextPacketAcknowledgesAcrossTheWrap) {
  std::string content;
  for (int i = 0; i < 8000; ++i) content += static_cast<char>('a' + (i * 7) % 26);
  dir_.Write("f", content);
  bool naked = false;
  special_ = [&](const SeenPacket& packet) {
    if (packet.sequence != 63 || naked) return std::string();
    naked = true;
    return PeerPacket('N', 0, "");  // the next packet's number stands for 63's ACK
  };
  Send(dir_.File("f"), "W.SLI");
  ASSERT_TRUE(naked);
  size_t at = 0;
  while (seen_[at].sequence != 63) ++at;
  ASSERT_LT(at + 1, seen_.size());
  EXPECT_EQ(seen_[at + 1].sequence, 0) << "packet 63 was sent again";
  // The peer kept all but the NAKed packet, which it took as delivered.
  EXPECT_EQ(received_.size() + Decode(seen_[at].data).size(), content.size());
  EXPECT_EQ(results_.back(), FileOutcome::kArrived);
}

// A receiver that acknowledges another packet than the one in flight, and
// keeps nothing of that packet: the packet goes again, or the file fails.
// A receiver that misbehaves as lines and peers do, packet after packet: the
// file counts as sent only when it holds every byte, once and in order.
TEST_F(EngineTest, AMisbehavingReceiverGetsTheFileWholeOrNotAtAll) {
  std::string content;
  for (int i = 0; i < 6000; ++i) content += static_cast<char>((i * 37) % 256);
  dir_.Write("f", content);
  struct Case {
    const char* name;
    int every;     // the data packets it does this to, at their first try
    bool accepts;  // it keeps the packet all the same
    std::function<std::string(const SeenPacket&, const std::string& ack)> answer;
    uint32_t delay_ms = 5;  // before each of its answers
  };
  auto wrong_check = [](const SeenPacket&, const std::string& ack) {
    std::string bad = ack;
    bad[bad.size() - 2] ^= 1;  // the check's character
    return bad;
  };
  auto silent = [](const SeenPacket&, const std::string&) { return kSilent; };
  auto refused = [](const SeenPacket& packet, const std::string&) {
    return PeerPacket('N', packet.sequence, "");
  };
  auto twice = [](const SeenPacket&, const std::string& ack) { return ack + ack; };
  for (const Case& c :
       {Case{"a wrong check", 3, false, wrong_check}, Case{"dropped", 4, false, silent},
        Case{"refused", 5, false, refused}, Case{"acknowledged twice", 2, true, twice},
        // Slow, but within the time-out its Send-Init gave (15 s): waited for.
        Case{"slow to answer", 1, true,
             [](const SeenPacket&, const std::string& ack) { return ack; }, 4000}}) {
    reply_delay_ms_ = c.delay_ms;
    seen_.clear();
    results_.clear();
    received_.clear();
    int expected = -1, first_tries = 0, misbehaved = -1;
    special_ = [&](const SeenPacket& packet) -> std::string {
      if (packet.type == 'F') expected = (packet.sequence + 1) % 64;
      if (packet.type != 'D') return std::string();
      std::string ack = Reply(packet, 'Y', "");
      if (packet.sequence != expected) return ack;  // one it has: acknowledged again
      bool first_try = packet.sequence != misbehaved;
      if (first_try && ++first_tries % c.every == 0) {
        misbehaved = packet.sequence;
        if (!c.accepts) return c.answer(packet, ack);
        received_ += Decode(packet.data);
        expected = (expected + 1) % 64;
        return c.answer(packet, ack);
      }
      received_ += Decode(packet.data);
      expected = (expected + 1) % 64;
      return ack;
    };
    Send(dir_.File("f"), "A.SLI");
    EXPECT_EQ(results_.back(), FileOutcome::kArrived) << c.name;
    EXPECT_TRUE(received_ == content) << c.name << ": " << received_.size() << " bytes";
    // What it did not keep went again; what it kept, never.
    int sent = 0;
    for (const SeenPacket& packet : seen_) sent += packet.type == 'D';
    int distinct = first_tries;
    EXPECT_EQ(sent > distinct, !c.accepts) << c.name << ": " << sent << " of " << distinct;
  }
  reply_delay_ms_ = 5;
}

// On a line that duplicates, an acknowledgement of the packet before is
// passed over: the packet in flight is not sent again for it.
TEST_F(EngineTest, ADuplicateAcknowledgementOfThePacketBeforeIsPassedOver) {
  std::string content;
  for (int i = 0; i < 3000; ++i) content += static_cast<char>('a' + (i * 7) % 26);
  dir_.Write("f", content);
  special_ = [this](const SeenPacket& packet) {
    if (packet.type != 'D') return std::string();
    received_ += Decode(packet.data);
    return PeerPacket('Y', (packet.sequence + 63) % 64, "") + Reply(packet, 'Y', "");
  };
  Send(dir_.File("f"), "A.SLI");
  EXPECT_EQ(results_.back(), FileOutcome::kArrived);
  EXPECT_EQ(received_, content);
  std::set<int> sequences;
  int data_packets = 0;
  for (const SeenPacket& packet : seen_)
    if (packet.type == 'D') {
      ++data_packets;
      sequences.insert(packet.sequence);
    }
  EXPECT_EQ(data_packets, static_cast<int>(sequences.size())) << SeenTypes();  // none again
}

TEST_F(EngineTest, AnAcknowledgementForAnotherPacketDoesNotCount) {
  std::string content;
  for (int i = 0; i < 3000; ++i) content += static_cast<char>('a' + (i * 11) % 26);
  dir_.Write("f", content);
  struct Case {
    const char* name;
    int offset;       // the acknowledged number, relative to the packet's
    bool every_time;  // or only at a packet's first try, every third one
    FileOutcome result;
  };
  for (const Case& c : {Case{"ahead", 2, true, FileOutcome::kDiscarded},
                        Case{"stale", -2, false, FileOutcome::kArrived}}) {
    seen_.clear();
    results_.clear();
    received_.clear();
    int data_packets = 0;
    int last_sequence = -1;
    special_ = [&](const SeenPacket& packet) {
      if (packet.type != 'D') return std::string();
      bool first_try = packet.sequence != last_sequence;
      last_sequence = packet.sequence;
      if (first_try) ++data_packets;
      if (!c.every_time && (!first_try || data_packets % 3 != 0)) return std::string();
      return PeerPacket('Y', (packet.sequence + c.offset + 64) % 64, "");
    };
    Send(dir_.File("f"), "A.SLI");
    ASSERT_FALSE(results_.empty()) << c.name;
    EXPECT_EQ(results_.back(), c.result) << c.name;
    if (c.result == FileOutcome::kArrived) {
      EXPECT_EQ(received_.size(), content.size()) << c.name;
      EXPECT_TRUE(received_ == content) << c.name;
    }
  }
}

TEST_F(EngineTest, DataFieldsFillToTheAgreedLengthAndNoFurther) {
  struct Case {
    char maximum;  // the peer's MAXL
    int check;
  };
  for (const Case& c : {Case{50, 3}, Case{50, 1}, Case{94, 3}, Case{20, 2}}) {
    seen_.clear();
    std::string init = kPeerInit;
    init[0] = tochar(c.maximum);
    init[7] = static_cast<char>('0' + c.check);
    special_ = [&](const SeenPacket& packet) {
      return packet.type == 'S' ? Reply(packet, 'Y', init) : std::string();
    };
    check_in_use_ = c.check;
    std::string content;
    for (int i = 0; i < 600; ++i) content += static_cast<char>('a' + i % 26);
    dir_.Write("f", content);
    Send(dir_.File("f"), "L.SLI");
    const size_t limit = static_cast<size_t>(c.maximum - c.check - 3);
    std::string data_lengths;
    for (size_t i = 0; i < seen_.size(); ++i) {
      const SeenPacket& packet = seen_[i];
      if (packet.type != 'D' && packet.type != 'F' && packet.type != 'E') continue;
      EXPECT_LE(packet.data.size(), limit) << packet.type << " at maximum " << int{c.maximum};
      bool last_data = i + 1 < seen_.size() && seen_[i + 1].type != 'D';
      if (packet.type == 'D' && !last_data) {
        EXPECT_EQ(packet.data.size(), limit) << "a data field ran short at " << int{c.maximum};
      }
    }
    EXPECT_EQ(results_.back(), FileOutcome::kArrived);
  }
  check_in_use_ = 1;
}

TEST_F(EngineTest, AfterARefusedDataPacketTheNextGoShorterAndTheLengthComesBack) {
  std::string peer_long =
      std::string("~/ @-#Y3~") + tochar(2) + tochar(0) + tochar(10) + tochar(50);  // 1000
  int d_packets = 0;
  special_ = [&](const SeenPacket& packet) {
    if (packet.type == 'S') return Reply(packet, 'Y', peer_long);
    // The second data packet is damaged on the line, its next try gets through.
    if (packet.type == 'D' && ++d_packets == 2) return PeerPacket('N', packet.sequence, "", 3);
    return std::string();
  };
  check_in_use_ = 3;
  std::string content;
  for (int i = 0; i < 40000; ++i) content += static_cast<char>('a' + (i * 7) % 26);
  dir_.Write("f", content);
  Send(dir_.File("f"), "N.SLI");
  std::vector<size_t> lengths;
  for (const SeenPacket& packet : seen_)
    if (packet.type == 'D') lengths.push_back(packet.data.size());
  ASSERT_GT(lengths.size(), 13u);
  const size_t agreed = 1000 - 3 - 3;
  // The first is short until the line's pace is known (measured on it).
  EXPECT_EQ(lengths[0], 500u);
  EXPECT_EQ(lengths[1], agreed);
  // The refused packet again as it was (the receiver may hold it after all),
  // the packets after it shorter.
  EXPECT_EQ(seen_[3].sequence, seen_[4].sequence);
  EXPECT_EQ(seen_[3].data, seen_[4].data);
  for (size_t i = 3; i < 11; ++i) EXPECT_EQ(lengths[i], agreed / 2) << i;
  EXPECT_EQ(lengths[11], agreed);  // after eight clean packets: as agreed again
  EXPECT_EQ(received_, content);
  EXPECT_EQ(results_.back(), FileOutcome::kArrived);
  check_in_use_ = 1;
}

TEST_F(EngineTest, APacketThePeerMayHoldGoesAgainUnchanged) {
  // No reply to the first data packet: its ACK may be what was lost, so the
  // packet goes again as it was; only the packets after it are shorter.
  std::string peer_long =
      std::string("~/ @-#Y3~") + tochar(2) + tochar(0) + tochar(10) + tochar(50);
  int d_packets = 0;
  special_ = [&](const SeenPacket& packet) {
    if (packet.type == 'S') return Reply(packet, 'Y', peer_long);
    if (packet.type == 'D' && ++d_packets == 1) {
      received_ += Decode(packet.data);  // the peer got it; its ACK is lost
      return std::string("\x01garbled\r");
    }
    if (packet.type == 'D' && d_packets == 2) return Reply(packet, 'Y', "");  // the repeat: ACKed
    return std::string();
  };
  check_in_use_ = 3;
  std::string content;
  for (int i = 0; i < 20000; ++i) content += static_cast<char>('a' + (i * 7) % 26);
  dir_.Write("f", content);
  Send(dir_.File("f"), "U.SLI");
  std::vector<size_t> lengths;
  for (const SeenPacket& packet : seen_)
    if (packet.type == 'D') lengths.push_back(packet.data.size());
  ASSERT_GT(lengths.size(), 3u);
  EXPECT_EQ(lengths[0], lengths[1]);  // the same packet again, whole
  EXPECT_EQ(seen_[2].data, seen_[3].data);
  EXPECT_EQ(lengths[2], lengths[0] / 2);
  EXPECT_EQ(received_, content);  // nothing twice
  EXPECT_EQ(results_.back(), FileOutcome::kArrived);
  check_in_use_ = 1;
}

// Delivers its bytes, then fails to read.
class FailingFile final : public platform::InputFile {
 public:
  explicit FailingFile(size_t good) : good_(good) {}
  long Read(uint8_t* buffer, size_t size) override {
    if (good_ == 0) return -1;
    size_t count = std::min(size, good_);
    std::fill(buffer, buffer + count, 'r');
    good_ -= count;
    return static_cast<long>(count);
  }

 private:
  size_t good_;
};

TEST_F(EngineTest, AnItemNoPacketCanHoldFailsTheFile) {
  // Packets of 10 with the CRC leave fields of 4; 8D 8D 8D with 8th-bit
  // prefixing and a repeat count takes 5.
  special_ = [this](const SeenPacket& packet) {
    return packet.type == 'S' ? Reply(packet, 'Y', "*  @-#&3~") : std::string();
  };
  check_in_use_ = 3;
  dir_.Write("f", "\x8d\x8d\x8d" + std::string(200, 'x'));
  Send(dir_.File("f"), "T.S");
  EXPECT_EQ(SeenTypes(), "SFZB");
  EXPECT_EQ(seen_[2].data, "D");
  EXPECT_EQ(results_.back(), FileOutcome::kDiscarded);
  check_in_use_ = 1;
}

// A name that does not fit the receiver's packets fails its file: cut, it
// would land under another name (over another file of the order).
TEST_F(EngineTest, ANameTheReceiversPacketsCannotHoldFailsTheFile) {
  struct Case {
    char length;  // the receiver's packet length, as its Send-Init gives it
    bool fits;
  };
  // With the CRC a packet of n holds a field of n - 6; the name takes 12.
  for (const Case& c : {Case{tochar(10), false}, Case{tochar(14), false}, Case{tochar(17), false},
                        Case{tochar(18), true}}) {
    seen_.clear();
    results_.clear();
    errors_.clear();
    special_ = [this, c](const SeenPacket& packet) {
      return packet.type == 'S' ? Reply(packet, 'Y', std::string(1, c.length) + "/ @-#Y3~")
                                : std::string();
    };
    check_in_use_ = 3;
    dir_.Write("f", "slide");
    Send(dir_.File("f"), "12345001.SLI");
    int length = unchar(c.length);
    EXPECT_EQ(SeenTypes(), c.fits ? "SFDZB" : "SE") << length;
    EXPECT_EQ(results_.back(), c.fits ? FileOutcome::kArrived : FileOutcome::kDiscarded) << length;
    if (!c.fits) {
      ASSERT_FALSE(errors_.empty()) << length;
      EXPECT_NE(errors_.back().find("File name too long"), std::string::npos) << errors_.back();
    }
  }
  check_in_use_ = 1;
}

TEST_F(EngineTest, AReadErrorAtAnyPointFailsTheTransfer) {
  for (size_t good : {size_t{300}, size_t{0}}) {  // in the middle, at the very first read
    seen_.clear();
    received_.clear();
    results_.clear();
    Engine engine(line_, abort_, progress_,
                  [good](const std::string&) { return std::make_unique<FailingFile>(good); });
    active_ = &engine;
    dir_.Write("f", std::string(1000, 'x'));
    Send(dir_.File("f"), "R.SLI", &engine);
    EXPECT_EQ(results_.back(), FileOutcome::kDiscarded) << good;
    std::string types = SeenTypes();
    EXPECT_EQ(types.substr(types.size() - 2), "ZB") << good;
    EXPECT_EQ(types.find('D') == std::string::npos, good == 0) << types;
    EXPECT_EQ(seen_[seen_.size() - 2].data, "D") << good;  // the peer discards the part it got
    EXPECT_EQ(received_, std::string(good, 'r')) << good;  // never a byte that was not read
  }
}

}  // namespace
}  // namespace kermit

namespace kermit {
namespace {

// Several files in one transaction: one Send-Init, each file's header, data
// and end, one end of transmission; a file the receiver refuses with an
// error ends the transaction, and the next file opens a new one.
TEST_F(EngineTest, ABatchSendsManyFilesInOneTransaction) {
  for (const char* name : {"a", "b", "c", "d"}) dir_.Write(name, std::string(300, name[0]));
  special_ = [this](const SeenPacket& packet) {
    return packet.type == 'F' && packet.data == "B.SLI" ? Reply(packet, 'E', "No room")
                                                        : std::string();
  };
  std::vector<FileOutcome> outcomes;
  uint32_t start = line_.NowMs();
  for (const char* name : {"a", "b", "c", "d"}) {
    std::string as = std::string(1, static_cast<char>(name[0] - 'a' + 'A')) + ".SLI";
    outcomes.push_back(engine_.SendFileInBatch({dir_.File(name), as}, 19200).outcome);
  }
  EXPECT_TRUE(engine_.batch_open());
  EXPECT_TRUE(engine_.EndBatch());
  AnswerWrittenPackets();
  EXPECT_EQ(outcomes, (std::vector<FileOutcome>{FileOutcome::kArrived, FileOutcome::kDiscarded,
                                                FileOutcome::kArrived, FileOutcome::kArrived}));
  std::string types;
  for (const SeenPacket& packet : seen_)
    if (packet.type != 'D') types += packet.type;
  EXPECT_EQ(types,
            "SFZF"
            "SFZFZB");  // no error packet goes back
  EXPECT_EQ(received_, std::string(300, 'a') + std::string(300, 'c') + std::string(300, 'd'));
  // The pauses once a transaction: the first ends at its error without the
  // closing one.
  EXPECT_LT(line_.NowMs() - start, 1000u + 2000u + 1000u + 2000u + 1500u);
  EXPECT_FALSE(engine_.EndBatch());  // none open
}

}  // namespace
}  // namespace kermit
