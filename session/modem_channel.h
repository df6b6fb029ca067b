// Delivery by modem: one Send is one call — the port opened, the modem
// dialled, the host logged in to, the header, the slide files and an empty
// trailer sent with Kermit, and the call undone as far as it got, with the
// transmission summary at the end. The order's header and its files come
// from the Send (dispatch/modem_delivery.h), which drives the call.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "comms/comm_settings.h"
#include "comms/destinations.h"
#include "frontend/order_progress.h"
#include "kermit/engine.h"
#include "line/host_login.h"
#include "line/modem_script.h"
#include "line/serial_line.h"
#include "order/customer_record.h"
#include "platform/clock.h"
#include "platform/comm_driver.h"
#include "session/call_status.h"
#include "session/session_log.h"

namespace session {

// What a modem order works on: the program's records, where it reports,
// and the Send's state.
struct ModemOrderContext {
  const platform::StringTable& strings;
  shell::Settings& settings;
  const order::BillingInfo& billing;
  comms::CommSettings& comm;  // re-applied by each call
  const comms::Destinations& destinations;
  // A port for this order instead of the communications settings'; empty for none.
  const std::string& port_override;
  frontend::OrderProgress& progress;
  frontend::Teller& teller;  // the order's messages
  AbortState& abort;
  SendTotals& totals;
};

// One slide file of the call: whether the host confirmed it, and whether
// the next may still go after one that did not arrive (the files go in a
// batch, the receiver refused that one alone, no Cancel).
struct SlideResult {
  bool arrived = false;
  bool next_may_follow = false;
};

// How the call ended: the order complete (its trailer arrived), the host's
// order number, and the transmission summary as shown (empty: none).
struct CallEnd {
  bool complete = false;
  std::optional<std::string> order_number;
  std::string summary;
};

class ModemChannel {
 public:
  ModemChannel(const ModemOrderContext& context, platform::CommDriver& driver,
               platform::Clock& clock);

  // The call made ready: the settings applied, the log begun, the call's
  // display open. False (nothing more but Finish) when no call can be made.
  bool Begin();
  // One more file of the order, counted for the status window.
  void CountFile(uint64_t size);
  // The port opened, the call placed, the host logged in to and the header
  // (header_size bytes at header_path) sent; false when any of it failed.
  // number_given is told the host's order number as soon as it is given.
  bool Connect(const std::string& header_path, uint64_t header_size,
               const std::function<void(const std::string& number)>& number_given = nullptr);
  // One slide file; presentations: the names of the files inside it when it
  // is the order's archive, each named in the summary.
  SlideResult SendSlide(const std::string& path, uint64_t size,
                        const std::vector<std::string>& presentations);
  // The trailer when every file arrived, the call undone and the summary
  // told; unsent: the names of the files never handed to SendSlide.
  // on_ended runs as the call ends, before the summary shows: with true when
  // the order is complete; on_complete as soon as the trailer arrived, before
  // the call is undone (whatever ends the program then, the order arrived).
  CallEnd Finish(const std::vector<std::string>& unsent,
                 const std::function<void(bool complete)>& on_ended,
                 const std::function<void()>& on_complete = {});

  // One file with the Kermit engine, as hostName on the host; true when the
  // host confirmed it.
  bool TransferFile(const std::string& path, uint64_t size, bool is_slide_file,
                    const std::string& host_name);

  SessionLog& log() { return log_; }

 private:
  ModemOrderContext context_;
  platform::CommDriver& driver_;
  AbortState& abort_;
  SendTotals& totals_;
  ProgressState progress_;
  SessionLog log_;
  CallStatus status_;
  line::SerialLine line_;
  line::ModemScript modem_;
  line::HostLogin login_;
  line::LoginResult login_result_;
  kermit::Engine engine_;
  bool began_ = false;
  bool batch_ = false;         // the order's files in one transaction
  bool failed_alone_ = false;  // the last file's failure was its own
  std::string last_host_name_;
};

}  // namespace session
