// The Send pipeline: checks that an order can go, then drives one delivery
// channel through its five steps; the finish always runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "base/dialog_helpers.h"
#include "base/messages.h"
#include "base/settings.h"
#include "comms/comm_settings.h"
#include "comms/destinations.h"
#include "dispatch/delivery_channel.h"
#include "filelist/file_list.h"
#include "history/order_recorder.h"
#include "order/customer_record.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "preview/ghostscript.h"
#include "session/modem_channel.h"

namespace dispatch {

enum class EarlierOrder { kAsk, kReplace, kRefuse };

// What a Send works on: the records of the running program and the parts
// that later subsystems and tests plug in.
struct DispatchContext {
  shell::Messenger& messenger;
  shell::Desktop& desktop;
  shell::Settings& settings;
  order::CustomerData& customer;
  filelist::FileList& files;
  comms::CommSettings& comm;  // re-applied by a modem Send
  const comms::Destinations& destinations;

  using ChannelMaker = std::function<std::unique_ptr<DeliveryChannel>(SendSession&)>;
  // The channel of a modem order; without one a modem order is refused.
  ChannelMaker modem_channel;
  // Packs the order files into session.archive_path; without one an order
  // goes uncompressed.
  std::function<bool(SendSession&)> compression;
  HeaderWriter::Opener header_opener = platform::OpenOutputFile;
  // How tozukzip is started (tests start something else).
  std::function<std::unique_ptr<platform::ChildProgram>(const std::vector<std::string>& argv,
                                                        const std::string& log_path)>
      start_program = platform::StartProgram;
  // Told each line the archiver writes as it works (tozuk send --verbose
  // shows them; the desktop's status window shows the last).
  std::function<void(const std::string& line)> compression_output;
  // Told, about once a second, how long a wait has lasted (seconds); tozuk
  // send shows it on a terminal, the desktop has its status window.
  std::function<void(unsigned seconds)> progress;
  // Told, as a document is made into PostScript, the pages written of its
  // pages (tozuk send shows them on its progress line).
  std::function<void(const std::string& name, int page, int pages)> conversion_progress;
  // Told the converter's own line of each document it could not convert
  // ("deck.odp: Syntax Error: ..."; tozuk send --verbose prints them).
  std::function<void(const std::string& line)> converter_said;
  // Told, once the documents are converted, the order's size as it will go
  // and its minutes on the line (0 for an order into a directory).
  std::function<void(uint64_t bytes, uint32_t minutes)> order_estimated;
  // What tozuk send plugs into a modem order: its port, its progress line
  // and its summary on standard output.
  session::ModemHooks modem;
  // Told as an order that began ends, before its last message shows (the
  // desktop tells a user who works elsewhere).
  std::function<void(const SendSession& session)> order_ended;
  // What a delivery into a local directory that holds an earlier order's
  // files does: the desktop asks, tozuk send replaces only when told to.
  EarlierOrder earlier_order = EarlierOrder::kAsk;
  // The check of the files before an order goes (off: tozuk send
  // --no-preflight), by Ghostscript where it is installed (empty: the files'
  // start alone), under these limits.
  bool preflight = true;
  std::string ghostscript = preview::FindGhostscript();
  platform::ProgramLimits preflight_limits;
  // Told each file's check as a line, and each page's shape (tozuk send
  // --verbose prints them).
  std::function<void(const std::string& line)> preflight_checked;
  // Told the pages whose shape is not the slide's 3:2 frame, of files whose
  // mix orders slides, where preflight_failed is set: a warning, the order
  // goes (the desktop lists them in Slides That May Not Image).
  std::function<void(const std::vector<std::string>& lines)> preflight_warned;
  // What a program without windows does with the files that failed (their
  // lines): true sends the order anyway; unset, a dialog asks.
  std::function<bool(const std::vector<std::string>& lines)> preflight_failed;
  // Told each document and the PostScript made of it (tozuk send
  // --keep-converted keeps a copy), and the lines of the documents that
  // could not be converted (unset: Slides That May Not Image lists them).
  std::function<void(const std::string& document, const std::string& postscript)>
      document_converted;
  std::function<void(const std::vector<std::string>& lines)> conversion_failed;
  // Where every Send is recorded; none in some tests.
  history::OrderRecorder* recorder = nullptr;
  // Where the diskette channel's copies are written: into its batch, which
  // it commits when every file of the order is there.
  std::function<std::unique_ptr<platform::OutputFile>(platform::StagedBatch&, const std::string&)>
      copy_opener =
          [](platform::StagedBatch& batch, const std::string& path) { return batch.Open(path); };
};

// Why an order stopped before anything went: which check refused it (or
// where the customer stopped it: Cancel in the conversion or the check, No
// to its growth), the file it names (if one), and the message's number, as
// the customer was told.
struct Refusal {
  enum class Check { kNoMix, kBilling, kDestination, kConversion, kPreflight, kUnreadable };
  Check check;
  std::string file;
  unsigned text_id = 0;  // 0 where the check listed its files instead of a message
};

struct SendResult {
  bool validated = false;
  // Set when a check refused the order (validated stays false).
  std::optional<Refusal> refusal;
  bool delivered = false;  // every file of the order arrived
  // Once the order began, as the history records it: how it ended, the
  // host's order number or the network delivery's name, which files arrived
  // (by the order's files) and the summary as shown.
  std::optional<history::Outcome> outcome;
  std::optional<std::string> order_number;
  std::vector<bool> arrived;
  std::string summary;
};

// The order the running program's records make: the customer data, the
// files of the list with a mix, the compression switch.
Order OrderOfRecords(const DispatchContext& context);

// The no-mix, billing and destination checks, in that order, each with its
// message; nullopt when the order can go.
std::optional<Refusal> ValidateOrder(DispatchContext& context, const Order& order);

// One order, checked, delivered by its channel and recorded.
SendResult SendOrder(DispatchContext& context, const Order& order);
// One press of Send: the records' order. The caller refreshes the main
// dialog's commands.
SendResult Send(DispatchContext& context);

// Closes the session's header file (HD99); kTextCannotCreateHeader when it cannot be completed.
bool CloseOrderHeader(DispatchContext& context, SendSession& session, uint64_t& size);

// The header constants of this program for the session's order.
HeaderConstants OrderHeaderConstants(const shell::Settings& settings, const SendSession& session);

}  // namespace dispatch
