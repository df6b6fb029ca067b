#include "kermit/packet.h"

#include <algorithm>
#include <array>

namespace kermit {
namespace {

constexpr char kMark = 0x01;
constexpr int kXon = 0x11, kXoff = 0x13;  // a line's flow control may take them
constexpr size_t kParameterCount = 17;

// What this side announces, and uses in its own packets.
constexpr char kOwnControlPrefix = '#';
constexpr char kOwnRepeatPrefix = '~';

bool IsPrefixCharacter(char c) {
  unsigned char value = static_cast<unsigned char>(c);
  return (value >= 33 && value <= 62) || (value >= 96 && value <= 126);
}

}  // namespace

// The CRC of each byte followed by 0 to 3 zero bytes, worked out a nibble
// at a time as the CRC is defined: a packet's CRC then costs four look-ups
// for four bytes.
constexpr std::array<std::array<uint16_t, 256>, 4> kCrcTables = [] {
  std::array<std::array<uint16_t, 256>, 4> tables{};
  for (unsigned c = 0; c < 256; ++c) {
    uint16_t crc = 0;
    unsigned q = (crc ^ c) & 0x0f;
    crc = static_cast<uint16_t>((crc >> 4) ^ (q * 0x1081));
    q = (crc ^ (c >> 4)) & 0x0f;
    crc = static_cast<uint16_t>((crc >> 4) ^ (q * 0x1081));
    tables[0][c] = crc;
  }
  for (size_t k = 1; k < 4; ++k)
    for (unsigned c = 0; c < 256; ++c) {
      uint16_t before = tables[k - 1][c];
      tables[k][c] = static_cast<uint16_t>((before >> 8) ^ tables[0][before & 0xff]);
    }
  return tables;
}();

uint16_t KermitCrc(std::string_view bytes) {
  const auto& t = kCrcTables;
  uint16_t crc = 0;
  size_t i = 0;
  auto at = [&bytes](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  for (; i + 4 <= bytes.size(); i += 4) {
    unsigned low = (crc ^ at(i)) & 0xff, high = ((crc >> 8) ^ at(i + 1)) & 0xff;
    crc = static_cast<uint16_t>(t[3][low] ^ t[2][high] ^ t[1][at(i + 2)] ^ t[0][at(i + 3)]);
  }
  for (; i < bytes.size(); ++i)
    crc = static_cast<uint16_t>((crc >> 8) ^ t[0][(crc ^ at(i)) & 0xff]);
  return crc;
}

std::string BlockCheck(int type, std::string_view bytes) {
  if (type == 3) {
    uint16_t crc = KermitCrc(bytes);
    return {tochar((crc >> 12) & 0x0f), tochar((crc >> 6) & 0x3f), tochar(crc & 0x3f)};
  }
  unsigned sum = 0;
  for (char byte : bytes) sum += static_cast<unsigned char>(byte);
  switch (type) {
    case 2:
      sum &= 0xfff;
      return {tochar(static_cast<int>((sum >> 6) & 0x3f)), tochar(static_cast<int>(sum & 0x3f))};
    default:
      return {tochar(static_cast<int>((sum + ((sum & 0xc0) >> 6)) & 0x3f))};
  }
}

std::string PacketLayer::BuildPacket(char type, int sequence, std::string_view data) const {
  int check = link_.check_in_use;
  int count = static_cast<int>(data.size()) + check;
  // Built in place: a long packet's data is copied once.
  std::string packet(static_cast<size_t>(link_.pad_count), link_.pad_char);
  packet.reserve(packet.size() + data.size() + 16);
  packet += kMark;
  const size_t body = packet.size();
  if (count + 2 > 94) {
    packet += {tochar(0), tochar(sequence), type, tochar(count / 95), tochar(count % 95)};
    packet += BlockCheck(1, std::string_view(packet).substr(body));
  } else {
    packet += {tochar(count + 2), tochar(sequence), type};
  }
  packet += data;
  packet += BlockCheck(check, std::string_view(packet).substr(body));
  packet += link_.send_eol;
  return packet;
}

int PacketLayer::SendPacket(char type, int sequence, std::string_view data) {
  last_packet_.clear();
  last_type_sent_ = type;
  std::string packet = BuildPacket(type, sequence, data);
  int written = line_.WriteBytes(packet);
  if (written < 0) return -1;
  last_packet_ = std::move(packet);
  last_sent_ms_ = line_.NowMs();
  if (type == 'D') {
    ++data_packets_sent_;
    if (observer_ != nullptr) observer_->DataPacketSent();
  }
  return written;
}

char PacketLayer::ReceivePacket() {
  received_type_ = ReadPacket();
  return received_type_;
}

char PacketLayer::ReadPacket() {
  received_sequence_ = -1;
  received_data_.clear();
  std::string bytes;
  for (int lines = 0;; ++lines) {
    if (lines == 3) return 'Q';
    if (line_.ReadUntil(bytes, kReceiveBuffer, link_.read_timeout, '\r') < 0) return 'T';
    // A line without a mark (the host echoing a line end) is no packet.
    auto mark = bytes.find(kMark);
    if (mark != std::string::npos) return ParsePacket(std::string_view(bytes).substr(mark));
  }
}

char PacketLayer::ParsePacket(std::string_view bytes) {
  const size_t kLen = 1;
  if (bytes.size() < kLen + 3) return 'Q';
  int length = unchar(bytes[kLen]);
  int check = link_.check_in_use;
  if (check < 1 || check > 3) return 'Q';
  size_t data_start;
  long data_length;
  if (length == 0) {
    if (kLen + 5 >= bytes.size() || kLen + 5 >= kReceiveBuffer) return 'Q';
    if (bytes[kLen + 5] != BlockCheck(1, bytes.substr(kLen, 5))[0]) return 'Q';
    data_length = 95L * unchar(bytes[kLen + 3]) + unchar(bytes[kLen + 4]) - check;
    data_start = kLen + 6;
  } else {
    if (length < 3) return 'Q';
    data_length = length - check - 2;
    data_start = kLen + 3;
  }
  received_sequence_ = unchar(bytes[kLen + 1]);
  char type = bytes[kLen + 2];
  if (data_length < 0 || data_start + static_cast<size_t>(data_length) + check > bytes.size() ||
      data_start + static_cast<size_t>(data_length) > kReceiveBuffer)
    return 'Q';
  size_t data_end = data_start + static_cast<size_t>(data_length);
  if (bytes.substr(data_end, static_cast<size_t>(check)) !=
      BlockCheck(check, bytes.substr(kLen, data_end - kLen)))
    return 'Q';
  received_data_ = std::string(bytes.substr(data_start, static_cast<size_t>(data_length)));
  return type;
}

char PacketLayer::ReceiveSkippingEcho() {
  char type = ReceivePacket();
  if (type == last_type_sent_) type = ReceivePacket();
  // A stop in the acknowledgement of an earlier data packet (streamed, or
  // sent in a window) may come while the end of file waits.
  TakeReceiversStop();
  return type;
}

char PacketLayer::TakeStop() {
  // A lost line stops whatever the engine does next, as often as it asks.
  if (!abort_.StopTransfer && !line_.Lost()) return 0;
  abort_.StopTransfer = false;
  return 'a';
}

char PacketLayer::NextInput() {
  if (char command = TakeStop()) return command;
  char type = ReceiveSkippingEcho();
  bool resent = false;
  // An acknowledgement counts only for the packet in flight: one for any
  // other number is as good as a damaged packet.
  auto unanswered = [this, &type] {
    return received_sequence_ == link_.previous_sequence || type == 'T' || type == 'Q' ||
           type == 'N' || (type == 'Y' && received_sequence_ != link_.sequence);
  };
  for (int pass = 1; unanswered(); ++pass) {
    if (pass == kMaxTries) {
      received_data_ = "Timed out.";
      return 'E';
    }
    if (type == 'E') return 'E';
    // A second acknowledgement of the packet before (a line that duplicates)
    // tells nothing of this one: it is passed over, not answered with a
    // repetition that would multiply on such a line.
    if (type == 'Y' && received_sequence_ == link_.previous_sequence) {
      type = ReceiveSkippingEcho();
      continue;
    }
    // A negative acknowledgement for the next packet acknowledges this one.
    if (type == 'N' && received_sequence_ == (link_.sequence + 1) % 64) return 'Y';
    // The receiver's time-out crossed the packet on the line: it may hold
    // the packet by now, and its answer follows.
    if (type == 'N' && received_sequence_ == link_.sequence && RefusalCrossed(last_sent_ms_)) {
      type = ReceiveSkippingEcho();
      continue;
    }
    // Long packets on a noisy line fail try after try: shorter ones get through.
    NoteFailedTry();
    resent = true;
    ResendLast();
    if (char command = TakeStop()) {
      received_data_.clear();
      return command;
    }
    type = ReceiveSkippingEcho();
  }
  if (!resent && type == 'Y') {
    NoteCleanDataPacket();
    int round_trip = static_cast<int>(line_.NowMs() - last_sent_ms_);
    if (shortest_round_trip_ms_ < 0 || round_trip < shortest_round_trip_ms_)
      shortest_round_trip_ms_ = round_trip;
    if (last_type_sent_ == 'D')
      NoteAnsweredDataPacket(last_packet_.size(), line_.NowMs() - last_sent_ms_);
  }
  line_.FlushInput();
  return type;
}

bool PacketLayer::RefusalCrossed(uint32_t packet_sent_ms) const {
  return shortest_round_trip_ms_ > 0 &&
         static_cast<int>(line_.NowMs() - packet_sent_ms) < shortest_round_trip_ms_;
}

void PacketLayer::ResendLast() {
  if (!last_packet_.empty()) {
    line_.WriteBytes(last_packet_);
    last_sent_ms_ = line_.NowMs();
  } else {
    NegativeAcknowledge();
  }
}

void PacketLayer::NextSequence() {
  link_.previous_sequence = link_.sequence;
  link_.sequence = (link_.sequence + 1) % 64;
}

std::string PacketLayer::OurParameters() const {
  // Streaming is offered on network links only, windows there and where
  // the serial line's round trip calls for one: a receiver told of windows
  // treats its damaged packets otherwise.
  const bool network = link_.network;
  const int window = network ? kMaxWindow : std::clamp(link_.window_offered, 0, kMaxWindow);
  return {tochar(90), tochar(kReceiversWaitSeconds), tochar(0), ctl(0), tochar(13),
          kOwnControlPrefix, 'Y', static_cast<char>('0' + link_.check_requested), kOwnRepeatPrefix,
          tochar(kCapabilityLongPackets | (window > 1 ? kCapabilityWindows : 0)),
          tochar(window > 1 ? window : 0), tochar(0), tochar(90),
          // No checkpoints (the flag and three blanks of its interval), then
          // what we are: a sender that streams where the link is a network's.
          '0', tochar(63), tochar(63), tochar(63),
          tochar(kWhatAmIValid | (network ? kWhatAmIStreams : 0))};
}

void PacketLayer::AcceptPeerParameters(std::string_view data) {
  auto has = [&data](size_t i) { return i < data.size(); };
  auto value = [&data](size_t i) { return unchar(data[i]); };
  // Without long packets a packet holds at most 94.
  link_.max_send_length = has(0) && value(0) >= 10 ? std::min(value(0), 94) : 80;
  link_.read_timeout = has(1) && value(1) >= 0 ? value(1) : 5;
  link_.pad_count = has(2) ? std::max(0, value(2)) : 0;
  link_.pad_char = has(3) ? ctl(static_cast<unsigned char>(data[3])) : '\0';
  link_.send_eol = has(4) && value(4) >= 2 && value(4) <= 31 ? static_cast<char>(value(4)) : '\r';
  // Each side's control prefix is the one it uses in what it sends: ours
  // stays the one we announced, the peer's decodes its packets.
  link_.outbound_prefix = kOwnControlPrefix;
  link_.inbound_prefix = has(5) && IsPrefixCharacter(data[5]) ? data[5] : '#';
  // The 8th-bit prefix is used when one side names it and the other agrees
  // (we said Y); the repeat prefix only when both name the same one.
  link_.eighth_bit = has(6) && IsPrefixCharacter(data[6]);
  if (link_.eighth_bit) link_.eighth_bit_prefix = data[6];
  int check = has(7) ? data[7] - '0' : 0;
  link_.check_requested = check >= 1 && check <= 3 ? check : 1;
  link_.repeat = has(8) && data[8] == kOwnRepeatPrefix;
  link_.repeat_prefix = kOwnRepeatPrefix;
  // A prefix that would stand for two things in our packets could not be
  // decoded there: that feature is not used. (The peer agreed to what it
  // agreed to: a feature both named stays on even where the peer's own
  // control prefix looks like it, or the peer would misread our data.)
  if (link_.eighth_bit && (link_.eighth_bit_prefix == link_.outbound_prefix ||
                           (link_.repeat && link_.eighth_bit_prefix == link_.repeat_prefix)))
    link_.eighth_bit = false;
  link_.long_packets = false;
  link_.window = 1;
  link_.streaming = false;
  if (!has(9)) return;
  link_.long_packets = (value(9) & kCapabilityLongPackets) != 0;
  bool windows = (value(9) & kCapabilityWindows) != 0;
  size_t position = 9;
  while (has(position) && (value(position) & kCapabilityMore)) ++position;
  if (windows && has(position + 1)) link_.window = std::clamp(value(position + 1), 1, kMaxWindow);
  position += 2;  // past the last capability byte and the window size
  if (link_.long_packets && has(position + 1)) {
    int length = 95 * value(position) + value(position + 1);
    length = std::min(length, link_.network ? kMaxNetworkSendLength : kMaxSendLength);
    link_.max_send_length = length < 10 ? 80 : length;
  }
  // Past the long length and the checkpoint's four: what the peer is.
  size_t what_am_i = position + 6;
  if (link_.network && has(what_am_i) && (value(what_am_i) & kWhatAmIValid) &&
      (value(what_am_i) & kWhatAmIStreams))
    link_.streaming = true;
  static_assert(kParameterCount == 17);
}

void PacketLayer::NoteFailedDataField(size_t length) {
  clean_run_ = 0;
  size_t half = std::max(kShortDataField, length / 2);
  if (half < length && (data_cap_ == 0 || half < data_cap_)) data_cap_ = half;
}

bool PacketLayer::PrefixesControl(int low) const {
  const bool framing = low == 0 || low == kMark || low == link_.send_eol;
  switch (link_.prefixing) {
    case Prefixing::kEvery:
      return true;
    case Prefixing::kCautious:
      return framing || low == '\r' || low == kXon || low == kXoff;
    case Prefixing::kFraming:
      break;
  }
  return framing;
}

void PacketLayer::PrepareEncoding() {
  for (int a = 0; a < 256; ++a) {
    EncodedByte& encoded = encoded_[static_cast<size_t>(a)];
    encoded.length = 0;
    auto put = [&encoded](char c) { encoded.bytes[encoded.length++] = c; };
    int plain = a;
    if (link_.eighth_bit && (plain & 0x80)) {
      put(link_.eighth_bit_prefix);
      plain &= 0x7f;
    }
    int low = plain & 0x7f;
    if ((low < 32 || low == 127) && PrefixesControl(low)) {
      put(link_.outbound_prefix);
      plain ^= 0x40;
    } else if (low == link_.outbound_prefix || (link_.repeat && low == link_.repeat_prefix) ||
               (link_.eighth_bit && low == link_.eighth_bit_prefix)) {
      put(link_.outbound_prefix);
    }
    put(static_cast<char>(plain));
  }
}

void PacketLayer::EncodePlain(int a, std::string& out) const {
  const EncodedByte& encoded = encoded_[static_cast<size_t>(a)];
  out.append(encoded.bytes, encoded.length);
}

void PacketLayer::EncodeByte(int a, int next, std::string& out) {
  if (link_.repeat) {
    if (next >= 0 && a == next) {
      if (++repeat_count_ < 94) return;
      out += link_.repeat_prefix;
      out += tochar(94);
      repeat_count_ = 0;
    } else if (repeat_count_ == 1) {
      EncodePlain(a, out);  // runs of two are not prefixed
      repeat_count_ = 0;
    } else if (repeat_count_ > 1) {
      out += link_.repeat_prefix;
      out += tochar(repeat_count_ + 1);
      repeat_count_ = 0;
    }
  }
  EncodePlain(a, out);
}

void PacketLayer::StartFile() {
  PrepareEncoding();
  file_started_ = false;
  file_ended_ = false;
  item_too_long_ = false;
  current_ = -1;
  carry_.clear();
  repeat_count_ = 0;
}

size_t PacketLayer::DataFieldLimit(size_t limit) const {
  return data_cap_ != 0 && data_cap_ < limit ? data_cap_ : limit;
}

void PacketLayer::NoteFailedTry() {
  clean_run_ = 0;
  // The packet itself goes again as it was: the receiver may hold it (its
  // time-out NAK can cross the packet on the line) and would take any part
  // moved into the next packet twice. Only the fields to come are shorter.
  if (last_type_sent_ == 'D') NoteFailedDataField(data_field_.size());
}

void PacketLayer::NoteAnsweredDataPacket(size_t bytes, uint32_t ms_since_handed_over) {
  // From the moment the line took it to its answer the packet had its own
  // time on the line and a round trip. The fastest of them is the line's
  // own pace.
  constexpr size_t kBytesWorthMeasuring = 200;
  if (bytes < kBytesWorthMeasuring) return;
  const long taken = static_cast<long>(ms_since_handed_over) - std::max(0, shortest_round_trip_ms_);
  const long per_kilobyte = std::max(0L, taken) * 1000 / static_cast<long>(bytes);
  if (line_ms_per_kilobyte_ < 0 || per_kilobyte < line_ms_per_kilobyte_)
    line_ms_per_kilobyte_ = static_cast<int>(per_kilobyte);
}

void PacketLayer::NoteCleanDataPacket() {
  if (last_type_sent_ != 'D' || data_cap_ == 0 || ++clean_run_ < kCleanRunToGrow) return;
  clean_run_ = 0;
  data_cap_ *= 2;
  size_t agreed = static_cast<size_t>(std::max(1, link_.max_send_length - link_.check_in_use - 3));
  if (data_cap_ >= agreed) data_cap_ = 0;
}

size_t PacketLayer::FillDataField(size_t limit) {
  data_field_.clear();
  if (!file_started_) {
    StartFile();
    file_started_ = true;
    uint8_t first;
    if (!files_.ReadFileByte(first)) {
      file_ended_ = true;
      return 0;
    }
    current_ = first;
  }
  // A field carries at least one whole item; one that no field can hold
  // fails the file rather than passing for its end.
  auto too_long = [this] {
    item_too_long_ = true;
    data_field_.clear();
    return size_t{0};
  };
  while (!carry_.empty() && data_field_.size() + carry_.front().size() <= limit) {
    data_field_ += carry_.front();
    carry_.pop_front();
  }
  if (!carry_.empty()) return data_field_.empty() ? too_long() : data_field_.size();
  while (!file_ended_ && data_field_.size() < limit) {
    uint8_t byte;
    int next = files_.ReadFileByte(byte) ? byte : -1;
    size_t noted = data_field_.size();
    EncodeByte(current_, next, data_field_);
    current_ = next;
    if (next < 0) file_ended_ = true;
    if (data_field_.size() > limit) {
      if (noted == 0) return too_long();
      carry_.push_back(data_field_.substr(noted));
      data_field_.resize(noted);
      break;
    }
  }
  return data_field_.size();
}

bool PacketLayer::EncodeString(std::string_view text, size_t limit) {
  std::string field;
  PrepareEncoding();
  repeat_count_ = 0;
  bool whole = true;
  for (size_t i = 0; i < text.size(); ++i) {
    size_t noted = field.size();
    int next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : -1;
    EncodeByte(static_cast<unsigned char>(text[i]), next, field);
    if (field.size() > limit) {
      field.resize(noted);
      whole = false;
      break;
    }
  }
  data_field_ = std::move(field);
  StartFile();
  return whole;
}

int PacketLayer::DecodeData(std::string_view data, const std::function<int(uint8_t)>& sink) {
  size_t i = 0;
  auto more = [&] { return i < data.size() && data[i] != '\0'; };
  while (more()) {
    int count = 1;
    if (link_.repeat && data[i] == link_.repeat_prefix) {
      ++i;
      if (!more()) break;
      count = unchar(data[i++]);
    }
    unsigned char high = 0;
    if (link_.eighth_bit && more() && data[i] == link_.eighth_bit_prefix) {
      high = 0x80;
      ++i;
    }
    if (!more()) break;
    unsigned char c = static_cast<unsigned char>(data[i++]);
    if (c == static_cast<unsigned char>(link_.inbound_prefix)) {
      if (!more()) break;
      c = static_cast<unsigned char>(data[i++]);
      int low = c & 0x7f;
      if ((low >= 64 && low <= 95) || low == 63) c ^= 0x40;
    }
    c |= high;
    for (int k = 0; k < count; ++k) {
      if (sink(c) < 0) return -1;
      ++progress_.CurrentFileBytes;
    }
  }
  return 0;
}

std::string PacketLayer::DecodedText(std::string_view data) {
  const uint32_t counted = progress_.CurrentFileBytes;
  std::string text;
  DecodeData(data, [&text](uint8_t byte) {
    text += static_cast<char>(byte);
    return 0;
  });
  progress_.CurrentFileBytes = counted;
  return text;
}

void PacketLayer::Acknowledge(std::string_view text) {
  EncodeString(text, static_cast<size_t>(link_.max_send_length - link_.check_in_use - 3));
  SendPacket('Y', link_.sequence, data_field_);
  NextSequence();
}

void PacketLayer::NegativeAcknowledge() { SendPacket('N', link_.sequence, ""); }

}  // namespace kermit
