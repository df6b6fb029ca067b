// What an order reports as it goes, to whichever front end sent it: the
// stages that run with a Cancel, the figures and lines they produce, the
// messages, the call's display and its summary. The desktop shows them in
// its status windows and message boxes, tozuk send on the console.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/call_display.h"
#include "frontend/notice.h"

namespace frontend {

// The stages before the delivery, each under a status of its own.
enum class Stage { kConverting, kChecking, kCompressing };

// Who wrote a line that a front end may show (tozuk send --verbose).
enum class Source { kCheck, kConverter, kArchiver };

// An order that began, as it ended: told before its last message shows.
struct OrderEnd {
  bool delivered = false;
  std::optional<std::string> order_number;
  std::string destination;
};

class OrderProgress : public Teller {
 public:
  // The stage's status opens; false (told why) when it cannot, and the
  // order stops.
  virtual bool StageBegan(Stage stage) = 0;
  // The stage's line as its status shows it: the count of the work, or the
  // last line its helper wrote.
  virtual void StageText(const std::string& text) = 0;
  // The front end's turn while the stage works, waiting up to wait_ms for
  // input first (0: none); true once the customer asked to cancel.
  virtual bool Serve(int wait_ms) = 0;
  virtual void StageEnded() = 0;

  // Told as they happen, for a front end that shows more than a window.
  virtual void Converting(const std::string& /*name*/, int /*page*/, int /*pages*/) {}
  virtual void Waited(unsigned /*seconds*/) {}
  virtual void Said(Source /*source*/, const std::string& /*line*/) {}
  // The order's size as it goes and its minutes on the line (0: not by modem).
  virtual void Estimated(uint64_t /*bytes*/, uint32_t /*minutes*/, uint32_t /*line_speed*/) {}
  // A document and the PostScript made of it, which lives until the Send ends.
  virtual void Converted(const std::string& /*document*/, const std::string& /*postscript*/) {}
  // A file of a directory's order written there under its order's name
  // (it arrives with the order's end).
  virtual void Copied(const std::string& /*file*/, const std::string& /*copy*/) {}
  // Warnings that do not stop the order, where nothing asks about them.
  virtual void Warned(const std::vector<std::string>& /*lines*/) {}
  // The documents that could not be converted (their lines): nothing went.
  virtual void ConversionFailed(const std::vector<std::string>& lines) = 0;

  virtual CallDisplay& Call() = 0;
  // A modem order's summary: to whom, the whole text as shown, and the lines
  // of it that tell of a failure.
  virtual void CallSummary(const std::string& destination, const std::string& shown,
                           const std::vector<std::string>& failures) = 0;
  virtual void OrderEnded(const OrderEnd& /*end*/) {}
};

}  // namespace frontend
