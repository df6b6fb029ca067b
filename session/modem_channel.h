// Delivery by modem: one Send is one call — the port opened, the modem
// dialled, the host logged in to, the header, the slide files and an empty
// trailer sent with Kermit, and the call undone as far as it got, with the
// transmission summary at the end.
#pragma once

#include <string>

#include "dispatch/pipeline.h"
#include "kermit/engine.h"
#include "line/host_login.h"
#include "line/modem_script.h"
#include "line/serial_line.h"
#include "platform/clock.h"
#include "platform/comm_driver.h"
#include "session/send_status.h"
#include "session/session_log.h"

namespace session {

class ModemChannel final : public dispatch::DeliveryChannel {
 public:
  ModemChannel(dispatch::DispatchContext& context, dispatch::SendSession& session,
               platform::CommDriver& driver, platform::Clock& clock);

  bool BeginOrder() override;
  bool PrepareFile(const std::string& path, uint64_t size,
                   const filelist::ProductMix& mix) override;
  bool OpenChannel() override;
  bool SendFile(const std::string& path, uint64_t size, const filelist::ProductMix& mix) override;
  void FinishOrder() override;

  // One file with the Kermit engine, as hostName on the host; true when the
  // host confirmed it.
  bool TransferFile(const std::string& path, uint64_t size, bool is_slide_file,
                    const std::string& host_name);

  SessionLog& log() { return log_; }
  const line::HostLogin& login() const { return login_; }

 private:
  void Field(int control, unsigned text_id, shell::TemplateArg text, uint32_t number);

  dispatch::DispatchContext& context_;
  dispatch::SendSession& session_;
  platform::CommDriver& driver_;
  AbortState& abort_;
  SendTotals& totals_;
  ProgressState progress_;
  SessionLog log_;
  SendStatus status_;
  line::SerialLine line_;
  line::ModemScript modem_;
  line::HostLogin login_;
  kermit::Engine engine_;
  bool began_ = false;
};

}  // namespace session
