// The data of one file with several packets in flight: as many as the
// receiver's window allows, each acknowledged in any order; a packet the
// receiver refused, or the earliest one after a time-out, goes again alone.
// When both sides stream, no acknowledgement is awaited at all and any
// refusal fails the file (the transport loses nothing).
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "kermit/byte_link.h"
#include "kermit/packet.h"
#include "kermit/transfer_state.h"

namespace kermit {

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
  // reply while packets are in flight.
  WindowSender(PacketLayer& packets, ByteLink& line, AbortState& abort, size_t data_limit,
               int timeout_seconds);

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
  // The packet again after a failure, the fields to come shortened; false
  // when its tries are spent or the line failed.
  bool Resend(InFlight& entry);
  // The packet again as it was; false likewise.
  bool SendAgain(InFlight& entry);
  InFlight* Find(int sequence);
  bool Stopping() const { return abort_.CancelFile || abort_.CancelBatch; }

  PacketLayer& packets_;
  ByteLink& line_;
  AbortState& abort_;
  size_t data_limit_;
  int timeout_seconds_;
  size_t window_;
  bool streaming_;
  std::deque<InFlight> in_flight_;
  bool data_ended_ = false;
  int silences_ = 0;
  // The earliest packet last sent again because it held a full window.
  int unblocked_sequence_ = -1;
  size_t most_in_flight_ = 0;
};

}  // namespace kermit
