#include "kermit/window_sender.h"

#include <algorithm>

namespace kermit {

WindowSender::WindowSender(PacketLayer& packets, ByteLink& line, AbortState& abort,
                           size_t data_limit, int timeout_seconds, int reply_gap_seconds)
    : packets_(packets),
      line_(line),
      abort_(abort),
      data_limit_(data_limit),
      timeout_seconds_(timeout_seconds),
      reply_gap_seconds_(std::clamp(reply_gap_seconds, 1, timeout_seconds)),
      window_(static_cast<size_t>(std::clamp(packets.link().window, 1, kMaxWindow))),
      streaming_(packets.link().streaming) {}

WindowSender::End WindowSender::Run() {
  const int agreed_timeout = packets_.link().read_timeout;
  packets_.link().read_timeout = timeout_seconds_;
  End end = Exchange();
  packets_.link().read_timeout = agreed_timeout;
  // A Cancel (or a lost line) makes the line's reads and writes fail: that
  // failure is the stop, which the engine ends by telling the receiver to
  // discard.
  return Stopped() ? End::kStopped : end;
}

WindowSender::End WindowSender::Exchange() {
  for (;;) {
    if (Stopped()) return End::kStopped;
    if (std::optional<End> end = FillWindow()) return *end;
    if (Stopped()) return End::kStopped;
    if (in_flight_.empty() && (data_ended_ || Stopping())) return End::kDataSent;
    if (!ResendOvertaken()) return End::kFailed;
    if (std::optional<End> end = TakeReply(AwaitReply())) return *end;
  }
}

char WindowSender::AwaitReply() {
  // While the window takes nothing new, the replies still due come one
  // after the other, each within a packet's time and a round trip. Where
  // none comes that soon, what is due goes again (the earliest packet not
  // acknowledged, and those that later ones overtook, that were refused or
  // already went again) rather than after a whole time-out.
  if (streaming_ || !WindowClosed()) return packets_.ReceivePacket();
  packets_.link().read_timeout = reply_gap_seconds_;
  char type = packets_.ReceivePacket();
  packets_.link().read_timeout = timeout_seconds_;
  if (type != 'T') return type;
  bool earliest = true;
  for (InFlight& entry : in_flight_) {
    if (entry.acknowledged) continue;
    const bool due =
        earliest || entry.overtaken > 0 || entry.tries > 1 || entry.refused || data_ended_;
    earliest = false;
    if (due && !SendAgain(entry)) return 'E';
  }
  return 0;  // nothing to take: the wait goes on
}

std::optional<WindowSender::End> WindowSender::FillWindow() {
  while (!data_ended_ && !Stopping() && (streaming_ || in_flight_.size() < window_)) {
    if (!SendNext()) return End::kFailed;
    // Between packets, whatever came back is read, without waiting.
    while (line_.InputPending() && !Stopped())
      if (std::optional<End> end = TakeReply(packets_.ReceivePacket())) return end;
    if (Stopped()) break;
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
    in_flight_.back().sent_order = ++sendings_;
    in_flight_.back().sent_ms = line_.NowMs();
    most_in_flight_ = std::max(most_in_flight_, in_flight_.size());
  }
  return true;
}

WindowSender::InFlight* WindowSender::Find(int sequence) {
  for (InFlight& entry : in_flight_)
    if (entry.sequence == sequence) return &entry;
  return nullptr;
}

int WindowSender::TriesAllowed(const InFlight& entry) const {
  const size_t now_carried = packets_.DataFieldLimit(data_limit_);
  const size_t times_longer =
      (entry.data_length + now_carried - 1) / std::max<size_t>(1, now_carried);
  constexpr size_t kMostTimes = 4;
  return kMaxTries * static_cast<int>(std::clamp<size_t>(times_longer, 1, kMostTimes));
}

bool WindowSender::Resend(InFlight& entry) {
  packets_.NoteFailedDataField(entry.data_length);
  return SendAgain(entry);
}

bool WindowSender::SendAgain(InFlight& entry) {
  if (++entry.tries > TriesAllowed(entry) || line_.WriteBytes(entry.packet) < 0) return false;
  entry.sent_order = ++sendings_;
  entry.sent_ms = line_.NowMs();
  entry.overtaken = 0;
  entry.refused = false;
  return true;
}

bool WindowSender::ResendOvertaken() {
  // Nothing new can go: a packet that later ones overtook holds the window
  // (or the file's end) until its acknowledgement, lost or never given.
  if (streaming_ || !WindowClosed()) return true;
  const int needed = std::clamp(static_cast<int>(window_) - 1, 1, kOvertakesToResend);
  for (InFlight& entry : in_flight_)
    if (!entry.acknowledged && entry.overtaken >= needed && !SendAgain(entry)) return false;
  return true;
}

void WindowSender::TakeAcknowledgement(InFlight& entry) {
  silences_ = 0;
  if (!entry.acknowledged) {
    if (entry.tries == 1) {
      packets_.NoteCleanDataPacket();
      packets_.NoteAnsweredDataPacket(entry.packet.size(), line_.NowMs() - entry.sent_ms);
    }
    entry.acknowledged = true;
    // The link keeps the order of what goes over it: an acknowledgement of a
    // later sending tells that an earlier one (or its reply) was lost.
    for (InFlight& earlier : in_flight_)
      if (!earlier.acknowledged && earlier.sent_order < entry.sent_order)
        earlier.overtaken =
            std::max(earlier.overtaken, static_cast<int>(entry.sent_order - earlier.sent_order));
  }
  while (!in_flight_.empty() && in_flight_.front().acknowledged) in_flight_.pop_front();
}

std::optional<WindowSender::End> WindowSender::TakeReply(char type) {
  if (Stopped()) return End::kStopped;
  if (type == 0) return std::nullopt;
  if (type == 'E') return End::kFailed;
  const int sequence = packets_.received_sequence();
  packets_.TakeReceiversStop();
  if (streaming_) {
    // Nothing but the end of file is acknowledged; a refusal is a failure.
    if (type == 'N') return End::kFailed;
    return std::nullopt;
  }
  InFlight* entry = Find(sequence);
  if (type == 'Y' && entry != nullptr) {
    TakeAcknowledgement(*entry);
    return std::nullopt;
  }
  if (type == 'N' && entry != nullptr && !entry->acknowledged) {
    // A refusal that crossed the packet may be the receiver's last word on
    // it: the packet is due at the next reply's time unless acknowledged.
    if (packets_.RefusalCrossed(entry->sent_ms)) {
      entry->refused = true;
    } else if (!Resend(*entry)) {
      return End::kFailed;
    }
    return std::nullopt;
  }
  if (type == 'T' || type == 'Q') {
    if (++silences_ >= kMaxTries) return End::kFailed;
    // A damaged reply is as a lost one: later acknowledgements tell which.
    if (type == 'Q') return std::nullopt;
    // Nothing came at all: every packet not acknowledged goes again, the
    // earliest first. Not a failure of the packets (their acknowledgements
    // are as likely lost): the fields to come keep their length.
    for (InFlight& unanswered : in_flight_)
      if (!unanswered.acknowledged && !SendAgain(unanswered)) return End::kFailed;
  }
  // An acknowledgement or refusal outside the window, or an echo: passed over.
  return std::nullopt;
}

}  // namespace kermit
