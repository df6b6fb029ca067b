// A file to read that lives in memory, for the code that reads files.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/file_system.h"

namespace testing_support {

class MemoryInputFile final : public platform::InputFile {
 public:
  explicit MemoryInputFile(std::string bytes) : bytes_(std::move(bytes)) {}
  long Read(uint8_t* buffer, size_t size) override {
    size_t count = std::min(size, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return static_cast<long>(count);
  }

 private:
  std::string bytes_;
  size_t position_ = 0;
};

}  // namespace testing_support
