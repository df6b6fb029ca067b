// The settings of TOZUK.INI as the program keeps them in memory, and the
// access to the profile file.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/date_time_format.h"
#include "platform/string_table.h"

namespace shell {

// Paths are native here and hold what the platform allows.
inline constexpr size_t kPathSize = 4096;
// The special communications settings (key S) hold at most 255 characters.
inline constexpr size_t kSpecialTextSize = 256;

// The first write of a session that fails is told (the file, the reason);
// later ones are not, so one full disk gives one message.
struct ProfileWriteReport {
  std::function<void(const std::string& path, const std::string& reason)> tell;
  bool told = false;
  // A command that only reads: what it would store (a default it settles
  // on) lives in memory and is never written, nor told as unsaved.
  bool read_only = false;
};

// Reading and writing keys of the profile file at one path.
class Profile {
 public:
  Profile(std::string path, const platform::StringTable& strings,
          ProfileWriteReport* report = nullptr)
      : path_(std::move(path)), strings_(strings), report_(report) {}

  const std::string& path() const { return path_; }

  // The value, or def when missing, cut to size - 1 characters.
  std::string ReadSetting(std::string_view section, std::string_view key, std::string_view def,
                          size_t size) const;
  int ReadInt(std::string_view section, std::string_view key, int def) const;
  bool WriteSetting(std::string_view section, std::string_view key, std::string_view value) const;

  // The key of the program's section; when it is missing or empty, the
  // default text, which is also written back. nullopt when the default text
  // does not exist (the profile is left as it was).
  std::optional<std::string> LoadSetting(std::string_view key, size_t size,
                                         unsigned default_text_id) const;

 private:
  std::string path_;
  const platform::StringTable& strings_;
  ProfileWriteReport* report_;
};

// The start-up texts: loaded in order into one pool of 1536 bytes, each text
// taking its length and a NUL; a text longer than what is left is cut.
class StartupTexts {
 public:
  static constexpr size_t kPoolSize = 1536;
  // False when a text is missing or the pool is used up.
  bool Load(const platform::StringTable& strings, const std::vector<unsigned>& ids);
  const std::string& Text(unsigned id) const;

 private:
  std::vector<std::pair<unsigned, std::string>> texts_;
};

// What the installation supplies for the host login, in script notation.
// Neither value is ever logged or shown.
struct HostCredentials {
  std::string user_name;
  std::optional<std::string> password;
  std::string ca_file;  // CAFile: the CA certificates of a tls: port's host
  // The files that hold a value and that other users can read.
  std::vector<std::string> readable_by_others;
  // The files that are there but that this user cannot read (an
  // installation's file left to root alone), and the user's own file.
  std::vector<std::string> unreadable;
  std::string own_file;
};

// Looked up key by key in <user config>/tozuk/host.ini, then in
// /etc/tozuk/host.ini (section [Host], keys UserName, Password and CAFile). The user
// name defaults to text 1704; the password has no default.
HostCredentials LoadHostCredentials(const std::vector<std::string>& files,
                                    const platform::StringTable& strings);

// The keys of the program's section: every part reads and writes them by
// these names.
inline constexpr const char* kKeyStandardText = "R";
inline constexpr const char* kKeySpecialText = "S";
inline constexpr const char* kKeyDestination = "SD";
inline constexpr const char* kKeyConnect = "Connect";
inline constexpr const char* kKeyNoCarrier = "NoCarrier";
inline constexpr const char* kKeyCompression = "Compression";
inline constexpr const char* kKeyExtension = "Extension";
inline constexpr const char* kKeyIdChars = "IDChars";
inline constexpr const char* kKeySeqChars = "SEQChars";
inline constexpr const char* kKeyDiskPath = "DiskPath";
inline constexpr const char* kKeyPrefix = "Prefix";
inline constexpr const char* kKeyPrefixing = "Prefixing";
inline constexpr const char* kKeyKermitBatch = "KermitBatch";
inline constexpr const char* kKeySaveLog = "SaveLog";
inline constexpr const char* kKeyShipTo = "ShipTo";
inline constexpr const char* kKeyBillInfo = "BillInfo";
inline constexpr const char* kKeyCourier = "Courier";
inline constexpr const char* kKeyStandingPurchaseOrder = "StandingPONumber";
// The desktop's own state: the main window's place and client size
// ("x,y,width,height"), and whether the preview shows.
inline constexpr const char* kKeyMainWindow = "MainWindow";
inline constexpr const char* kKeyShowPreview = "ShowPreview";

struct Settings {
  StartupTexts texts;
  std::string program_directory;
  std::string program_file_path;
  std::string profile_path;
  std::string current_directory;
  IntlSettings intl;
  // Raw values of the keys, as read.
  std::string standard_text;      // R
  std::string special_text;       // S
  std::string prefix;             // Prefix
  std::string destination_name;   // SD
  std::string connect_responses;  // Connect
  std::string failure_responses;  // NoCarrier
  int minimum_phone_digits = 10;
  std::string compression;
  std::string extension;
  std::string id_chars;   // IDChars
  std::string seq_chars;  // SEQChars
  // IDChars and SEQChars as the profile held them when they were read or
  // last written by this program: only a value it changed is written back,
  // so that a change another program made meanwhile stays.
  std::string id_chars_stored, seq_chars_stored;
  // Derived from the raw values.
  bool show_all_files = false;
  // PostScript and the documents converted to it (Extension= "2/...").
  bool show_documents = false;
  std::string postscript_extension;
  bool use_compression = false;
  std::string compression_path;
  bool save_log_enabled = false;
  // Prefixing: "safe" (every control character), "minimal" (the framing's
  // alone), or empty for what the port's handshake makes safe.
  std::string prefixing;
  // KermitBatch: "on" (every link), "off" (a transaction a file), or empty
  // or "network" for network links alone.
  std::string kermit_batch;
  HostCredentials host;
  ProfileWriteReport write_report;

  // The profile at profile_path, its failed writes told through write_report.
  Profile profile(const platform::StringTable& strings) {
    return Profile(profile_path, strings, &write_report);
  }
  // The program's own section of the profile.
  const std::string& section() const;
  // Writes a key of the program's section, a failure told through write_report.
  bool Write(std::string_view key, std::string_view value);
  // Writes IDChars and SEQChars where this program changed them.
  void SaveSequence();
  // SEQChars moved on by next from the one this order used, read and
  // written under the profile's lock; a value another program stored
  // since it was read stays, and is the one in force.
  void AdvanceStoredSequence(const std::function<std::string(std::string)>& next);
};

// The keys of the program's section kept as their text, in the order they
// are read: with their size, their default text and where they are kept.
// Start-up reads them and a second copy's block carries them, alike.
struct TextSettingKey {
  const char* key;
  size_t size;
  unsigned default_text;
  std::string Settings::*value;
};
std::span<const TextSettingKey> TextSettingKeys();

// Reads every key of the profile into settings, writing back the default of a
// missing key, and derives the values that depend on them. False when a
// default text is missing ("Unable to load resources").
bool ReadProfileSettings(const Profile& profile, const platform::StringTable& strings,
                         Settings& settings);

// Splits Compression and Extension into their flags and texts.
void DeriveFileSettings(Settings& settings);
// Whether the file list (and Switch Directories) shows a file of that name.
bool ListsFile(const Settings& settings, std::string_view name);

}  // namespace shell
