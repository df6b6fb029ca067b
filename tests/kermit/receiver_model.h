// A windowed Kermit receiver in memory, as far ends of others behave: it
// grants a window (or streams), keeps what each data packet carried the
// first time it came, file by file, and can stop a file by X or Z in an
// acknowledgement or lose every Kth acknowledgement of data.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "kermit/engine.h"
#include "tests/kermit/peer_line.h"
#include "tests/support/temp_directory.h"

namespace kermit_testing {

class ReceiverFixture : public PeerFixture {
 protected:
  struct ReceivedFile {
    std::string name;
    std::map<int, std::string> data;  // by the packet's number counted on
    std::string end;                  // the end of file's data: "D" discards
    bool ended = false;
    bool stopped = false;  // the receiver asked to stop it: it keeps nothing
    std::string Bytes() const {
      std::string whole;
      for (const auto& [index, bytes] : data) whole += bytes;
      return whole;
    }
    bool Kept() const { return ended && end != "D" && !stopped; }
  };

  ReceiverFixture() {
    engine_.packets().link().network = true;  // a network link
    peer_ = [this](const SeenPacket& packet) { return Answer(packet); };
  }

  // The receiver's Send-Init reply: check 1, long packets of 1000, its
  // window, and whether it streams.
  std::string PeerInit() const {
    return std::string("~") + kermit::tochar(peer_timeout_seconds_) + " @-#Y1~" +
           kermit::tochar(kermit::kCapabilityLongPackets | kermit::kCapabilityWindows) +
           kermit::tochar(window_) + kermit::tochar(1000 / 95) + kermit::tochar(1000 % 95) +
           "0___" +
           kermit::tochar(kermit::kWhatAmIValid | (streams_ ? kermit::kWhatAmIStreams : 0));
  }
  std::string Answer(const SeenPacket& packet) {
    switch (packet.type) {
      case 'S':
        highest_ = 0;
        return PeerPacket('Y', packet.sequence, PeerInit());
      case 'F':
        files_.push_back({Decode(packet.data)});
        data_in_file_ = 0;
        return PeerPacket('Y', packet.sequence, stored_as_);
      case 'D':
        return AnswerData(packet);
      case 'Z':
        if (!files_.empty()) {
          files_.back().ended = true;
          files_.back().end = packet.data;
        }
        return Ack(packet.sequence);
      case 'E':
        errors_.push_back(packet.data);
        return "";
      case 'Y':
        return "";
      default:
        return Ack(packet.sequence);
    }
  }
  std::string AnswerData(const SeenPacket& packet) {
    int index = Absolute(packet.sequence);
    ++data_sent_[index];
    if (drop_once_.erase(index) > 0) return "";
    bool first_time = !received_.count(index);
    if (first_time) {
      received_[index] = Decode(packet.data);
      if (!files_.empty()) files_.back().data[index] = received_[index];
      ++data_in_file_;
    }
    // The receiver's stop, from the given data packet of the given file on
    // (streaming: in that packet's acknowledgement alone).
    std::string stop;
    if (stop_letter_ != 0 && static_cast<int>(files_.size()) == stop_file_ &&
        data_in_file_ >= stop_at_packet_) {
      if (streams_ && !(first_time && data_in_file_ == stop_at_packet_)) return "";
      stop = std::string(1, stop_letter_);
      files_.back().stopped = true;
    }
    if (on_data_) return on_data_(packet);
    if (streams_ && stop.empty()) return "";
    std::string reply = first_time ? RefuseMissingBefore(index) : std::string();
    if (lose_every_ > 0 && ++data_acks_ % lose_every_ == 0) return reply;
    return reply + PeerPacket('Y', packet.sequence, stop);
  }
  // A packet that came after a gap: the receiver asks for what is missing.
  std::string RefuseMissingBefore(int index) const {
    std::string refusals;
    if (streams_ || files_.empty() || files_.back().data.size() < 2) return refusals;
    int first = files_.back().data.begin()->first;
    for (int missing = first; missing < index; ++missing)
      if (!received_.count(missing)) refusals += PeerPacket('N', missing % 64, "");
    return refusals;
  }
  static std::string Ack(int sequence) { return PeerPacket('Y', sequence, ""); }
  // The packet's number counted on past 63, as near the highest yet as the
  // window allows.
  int Absolute(int sequence) {
    int index = highest_ - highest_ % 64 + sequence;
    if (index > highest_ + 32) index -= 64;
    if (index < highest_ - 32) index += 64;
    highest_ = std::max(highest_, index);
    return index;
  }
  std::string Decode(const std::string& data) { return sender_->packets().DecodedText(data); }
  std::string Received() const {
    std::string whole;
    for (const auto& [sequence, data] : received_) whole += data;
    return whole;
  }
  // Bytes that no two files share, of about size.
  static std::string Content(size_t size, int seed = 0) {
    std::string content;
    for (size_t i = 0; i < size; ++i)
      content += static_cast<char>((i * 37 + static_cast<size_t>(seed) * 101 + i / 251) & 0xff);
    return content;
  }
  // A file of about twenty data packets (sequence numbers never wrap).
  kermit::FileOutcome SendFile(int line_speed = 19200) {
    content_ = Content(20000);
    dir_.Write("f", content_);
    kermit::FileOutcome outcome = sender_->SendFile({dir_.File("f"), "W.SLI"}, line_speed).outcome;
    AnswerWrittenPackets();
    return outcome;
  }
  // For another file, as if none had gone.
  void StartOver() {
    seen_.clear();
    received_.clear();
    data_sent_.clear();
    files_.clear();
    errors_.clear();
    content_.clear();
    highest_ = 0;
  }
  // The window our Send-Init asked for (0: none).
  int WindowAskedFor() const {
    for (const SeenPacket& packet : seen_)
      if (packet.type == 'S')
        return (kermit::unchar(packet.data[9]) & kermit::kCapabilityWindows)
                   ? kermit::unchar(packet.data[10])
                   : 0;
    return -1;
  }
  size_t Resent() const {
    size_t count = 0;
    for (const auto& [sequence, times] : data_sent_) count += static_cast<size_t>(times - 1);
    return count;
  }

  kermit::Engine engine_{line_, abort_, progress_};
  kermit::Engine* sender_ = &engine_;
  int window_ = 8;
  int peer_timeout_seconds_ = 15;  // the wait the receiver asks of us
  bool streams_ = false;
  std::set<int> drop_once_;
  std::function<std::string(const SeenPacket&)> on_data_;
  // The stop: its letter (0: none), in which file (1 the first) and from
  // which of its data packets on (1 the first).
  char stop_letter_ = 0;
  int stop_file_ = 1;
  int stop_at_packet_ = 1;
  int lose_every_ = 0;     // every Kth acknowledgement of data is lost (0: none)
  std::string stored_as_;  // the name the header's acknowledgement gives
  std::map<int, std::string> received_;
  std::map<int, int> data_sent_;  // by the packet's number counted on
  std::vector<ReceivedFile> files_;
  std::vector<std::string> errors_;
  int highest_ = 0;
  int data_in_file_ = 0;
  int data_acks_ = 0;
  std::string content_;
  testing_support::TempDirectory dir_;
};

}  // namespace kermit_testing
