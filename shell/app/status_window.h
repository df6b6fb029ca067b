// The Send Status window of a modem call (DLG_SENDSTAT) and the compression's
// status (DLG_COMPRESSSTAT), served by one procedure: the figures the call
// fills in, the progress bar, and Cancel. It stays alive because the serial
// line's waits give it its turn.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/dialog_helpers.h"
#include "base/messages.h"
#include "frontend/call_display.h"
#include "platform/window.h"

namespace shell {

class StatusWindow final : public frontend::CallDisplay {
 public:
  StatusWindow(Desktop& desktop, Messenger& messenger) : desktop_(desktop), messenger_(messenger) {}
  ~StatusWindow() override { Close(); }

  // DLG_SENDSTAT; when it cannot be made, kTextCannotCreateWindow.
  bool Open(std::function<void()> cancel) override;
  // DLG_COMPRESSSTAT; when it cannot be made, kTextCompressionUnmonitored.
  bool OpenCompressionStatus(std::function<void()> cancel);
  void Close() override;
  void Status(unsigned text_id, const std::string& line, std::string_view file, uint32_t sent,
              uint32_t total) override;
  void Field(frontend::CallField field, const std::string& text) override;
  void Bytes(std::string_view file, uint32_t sent, uint32_t total) override;
  void Serve(bool yield) override;

  intptr_t DPROCSEND(platform::Window& dialog, const platform::Message& message);
  // The Cancel button's filter: the space bar does not press it.
  static bool SUBCANCEL(int key) { return key == platform::kKeySpace; }

  platform::Window* window() const { return window_; }
  bool mouse_captured() const { return captured_; }

 private:
  bool OpenTemplate(const char* template_name, unsigned failure_text, std::function<void()> cancel);
  void PaintProgressBar(platform::Painter& painter, int width, int height);

  Desktop& desktop_;
  Messenger& messenger_;
  platform::Window* window_ = nullptr;
  bool captured_ = false;
  bool previous_cursor_ = false;
  std::function<void()> cancel_;
  uint32_t sent_ = 0, total_ = 0;
};

}  // namespace shell
