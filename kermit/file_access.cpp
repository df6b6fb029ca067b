/*
 * Supplies the bytes of the file being sent, from a channel's block buffer or from a text held in
 * memory, which goes first while active. OpenInput fills the send channel; ReadFileByte empties
 * its buffer and turns to ReadSlowly for the next block. CloseChannel must free the channel before
 * another file can open.
 */
#include "kermit/file_access.h"
#include "platform/path_parts.h"

namespace kermit {

bool FileAccess::OpenInput(const std::string& path) {
  if (text_active_) return true;
  read_failed_ = false;
  // The second try upper-cases the whole path, directories too.
  return OpenForRead(kSendChannel, path) || OpenForRead(kSendChannel, UpperCaseName(path));
}

bool FileAccess::OpenForRead(int channel, const std::string& path) {
  // A channel still in use is refused, not replaced.
  if (channel < 0 || channel >= static_cast<int>(channels_.size()) || channels_[channel])
    return false;
  auto file = open_(path);
  if (!file) return false;
  channels_[channel] = std::make_unique<Channel>();
  channels_[channel]->file = std::move(file);
  return true;
}

bool FileAccess::ReadSlowly(uint8_t& byte) {
  if (text_active_) {
    if (text_position_ >= text_.size()) return false;
    byte = static_cast<uint8_t>(text_[text_position_++]);
  } else {
    Channel* channel = channels_[kSendChannel].get();
    if (channel == nullptr || read_failed_) return false;
    if (channel->position == channel->filled) {
      long got = channel->file->Read(channel->buffer, sizeof channel->buffer);
      // Zero is the end of the file, a negative count an error; the flag lets EndFile discard a
      // file cut short.
      if (got < 0) read_failed_ = true;
      if (got <= 0) return false;
      channel->position = 0;
      channel->filled = static_cast<size_t>(got);
    }
    byte = channel->buffer[channel->position++];
  }
  if (delivered_ != nullptr) ++*delivered_;
  return true;
}

bool FileAccess::CloseChannel(int channel) {
  if (channel >= 0 && channel < static_cast<int>(channels_.size())) channels_[channel].reset();
  return true;
}

long long FileAccess::FileInfo(const std::string& path) {
  platform::FileStatus status = platform::StatFile(path);
  // The engine skips a file on any negative result; an empty file gives 0 and is sent.
  if (!status.exists) return -1;
  if (!status.regular) return -2;
  if (!status.readable) return -3;
  return static_cast<long long>(status.size);
}

std::string FileAccess::NameForSending(const std::string& path) {
  return UpperCaseName(std::string(platform::FileNamePart(path)));
}

std::string FileAccess::UpperCaseName(std::string name) {
  // Only ASCII letters change: "é.txt" in UTF-8 becomes "é.TXT".
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

void FileAccess::StartTextSource(std::string text) {
  text_ = std::move(text);
  text_position_ = 0;
  text_active_ = true;
}

}  // namespace kermit
