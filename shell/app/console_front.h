// tozuk send's side of an order: its reports on standard error (one status
// line on a terminal, a line for each stage with --verbose, nothing but
// failures with --quiet), its summary on standard output, and its questions
// answered from the options or refused.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/order_progress.h"
#include "frontend/order_questions.h"
#include "platform/string_table.h"

namespace shell {

struct ConsoleChoices {
  bool quiet = false;
  bool verbose = false;
  bool replace = false;  // an earlier order in a local directory goes first
  // Where a directory order goes (--to or the stored DiskPath).
  std::optional<std::string> directory;
  // Where the PostScript made of each document is kept.
  std::optional<std::string> keep_converted;
};

class ConsoleFront final : public frontend::OrderProgress,
                           public frontend::OrderQuestions,
                           public frontend::CallDisplay {
 public:
  ConsoleFront(const platform::StringTable& strings, ConsoleChoices choices)
      : strings_(strings), choices_(std::move(choices)) {}

  ConsoleChoices& choices() { return choices_; }

  void Tell(const frontend::Notice& notice) override;
  bool StageBegan(frontend::Stage) override { return true; }
  void StageText(const std::string&) override {}
  bool Serve(int wait_ms) override;
  void StageEnded() override {}
  void Converting(const std::string& name, int page, int pages) override;
  void Waited(unsigned seconds) override;
  void Said(frontend::Source source, const std::string& line) override;
  void Estimated(uint64_t bytes, uint32_t minutes, uint32_t line_speed) override;
  void Converted(const std::string& document, const std::string& postscript) override;
  void Copied(const std::string& file, const std::string& copy) override;
  void Warned(const std::vector<std::string>& lines) override;
  void ConversionFailed(const std::vector<std::string>& lines) override;
  frontend::CallDisplay& Call() override { return *this; }
  void CallSummary(const std::string& destination, const std::string& shown,
                   const std::vector<std::string>& failures) override;

  frontend::Answer ReplaceEarlierOrder(const std::string& directory,
                                       const std::string& listed) override;
  frontend::Answer SendAnyway(const std::vector<std::string>& failed,
                              const std::vector<std::string>& warned) override;
  frontend::Answer SendGrown(const std::string& converted, const std::string& documents,
                             const std::string& time) override;
  frontend::Answer DeliveryDirectory(const std::string& offered,
                                     const frontend::DirectoryCheck& check) override;

  // The call: its status line and bytes on the progress line.
  bool Open(std::function<void()> cancel) override {
    cancel_ = std::move(cancel);
    return true;
  }
  void Close() override {}
  void Status(unsigned text_id, const std::string& line, std::string_view file, uint32_t sent,
              uint32_t total) override;
  void Field(frontend::CallField, const std::string&) override {}
  void Bytes(std::string_view file, uint32_t sent, uint32_t total) override;
  void Serve(bool yield) override;

 private:
  // On a terminal one line, rewritten; with --verbose a line for each stage.
  // A line fits the terminal's width, the file's name (name) shortened first.
  void Progress(const std::string& line, bool new_stage, std::string_view name = {}) const;
  void ShowCall(std::string_view file, uint32_t sent, uint32_t total);

  const platform::StringTable& strings_;
  ConsoleChoices choices_;
  std::map<std::string, int> tenths_told_;  // of each document's pages
  // The count takes in the packets' overhead and sheds it at each file's
  // end, so it may pass the total or dip: the line shows it never falling
  // and never past the total.
  uint32_t shown_sent_ = 0;
  std::string status_line_, shown_stage_;
  std::function<void()> cancel_;  // the call's
};

}  // namespace shell
