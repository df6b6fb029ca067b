// The Kermit protocol engine: one transaction at a time, either sending one
// file to the host's Kermit server or sending it one generic command, driven
// by a table of states and events.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kermit/file_access.h"
#include "kermit/packet.h"

namespace kermit {

enum State : int16_t {
  kIdle = 0,
  kParamExchange = 1,
  kRecvFileHeader = 2,
  kRecvData = 3,
  kSendInitWait = 4,
  kFileHeaderWait = 5,
  kDataWait = 6,
  kEofWait = 7,
  kEotWait = 8,
  kServerIdle = 9,
  kServerGeneric = 10,
  kGetWait = 11,
  kCommandReplyWait = 12,
  kBatchOpen = 13,  // a file of a batch arrived; the next may follow
  kStateCount = 14,
};

enum class FileOutcome {
  kArrived,    // the receiver acknowledged its end of file
  kDiscarded,  // the file went (in part) and the receiver was told to discard it
  kSkipped,    // the file could not be found: nothing of it went
  kNotSent,    // the transaction failed before the file's end
};

struct FileReport {
  FileOutcome outcome = FileOutcome::kNotSent;
  // Why the file did not arrive, where the engine knows.
  std::string reason;
  // The file arrived, but the end of transmission after it was not
  // acknowledged: only noted, it does not undo the file.
  bool end_unacknowledged = false;
  // The file failed alone: the receiver refused it, or it could not be
  // read or found. The line still serves the next file.
  bool failed_alone = false;
  // The name the receiver stored the file under, where it said it is not
  // the name sent (a receiver that keeps an earlier file of that name).
  std::string stored_as;
};

struct FileToSend {
  std::string path;
  std::string name_as_sent;  // empty: the file's own name, as Kermit sends it
};

// Tries of the discarding end-of-file packet after a Cancel.
inline constexpr int kDiscardTries = 2;

class Engine {
 public:
  // abort is the caller's way to stop a transfer (AbortState::StopTransfer
  // and the line's aborts); the observer, when given, is told of the
  // transfer's progress.
  Engine(ByteLink& line, AbortState& abort, ProgressState& progress,
         FileAccess::Opener opener = platform::OpenInputFile);

  void SetObserver(TransferObserver* observer) { packets_.SetObserver(observer); }
  // One file to the host's server, as one transaction.
  FileReport SendFile(const FileToSend& file, int line_speed);
  // One file of a batch: the files of one transaction (one Send-Init, each
  // file's header, data and end, one end of transmission), for a receiver
  // that takes them so. The first file (or the first after a batch ended
  // by an error) opens the transaction; EndBatch ends it.
  FileReport SendFileInBatch(const FileToSend& file, int line_speed);
  // The end of transmission of an open batch and the closing pause; true
  // when acknowledged, false when it was not or none was open.
  bool EndBatch();
  bool batch_open() const { return state_ == kBatchOpen; }
  // The finish command that ends the host's server; true when acknowledged.
  bool FinishServer();

  State state() const { return state_; }
  // The largest number of data packets in flight at once in the last file.
  size_t most_in_flight() const { return most_in_flight_; }
  PacketLayer& packets() { return packets_; }

 private:
  // The actions of the transition table, numbered as the protocol's own.
  enum Action : int16_t {
    kNoAction = -1,
    kStartSend = 1,
    kStartCommand = 5,
    kCancel = 7,
    kPeerParameters = 9,
    kParametersRefused = 10,
    kCommandAcknowledged = 26,
    kSendInitAcknowledged = 32,
    kFileHeaderAcknowledged = 33,
    kDataAcknowledged = 34,
    kEndOfFileAcknowledged = 35,
    kEndOfTransactionAcknowledged = 36,
    kPeerError = 37,
    kUnexpected = 38,
  };
  // Runs one transaction from its first action.
  void RunTransaction(Action start);
  // The transaction on from its state, action after action, until it ends
  // (or a batch's file has arrived).
  void Continue();
  // What a file's report starts from.
  void NewFile(const FileToSend& file, int line_speed);
  // The file's header; false (the file refused, the transaction ended)
  // when it cannot go.
  bool SendHeaderOrRefuse();
  bool Run(Action action);  // false: the transaction ends
  void Resume();
  void ResetTransaction();
  bool StartSend();
  bool NextFile();
  // The file header; what failed, empty when it went.
  std::string SendFileHeader();
  // The next data packet; at the end of the data (or when the file failed)
  // the end-of-file packet instead, with "D" when the file failed.
  void SendDataOrEnd();
  // The end of file once the data are out: with "D" when the file failed
  // or the receiver asked to stop it.
  void EndFile();
  // The data with several packets in flight (or streamed), then the end of
  // file; a stop or a failure is left to the transaction's loop.
  void SendWindowedData();
  // Milliseconds the line takes for so many bytes, and for a data packet.
  long LineMs(long bytes) const;
  long PacketMs() const;
  // The wait for a reply while a window is in flight.
  int WindowTimeout() const;
  // The wait for the next reply while the window takes nothing new, after
  // which what is due goes again.
  int ReplyGapSeconds() const;
  // The receiver's window cut to what the line needs.
  void FitWindowToLine();
  // The window a serial line's Send-Init asks for (0: none), by the round
  // trip measured so far.
  int WindowForRoundTrip() const;
  void SendEof(std::string_view text);
  void SendEot();
  // Cancel in the middle of a file: the end-of-file packet with the discard
  // mark, so that the receiver keeps nothing of it.
  void DiscardCancelledFile();
  void SendError(std::string_view text);
  // The file's end of file was acknowledged: it has arrived, and nothing
  // that comes after (a Cancel, an end of transmission refused or lost)
  // undoes that.
  bool FileArrived() const { return state_ == kEotWait; }
  void CloseInput();
  void CloseOutput();
  size_t DataLimit() const;
  // The agreed field, or less where the line would take longer for it than
  // the receiver waits.
  size_t FieldLimit() const;

  ByteLink& line_;
  AbortState& abort_;
  ProgressState& progress_;
  FileAccess files_;
  PacketLayer packets_;
  std::array<std::array<Action, 128>, kStateCount> table_{};

  State state_ = kIdle;
  State next_state_ = kIdle;
  char pending_command_ = 0;
  int files_left_ = 0;
  std::string current_file_;
  std::string sent_name_;
  FileToSend file_;
  std::string command_text_ = "F";
  FileReport report_;
  bool command_acknowledged_ = false;
  bool keep_batch_open_ = false;
  bool batch_end_acknowledged_ = false;
  int line_speed_ = 0;
  // An event the data's sender leaves for the loop ('E': the data failed).
  char pending_event_ = 0;
  size_t most_in_flight_ = 0;
};

}  // namespace kermit
