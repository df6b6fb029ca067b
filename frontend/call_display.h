// How a modem call shows itself while it goes: the desktop's Send Status
// window, tozuk send's status line. The call fills the texts; the display
// only shows them, and tells when the customer asked to cancel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace frontend {

// The call's figures beside its status line.
enum class CallField {
  kDestination,
  kPhoneNumber,
  kFilesSent,
  kFilesLeft,
  kBytesSent,
  kBytesLeft,
  kStartedAt,
  kCompletionAt
};

class CallDisplay {
 public:
  virtual ~CallDisplay() = default;
  // False (and told why) when the call cannot be shown: no call is made.
  // cancel is what the display's Cancel asks of the call, at once.
  virtual bool Open(std::function<void()> cancel) = 0;
  virtual void Close() = 0;
  // The status line, which numbered text it is, the file going (empty
  // between files) and the order's bytes sent of its total.
  virtual void Status(unsigned text_id, const std::string& line, std::string_view file,
                      uint32_t sent, uint32_t total) = 0;
  virtual void Field(CallField field, const std::string& text) = 0;
  // The bytes moved: the bar, the counts and the line.
  virtual void Bytes(std::string_view file, uint32_t sent, uint32_t total) = 0;
  // The front end's turn while the line waits (yield: the wait may give
  // the processor up).
  virtual void Serve(bool yield) = 0;
};

}  // namespace frontend
