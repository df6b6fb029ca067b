// The data of one file with several packets in flight: as many as the
// receiver's window allows, each acknowledged in any order; a packet the
// receiver refused, or the earliest one after a time-out, goes again alone.
// When both sides stream, no acknowledgement is awaited at all and any
// refusal fails the file (the transport loses nothing). Every
// acknowledgement is read for the receiver's stop (X or Z).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "kermit/byte_link.h"
#include "kermit/packet.h"
#include "kermit/transfer_state.h"

namespace kermit {

// How many sendings after an unacknowledged packet one must go whose
// acknowledgement tells that the packet (or its acknowledgement) was lost:
// a far end that answers a handful at a time out of order is no loss.
inline constexpr int kOvertakesToResend = 4;

class WindowSender {
 public:
  enum class End {
    kDataSent,  // every data packet acknowledged (streaming: sent); or the
                // receiver asked to stop the file (X) or the batch (Z)
    kStopped,   // the caller asked to stop (AbortState::StopTransfer)
    kFailed,    // the receiver's error, a refusal while streaming, the
                // retries spent, or the line
  };

  // data_limit: the agreed data field; timeout_seconds: the wait for a
  // reply while packets are in flight and the window has room;
  // reply_gap_seconds: the wait, while the window takes nothing new, after
  // which what is due goes again (the time the next reply takes on the line).
  WindowSender(PacketLayer& packets, ByteLink& line, AbortState& abort, size_t data_limit,
               int timeout_seconds, int reply_gap_seconds);

  End Run();
  // The largest number of data packets that were in flight at once.
  size_t most_in_flight() const { return most_in_flight_; }

 private:
  struct InFlight {
    int sequence;
    std::string packet;
    size_t data_length;
    bool acknowledged = false;
    int tries = 1;
    uint64_t sent_order = 0;  // its last sending, counted among all
    uint32_t sent_ms = 0;     // when it last went
    int overtaken = 0;        // how many sendings later one acknowledged went
    bool refused = false;     // a refusal that crossed it was passed over
  };

  // Until the data end, packets are sent, data ended or a reply ends them.
  End Exchange();
  // Data packets while the window has room, with the replies that came
  // meanwhile; an end when one of them ends the data.
  std::optional<End> FillWindow();
  // False when the line failed.
  bool SendNext();
  // What one reply does; an end when it ends the data.
  std::optional<End> TakeReply(char type);
  // The next reply's type; 0 when there was none to take but the wait
  // sent what was due again ('E' when that failed).
  char AwaitReply();
  // An acknowledgement of a packet in flight: the window moves, and the
  // packets it overtook are noted.
  void TakeAcknowledgement(InFlight& entry);
  // Packets whose acknowledgement later ones have overtaken go again once
  // the window can take no new one; false when the line failed.
  bool ResendOvertaken();
  // The packet again after the receiver refused it, the fields to come
  // shortened; false when its tries are spent or the line failed.
  bool Resend(InFlight& entry);
  // The packet again as it was; false likewise.
  bool SendAgain(InFlight& entry);
  // A packet sent before the shortening of the fields may need more tries
  // than one as short as the line now carries.
  int TriesAllowed(const InFlight& entry) const;
  InFlight* Find(int sequence);
  bool Stopping() const { return abort_.CancelFile || abort_.CancelBatch; }
  // The caller asked to stop, or the line is lost.
  bool Stopped() const { return abort_.StopTransfer || line_.Lost(); }
  bool WindowClosed() const { return data_ended_ || Stopping() || in_flight_.size() >= window_; }

  PacketLayer& packets_;
  ByteLink& line_;
  AbortState& abort_;
  size_t data_limit_;
  int timeout_seconds_;
  int reply_gap_seconds_;
  size_t window_;
  bool streaming_;
  std::deque<InFlight> in_flight_;
  bool data_ended_ = false;
  int silences_ = 0;
  uint64_t sendings_ = 0;
  size_t most_in_flight_ = 0;
};

}  // namespace kermit
