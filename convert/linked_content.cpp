#include "convert/linked_content.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>

namespace convert {
namespace {

constexpr size_t kMostTold = 8;
// What is read of a package at most: a crafted one may claim any size.
constexpr uint64_t kMostPartBytes = uint64_t{16} << 20;
constexpr uint64_t kMostPackageBytes = uint64_t{64} << 20;

std::string Unescaped(std::string text) {
  static const std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string plain;
  for (size_t at = 0; at < text.size();) {
    bool replaced = false;
    for (const auto& [entity, c] : kEntities)
      if (std::string_view(text).substr(at).starts_with(entity)) {
        plain += c;
        at += entity.size();
        replaced = true;
        break;
      }
    if (!replaced) plain += text[at++];
  }
  return plain;
}

// A reference outside the package: with a scheme (http:, file:), absolute,
// or up out of it (relative to the document's own directory).
bool LeavesPackage(std::string_view reference) {
  size_t colon = reference.find(':');
  bool scheme =
      colon != std::string_view::npos && colon > 0 &&
      std::isalpha(static_cast<unsigned char>(reference[0])) &&
      std::all_of(reference.begin(), reference.begin() + colon, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
      });
  return scheme || reference.starts_with("/") || reference.starts_with("../");
}

void Add(std::vector<std::string>& found, std::string reference) {
  if (found.size() < kMostTold && std::find(found.begin(), found.end(), reference) == found.end())
    found.push_back(std::move(reference));
}

// The value of the attribute that starts at name_end (after its name) in a
// tag: the text between its quotes, unescaped; nullopt where none follows.
std::optional<std::string> AttributeValue(std::string_view xml, size_t name_end) {
  size_t at = name_end;
  while (at < xml.size() && std::isspace(static_cast<unsigned char>(xml[at]))) ++at;
  if (at == xml.size() || xml[at] != '=') return std::nullopt;
  ++at;
  while (at < xml.size() && std::isspace(static_cast<unsigned char>(xml[at]))) ++at;
  if (at == xml.size() || (xml[at] != '"' && xml[at] != '\'')) return std::nullopt;
  size_t close = xml.find(xml[at], at + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return Unescaped(std::string(xml.substr(at + 1, close - at - 1)));
}

// The attribute's value in one tag; nullopt where the tag has none.
std::optional<std::string> TagAttribute(std::string_view tag, std::string_view name) {
  for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1))
    if (at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1])))
      if (auto value = AttributeValue(tag, at + name.size())) return value;
  return std::nullopt;
}

// OpenDocument: the xlink:href of any element but a hyperlink or an
// event's script.
void ScanOpenDocument(std::string_view xml, std::vector<std::string>& found) {
  constexpr std::string_view kHref = "xlink:href";
  for (size_t at = xml.find(kHref); at != std::string_view::npos; at = xml.find(kHref, at + 1)) {
    size_t open = xml.rfind('<', at);
    if (open == std::string_view::npos) continue;
    std::string_view element = xml.substr(open + 1);
    element = element.substr(0, element.find_first_of(" \t\r\n/>"));
    if (element.ends_with(":a") || element.ends_with("event-listener")) continue;
    std::optional<std::string> reference = AttributeValue(xml, at + kHref.size());
    if (reference && LeavesPackage(*reference)) Add(found, std::move(*reference));
  }
}

// Office Open XML: a relationship with an external target that is not a
// hyperlink.
void ScanRelationships(std::string_view xml, std::vector<std::string>& found) {
  constexpr std::string_view kRelationship = "<Relationship";
  for (size_t at = xml.find(kRelationship); at != std::string_view::npos;
       at = xml.find(kRelationship, at + 1)) {
    std::string_view tag = xml.substr(at, xml.find('>', at) - at);
    std::optional<std::string> mode = TagAttribute(tag, "TargetMode");
    std::optional<std::string> type = TagAttribute(tag, "Type");
    if (!mode || *mode != "External" || (type && type->ends_with("/hyperlink"))) continue;
    if (std::optional<std::string> target = TagAttribute(tag, "Target"))
      Add(found, std::move(*target));
  }
}

}  // namespace

std::vector<std::string> LinkedContent(const std::string& path) {
  std::vector<std::string> found;
  int error = 0;
  zip_t* package = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (package == nullptr) return found;
  uint64_t read_so_far = 0;
  const zip_int64_t entries = zip_get_num_entries(package, 0);
  for (zip_int64_t index = 0; index < entries && found.size() < kMostTold; ++index) {
    zip_stat_t part;
    if (zip_stat_index(package, static_cast<zip_uint64_t>(index), 0, &part) != 0 ||
        (part.valid & ZIP_STAT_NAME) == 0 || (part.valid & ZIP_STAT_SIZE) == 0)
      continue;
    std::string_view name = part.name;
    const bool relationships = name.ends_with(".rels");
    if (!relationships && !name.ends_with(".xml")) continue;
    if (part.size > kMostPartBytes || read_so_far + part.size > kMostPackageBytes) break;
    zip_file_t* file = zip_fopen_index(package, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) continue;
    std::string xml(part.size, '\0');
    zip_int64_t got = zip_fread(file, xml.data(), part.size);
    zip_fclose(file);
    if (got < 0) continue;
    xml.resize(static_cast<size_t>(got));
    read_so_far += part.size;
    if (relationships)
      ScanRelationships(xml, found);
    else
      ScanOpenDocument(xml, found);
  }
  zip_discard(package);
  return found;
}

}  // namespace convert
