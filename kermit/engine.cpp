#include "kermit/engine.h"

#include <algorithm>

namespace kermit {
namespace {

// Noted, not a failure: the file it follows has arrived.
constexpr const char* kEndNotAcknowledged = "The end of transmission was not acknowledged";

}  // namespace

Engine::Engine(ByteLink& line, AbortState& abort, ProgressState& progress,
               FileAccess::Opener opener)
    : line_(line),
      abort_(abort),
      progress_(progress),
      files_([&progress] { ++progress.CurrentFileBytes; }, std::move(opener)),
      packets_(line, files_, abort, progress) {
  for (auto& row : table_) row.fill(kUnexpected);
  for (auto& row : table_) {
    row['s'] = kStartSend;
    row['g'] = kStartCommand;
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

void Engine::SetEventHook(EventHook hook) {
  hook_ = hook;
  packets_.SetEventHook(std::move(hook));
}

void Engine::Report(int kind, int code, long number, std::string_view text) {
  if (hook_) hook_(kind, code, number, text);
}

size_t Engine::DataLimit() const {
  const LinkParameters& link = packets_.link();
  return static_cast<size_t>(std::max(1, link.max_send_length - link.check_in_use - 3));
}

void Engine::RunTransaction() {
  if (LineSpeed < 0) {
    Report(kEventError, 0, 0, "Sorry, you must 'set speed' first");
    return;
  }
  line_.PauseSeconds(1);
  for (;;) {
    char event = packets_.NextInput();
    Action action = table_[state_][static_cast<unsigned char>(event) & 0x7f];
    if (action == kNoAction) continue;
    if (!Run(action)) break;
  }
  Report(kEventComplete, 0, 0, "");
}

void Engine::SendOneFile(const std::string& path, const std::string& name_as_sent, int line_speed) {
  FilePath = path;
  AsName = name_as_sent;
  LineSpeed = line_speed;
  line_.FlushInput();
  abort_.EngineCommand = 's';
  RunTransaction();
}

void Engine::FinishServer() {
  std::string saved = CommandText;
  CommandText = "F";
  abort_.EngineCommand = 'g';
  RunTransaction();
  CommandText = saved;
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
        if (!abort_.Cancelled) Report(kEventError, 0, 0, kEndNotAcknowledged);
        return false;
      }
      CloseInput();
      CloseOutput();
      return false;
    case kPeerParameters:
    case kParametersRefused:
      if (action == kPeerParameters) packets_.AcceptPeerParameters(packets_.received_data());
      if (pending_command_ != 0) {
        packets_.EncodeString(CommandText, DataLimit());
        packets_.SendPacket(pending_command_, link.sequence, packets_.data_field());
        pending_command_ = 0;
      }
      state_ = next_state_;
      return true;
    case kCommandAcknowledged:  // nothing shows the reply here
      Resume();
      return false;
    case kSendInitAcknowledged:
      packets_.AcceptPeerParameters(packets_.received_data());
      link.check_in_use = link.check_requested;
      if (std::string refused = SendFileHeader(); !refused.empty()) {
        Report(kEventError, 0, 0, refused);
        SendError(refused);
        Resume();
        return false;
      }
      progress_.CurrentFileBytes = 0;
      state_ = kFileHeaderWait;
      return true;
    case kFileHeaderAcknowledged: {  // the peer's name for the file goes nowhere
      packets_.DecodeData(packets_.received_data(), [](uint8_t) { return 0; });
      SendDataOrEnd();
      return true;
    }
    case kDataAcknowledged: {
      const std::string& reply = packets_.received_data();
      if (!reply.empty() && reply[0] == 'X') abort_.CancelFile = true;
      if (!reply.empty() && reply[0] == 'Z') abort_.CancelBatch = true;
      SendDataOrEnd();
      return true;
    }
    case kEndOfFileAcknowledged:  // one file a transaction
      if (!NextFile()) {
        SendEot();
        state_ = kEotWait;
      }
      return true;
    case kEndOfTransactionAcknowledged:
      Resume();
      return false;
    case kPeerError:  // or the retries ran out
      // What becomes of the end of transmission is only noted.
      if (FileArrived()) {
        Report(kEventError, 0, 0, kEndNotAcknowledged);
        Resume();
        return false;
      }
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
  packets_.SendPacket('S', packets_.link().sequence, packets_.OurParameters());
  return true;
}

bool Engine::NextFile() {
  if (abort_.CancelBatch) return false;
  while (files_left_ > 0) {
    --files_left_;
    long long size = FileAccess::FileInfo(FilePath);
    if (size < 0) {
      Report(kEventFileStatus, kFileSkipped, 0, FilePath);
      continue;
    }
    current_file_ = FilePath;
    return true;
  }
  current_file_.clear();
  return false;
}

std::string Engine::SendFileHeader() {
  std::string name = AsName.empty() ? FileAccess::NameForSending(current_file_) : AsName;
  AsName.clear();
  if (!files_.OpenInput(current_file_)) return "Can't open file";
  // A name cut to fit would land the file under another name, over another
  // file of the order: it fails instead.
  if (!packets_.EncodeString(name, DataLimit()))
    return "File name too long for the receiver's packets (" + std::to_string(DataLimit()) +
           " characters at most)";
  std::string header = packets_.data_field();
  packets_.NextSequence();
  packets_.SendPacket('F', packets_.link().sequence, header);
  packets_.StartFile();
  return {};
}

void Engine::SendDataOrEnd() {
  if (!abort_.CancelFile && !abort_.CancelBatch) {
    if (packets_.FillDataField(packets_.DataFieldLimit(DataLimit())) > 0) {
      packets_.NextSequence();
      packets_.SendPacket('D', packets_.link().sequence, packets_.data_field());
      state_ = kDataWait;
      return;
    }
    // A read error, at whatever point, or an item no packet can hold fails
    // the file: the peer discards what it got.
    if (files_.read_failed() || packets_.item_too_long()) abort_.CancelFile = true;
  }
  bool discarded = abort_.CancelFile || abort_.CancelBatch;
  CloseInput();
  SendEof(discarded ? "D" : "");
  state_ = kEofWait;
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
  abort_.EngineCommand = 0;
  packets_.NextSequence();
  const int sequence = packets_.link().sequence;
  bool acknowledged = false;
  for (int tries = 0; tries < kDiscardTries && !acknowledged; ++tries) {
    if (packets_.SendPacket('Z', sequence, "D") < 0) break;
    // The reply to the data packet in flight may come first.
    for (int replies = 0; replies < 4; ++replies) {
      char type = packets_.ReceivePacket();
      if (type == 'T' || type == 'E' || abort_.ReadAbort) break;
      if (type == 'Y' && packets_.received_sequence() == sequence) acknowledged = true;
      if (acknowledged || (type == 'N' && packets_.received_sequence() == sequence)) break;
    }
    if (abort_.ReadAbort || abort_.WriteAbort) break;  // the line itself failed
  }
  // The error packet ends the transaction, and stops the file where the
  // discard was not acknowledged.
  SendError("User cancelled transaction");
  abort_.ReadAbort = cancelled.ReadAbort;
  abort_.WriteAbort = cancelled.WriteAbort;
  abort_.EngineCommand = 0;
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
  Report(kEventComplete, 0, 0, "");
}

void Engine::CloseInput() {
  if (files_.text_active()) files_.EndTextSource();
  files_.CloseChannel(kSendChannel);
  Report(kEventFileStatus, abort_.CancelFile || abort_.CancelBatch ? kFileDiscarded : kFileSent, 0,
         current_file_);
  abort_.CancelFile = false;
  current_file_.clear();
}

void Engine::CloseOutput() {
  // No file is ever received here: discarding reports the transfer as failed.
  Report(kEventFileStatus, kFileDiscarded, 0, current_file_);
  current_file_.clear();
}

}  // namespace kermit
