// Fuzz target: profile files and field lists as a user or another program may
// have left them. What is written must read back as written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ini_document.h"
#include "platform/utf8.h"
#include "base/field_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  platform::IniDocument document(bytes);
  document.Find("Zukora ToZUK-Windows", "ShipTo");
  if (document.Set("Zukora ToZUK-Windows", "Key", "value/with\\escapes")) {
    platform::IniDocument reread(document.Bytes());
    if (reread.Find("Zukora ToZUK-Windows", "Key") != "value/with\\escapes") __builtin_trap();
  }
  std::string field;
  for (size_t position = 0, fields = 0; position < bytes.size() && fields < 64; ++fields)
    position = shell::NextField(bytes, position, field, 80);
  std::string list;
  int room = 80;
  room = shell::AppendField(list, bytes.substr(0, 100), room);
  if (room < 0 || platform::Utf8Length(list) > 80) __builtin_trap();
  return 0;
}
