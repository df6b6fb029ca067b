#include "kermit/window_sender.h"

#include <algorithm>

namespace kermit {

WindowSender::WindowSender(PacketLayer& packets, ByteLink& line, AbortState& abort,
                           size_t data_limit, int timeout_seconds)
    : packets_(packets),
      line_(line),
      abort_(abort),
      data_limit_(data_limit),
      timeout_seconds_(timeout_seconds),
      window_(static_cast<size_t>(std::clamp(packets.link().window, 1, kMaxWindow))),
      streaming_(packets.link().streaming) {}

WindowSender::End WindowSender::Run() {
  const int agreed_timeout = packets_.link().read_timeout;
  packets_.link().read_timeout = timeout_seconds_;
  End end = Exchange();
  packets_.link().read_timeout = agreed_timeout;
  return end;
}

WindowSender::End WindowSender::Exchange() {
  for (;;) {
    if (abort_.StopTransfer) return End::kStopped;
    if (std::optional<End> end = FillWindow()) return *end;
    if (abort_.StopTransfer) return End::kStopped;
    if (in_flight_.empty() && (data_ended_ || Stopping())) return End::kDataSent;
    if (std::optional<End> end = TakeReply(packets_.ReceivePacket())) return *end;
  }
}

std::optional<WindowSender::End> WindowSender::FillWindow() {
  while (!data_ended_ && !Stopping() && (streaming_ || in_flight_.size() < window_)) {
    if (!SendNext()) return End::kFailed;
    // Between packets, whatever came back is read, without waiting.
    while (line_.InputPending() && !abort_.StopTransfer)
      if (std::optional<End> end = TakeReply(packets_.ReceivePacket())) return end;
    if (abort_.StopTransfer) break;
  }
  return std::nullopt;
}

bool WindowSender::SendNext() {
  size_t length = packets_.FillDataField(packets_.DataFieldLimit(data_limit_));
  if (length == 0) {
    data_ended_ = true;
    return true;
  }
  packets_.NextSequence();
  int sequence = packets_.link().sequence;
  if (packets_.SendPacket('D', sequence, packets_.data_field()) < 0) return false;
  if (!streaming_) {
    in_flight_.push_back({sequence, packets_.last_packet(), length});
    most_in_flight_ = std::max(most_in_flight_, in_flight_.size());
  }
  return true;
}

WindowSender::InFlight* WindowSender::Find(int sequence) {
  for (InFlight& entry : in_flight_)
    if (entry.sequence == sequence) return &entry;
  return nullptr;
}

bool WindowSender::Resend(InFlight& entry) {
  packets_.NoteFailedDataField(entry.data_length);
  return SendAgain(entry);
}

bool WindowSender::SendAgain(InFlight& entry) {
  return ++entry.tries <= kMaxTries && line_.WriteBytes(entry.packet) >= 0;
}

std::optional<WindowSender::End> WindowSender::TakeReply(char type) {
  if (type == 'E') return End::kFailed;
  if (streaming_) {
    // Nothing but the end of file is acknowledged; a refusal is a failure.
    if (type == 'N') return End::kFailed;
    return std::nullopt;
  }
  InFlight* entry = Find(packets_.received_sequence());
  if (type == 'Y' && entry != nullptr) {
    silences_ = 0;
    if (!entry->acknowledged && entry->tries == 1) packets_.NoteCleanDataPacket();
    entry->acknowledged = true;
    // A full window held by its earliest packet alone, every later one
    // acknowledged: that packet's acknowledgement was lost, or the packet.
    // It goes again once, rather than after a whole time-out.
    bool held_by_earliest = in_flight_.size() >= window_ && !in_flight_.front().acknowledged &&
                            std::all_of(in_flight_.begin() + 1, in_flight_.end(),
                                        [](const InFlight& later) { return later.acknowledged; });
    // Not a failure of the line: the fields to come keep their length.
    if (held_by_earliest && in_flight_.front().sequence != unblocked_sequence_) {
      unblocked_sequence_ = in_flight_.front().sequence;
      if (!SendAgain(in_flight_.front())) return End::kFailed;
    }
    packets_.TakeReceiversStop();
    while (!in_flight_.empty() && in_flight_.front().acknowledged) in_flight_.pop_front();
    return std::nullopt;
  }
  if (type == 'N' && entry != nullptr && !entry->acknowledged) {
    if (!Resend(*entry)) return End::kFailed;
    return std::nullopt;
  }
  if (type == 'T' || type == 'Q') {
    // Nothing (or nothing readable) came: the earliest packet goes again.
    if (++silences_ >= kMaxTries) return End::kFailed;
    auto earliest = std::find_if(in_flight_.begin(), in_flight_.end(),
                                 [](const InFlight& e) { return !e.acknowledged; });
    if (earliest != in_flight_.end() && !Resend(*earliest)) return End::kFailed;
  }
  // An acknowledgement or refusal outside the window, or an echo: passed over.
  return std::nullopt;
}

}  // namespace kermit
