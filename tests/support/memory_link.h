// A byte link in memory for the Kermit layers: what arrives is queued by the
// caller, what is written is kept; no waits, no line, no user interface.
#pragma once

#include <string>
#include <string_view>

#include "kermit/byte_link.h"

namespace testing_support {

class MemoryLink final : public kermit::ByteLink {
 public:
  std::string incoming;  // read from the front
  std::string written;

  int ReadUntil(std::string& buffer, size_t max, int, uint8_t terminator) override {
    buffer.clear();
    while (buffer.size() < max && !incoming.empty()) {
      buffer += incoming.front();
      incoming.erase(0, 1);
      if (static_cast<uint8_t>(buffer.back()) == terminator) return static_cast<int>(buffer.size());
    }
    return buffer.empty() ? -1 : static_cast<int>(buffer.size());
  }
  int WriteBytes(std::string_view bytes) override {
    written += bytes;
    return static_cast<int>(bytes.size());
  }
  void FlushInput() override { incoming.clear(); }
  bool InputPending() override { return !incoming.empty(); }
  void PauseSeconds(int) override {}
  uint32_t NowMs() const override { return 0; }
};

}  // namespace testing_support
