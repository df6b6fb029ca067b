#include "base/settings.h"

#include <algorithm>

#include "base/document_kind.h"
#include "base/field_list.h"
#include "platform/directory.h"
#include "platform/file_system.h"
#include "platform/ini_document.h"
#include "platform/profile.h"
#include "resources/string_table.h"

namespace shell {
namespace {

std::string ProgramSection(const platform::StringTable& strings) {
  return strings.Load(resources::kTextSection).value_or("");
}

// The first failed write of a session is told; the rest are not.
bool Reported(bool written, const std::string& path, const std::string& reason,
              ProfileWriteReport* report) {
  if (!written && report != nullptr && !report->told && !reason.empty() && report->tell) {
    report->told = true;
    report->tell(path, reason);
  }
  return written;
}

bool WriteReported(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value, ProfileWriteReport* report) {
  if (report != nullptr && report->read_only) return true;
  std::string reason;
  return Reported(platform::WritePrivateProfileString(section, key, value, path, &reason), path,
                  reason, report);
}

// In the order the keys are read; the first missing default stops the rest.
// Compression holds a path, so its value may be as long as a path escaped.
constexpr TextSettingKey kTextSettingKeys[] = {
    {kKeyStandardText, 80, resources::kTextDefaultStandard, &Settings::standard_text},
    // A device path beside the modem commands takes more than 79 characters.
    {kKeySpecialText, kSpecialTextSize, resources::kTextDefaultSpecial, &Settings::special_text},
    {kKeyDestination, 80, resources::kTextDefaultDestination, &Settings::destination_name},
    {kKeyConnect, 128, resources::kTextDefaultConnect, &Settings::connect_responses},
    {kKeyNoCarrier, 128, resources::kTextDefaultNoCarrier, &Settings::failure_responses},
    {kKeyCompression, 2 * kPathSize + 2, resources::kTextDefaultCompression,
     &Settings::compression},
    {kKeyExtension, 80, resources::kTextDefaultExtension, &Settings::extension},
    {kKeyIdChars, 80, resources::kTextDefaultIdChars, &Settings::id_chars},
    {kKeySeqChars, 80, resources::kTextDefaultSeqChars, &Settings::seq_chars},
};

}  // namespace

std::span<const TextSettingKey> TextSettingKeys() { return kTextSettingKeys; }

const std::string& Settings::section() const { return texts.Text(resources::kTextSection); }

bool Settings::Write(std::string_view key, std::string_view value) {
  return WriteReported(profile_path, section(), key, value, &write_report);
}

void Settings::SaveSequence() {
  if (id_chars != id_chars_stored && Write(kKeyIdChars, id_chars)) id_chars_stored = id_chars;
  if (seq_chars != seq_chars_stored && Write(kKeySeqChars, seq_chars)) seq_chars_stored = seq_chars;
}

void Settings::AdvanceStoredSequence(const std::function<std::string(std::string)>& next) {
  std::string in_force = next(seq_chars);
  std::string reason;
  bool written = platform::UpdatePrivateProfileString(
      section(), kKeySeqChars, profile_path,
      [&](const std::optional<std::string>& stored) -> std::optional<std::string> {
        if (stored && *stored != seq_chars_stored) {
          in_force = *stored;
          return std::nullopt;
        }
        return in_force;
      },
      &reason);
  Reported(written, profile_path, reason, &write_report);
  seq_chars = in_force;
  if (written) seq_chars_stored = in_force;
}

std::string Profile::ReadSetting(std::string_view section, std::string_view key,
                                 std::string_view def, size_t size) const {
  return platform::GetPrivateProfileString(section, key, def, size, path_);
}

int Profile::ReadInt(std::string_view section, std::string_view key, int def) const {
  return platform::GetPrivateProfileInt(section, key, def, path_);
}

bool Profile::WriteSetting(std::string_view section, std::string_view key,
                           std::string_view value) const {
  return WriteReported(path_, section, key, value, report_);
}

std::optional<std::string> Profile::LoadSetting(std::string_view key, size_t size,
                                                unsigned default_text_id) const {
  std::string section = ProgramSection(strings_);
  std::string value = ReadSetting(section, key, "", size);
  if (!value.empty()) return value;
  auto def = strings_.Load(default_text_id, size);
  if (!def) return std::nullopt;
  WriteSetting(section, key, *def);
  return def;
}

bool StartupTexts::Load(const platform::StringTable& strings, const std::vector<unsigned>& ids) {
  texts_.clear();
  size_t room = kPoolSize;
  bool all_loaded = true;
  for (unsigned id : ids) {
    auto text = strings.Load(id, room);
    if (!text) {
      all_loaded = false;
      continue;
    }
    room -= std::min(room, text->size() + 1);
    texts_.emplace_back(id, std::move(*text));
  }
  return all_loaded;
}

const std::string& StartupTexts::Text(unsigned id) const {
  static const std::string kMissing;
  for (const auto& [text_id, text] : texts_)
    if (text_id == id) return text;
  return kMissing;
}

HostCredentials LoadHostCredentials(const std::vector<std::string>& files,
                                    const platform::StringTable& strings) {
  HostCredentials host;
  auto first_value = [&files, &host](const char* key) -> std::optional<std::string> {
    for (const std::string& file : files) {
      std::string value = platform::GetPrivateProfileString("Host", key, "", 128, file);
      if (value.empty()) continue;
      if (platform::StatFile(file).others_may_read &&
          std::find(host.readable_by_others.begin(), host.readable_by_others.end(), file) ==
              host.readable_by_others.end())
        host.readable_by_others.push_back(file);
      return value;
    }
    return std::nullopt;
  };
  host.user_name =
      first_value("UserName").value_or(strings.Load(resources::kTextHostUserName).value_or(""));
  host.password = first_value("Password");
  for (const std::string& file : files)
    if (platform::FileStatus status = platform::StatFile(file); status.exists && !status.readable)
      host.unreadable.push_back(file);
  if (!files.empty()) host.own_file = files.front();
  // No secret: where it is read does not count for the warning.
  for (const std::string& file : files)
    if (host.ca_file.empty())
      host.ca_file = platform::GetPrivateProfileString("Host", "CAFile", "", 4096, file);
  return host;
}

bool ReadProfileSettings(const Profile& profile, const platform::StringTable& strings,
                         Settings& settings) {
  std::string phone_section = strings.Load(resources::kTextMainTitle).value_or("");
  settings.minimum_phone_digits = profile.ReadInt(phone_section, "MinimumPhoneDigits", 10);
  bool loaded = true;
  for (const TextSettingKey& entry : kTextSettingKeys) {
    auto value = profile.LoadSetting(entry.key, entry.size, entry.default_text);
    if (!value) {
      loaded = false;
      break;
    }
    settings.*entry.value = std::move(*value);
  }
  std::string section = ProgramSection(strings);
  settings.prefix = profile.ReadSetting(section, kKeyPrefix, "", 128);
  settings.save_log_enabled = !profile.ReadSetting(section, kKeySaveLog, "", 6).empty();
  settings.prefixing = profile.ReadSetting(section, kKeyPrefixing, "", 16);
  settings.kermit_batch = profile.ReadSetting(section, kKeyKermitBatch, "", 16);
  return loaded;
}

void DeriveFileSettings(Settings& settings) {
  FieldReader compression(settings.compression);
  settings.use_compression = platform::EqualsIgnoringCase(compression.Next(80), "1");
  settings.compression_path = compression.Next(kPathSize);
  FieldReader extension(settings.extension);
  std::string shown = extension.Next(80);
  settings.show_all_files = shown == "1";
  settings.show_documents = shown == "2";
  settings.postscript_extension = extension.Next(4);
}

bool ListsFile(const Settings& settings, std::string_view name) {
  if (settings.show_all_files) return true;
  if (platform::MatchesPattern(name, "*." + settings.postscript_extension)) return true;
  if (!settings.show_documents) return false;
  return platform::MatchesPattern(name, "*.ps") || platform::MatchesPattern(name, "*.eps") ||
         NeedsConversion(std::string(name));
}

}  // namespace shell
