#include "shell/app/instance_data.h"

#include <charconv>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/console.h"

namespace shell {
namespace {

// A block names its version first: a copy of another version of the
// program is no source of settings.
constexpr std::string_view kMagic = "ToZUK settings block 3\n";

// The block's values in their order: visit(name, value) for each.
template <class Context, class Visit>
void ForEachValue(Context& app, Visit&& visit) {
  auto& settings = app.settings;
  visit("ProgramDirectory", settings.program_directory);
  visit("ProgramFile", settings.program_file_path);
  visit("ProfilePath", settings.profile_path);
  visit("CurrentDirectory", settings.current_directory);
  visit("sShortDate", settings.intl.short_date);
  visit("iTime", settings.intl.time_mode);
  visit("iTLZero", settings.intl.leading_zero);
  visit("s1159", settings.intl.am);
  visit("s2359", settings.intl.pm);
  visit("sTime", settings.intl.separator);
  // Every key start-up reads as text, from the one table of them.
  for (const TextSettingKey& key : TextSettingKeys()) visit(key.key, settings.*key.value);
  visit("Prefix", app.destinations.PresetPrefixes);
  visit("MinimumPhoneDigits", settings.minimum_phone_digits);
  visit(kKeyPrefixing, settings.prefixing);
  visit(kKeyKermitBatch, settings.kermit_batch);
  // Derived from Compression and Extension, as they are now.
  visit("ShowAllFiles", settings.show_all_files);
  visit("ShowDocuments", settings.show_documents);
  visit("PostScriptExtension", settings.postscript_extension);
  visit("UseCompression", settings.use_compression);
  visit("CompressionPath", settings.compression_path);
}

template <class Value>
std::string AsText(const Value& value) {
  if constexpr (std::is_same_v<Value, std::string>)
    return value;
  else
    return std::to_string(static_cast<int>(value));
}

template <class Value>
void FromText(const std::string& text, Value& value) {
  if constexpr (std::is_same_v<Value, std::string>) {
    value = text;
  } else {
    int number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    value = static_cast<Value>(number);
  }
}

}  // namespace

std::string EncodeSettingsBlock(const ProgramRecords& app) {
  std::string block(kMagic);
  ForEachValue(app, [&block](const char* name, const auto& value) {
    std::string text = AsText(value);
    block += std::string(name) + '=' + std::to_string(text.size()) + '\n' + text + '\n';
  });
  return block + "end\n";
}

bool DecodeSettingsBlock(std::string_view block, ProgramRecords& app) {
  if (block.substr(0, kMagic.size()) != kMagic) return false;
  block.remove_prefix(kMagic.size());
  std::vector<std::string> values;
  bool whole = true;
  ForEachValue(std::as_const(app), [&](const char* name, const auto&) {
    std::string prefix = std::string(name) + '=';
    if (!whole || block.substr(0, prefix.size()) != prefix) {
      whole = false;
      return;
    }
    block.remove_prefix(prefix.size());
    size_t length = 0;
    auto [end, error] = std::from_chars(block.data(), block.data() + block.size(), length);
    size_t digits = static_cast<size_t>(end - block.data());
    if (error != std::errc() || digits == 0 || block.size() < digits + length + 2 ||
        block[digits] != '\n' || block[digits + 1 + length] != '\n') {
      whole = false;  // cut short
      return;
    }
    values.emplace_back(block.substr(digits + 1, length));
    block.remove_prefix(digits + length + 2);
  });
  if (!whole || block != "end\n") return false;
  // Nothing is taken from a block that is not whole.
  size_t next = 0;
  ForEachValue(app, [&](const char*, auto& value) { FromText(values[next++], value); });
  return true;
}

std::unique_ptr<platform::InstanceLink> JoinRunningCopies(StartupEnvironment& environment) {
  // A first copy busy in work without a pump (a long copy) answers late;
  // this long a second copy waits.
  constexpr int kFetchTimeoutMs = 10000;
  if (environment.runtime_directory.empty()) return nullptr;
  auto link = platform::JoinInstances(environment.runtime_directory);
  // Another user's directory there (made before ours) stops the sharing,
  // never silently.
  if (!link)
    platform::WriteStandardError(
        "tozuk: running copies cannot share their settings: " + environment.runtime_directory +
        " is not a directory of yours closed to others\n");
  if (link && !link->first()) {
    std::string block = link->Fetch(kFetchTimeoutMs);
    // A first copy that says nothing at all (stopped by Ctrl+Z, say) must
    // not stop every copy after it: they go on with the profile on disk.
    if (block.empty())
      platform::WriteStandardError(
          "tozuk: the ToZUK that runs already does not answer; the settings are read from the "
          "profile instead\n");
    else
      environment.first_copy_block = std::move(block);
  }
  return link;
}

void ServeSettingsBlock(platform::InstanceLink& link, ProgramRecords& app) {
  auto published = std::make_shared<std::string>(EncodeSettingsBlock(app));
  link.Publish(*published);
  app.publish_settings = [&link, &app, published] {
    std::string block = EncodeSettingsBlock(app);
    if (block == *published) return;
    *published = block;
    link.Publish(std::move(block));
  };
}
}  // namespace shell
