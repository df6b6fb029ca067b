// Fuzz target: the packet reader, the parameter adoption and the data decoder
// with whatever bytes arrive on the line. The first byte chooses the block
// check and the prefixing in force.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kermit/packet.h"
#include "tests/support/memory_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static testing_support::MemoryLink line;
  static kermit::AbortState abort;
  static kermit::ProgressState progress;
  static kermit::FileAccess files(nullptr);

  kermit::PacketLayer packets(line, files, abort, progress);
  uint8_t mode = data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  kermit::LinkParameters& link = packets.link();
  link.check_in_use = 1 + mode % 3;
  link.repeat = mode & 0x10;
  link.eighth_bit = mode & 0x20;
  link.eighth_bit_prefix = '&';

  packets.ParsePacket(bytes);
  size_t decoded = 0;
  packets.DecodeData(bytes, [&decoded](uint8_t) {
    ++decoded;
    return decoded < (1u << 20) ? 0 : -1;
  });
  packets.AcceptPeerParameters(bytes.substr(0, 40));
  if (link.max_send_length < 10 || link.max_send_length > kermit::kMaxNetworkSendLength)
    __builtin_trap();
  return 0;
}
