// Fuzz target: any Send-Init of a peer and any file. Every data field the
// encoder builds stays within the agreed limit, and the fields decode back
// to the file, unless the file failed because an item fits no field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "kermit/packet.h"
#include "tests/support/memory_input_file.h"
#include "tests/support/memory_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::MemoryLink line;
  static kermit::AbortState abort;
  static kermit::ProgressState progress;

  // The first byte: how long the Send-Init is; then the Send-Init, then the file.
  if (size == 0) return 0;
  size_t init_length = std::min<size_t>(data[0] % 20, size - 1);
  std::string init(reinterpret_cast<const char*>(data + 1), init_length);
  std::string file(reinterpret_cast<const char*>(data + 1 + init_length), size - 1 - init_length);

  kermit::FileAccess files(nullptr, [&file](const std::string&) {
    return std::make_unique<testing_support::MemoryInputFile>(file);
  });
  kermit::PacketLayer packets(line, files, abort, progress);
  packets.AcceptPeerParameters(init);
  kermit::LinkParameters& link = packets.link();
  link.check_in_use = link.check_requested;
  link.inbound_prefix = link.outbound_prefix;  // the peer decodes what this side encodes
  if (link.max_send_length > 94 && !link.long_packets) __builtin_trap();
  const size_t limit =
      static_cast<size_t>(std::max(1, link.max_send_length - link.check_in_use - 3));

  if (!files.OpenInput("file")) __builtin_trap();
  packets.StartFile();
  std::string decoded;
  for (int fields = 0; fields < (1 << 20); ++fields) {
    size_t length = packets.FillDataField(limit);
    if (length == 0) break;
    if (length > limit || packets.data_field().size() != length) __builtin_trap();
    packets.DecodeData(packets.data_field(), [&decoded](uint8_t byte) {
      decoded += static_cast<char>(byte);
      return 0;
    });
  }
  if (!packets.item_too_long() && decoded != file) __builtin_trap();
  return 0;
}
