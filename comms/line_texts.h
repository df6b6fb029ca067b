// The two settings texts of the communications setup as values: the
// standard choices ("1200/T/COM1:/STANDARD") and the special fields, with
// the checks that Communications Setup applies to them. The dialogs and
// tozuk config both edit the texts through these.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "comms/comms_context.h"

namespace comms {

struct StandardChoices {
  bool speed_1200 = true;
  bool tone = true;
  bool com1 = true;
  bool standard_set = true;  // false: the special set is in force
};
StandardChoices ParseStandardText(std::string_view text);
std::string StandardText(const StandardChoices& choices);

// The special text's entries, in the text's order after USA/Intl.
enum SpecialEntry { kBaseDelay, kOffsetDelay, kSpeed, kPort, kInit, kDialPrefix, kDisconnect };
inline constexpr size_t kSpecialEntries = 7;

// A port name as the special set's entry takes it, in characters.
inline constexpr size_t kSpecialPortLimit = 79;

struct SpecialFields {
  bool usa = true;
  std::array<std::string, kSpecialEntries> entries;
  bool flow_control = false;
};
// The delays brought into their ranges, as the dialog shows them.
SpecialFields ParseSpecialText(std::string_view text);

// A check that failed: its message and the value that would pass.
struct SpecialRefusal {
  SpecialEntry entry;
  unsigned message;
  unsigned correction;
};
// The delays' ranges and a speed of the table.
std::optional<SpecialRefusal> CheckSpecialFields(const SpecialFields& fields);

// The special text is too long: the longest text entry, by the name the
// message uses, and by how many characters.
struct SpecialTooLong {
  SpecialEntry entry;
  const char* name;
  size_t excess;
};
std::variant<std::string, SpecialTooLong> BuildSpecialText(const SpecialFields& fields);

// The texts in force: stored where they changed, the line settings derived
// again, the file list's minutes recomputed when the speed changed.
void StoreLineTexts(CommsContext& context, const std::string& standard_text,
                    const std::string& special_text);

// The Kermit prefixing chosen: "safe", "minimal", or "" (what the line's
// handshake makes safe); stored where it changed.
void StorePrefixing(shell::Settings& settings, const std::string& prefixing);

// The speed of the table nearest to speed, the lower one on a tie.
uint16_t NearestTableSpeed(unsigned speed);

}  // namespace comms
