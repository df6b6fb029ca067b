/*
 * Converts the two slash-separated settings texts to structs and back, checks edited fields, and
 * puts changed texts in force. Parsing is lenient and replaces a delay it cannot use, whereas
 * CheckSpecialFields refuses the value and offers a correction. BuildSpecialText measures only the
 * length, so the ranges and the speed have to be checked before it. StoreLineTexts comes last,
 * taking finished texts and deriving the active line settings from them.
 */
#include "comms/line_texts.h"

#include <cstdlib>

#include "platform/ini_document.h"
#include "resources/string_table.h"
#include "base/field_list.h"
#include "base/text_helpers.h"

namespace comms {
namespace {

constexpr size_t kFieldSize = 80;

bool Is(std::string_view field, std::string_view word) {
  return platform::EqualsIgnoringCase(field, word);
}

unsigned Clamped(unsigned value, unsigned low, unsigned high) {
  return value < low ? low : value > high ? high : value;
}

// Digits alone as a number; nullopt for anything else.
std::optional<unsigned> NumberIn(std::string_view text) {
  // The digit test comes first because strtoul alone would accept leading spaces and a minus sign.
  if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != text.npos)
    return std::nullopt;
  return static_cast<unsigned>(std::strtoul(std::string(text).c_str(), nullptr, 10));
}

struct DelayRule {
  SpecialEntry entry;
  unsigned low;
  unsigned message;
};
// The order matters: ParseSpecialText reads the two delay fields by walking this table, so it must
// follow the text. Base delay runs from 1 and offset delay from 10, both up to kLongestDelay.
const DelayRule kDelays[] = {{kBaseDelay, 1, resources::kTextBaseDelayRange},
                             {kOffsetDelay, 10, resources::kTextOffsetDelayRange}};
constexpr unsigned kLongestDelay = 120;

// The text entries, by the names the too-long message gives them.
struct NamedEntry {
  SpecialEntry entry;
  const char* name;
};
const NamedEntry kTextEntries[] = {{kPort, "Port"},
                                   {kInit, "Initialization Command"},
                                   {kDialPrefix, "Dialing Prefix"},
                                   {kDisconnect, "Disconnect Sequence"}};

}  // namespace

// Each field is tested for one word and anything else counts as the other choice. Empty text
// therefore gives 2400, pulse, COM2: and SPECIAL when written back, not the struct's defaults.
StandardChoices ParseStandardText(std::string_view text) {
  shell::FieldReader fields(text);
  StandardChoices choices;
  choices.speed_1200 = Is(fields.Next(kFieldSize), "1200");
  choices.tone = Is(fields.Next(kFieldSize), "T");
  choices.com1 = Is(fields.Next(kFieldSize), "COM1:");
  choices.standard_set = Is(fields.Next(kFieldSize), "STANDARD");
  return choices;
}

std::string StandardText(const StandardChoices& choices) {
  return std::string(choices.speed_1200 ? "1200" : "2400") + "/" + (choices.tone ? "T" : "P") +
         "/" + (choices.com1 ? "COM1:" : "COM2:") + "/" +
         (choices.standard_set ? "STANDARD" : "SPECIAL");
}

SpecialFields ParseSpecialText(std::string_view text) {
  shell::FieldReader fields(text);
  SpecialFields special;
  special.usa = Is(fields.Next(kFieldSize), "USA");
  for (const DelayRule& delay : kDelays) {
    // A field without a leading number reads as 0 and is raised to the low end, so an offset delay
    // of x becomes 10 and one of 300 becomes 120.
    unsigned value =
        static_cast<unsigned>(std::strtoul(fields.Next(kFieldSize).c_str(), nullptr, 10));
    special.entries[delay.entry] = std::to_string(Clamped(value, delay.low, kLongestDelay));
  }
  // The enum values serve as both array index and reading order, so reordering SpecialEntry would
  // misplace fields of stored texts.
  for (size_t entry = kSpeed; entry <= kDisconnect; ++entry)
    special.entries[entry] = fields.Next(entry == kPort ? shell::kPathSize : kFieldSize);
  special.flow_control = fields.Next(kFieldSize) == "1";
  return special;
}

