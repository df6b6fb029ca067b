// The Kermit packet layer: packets built, written and repeated, received
// packets framed and checked, data fields encoded and decoded, and the
// Send-Init parameters of both sides.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "kermit/byte_link.h"
#include "kermit/file_access.h"
#include "kermit/prefixing.h"
#include "kermit/transfer_state.h"

namespace kermit {

inline constexpr char tochar(int x) { return static_cast<char>(x + 32); }
inline constexpr int unchar(char x) { return static_cast<unsigned char>(x) - 32; }
inline constexpr char ctl(int x) { return static_cast<char>(x ^ 0x40); }

inline constexpr size_t kReceiveBuffer = 1024;
// The longest packet sent on a serial line (where noise makes a long one
// costly to send again), and on a network connection, which loses nothing:
// the protocol's own most.
inline constexpr int kMaxSendLength = 2048;
inline constexpr int kMaxNetworkSendLength = 9024;
inline constexpr int kMaxTries = 12;
// The most packets in flight the protocol allows (sequence numbers run mod 64).
inline constexpr int kMaxWindow = 31;
// The Send-Init's capability bits and its WHATAMI bits.
inline constexpr int kCapabilityMore = 1;
inline constexpr int kCapabilityLongPackets = 2;
inline constexpr int kCapabilityWindows = 4;
inline constexpr int kWhatAmIValid = 32;
inline constexpr int kWhatAmIStreams = 8;
// A failing line shortens data fields to no less than this.
inline constexpr size_t kShortDataField = 94;
// Data packets acknowledged at the first try before a field grows again.
inline constexpr int kCleanRunToGrow = 8;
// The time-out our parameters ask the receiver to use while it waits for
// our packets, and the part of it one packet's time on the line may take.
inline constexpr int kReceiversWaitSeconds = 10;
inline constexpr int kPacketShareOfTheWaitMs = kReceiversWaitSeconds * 1000 / 2;

// The three block checks over bytes as sent.
std::string BlockCheck(int type, std::string_view bytes);
// CRC-CCITT as Kermit computes it.
uint16_t KermitCrc(std::string_view bytes);

struct LinkParameters {
  int max_send_length = 90;
  int read_timeout = 7;
  int pad_count = 0;
  char pad_char = '\0';
  char send_eol = '\r';
  char outbound_prefix = '#';
  char inbound_prefix = '#';
  bool eighth_bit = false;
  char eighth_bit_prefix = '\0';
  // The 16-bit CRC, not the 6-bit sum: two damaged bytes in a long packet
  // cancel out in the sum often enough to let a wrong file count as sent.
  int check_requested = 3;
  int check_in_use = 1;
  bool repeat = false;
  char repeat_prefix = '~';
  bool long_packets = false;
  // Which control characters of the data are prefixed: the link's and
  // the line's choice.
  Prefixing prefixing = Prefixing::kEvery;
  // A network connection, which loses and reorders nothing: windows and
  // streaming are offered.
  bool network = false;
  // Data packets in flight at most, as the receiver granted (1: each waits
  // for its acknowledgement), and whether both sides stream: no
  // acknowledgement of data packets at all, on a transport that loses
  // nothing (a network connection).
  int window = 1;
  bool streaming = false;
  // On a serial line, the window our Send-Init asks for (0: none); a
  // network link asks for the most.
  int window_offered = 0;
  int sequence = 0;
  int previous_sequence = -1;
};

class PacketLayer {
 public:
  PacketLayer(ByteLink& line, FileAccess& files, AbortState& abort, ProgressState& progress)
      : line_(line), files_(files), abort_(abort), progress_(progress) {}

  void SetObserver(TransferObserver* observer) { observer_ = observer; }

  // The whole packet as it goes on the line.
  std::string BuildPacket(char type, int sequence, std::string_view data) const;
  int SendPacket(char type, int sequence, std::string_view data);
  // The received type, or 'T' (time-out) or 'Q' (damaged).
  char ReceivePacket();
  // Frames and checks one received line (for ReceivePacket and its tests).
  char ParsePacket(std::string_view line_bytes);
  char NextInput();
  void ResendLast();
  void NextSequence();
  std::string OurParameters() const;
  void AcceptPeerParameters(std::string_view data);

  // The next data field from the open file within limit bytes, at least one
  // encoded item; 0 at the end of the file, or when an item does not fit the
  // limit at all (item_too_long() then tells the file failed).
  size_t FillDataField(size_t limit);
  bool item_too_long() const { return item_too_long_; }
  // The limit of the next data field: the agreed one (limit), or less while
  // the line has been failing data packets.
  size_t DataFieldLimit(size_t limit) const;
  // The whole text (cut at limit) as the data field; false when it was cut.
  bool EncodeString(std::string_view text, size_t limit);
  // Hands each decoded byte to sink; -1 when the sink refused one.
  int DecodeData(std::string_view data, const std::function<int(uint8_t)>& sink);
  // The data decoded as a text (a name, an error's words), not counted as
  // the file's bytes.
  std::string DecodedText(std::string_view data);
  void StartFile();  // the next FillDataField starts at the file's first byte

