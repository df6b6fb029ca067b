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
  kStateCount = 13,
};

// Result codes of a file.
inline constexpr int kFileSent = 0;
inline constexpr int kFileDiscarded = 1;
inline constexpr int kFileSkipped = 3;

// Tries of the discarding end-of-file packet after a Cancel.
inline constexpr int kDiscardTries = 2;

// Event kinds passed to the hook.
inline constexpr int kEventFileStatus = 5;
inline constexpr int kEventPacket = 7;
inline constexpr int kEventComplete = 8;
inline constexpr int kEventError = 9;

class Engine {
 public:
  Engine(ByteLink& line, AbortState& abort, ProgressState& progress,
         FileAccess::Opener opener = platform::OpenInputFile);

  void SetEventHook(EventHook hook);
  // Runs the transaction that EngineCommand names ('s' send, 'g' command).
  void RunTransaction();
  // One file to the host's server under name_as_sent; the outcome comes
  // through the event hook (kEventFileStatus).
  void SendOneFile(const std::string& path, const std::string& name_as_sent, int line_speed);
  // The finish command that ends the host's server.
  void FinishServer();

  // What the caller sets before a transaction.
  std::string FilePath;
  std::string AsName;
  std::string CommandText = "F";
  int LineSpeed = 0;

  State state() const { return state_; }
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
  void Report(int kind, int code, long number, std::string_view text);
  size_t DataLimit() const;

  ByteLink& line_;
  AbortState& abort_;
  ProgressState& progress_;
  FileAccess files_;
  PacketLayer packets_;
  EventHook hook_;
  std::array<std::array<Action, 128>, kStateCount> table_{};

  State state_ = kIdle;
  State next_state_ = kIdle;
  char pending_command_ = 0;
  int files_left_ = 0;
  std::string current_file_;
};

}  // namespace kermit
