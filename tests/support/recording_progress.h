// An order's progress passed on to a front end, with what a console would
// show (the lines said, the warnings, the estimate) kept for the test.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dispatch/pipeline.h"
#include "frontend/order_progress.h"
#include "frontend/order_questions.h"

namespace testing_support {

// A call's display passed on, its status lines (each once as it changes)
// and its last count of bytes kept.
class RecordingDisplay final : public frontend::CallDisplay {
 public:
  explicit RecordingDisplay(frontend::CallDisplay& next) : next_(next) {}
  bool Open(std::function<void()> cancel) override { return next_.Open(std::move(cancel)); }
  void Close() override { next_.Close(); }
  void Status(unsigned text_id, const std::string& line, std::string_view file, uint32_t bytes,
              uint32_t of) override {
    // Only a repeat of the line just before is dropped: "a", "a", "b", "a" is kept as "a", "b",
    // "a". A line that comes back later counts as a change.
    if (lines.empty() || lines.back() != line) lines.push_back(line);
    // Goes through Bytes so that the counts are kept in one place. The display behind gets a Bytes
    // call and then the Status call for one status.
    Bytes(file, bytes, of);
    next_.Status(text_id, line, file, bytes, of);
  }
  void Field(frontend::CallField field, const std::string& text) override {
    next_.Field(field, text);
  }
  void Bytes(std::string_view file, uint32_t bytes, uint32_t of) override {
    // The counts are overwritten, not added up: a test reads the last ones reported, whether they
    // came by Bytes or by Status.
    sent = bytes;
    total = of;
    next_.Bytes(file, bytes, of);
  }
  void Serve(bool yield) override { next_.Serve(yield); }

  std::vector<std::string> lines;
  uint32_t sent = 0, total = 0;

 private:
  frontend::CallDisplay& next_;
};

// Sits between an order and a front end's progress. Notices, stages, failed conversions, the
// call's summary and the order's end go on to the front end; lines said, estimates and warnings
// stop here and are only recorded.
class RecordingProgress final : public frontend::OrderProgress {
 public:
  // The front end is asked for its call display once, here, and that display stays wrapped from
  // then on. Both must outlive this object, which keeps references to them.
  explicit RecordingProgress(frontend::OrderProgress& next) : display(next.Call()), next_(next) {}

  void Tell(const frontend::Notice& notice) override {
    told.push_back(notice);
    next_.Tell(notice);
  }
  bool StageBegan(frontend::Stage stage) override { return next_.StageBegan(stage); }
  void StageText(const std::string& text) override { next_.StageText(text); }
  bool Serve(int wait_ms) override { return next_.Serve(wait_ms); }
  void StageEnded() override { next_.StageEnded(); }
  void Said(frontend::Source source, const std::string& line) override {
    said.emplace_back(source, line);
  }
  // The third figure is dropped; bytes and minutes are kept as one pair per call.
  void Estimated(uint64_t bytes, uint32_t minutes, uint32_t) override {
    estimated.emplace_back(bytes, minutes);
  }
  void Warned(const std::vector<std::string>& lines) override {
    // The warnings of several calls run together in order: two lines and then one give three
    // entries, with no mark between the calls.
    warned.insert(warned.end(), lines.begin(), lines.end());
  }
  void ConversionFailed(const std::vector<std::string>& lines) override {
    next_.ConversionFailed(lines);
  }
  // Hands out the recording wrapper. With the front end's own display here, a call's status lines
  // and byte counts would bypass the record.
  frontend::CallDisplay& Call() override { return display; }
  void CallSummary(const std::string& destination, const std::string& shown,
                   const std::vector<std::string>& failures) override {
    next_.CallSummary(destination, shown, failures);
  }
  void OrderEnded(const frontend::OrderEnd& end) override { next_.OrderEnded(end); }

  std::vector<frontend::Notice> told;
  std::vector<std::pair<frontend::Source, std::string>> said;
  std::vector<std::pair<uint64_t, uint32_t>> estimated;
  std::vector<std::string> warned;
  RecordingDisplay display;

 private:
  frontend::OrderProgress& next_;
};

// Questions answered as a program without windows answers them, where an
// answer is set; the others asked of the front end.
class FixedQuestions final : public frontend::OrderQuestions {
 public:
  explicit FixedQuestions(frontend::OrderQuestions& next) : next_(next) {}

  frontend::Answer ReplaceEarlierOrder(const std::string& where,
                                       const std::string& listed) override {
    return replace_earlier ? *replace_earlier : next_.ReplaceEarlierOrder(where, listed);
  }
  // This question has no fixed answer to set, so it goes to the front end whatever the fields
  // below hold.
  frontend::Answer SendAnyway(const std::vector<std::string>& failed,
                              const std::vector<std::string>& warned) override {
    return next_.SendAnyway(failed, warned);
  }
  frontend::Answer SendGrown(const std::string& converted, const std::string& documents,
                             const std::string& time) override {
    return send_grown ? *send_grown : next_.SendGrown(converted, documents, time);
  }
  frontend::Answer DeliveryDirectory(const std::string& offered,
                                     const frontend::DirectoryCheck& check) override {
    // With a directory set, the offered one is ignored, but the caller's check still runs on the
    // set one and picks the answer: true gives kNone, false gives kYes.
    if (!directory) return next_.DeliveryDirectory(offered, check);
    return check(*directory) ? frontend::Answer::kNone : frontend::Answer::kYes;
  }

  // An empty field passes its question on to the front end. A set one answers every time it is
  // asked, as it is not used up.
  std::optional<frontend::Answer> replace_earlier, send_grown;
  std::optional<std::string> directory;

 private:
  frontend::OrderQuestions& next_;
};

// The same context reporting to progress and asking questions: every part
// plugged in stays.
inline dispatch::DispatchContext WithFronts(const dispatch::DispatchContext& context,
                                            frontend::OrderProgress& progress,
                                            frontend::OrderQuestions& questions) {
  // Four members come from the given context; the last two are the caller's progress and questions
  // in place of its own.
  dispatch::DispatchContext copy{context.strings,      context.settings, context.comm,
                                 context.destinations, progress,         questions};
  // The members not given in the braces are copied one by one. A member added to DispatchContext
  // needs a line here too, or the copy would keep its default.
  copy.modem_channel = context.modem_channel;
  copy.compression = context.compression;
  copy.header_opener = context.header_opener;
  copy.start_program = context.start_program;
  copy.port_override = context.port_override;
  copy.preflight = context.preflight;
  copy.ghostscript = context.ghostscript;
  copy.preflight_limits = context.preflight_limits;
  copy.recorder = context.recorder;
  copy.copy_opener = context.copy_opener;
  return copy;
}
inline dispatch::DispatchContext WithProgress(const dispatch::DispatchContext& context,
                                              frontend::OrderProgress& progress) {
  return WithFronts(context, progress, context.questions);
}

}  // namespace testing_support
