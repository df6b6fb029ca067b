#include "kermit/engine.h"

#include <algorithm>
#include <utility>

#include "kermit/window_sender.h"

namespace kermit {

Engine::Engine(ByteLink& line, AbortState& abort, ProgressState& progress,
               FileAccess::Opener opener)
    : line_(line),
      abort_(abort),
      progress_(progress),
      files_(&progress.CurrentFileBytes, std::move(opener)),
      packets_(line, files_, abort, progress) {
  for (auto& row : table_) row.fill(kUnexpected);
  for (auto& row : table_) {
    row['a'] = kCancel;
    row['E'] = kPeerError;
  }
  table_[kParamExchange]['Y'] = kPeerParameters;
  table_[kParamExchange]['E'] = kParametersRefused;
  table_[kSendInitWait]['Y'] = kSendInitAcknowledged;
  table_[kFileHeaderWait]['Y'] = kFileHeaderAcknowledged;
  table_[kDataWait]['Y'] = kDataAcknowledged;
  table_[kEofWait]['Y'] = kEndOfFileAcknowledged;
  table_[kEotWait]['Y'] = kEndOfTransactionAcknowledged;
  table_[kCommandReplyWait]['Y'] = kCommandAcknowledged;
  // The receiving branch is never asked for: a file or text offered in reply
  // to a command is answered as an unexpected packet.
}

size_t Engine::DataLimit() const {
  const LinkParameters& link = packets_.link();
  return static_cast<size_t>(std::max(1, link.max_send_length - link.check_in_use - 3));
}

void Engine::RunTransaction(Action start) {
  // A stop asked for between transactions was for the one before.
  abort_.StopTransfer = false;
  line_.PauseSeconds(1);
  // One asked for during the pause stops this one before it begins.
  if (abort_.StopTransfer) {
    abort_.StopTransfer = false;
    start = kCancel;
  }
  if (Run(start)) Continue();
}

void Engine::Continue() {
  for (;;) {
    char event = pending_event_ != 0 ? std::exchange(pending_event_, '\0') : packets_.NextInput();
    if (!Run(table_[state_][static_cast<unsigned char>(event) & 0x7f])) return;
  }
}

void Engine::NewFile(const FileToSend& file, int line_speed) {
  report_ = {};
  most_in_flight_ = 0;
  file_ = file;
  line_speed_ = line_speed;
}

bool Engine::SendHeaderOrRefuse() {
  if (std::string refused = SendFileHeader(); !refused.empty()) {
    report_.reason = refused;
    report_.failed_alone = true;
    SendError(refused);
    Resume();
    state_ = kIdle;
    return false;
  }
  progress_.CurrentFileBytes = 0;
  state_ = kFileHeaderWait;
  return true;
}

FileReport Engine::SendFileInBatch(const FileToSend& file, int line_speed) {
  keep_batch_open_ = true;
  if (state_ != kBatchOpen) {
    SendFile(file, line_speed);
  } else {
    NewFile(file, line_speed);
    abort_.StopTransfer = false;
    files_left_ = 1;
    // A file skipped leaves the batch open.
    if (NextFile() && SendHeaderOrRefuse()) Continue();
  }
  if (state_ != kBatchOpen) keep_batch_open_ = false;  // the transaction ended
  return report_;
}

bool Engine::EndBatch() {
  keep_batch_open_ = false;
  if (state_ != kBatchOpen) return false;
  abort_.StopTransfer = false;
  SendEot();
  state_ = kEotWait;
  batch_end_acknowledged_ = false;
  Continue();
  return batch_end_acknowledged_;
}

FileReport Engine::SendFile(const FileToSend& file, int line_speed) {
  NewFile(file, line_speed);
  if (line_speed < 0) {
    report_.reason = "Sorry, you must 'set speed' first";
    return report_;
  }
  line_.FlushInput();
  RunTransaction(kStartSend);
  return report_;
}

bool Engine::FinishServer() {
  command_text_ = "F";
  command_acknowledged_ = false;
  RunTransaction(kStartCommand);
  return command_acknowledged_;
}

void Engine::Resume() { line_.PauseSeconds(2); }

void Engine::ResetTransaction() {
  files_.EndTextSource();
  LinkParameters& link = packets_.link();
  link.check_in_use = 1;
  link.eighth_bit = false;
  link.eighth_bit_prefix = '\0';
  link.sequence = 0;
  link.previous_sequence = -1;
  abort_.CancelFile = abort_.CancelBatch = false;
  current_file_.clear();
  pending_event_ = 0;
}

bool Engine::Run(Action action) {
  LinkParameters& link = packets_.link();
  switch (action) {
    case kStartSend:  // send a file
      ResetTransaction();
      if (!StartSend()) {
        Resume();
        return false;
      }
      state_ = kSendInitWait;
      return true;
    case kStartCommand:  // a generic server command
      ResetTransaction();
      next_state_ = kCommandReplyWait;
      pending_command_ = 'G';
      line_.FlushInput();
      packets_.SendPacket('I', link.sequence, packets_.OurParameters());
      state_ = kParamExchange;
      return true;
    case kCancel:
      if (abort_.Cancelled && (state_ == kFileHeaderWait || state_ == kDataWait))
        DiscardCancelledFile();
      else
        SendError("User cancelled transaction");
      if (FileArrived()) {
        // Not the user's Cancel: the line gave the end of transmission up.
        if (!abort_.Cancelled) report_.end_unacknowledged = true;
        return false;
      }
      CloseInput();
      CloseOutput();
      return false;
    case kPeerParameters:
    case kParametersRefused:
      if (action == kPeerParameters) packets_.AcceptPeerParameters(packets_.received_data());
      if (pending_command_ != 0) {
        packets_.EncodeString(command_text_, DataLimit());
        packets_.SendPacket(pending_command_, link.sequence, packets_.data_field());
        pending_command_ = 0;
      }
      state_ = next_state_;
      return true;
    case kCommandAcknowledged:  // nothing shows the reply here
      command_acknowledged_ = true;
      Resume();
      return false;
    case kSendInitAcknowledged:
      packets_.AcceptPeerParameters(packets_.received_data());
      FitWindowToLine();
      link.check_in_use = link.check_requested;
      return SendHeaderOrRefuse();
    case kFileHeaderAcknowledged: {
      // A receiver that stores the file under another name says so here (as
      // its own path, or as the name alone).
      std::string stored_as = packets_.DecodedText(packets_.received_data());
      stored_as.erase(0, stored_as.find_last_of("/\\") + 1);
      if (!stored_as.empty() && stored_as != sent_name_) report_.stored_as = stored_as;
      SendDataOrEnd();
      return true;
    }
    case kDataAcknowledged:
      SendDataOrEnd();
      return true;
    case kEndOfFileAcknowledged:
      // A stop read only after the end of file went: whatever the receiver
      // keeps, the file it asked to stop has not arrived.
      if (abort_.CancelFile || abort_.CancelBatch) {
        report_.outcome = FileOutcome::kDiscarded;
        report_.failed_alone = !abort_.CancelBatch;
        abort_.CancelFile = false;
      }
      // In a batch the transaction stays open for the caller's next file,
      // unless the receiver asked to end the batch.
      if (keep_batch_open_ && !abort_.CancelBatch) {
        state_ = kBatchOpen;
        return false;
      }
      if (!NextFile()) {
        SendEot();
        state_ = kEotWait;
      }
      return true;
    case kEndOfTransactionAcknowledged:
      batch_end_acknowledged_ = true;
      state_ = kIdle;
      Resume();
      return false;
    case kPeerError:  // or the retries ran out
      // What becomes of the end of transmission is only noted.
      if (FileArrived()) {
        report_.end_unacknowledged = true;
        Resume();
        return false;
      }
      // The receiver's own error packet, not the retries spent on silence.
      report_.failed_alone = packets_.received_type() == 'E';
      if (report_.failed_alone && report_.reason.empty())
        report_.reason = packets_.DecodedText(packets_.received_data());
      CloseInput();
      CloseOutput();
      Resume();
      return false;
    default:  // kUnexpected
      SendError("Unknown packet type");
      Resume();
      return false;
  }
}

bool Engine::StartSend() {
  files_left_ = 1;
  if (!NextFile()) return false;
  line_.FlushInput();
  packets_.link().window_offered = WindowForRoundTrip();
  packets_.SendPacket('S', packets_.link().sequence, packets_.OurParameters());
  return true;
}

bool Engine::NextFile() {
  if (abort_.CancelBatch) return false;
  while (files_left_ > 0) {
    --files_left_;
    long long size = FileAccess::FileInfo(file_.path);
    if (size < 0) {
      report_.outcome = FileOutcome::kSkipped;
      report_.failed_alone = true;
      continue;
    }
    current_file_ = file_.path;
    return true;
  }
  current_file_.clear();
  return false;
}

std::string Engine::SendFileHeader() {
  std::string name =
      file_.name_as_sent.empty() ? FileAccess::NameForSending(current_file_) : file_.name_as_sent;
  if (!files_.OpenInput(current_file_)) return "Can't open file";
  sent_name_ = name;
  // A name cut to fit would land the file under another name, over another
  // file of the order: it fails instead.
  if (!packets_.EncodeString(name, DataLimit()))
    return "File name too long for the receiver's packets (" + std::to_string(DataLimit()) +
           " characters at most)";
  std::string header = packets_.data_field();
  packets_.NextSequence();
  packets_.SendPacket('F', packets_.link().sequence, header);
  packets_.StartFile();
  packets_.NoteFileHeaderSent();
  return {};
}

void Engine::SendDataOrEnd() {
  if (packets_.link().window > 1 || packets_.link().streaming) {
    SendWindowedData();
    return;
  }
  if (!abort_.CancelFile && !abort_.CancelBatch) {
    if (packets_.FillDataField(packets_.DataFieldLimit(FieldLimit())) > 0) {
      packets_.NextSequence();
      packets_.SendPacket('D', packets_.link().sequence, packets_.data_field());
      state_ = kDataWait;
      return;
    }
  }
  EndFile();
}

void Engine::EndFile() {
  // A read error, at whatever point, or an item no packet can hold fails
  // the file: the peer discards what it got.
  if (files_.read_failed() || packets_.item_too_long()) abort_.CancelFile = true;
  bool discarded = abort_.CancelFile || abort_.CancelBatch;
  // A receiver that asks to stop the batch takes no more of it.
  report_.failed_alone = abort_.CancelFile && !abort_.CancelBatch;
  CloseInput();
  SendEof(discarded ? "D" : "");
  state_ = kEofWait;
}

void Engine::SendWindowedData() {
  WindowSender sender(packets_, line_, abort_, FieldLimit(), WindowTimeout(), ReplyGapSeconds());
  WindowSender::End end = sender.Run();
  most_in_flight_ = std::max(most_in_flight_, sender.most_in_flight());
  // Stopped or failed in the middle of the data: the transaction's loop
  // takes the stop (a Cancel) or the failure (as the peer's error).
  state_ = kDataWait;
  if (end == WindowSender::End::kStopped) return;
  if (end == WindowSender::End::kFailed) {
    pending_event_ = 'E';
    return;
  }
  EndFile();
}

void Engine::FitWindowToLine() {
  // A receiver's grant counts only for the window we asked for.
  LinkParameters& link = packets_.link();
  if (!link.network) link.window = std::min(link.window, std::max(1, link.window_offered));
}

long Engine::LineMs(long bytes) const {
  // At the line's setting (ten bits a byte), or slower where measured so.
  const long at_setting = line_speed_ > 0 ? bytes * 10'000L / line_speed_ : 0;
  const int measured = packets_.line_ms_per_kilobyte();
  return std::max(at_setting, measured > 0 ? bytes * measured / 1000 : 0L);
}

size_t Engine::FieldLimit() const {
  // A serial line's pace is known once a data packet was answered: until
  // then the fields are no longer than any line a modem connects at carries
  // within the receiver's wait.
  constexpr size_t kFieldBeforeThePaceIsKnown = 500;
  if (!packets_.link().network && packets_.line_ms_per_kilobyte() < 0)
    return std::min(DataLimit(), kFieldBeforeThePaceIsKnown);
  // A packet must reach the receiver well within its wait for it (the
  // time-out our parameters ask of it), on a slow line or one slower than
  // its setting.
  const long per_kilobyte = LineMs(1000);
  if (per_kilobyte <= 0) return DataLimit();
  const long fits = kPacketShareOfTheWaitMs * 1000L / per_kilobyte;
  return std::clamp(static_cast<size_t>(fits), std::min(kShortDataField, DataLimit()), DataLimit());
}

long Engine::PacketMs() const {
  return LineMs(static_cast<long>(packets_.DataFieldLimit(FieldLimit())) + 10);
}

int Engine::WindowForRoundTrip() const {
  // On a serial line a window is asked for only where the round trip would
  // idle the line (a modem that buffers, a long hop): with one, a noisy
  // line delivers fewer files, since a packet of a window cannot go again
  // shorter as one alone does.
  const int round_trip = packets_.shortest_round_trip_ms();
  constexpr int kRoundTripWorthAWindowMs = 100;
  if (round_trip < kRoundTripWorthAWindowMs || line_speed_ <= 0) return 0;
  const long packet_ms = PacketMs();
  if (round_trip * 20L < packet_ms) return 0;  // the wait costs less than a twentieth
  // Enough packets to keep the line busy through a round trip, and one more.
  return static_cast<int>(std::min<long>(kMaxWindow, round_trip / std::max(1L, packet_ms) + 2));
}

int Engine::WindowTimeout() const {
  const LinkParameters& link = packets_.link();
  if (link.network || line_speed_ <= 0) return link.read_timeout;
  // A whole window on the line, with room for the round trip: a full window
  // never times out on a slow line with latency.
  const int window_seconds = static_cast<int>(link.window * PacketMs() / 1000) + 1;
  const int round_trip_seconds = std::max(0, packets_.shortest_round_trip_ms()) / 1000 + 1;
  return std::max(link.read_timeout, window_seconds + round_trip_seconds + 1);
}

int Engine::ReplyGapSeconds() const {
  // One packet's time on the line and a round trip: the longest a window's
  // replies come apart while they come.
  const int round_trip_seconds = std::max(0, packets_.shortest_round_trip_ms()) / 1000;
  if (packets_.link().network || line_speed_ <= 0) return 1 + round_trip_seconds;
  return static_cast<int>(PacketMs() / 1000) + round_trip_seconds + 1;
}

void Engine::SendEof(std::string_view text) {
  packets_.NextSequence();
  packets_.SendPacket('Z', packets_.link().sequence, text.substr(0, text.empty() ? 0 : 1));
}

void Engine::DiscardCancelledFile() {
  // Cancel aborted the line so that the wait ended at once; for this one
  // exchange it works again, then is given back as Cancel left it.
  const AbortState cancelled = abort_;
  abort_.ReadAbort = abort_.WriteAbort = false;
  abort_.StopTransfer = false;
  packets_.NextSequence();
  const int sequence = packets_.link().sequence;
  bool acknowledged = false;
  for (int tries = 0; tries < kDiscardTries && !acknowledged; ++tries) {
    if (packets_.SendPacket('Z', sequence, "D") < 0) break;
    // The replies to the data packets in flight (a whole window) may come first.
    for (int replies = 0; replies < kMaxWindow + 4; ++replies) {
      char type = packets_.ReceivePacket();
      if (type == 'T' || type == 'E' || line_.Lost()) break;
      if (type == 'Y' && packets_.received_sequence() == sequence) acknowledged = true;
      if (acknowledged || (type == 'N' && packets_.received_sequence() == sequence)) break;
    }
    if (line_.Lost()) break;  // the line itself failed
  }
  // The error packet ends the transaction, and stops the file where the
  // discard was not acknowledged.
  SendError("User cancelled transaction");
  abort_.ReadAbort = cancelled.ReadAbort;
  abort_.WriteAbort = cancelled.WriteAbort;
  abort_.StopTransfer = false;
}

void Engine::SendEot() {
  packets_.NextSequence();
  packets_.SendPacket('B', packets_.link().sequence, "");
  abort_.CancelFile = abort_.CancelBatch = false;
}

void Engine::SendError(std::string_view text) {
  packets_.EncodeString(text, DataLimit());
  packets_.SendPacket('E', packets_.link().sequence, packets_.data_field());
  if (!FileArrived()) {
    CloseInput();
    CloseOutput();
  }
}

void Engine::CloseInput() {
  if (files_.text_active()) files_.EndTextSource();
  files_.CloseChannel(kSendChannel);
  report_.outcome =
      abort_.CancelFile || abort_.CancelBatch ? FileOutcome::kDiscarded : FileOutcome::kArrived;
  abort_.CancelFile = false;
  current_file_.clear();
}

void Engine::CloseOutput() {
  // No file is ever received here: discarding reports the transfer as failed.
  report_.outcome = FileOutcome::kDiscarded;
  current_file_.clear();
}

}  // namespace kermit