  void Acknowledge(std::string_view text = {});
  void NegativeAcknowledge();

  LinkParameters& link() { return link_; }
  const LinkParameters& link() const { return link_; }
  const std::string& data_field() const { return data_field_; }
  void ClearDataField() { data_field_.clear(); }
  // What the last read gave: a packet's type, or 'T' or 'Q'.
  char received_type() const { return received_type_; }
  int received_sequence() const { return received_sequence_; }
  const std::string& received_data() const { return received_data_; }
  char last_type_sent() const { return last_type_sent_; }
  const std::string& last_packet() const { return last_packet_; }
  // The shortest time yet from a packet's end on the line to its answer's
  // end, of the packets answered at their first try; -1 before any.
  int shortest_round_trip_ms() const { return shortest_round_trip_ms_; }
  // Whether a refusal read now of a packet last sent at packet_sent_ms was
  // sent before the packet could arrive (sooner than the shortest round
  // trip): the receiver's time-out crossed the packet, which it may hold.
  bool RefusalCrossed(uint32_t packet_sent_ms) const;
  // A data packet of so many bytes was answered at its first try, ms after
  // the line took it (a window's as one alone): the line's pace is measured.
  void NoteAnsweredDataPacket(size_t bytes, uint32_t ms_since_handed_over);
  // The line's own time for a kilobyte, as measured on data packets (it may
  // be slower than its setting: a modem that connected at less); -1 before
  // any was measured.
  int line_ms_per_kilobyte() const { return line_ms_per_kilobyte_; }
  // A data packet of length bytes failed once: the fields to come are
  // halved (not below kShortDataField) until the line has been clean again.
  void NoteFailedDataField(size_t length);
  // A data packet was acknowledged at its first try: after a run of them
  // the field grows back towards the agreed length.
  void NoteCleanDataPacket();
  // An acknowledgement of a data packet with X or Z in it: the receiver
  // asks to stop the file or the whole batch. Read in every acknowledgement
  // of the file's data, whichever way its packet went.
  void TakeReceiversStop() {
    if (received_type_ != 'Y' || !AcknowledgesData(received_sequence_)) return;
    if (received_data_.starts_with('X')) abort_.CancelFile = true;
    if (received_data_.starts_with('Z')) abort_.CancelBatch = true;
  }
  // The file's header went: the data packets that follow are counted, so
  // that an acknowledgement can be told to be of one of them.
  void NoteFileHeaderSent() {
    first_data_sequence_ = (link_.sequence + 1) % 64;
    data_packets_sent_ = 0;
  }
  // Whether the number is of a data packet of the file (not the header,
  // whose acknowledgement holds a name, which may start with X or Z).
  bool AcknowledgesData(int sequence) const {
    return sequence >= 0 && (data_packets_sent_ >= 64 ||
                             (sequence - first_data_sequence_ + 64) % 64 < data_packets_sent_);
  }

 private:
  char ReceiveSkippingEcho();
  char ReadPacket();
  // 'a' when the caller asked the transfer to stop (the request is taken),
  // else 0.
  char TakeStop();
  // Encodes byte a with its lookahead (next, or -1 at the end) into out.
  void EncodeByte(int a, int next, std::string& out);
  void EncodePlain(int a, std::string& out) const;
  // Each byte's encoded form under the link's prefixing, worked out when a
  // file or a text starts rather than byte by byte.
  void PrepareEncoding();
  // Whether the control character (its low 7 bits) goes prefixed.
  bool PrefixesControl(int low) const;
  // After a failed try of a data packet the fields to come are halved (not
  // below kShortDataField).
  void NoteFailedTry();

  ByteLink& line_;
  FileAccess& files_;
  AbortState& abort_;
  ProgressState& progress_;
  TransferObserver* observer_ = nullptr;
  LinkParameters link_;
  struct EncodedByte {
    char bytes[3];
    uint8_t length;
  };
  std::array<EncodedByte, 256> encoded_{};

  std::string last_packet_;
  uint32_t last_sent_ms_ = 0;
  int shortest_round_trip_ms_ = -1;
  int line_ms_per_kilobyte_ = -1;
  char last_type_sent_ = 0;
  char received_type_ = 0;
  int received_sequence_ = -1;
  std::string received_data_;

  std::string data_field_;
  // The state of the file encoder between data fields.
  bool file_started_ = false;
  bool file_ended_ = false;
  int current_ = -1;
  // Encoded items that did not fit the last field, in order.
  std::deque<std::string> carry_;
  int repeat_count_ = 0;
  int first_data_sequence_ = 0;
  int data_packets_sent_ = 0;
  bool item_too_long_ = false;
  size_t data_cap_ = 0;  // 0: the agreed length
  int clean_run_ = 0;
};

}  // namespace kermit
