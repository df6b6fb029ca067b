// The Send pipeline: checks that an order can go, then drives one delivery
// channel through its five steps; the finish always runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "base/settings.h"
#include "comms/comm_settings.h"
#include "comms/destinations.h"
#include "dispatch/delivery_channel.h"
#include "frontend/order_progress.h"
#include "frontend/order_questions.h"
#include "history/order_recorder.h"
#include "order/customer_record.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "preview/ghostscript.h"
#include "session/modem_channel.h"

namespace dispatch {

// What a Send works on: the records of the running program, the front end
// it reports to and asks, and the parts that later subsystems and tests
// plug in.
struct DispatchContext {
  const platform::StringTable& strings;
  shell::Settings& settings;
  comms::CommSettings& comm;  // re-applied by a modem Send
  const comms::Destinations& destinations;
  frontend::OrderProgress& progress;
  frontend::OrderQuestions& questions;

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
  // A port for modem orders instead of the communications settings' (tozuk
  // send --port); empty for none.
  std::string port_override;
  // The check of the files before an order goes (off: tozuk send
  // --no-preflight), by Ghostscript where it is installed (empty: the files'
  // start alone), under these limits.
  bool preflight = true;
  std::string ghostscript = preview::FindGhostscript();
  platform::ProgramLimits preflight_limits;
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
  enum class Check {
    kNoMix,
    kBilling,
    kDestination,
    kHostPassword,
    kConversion,
    kPreflight,
    kUnreadable
  };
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

// The no-mix, billing and destination checks, in that order, each with its
// message; nullopt when the order can go.
std::optional<Refusal> ValidateOrder(DispatchContext& context, const Order& order);

// One order, checked, delivered by its channel and recorded.
SendResult SendOrder(DispatchContext& context, const Order& order);

// Closes the session's header file (HD99); kTextCannotCreateHeader when it cannot be completed.
bool CloseOrderHeader(SendSession& session, uint64_t& size);

// The header constants of this program for the session's order.
HeaderConstants OrderHeaderConstants(const shell::Settings& settings, const SendSession& session);

}  // namespace dispatch
