#include "comms/comm_settings.h"

#include "base/field_list.h"
#include "platform/ini_document.h"
#include "resources/string_table.h"

namespace comms {
namespace {

constexpr size_t kFieldSize = 80;

// The leading decimal number of a field, 0 when there is none; numbers that
// do not fit 16 bits wrap as the original's unsigned arithmetic did.
uint16_t LeadingNumber(std::string_view text) {
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xffffu;
  }
  return static_cast<uint16_t>(value);
}

bool Is(std::string_view field, std::string_view word) {
  return platform::EqualsIgnoringCase(field, word);
}

}  // namespace

CommSettings ApplyCommSettings(const shell::Settings& settings,
                               const platform::StringTable& strings) {
  CommSettings comm;
  comm.TlsCaFile = settings.host.ca_file;
  shell::FieldReader standard(settings.standard_text);
  comm.LineSpeed = Is(standard.Next(kFieldSize), "1200") ? 1200 : 2400;
  comm.DialLetter = Is(standard.Next(kFieldSize), "T") ? 'T' : 'P';
  comm.PortName = standard.Next(shell::kPathSize);
  comm.Special = !Is(standard.Next(kFieldSize), "STANDARD");

  std::string parameters;
  if (comm.Special) {
    parameters = settings.special_text;
    shell::FieldReader special(parameters);
    for (int skipped = 0; skipped < 3; ++skipped) special.Next(kFieldSize);
    comm.LineSpeed = LeadingNumber(special.Next(kFieldSize));
    comm.PortName = special.Next(shell::kPathSize);
    comm.ConnectResponses = settings.connect_responses;
    comm.FailureResponses = settings.failure_responses;
  } else {
    parameters = strings.Load(resources::kTextDefaultSpecial).value_or("");
    comm.ConnectResponses = strings.Load(resources::kTextStandardConnect).value_or("");
    comm.FailureResponses = strings.Load(resources::kTextStandardFailure).value_or("");
  }

  shell::FieldReader fields(parameters);
  comm.International = !Is(fields.Next(kFieldSize), "USA");
  comm.BaseDelay = LeadingNumber(fields.Next(kFieldSize));
  uint16_t offset = LeadingNumber(fields.Next(kFieldSize));
  comm.OffsetDelay = comm.International ? offset : 0;
  fields.Next(kFieldSize);  // speed and port were taken above
  fields.Next(kFieldSize);
  comm.InitString = fields.Next(kFieldSize);
  comm.DialPrefix = fields.Next(kFieldSize);
  comm.HangupString = fields.Next(kFieldSize);
  if (!comm.Special && !comm.DialPrefix.empty()) comm.DialPrefix.back() = comm.DialLetter;
  comm.HardwareHandshake = fields.Next(kFieldSize) == "1";
  comm.BatchOnNetwork = settings.kermit_batch != "off";
  comm.BatchOnModem = settings.kermit_batch == "on";
  // By default a line with hardware flow control passes every byte but the
  // framing's, and one without can lose or act on only a few; "safe"
  // prefixes every control character, "minimal" the framing's alone.
  comm.Prefixing = settings.prefixing == "safe" ? kermit::Prefixing::kEvery
                   : settings.prefixing == "minimal" || comm.HardwareHandshake
                       ? kermit::Prefixing::kFraming
                       : kermit::Prefixing::kCautious;
  return comm;
}

}  // namespace comms