std::optional<SpecialRefusal> CheckSpecialFields(const SpecialFields& fields) {
  for (const DelayRule& delay : kDelays) {
    auto value = NumberIn(fields.entries[delay.entry]);
    if (!value || *value < delay.low) return SpecialRefusal{delay.entry, delay.message, delay.low};
    if (*value > kLongestDelay) return SpecialRefusal{delay.entry, delay.message, kLongestDelay};
  }
  const std::string& speed_text = fields.entries[kSpeed];
  // An empty or non-numeric speed counts as 0, which is not in the table, and is refused with 300
  // as the correction.
  unsigned speed = speed_text.empty() ? 0 : NumberIn(speed_text).value_or(0);
  if (NearestTableSpeed(speed) != speed)
    return SpecialRefusal{kSpeed, resources::kTextNonStandardSpeed, NearestTableSpeed(speed)};
  return std::nullopt;
}

std::variant<std::string, SpecialTooLong> BuildSpecialText(const SpecialFields& fields) {
  std::string text;
  int room = static_cast<int>(shell::kSpecialTextSize) + 1000;  // measured below, not cut
  room = shell::AppendField(text, fields.usa ? "USA" : "Intl", room);
  for (const std::string& entry : fields.entries) room = shell::AppendField(text, entry, room);
  text += fields.flow_control ? "1" : "0";
  size_t length = shell::CharacterCount(text);
  // The limit is one below kSpecialTextSize, so a text of exactly that size is refused with an
  // excess of 1.
  if (length < shell::kSpecialTextSize) return text;
  // Only a strictly longer entry takes over, so on a tie the earlier one in kTextEntries is named.
  const NamedEntry* longest = &kTextEntries[0];
  for (const NamedEntry& named : kTextEntries)
    if (shell::CharacterCount(fields.entries[named.entry]) >
        shell::CharacterCount(fields.entries[longest->entry]))
      longest = &named;
  return SpecialTooLong{longest->entry, longest->name, length - (shell::kSpecialTextSize - 1)};
}

// Changes the setting alone; the active Prefixing follows at the next ApplyCommSettings, which
// StoreLineTexts runs even when both texts are unchanged.
void StorePrefixing(shell::Settings& settings, const std::string& prefixing) {
  if (prefixing == settings.prefixing) return;
  settings.prefixing = prefixing;
  settings.Write(shell::kKeyPrefixing, prefixing);
}

void StoreLineTexts(CommsContext& context, const std::string& standard_text,
                    const std::string& special_text) {
  shell::Settings& settings = context.settings;
  // Speed and country choice are noted before context.comm is overwritten, as the comparison below
  // needs the old values.
  uint16_t speed = context.comm.LineSpeed;
  bool international = context.comm.International;
  if (standard_text != settings.standard_text) {
    settings.standard_text = standard_text;
    settings.Write(shell::kKeyStandardText, settings.standard_text);
  }
  if (special_text != settings.special_text) {
    settings.special_text = special_text;
    settings.Write(shell::kKeySpecialText, settings.special_text);
  }
  context.comm = ApplyCommSettings(settings, context.messenger.strings());
  // The callback may be unset, and calling an empty std::function throws.
  if ((context.comm.LineSpeed != speed || context.comm.International != international) &&
      context.recompute_minutes)
    context.recompute_minutes();
}

uint16_t NearestTableSpeed(unsigned speed) {
  uint16_t nearest = kSpeedTable[0];
  for (uint16_t candidate : kSpeedTable) {
    // Subtracting the smaller from the larger keeps the unsigned distance from wrapping.
    unsigned distance = candidate > speed ? candidate - speed : speed - candidate;
    unsigned best = nearest > speed ? nearest - speed : speed - nearest;
    // The table ascends and an equal distance does not replace, so 450, which is 150 from both 300
    // and 600, gives 300.
    if (distance < best) nearest = candidate;
  }
  return nearest;
}

}  // namespace comms
