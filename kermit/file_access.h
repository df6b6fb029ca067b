// The files the Kermit engine sends: numbered channels of byte streams, a
// text source in place of a file, and the check that tells why a file cannot
// be sent.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace kermit {

inline constexpr int kSendChannel = 2;

class FileAccess {
 public:
  using Opener = std::function<std::unique_ptr<platform::InputFile>(const std::string&)>;

  // delivered counts every byte delivered (the progress counter); none: not counted.
  explicit FileAccess(uint32_t* delivered, Opener opener = platform::OpenInputFile)
      : delivered_(delivered), open_(std::move(opener)) {}

  // Channel 2 holds the file; also true while a text source is active.
  bool OpenInput(const std::string& path);
  bool OpenForRead(int channel, const std::string& path);
  // False at the end of the file or the text, and after a read error. The
  // file is read a block at a time; a byte costs no call.
  bool ReadFileByte(uint8_t& byte) {
    Channel* channel = channels_[kSendChannel].get();
    if (text_active_ || channel == nullptr || channel->position == channel->filled)
      return ReadSlowly(byte);
    byte = channel->buffer[channel->position++];
    if (delivered_ != nullptr) ++*delivered_;
    return true;
  }
  bool CloseChannel(int channel);
  // The size (0 or more), -1 not found, -2 not a regular file, -3 not readable.
  static long long FileInfo(const std::string& path);
  static std::string NameForSending(const std::string& path);
  static std::string UpperCaseName(std::string name);

  void StartTextSource(std::string text);
  void EndTextSource() { text_active_ = false; }
  bool text_active() const { return text_active_; }
  // A read failed in the middle of the file: what was read so far is all
  // there is, and the transfer must not count as complete.
  bool read_failed() const { return read_failed_; }

 private:
  struct Channel {
    std::unique_ptr<platform::InputFile> file;
    uint8_t buffer[65536];
    size_t position = 0;
    size_t filled = 0;
  };
  // The text source's byte, or the next block of the file first.
  bool ReadSlowly(uint8_t& byte);

  uint32_t* delivered_;
  Opener open_;
  std::array<std::unique_ptr<Channel>, 9> channels_;
  bool text_active_ = false;
  std::string text_;
  size_t text_position_ = 0;
  bool read_failed_ = false;
};

}  // namespace kermit
