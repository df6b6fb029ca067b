/*
 * Holds a phone directory of string-table presets and user entries, named by one signed code, and
 * tracks which destination is current. Load sets the selection and prefixes first, then reads the
 * user entries, and only then turns the selected name into a code, since that lookup searches both
 * groups. Edits to entries and prefixes stay in memory; SaveUserDirectory writes the entries out.
 * A change of CurrentDestination alone leaves the selected name and dial number behind until
 * CommitCurrentDestination copies them over, while SelectByName sets all three together.
 */
#include "comms/destinations.h"

#include <cstdio>

#include "base/field_list.h"
#include "base/text_helpers.h"

namespace comms {
namespace {

constexpr int kMaxEntries = 1000;
constexpr size_t kEntrySize = 102;  // a stored entry holds 101 characters
// Each entry costs its length plus one, on top of a starting 2; the sum may reach this limit but
// not pass it.
constexpr size_t kBlockLimit = 65535;
constexpr size_t kPrefixFieldSize = 26;
constexpr size_t kPrefixesCapacity = 127;

// Entry 7 gives LOC007, seven bytes with the terminator. The remainder keeps the number to three
// digits, and entry 1000 would come round to LOC000, so callers stay below kMaxEntries.
std::string KeyOf(int entry) {
  char key[8];
  std::snprintf(key, sizeof key, "LOC%03d", entry % kMaxEntries);
  return key;
}

Destination Split(std::string_view stored) {
  shell::FieldReader fields(stored);
  Destination destination;
  destination.name = fields.Next(kNameSize);
  destination.phone = fields.Next(kPhoneSize);
  return destination;
}

// The leading number of a prefix field, -1 when it has none.
int LeadingNumber(std::string_view field) {
  // Starting at -1 keeps a field without digits from matching preset 0.
  int number = -1;
  for (char c : field) {
    if (c < '0' || c > '9') break;
    number = (number < 0 ? 0 : number) * 10 + (c - '0');
    // Stopping past 99999 leaves at most 999999, so the multiplication cannot overflow.
    if (number > 99999) break;
  }
  return number;
}

}  // namespace

void Destinations::Load(const shell::Profile& profile, const std::string& section,
                        const std::string& selected, const std::string& prefixes) {
  SelectedDestination = selected;
  PresetPrefixes = prefixes;
  LoadUserDirectory(profile, section);
  FindCurrentDestination(true);
}

void Destinations::LoadUserDirectory(const shell::Profile& profile, const std::string& section) {
  entries_.clear();
  block_size_ = 2;
  loaded_keys_ = 0;
  for (int entry = 0; entry < kMaxEntries; ++entry) {
    std::string stored = profile.ReadSetting(section, KeyOf(entry), "", kEntrySize);
    // The first empty key ends the directory; entries stored after a gap are not read.
    if (stored.empty()) break;
    ++loaded_keys_;
    Destination destination = Split(stored);
    StoreUserDestination(-1, destination.name, destination.phone);
  }
}

// With five keys loaded and three entries left, LOC000 to LOC002 are written and LOC003 and LOC004
// emptied, so the next load stops after the third.
void Destinations::SaveUserDirectory(const shell::Profile& profile, const std::string& section) {
  int count = std::min(UserCount(), kMaxEntries);
  for (int entry = 0; entry < count; ++entry)
    profile.WriteSetting(section, KeyOf(entry), entries_[static_cast<size_t>(entry)]);
  // Emptied keys end the directory where it ends now.
  for (int entry = count; entry < loaded_keys_; ++entry)
    profile.WriteSetting(section, KeyOf(entry), "");
  loaded_keys_ = count;
}

std::optional<Destination> Destinations::GetPresetDestination(int preset) const {
  if (preset < 0) return std::nullopt;
  auto text = strings_.Load(static_cast<unsigned>(kFirstPresetText + preset), kNameSize);
  // A missing text means there is no such preset, which is also what ends the search in CodeNamed.
  if (!text) return std::nullopt;
  Destination destination = Split(*text);
  destination.phone =
      shell::CutToCapacity(GetPresetPrefix(preset) + destination.phone, kPhoneSize - 1);
  return destination;
}

std::optional<Destination> Destinations::GetUserDestination(int entry) const {
  if (entry < 0 || entry >= UserCount()) return std::nullopt;
  return Split(entries_[static_cast<size_t>(entry)]);
}

bool Destinations::StoreUserDestination(int entry, std::string_view name, std::string_view phone) {
  bool remove = name.empty() && phone.empty();
  bool append = entry < 0 || entry >= UserCount();
  // Deleting an entry that does not exist counts as done.
  if (remove && append) return true;
  std::string stored;
  if (!remove)
    stored = shell::StoredFieldList({shell::CutToCapacity(std::string(name), kNameSize - 1),
                                     shell::CutToCapacity(std::string(phone), kPhoneSize - 1)},
                                    static_cast<int>(kEntrySize));
  size_t old_cost = append ? 0 : entries_[static_cast<size_t>(entry)].size() + 1;
  size_t new_cost = remove ? 0 : stored.size() + 1;
  // The old cost comes off before the new one is added: replacing 20 characters with 25 takes out
  // 21 and puts in 26. The test precedes every change, so a refusal leaves the entries and the
  // size as they were.
  if (block_size_ - old_cost + new_cost > kBlockLimit) return false;
  block_size_ = block_size_ - old_cost + new_cost;
  // Erasing moves later entries down by one and so changes their codes: once entry 0 is gone, the
  // former entry 2 answers to -2 instead of -3.
  if (remove)
    entries_.erase(entries_.begin() + entry);
  else if (append)
    entries_.push_back(std::move(stored));
  else
    entries_[static_cast<size_t>(entry)] = std::move(stored);
  return true;
}

std::string Destinations::GetPresetPrefix(int preset) const {
  std::string field;
  for (size_t position = 0; position < PresetPrefixes.size();) {
    position = shell::NextField(PresetPrefixes, position, field, kPrefixFieldSize);
    if (LeadingNumber(field) != preset) continue;
    size_t colon = field.find(':');
    return colon == std::string::npos ? std::string() : field.substr(colon + 1);
  }
  return {};
}

void Destinations::SetPresetPrefix(int preset, std::string_view prefix) {
  // Working on a copy lets a text that grows too long be dropped whole. The preset's old field is
  // removed and the new one goes to the end: in 0:9/1:8, setting preset 0 to 7 leaves 1:8 followed
  // by 0:7.
  std::string text = PresetPrefixes;
  std::string field;
  for (size_t position = 0; position < text.size();) {
    size_t start = position;
    position = shell::NextField(text, position, field, kPrefixFieldSize);
    if (LeadingNumber(field) != preset) continue;
    text.erase(start, position - start);
    break;
  }
  // Without a closing slash the new field would run into the last one, 1:8 and 0:7 reading as
  // 1:80:7.
  if (!text.empty() && text.back() != '/') text += '/';
  shell::AppendField(text, std::to_string(preset) + ":" + std::string(prefix),
                     static_cast<int>(kPrefixFieldSize));
  // The setting holds 127 characters: a prefix that would not fit is not taken.
  if (shell::CharacterCount(text) <= kPrefixesCapacity) PresetPrefixes = std::move(text);
}

std::optional<int> Destinations::CodeNamed(std::string_view name) const {
  for (int preset = 0;; ++preset) {
    auto destination = GetPresetDestination(preset);
    if (!destination) break;
    if (destination->name == name) return preset;
  }
  for (int entry = 0; entry < UserCount(); ++entry)
    if (GetUserDestination(entry)->name == name) return UserCode(entry);
  return std::nullopt;
}

void Destinations::FindCurrentDestination(bool update_name) {
  auto code = CodeNamed(SelectedDestination);
  // An unknown name falls back to code 0, the first preset; with update_name its name and phone
  // replace the selection too, in memory only.
  CurrentDestination = code.value_or(0);
  if (!update_name) return;
  if (code) {
    DialNumber = ByCode(*code)->phone;
  } else if (auto first = GetPresetDestination(0)) {
    SelectedDestination = first->name;
    DialNumber = first->phone;
  }
}

bool Destinations::SelectByName(std::string_view name) {
  auto code = CodeNamed(name);
  if (!code) return false;
  auto destination = ByCode(*code);
  CurrentDestination = *code;
  SelectedDestination = destination->name;
  DialNumber = destination->phone;
  return true;
}

std::optional<Destination> Destinations::ByCode(int code) const {
  // User codes start at -1 because 0 is a preset: -1 is entry 0, -3 is entry 2.
  return code < 0 ? GetUserDestination(UserEntry(code)) : GetPresetDestination(code);
}

void Destinations::CommitCurrentDestination(const shell::Profile& profile,
                                            const std::string& section) {
  auto destination = ByCode(CurrentDestination);
  if (!destination) return;
  if (destination->name != SelectedDestination) {
    SelectedDestination = destination->name;
    profile.WriteSetting(section, shell::kKeyDestination, SelectedDestination);
  }
  // Refreshed even when the name is unchanged, because the phone or its prefix may have been
  // edited.
  DialNumber = destination->phone;
}

}  // namespace comms
