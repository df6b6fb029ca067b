/*
 * Carries out one order delivery as a single call and reports how it ended. Begin prepares
 * settings, log and display, CountFile builds the totals, Connect goes from opening the port to
 * sending the header, SendSlide sends the files, and Finish sends the trailer and undoes the call.
 * Header, files and trailer share TransferFile, which updates the progress and writes summary
 * lines. The abort flags and totals belong to the caller, so a Cancel set elsewhere is seen at the
 * checks between steps.
 */
#include "session/modem_channel.h"

#include "base/order_names.h"

#include <cstdio>

#include "base/paths.h"
#include "platform/file_system.h"
#include "platform/path_parts.h"
#include "platform/port_names.h"
#include "resources/string_table.h"

namespace session {
namespace {

using frontend::CallField;
using namespace resources;  // the summary's texts

unsigned SummaryLineOf(kermit::FileOutcome outcome) {
  switch (outcome) {
    case kermit::FileOutcome::kArrived:
      return kTextFileSent;
    case kermit::FileOutcome::kDiscarded:
      return kTextFileDiscarded;
    case kermit::FileOutcome::kSkipped:
      return kTextFileSkipped;
    case kermit::FileOutcome::kNotSent:
      break;
  }
  return kTextFileNotSentOther;
}

}  // namespace

// The fields are built in the order the class declares them, and later ones take earlier ones:
// line_ takes log_, and modem_ takes line_, log_ and status_. Moving a field in the header can
// hand over an object not yet built. The pump callback captures this, so the channel must stay at
// its address, and context_ holds only references, whose targets must outlive it.
ModemChannel::ModemChannel(const ModemOrderContext& context, platform::CommDriver& driver,
                           platform::Clock& clock)
    : context_(context),
      driver_(driver),
      abort_(context.abort),
      totals_(context.totals),
      log_(context.strings, context.settings.intl),
      status_(context.strings, context.progress.Call(), abort_, progress_, totals_),
      line_(driver, clock, abort_, log_, [this](bool yield) { status_.Pump(yield); }),
      modem_(line_, log_, status_, abort_),
      login_(modem_, log_, status_),
      engine_(line_, abort_, progress_) {
  engine_.SetObserver(&status_);
}

bool ModemChannel::Begin() {
  // Without the installation's password no call is made at all.
  if (!context_.settings.host.password) {
    context_.teller.Tell(frontend::Warning(resources::kTextNoHostPassword));
    return false;
  }
  progress_.BytesDone = 0;
  // Only StopTransfer is cleared here. A Cancelled already set survives and makes Connect return
  // before it opens the port.
  abort_.StopTransfer = false;
  login_result_ = {};
  // context_.comm refers to the caller's record, so the caller sees the applied settings too. The
  // port override must come after this assignment, which replaces the whole record.
  context_.comm = comms::ApplyCommSettings(context_.settings, context_.strings);
  if (!context_.port_override.empty()) context_.comm.PortName = context_.port_override;
  log_.SaveLogEnabled = context_.settings.save_log_enabled;
  if (!log_.BeginLog()) return false;
  log_.DiagnosticWanted = false;
  if (!status_.Open(context_.destinations.SelectedDestination, context_.destinations.DialNumber))
    return false;
  began_ = true;
  return true;
}

// The estimate uses the line speed that Begin puts into context_.comm, so files are counted after
// Begin. They must also be counted before Connect, which gives up on a count of zero and shows
// these totals as what is left to send.
void ModemChannel::CountFile(uint64_t size) {
  ++totals_.FileCount;
  totals_.TotalBytes += static_cast<uint32_t>(size);
  totals_.EstimatedMinutes += orderdata::EstimateMinutes(size, context_.comm.LineSpeed);
}

bool ModemChannel::Connect(const std::string& header_path, uint64_t header_size,
                           const std::function<void(const std::string& number)>& number_given) {
  // The header adds to the bytes and minutes but not to FileCount, which stands for slide files
  // alone and is later compared with FilesDelivered.
  totals_.TotalBytes += static_cast<uint32_t>(header_size);
  totals_.EstimatedMinutes += orderdata::EstimateMinutes(header_size, context_.comm.LineSpeed);
  if (abort_.Cancelled || totals_.FileCount == 0) return false;
  status_.ShowStatus(resources::kTextInitializingPort);
  if (!line_.OpenPort(context_.comm)) {
    log_.AddSummaryLine(resources::kTextPortCannotOpen, log_.NowText(0));
    if (std::string why = driver_.OpenFailure(); !why.empty())
      log_.AddSummaryLine(resources::kTextReasonLine, context_.comm.PortName, why);
    return false;
  }
  // A network connection carries every byte: only the framing's are
  // prefixed, and windows and streaming are offered. A serial line prefixes
  // as little where its handshake or its setting says so.
  kermit::LinkParameters& link = engine_.packets().link();
  link.network = platform::PortNetworkAddress(context_.comm.PortName).has_value();
  link.prefixing = link.network ? kermit::Prefixing::kFraming : context_.comm.Prefixing;
  batch_ = link.network ? context_.comm.BatchOnNetwork : context_.comm.BatchOnModem;
  status_.Field(CallField::kFilesSent, resources::kTextFilesSentCount, "", 0);
  status_.Field(CallField::kFilesLeft, resources::kTextFilesLeft, "", totals_.FileCount);
  status_.Field(CallField::kBytesSent, resources::kTextBytesSent, "", 0);
  status_.Field(CallField::kBytesLeft, resources::kTextBytesLeft, "", totals_.TotalBytes);
  if (!modem_.InitializeAndDial(context_.comm, context_.destinations.DialNumber)) return false;
  status_.Field(CallField::kStartedAt, resources::kTextStartedAt, log_.NowText(0), 0);
  // The expected end is now plus the summed estimate: at 14:50 with 25 estimated minutes, NowText
  // gives 15:15.
  status_.Field(CallField::kCompletionAt, resources::kTextCompletionAt,
                log_.NowText(static_cast<int>(totals_.EstimatedMinutes)), 0);
  const order::BillingInfo& billing = context_.billing;
  line::LoginSettings login{context_.settings.host.user_name,
                            context_.settings.host.password.value_or(""),
                            context_.comm.BaseDelay,
                            context_.comm.OffsetDelay,
                            billing.Kind == order::kDirectAccount,
                            billing.AccountNumber};
  login_result_ = login_.LogIn(login);
  if (!login_result_.server_started) {
    if (!abort_.Cancelled) {  // after a Cancel the summary says that alone
      log_.AddSummaryLine(resources::kTextServerNotResponding, log_.NowText(0));
      // The Part's line says not responding whatever the host said no to.
      if (!login_result_.refusal.empty())
        log_.AddSummaryLine(resources::kTextPlainReason, login_result_.refusal);
      // With this flag FinalText appends the diagnostic record to the summary even when saving the
      // log is switched off.
      log_.DiagnosticWanted = true;
    }
    return false;
  }
  if (number_given && login_result_.order_number) number_given(*login_result_.order_number);
  bool sent = TransferFile(header_path, header_size, false,
                           shell::OrderHeaderName(login_result_.NumberForNames()));
  progress_.BytesDone += static_cast<uint32_t>(header_size);
  return sent;
}

SlideResult ModemChannel::SendSlide(const std::string& path, uint64_t size,
                                    const std::vector<std::string>& presentations) {
  if (abort_.Cancelled) return {};
  // The number in the host name is one more than the files tried so far: the first slide file gets
  // 1, and a file that failed still uses up its number.
  bool sent = TransferFile(
      path, size, true,
      shell::OrderSlideName(login_result_.NumberForNames(), totals_.SlideFilesSent + 1u));
  // The archive's line names TOZUK.ZIP: the presentations in it follow.
  for (const std::string& name : presentations)
    log_.AddSummaryLine(resources::kTextInTheArchive, log_.NowText(0), name);
  // After a Cancel both result flags are false, whatever became of this file, and the counts below
  // stay as they were. A file that did arrive is already in FilesDelivered, which TransferFile
  // raises.
  if (abort_.Cancelled) return {};
  progress_.BytesDone += static_cast<uint32_t>(size);
  ++totals_.SlideFilesSent;
  status_.Field(CallField::kFilesSent, resources::kTextFilesSentCount, "", totals_.SlideFilesSent);
  status_.Field(CallField::kFilesLeft, resources::kTextFilesLeft, "",
                totals_.FileCount - totals_.SlideFilesSent);
  return {sent, !sent && batch_ && failed_alone_};
}

bool ModemChannel::TransferFile(const std::string& path, uint64_t size, bool is_slide_file,
                                const std::string& host_name) {
  if (abort_.Cancelled) return false;
  progress_.current_name = std::string(platform::FileNamePart(is_slide_file ? path : host_name));
  progress_.current_size = static_cast<uint32_t>(size);
  progress_.CurrentFileBytes = 0;
  // A sending text already on show is left alone. Otherwise is_slide_file and the size choose the
  // text: a file that is not a slide file counts as the header when it has bytes and as the
  // trailer when it has none.
  unsigned shown = status_.status_text_id();
  if (shown != resources::kTextSendingDocument && shown != resources::kTextSendingHeader &&
      shown != resources::kTextSendingTrailer)
    status_.ShowStatus(
        !is_slide_file ? (size > 0 ? resources::kTextSendingHeader : resources::kTextSendingTrailer)
                       : resources::kTextSendingDocument);
  kermit::FileReport report =
      batch_ ? engine_.SendFileInBatch({path, host_name}, context_.comm.LineSpeed)
             : engine_.SendFile({path, host_name}, context_.comm.LineSpeed);
  last_host_name_ = host_name;
  bool arrived = report.outcome == kermit::FileOutcome::kArrived;
  failed_alone_ = report.failed_alone;
  // Only noted: the end of transmission's fate does not undo the file.
  if (arrived && report.end_unacknowledged)
    log_.AddSummaryLine(resources::kTextEndNotAcknowledged, log_.NowText(0), host_name);
  if (is_slide_file || !arrived)
    log_.AddSummaryLine(SummaryLineOf(report.outcome), log_.NowText(0), progress_.current_name);
  // Why the engine gave the file up, where it knows.
  if (!arrived && !report.reason.empty())
    log_.AddSummaryLine(resources::kTextReasonLine, host_name, report.reason);
  if (arrived && !report.stored_as.empty())
    log_.AddSummaryLine(resources::kTextStoredUnderAnotherName, host_name, report.stored_as);
  // Header and trailer return before the count. If the header counted, an order of 3 files with
  // one lost would still reach 3 delivered, and Finish would send the trailer.
  if (!is_slide_file && arrived) return true;
  if (arrived) ++totals_.FilesDelivered;
  return arrived;
}

CallEnd ModemChannel::Finish(const std::vector<std::string>& unsent,
                             const std::function<void(bool complete)>& on_ended,
                             const std::function<void()>& on_complete) {
  if (!began_) return {};
  // The empty trailer tells the host that the order is complete: without it
  // the bureau holds an unfinished order, however many files arrived.
  bool trailer_arrived = false;
  if (totals_.FileCount > 0 && totals_.FilesDelivered == totals_.FileCount && !abort_.Cancelled) {
    // The engine sends from a path, so the empty trailer needs a real file, deleted whatever the
    // outcome. If none can be created, trailer_arrived stays false and the order is reported as
    // not completed.
    if (auto trailer = platform::CreateTempFile("ZUK")) {
      trailer_arrived =
          TransferFile(*trailer, 0, false, shell::OrderTrailerName(login_result_.NumberForNames()));
      platform::DeleteFile(*trailer);
    }
  }
  if (trailer_arrived && on_complete) on_complete();
  // An open batch ends before the summary's count; its end only noted.
  if (engine_.batch_open() && !engine_.EndBatch())
    log_.AddSummaryLine(resources::kTextEndNotAcknowledged, log_.NowText(0), last_host_name_);
  std::string now = log_.NowText(0);
  for (const std::string& name : unsent)
    log_.AddSummaryLine(resources::kTextFileSkipped, now, name);
  // A Cancel that came once the trailer had arrived stops nothing.
  if (abort_.Cancelled)
    log_.AddSummaryLine(
        trailer_arrived ? resources::kTextCancelTooLate : resources::kTextSendCancelled,
        log_.NowText(0));
  log_.AddSummaryLine(resources::kTextSummaryHeading);
  if (totals_.FilesDelivered > 0)
    log_.AddSummaryLine(
        resources::CountedText(resources::kTextFilesSentAsOrder, totals_.FilesDelivered),
        std::to_string(totals_.FilesDelivered), login_result_.NumberForNames());
  // Covers both files that failed and files never handed over: 5 counted and 3 delivered give 2.
  // Zero with files present means that only the trailer can be lacking, the case tested below.
  int not_sent = totals_.FileCount - totals_.FilesDelivered;
  if (not_sent != 0)
    log_.AddSummaryLine(resources::CountedText(resources::kTextFilesNotSent, not_sent),
                        std::to_string(not_sent));
  if (not_sent == 0 && totals_.FileCount > 0 && !trailer_arrived)
    log_.AddSummaryLine(resources::kTextOrderNotCompleted);
  // Without a server there is nothing to finish or exit: the finish command
  // would only be retried against the shell's prompt for minutes. The
  // hang-up logs out a login still open.
  bool logged_in = login_result_.logged_in;
  // FinishServer is handed over as a callback for LogOut to run. Only a LogOut that returns true
  // clears logged_in; otherwise HangUp is told of the open login.
  if (login_result_.server_started && login_.LogOut([this] { engine_.FinishServer(); }))
    logged_in = false;
  if (modem_.call_placed()) modem_.HangUp(context_.comm, logged_in);
  line_.ClosePort();
  status_.Close();
  CallEnd end{trailer_arrived, login_result_.order_number, {}};
  if (on_ended) on_ended(trailer_arrived);
  if (!log_.active()) return end;
  end.summary = log_.FinalText();
  context_.progress.CallSummary(context_.destinations.SelectedDestination, end.summary,
                                log_.failures());
  log_.EndLog();
  return end;
}

}  // namespace session
