// Documents converted to PostScript before an order goes, each in a run of
// its own under limits (as the preflight runs Ghostscript): a PDF file by
// Ghostscript's ps2write (a page a slide, the page sizes kept, the fonts
// embedded), a presentation by LibreOffice without its window into PDF
// first, with a profile of its own so that the user's LibreOffice is never
// touched and may be running. Several at once, driven by the caller's
// waits so that a status window stays alive and Cancel ends them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/limited_program.h"
#include "preview/office.h"

namespace convert {

struct ConversionTools {
  std::string ghostscript;  // empty: not installed
  std::string office;       // soffice; empty: not installed
  std::string pdftops;      // poppler's; empty: not installed
  std::string pdfinfo;      // poppler's too
};
ConversionTools FindConversionTools();

struct ConversionLimits {
  platform::ProgramLimits ghostscript;  // as the preflight's, its seconds a page
  platform::ProgramLimits office = preview::kOfficeLimits;
};

struct Converted {
  bool done = false;
  std::string postscript;  // the file to send, in the output directory
  std::string reason;      // why it failed, in the customer's words
  std::string detail;      // the converter's own line about it, if any
  // What a presentation links to outside itself: left out of its slides.
  std::vector<std::string> linked;
};

class Conversions {
 public:
  // documents: the customer's files (each a PDF file or a presentation);
  // the PostScript goes into output_directory, one subdirectory a file.
  Conversions(std::vector<std::string> documents, std::string output_directory,
              ConversionTools tools, ConversionLimits limits, int at_once);
  ~Conversions();

  // Starts what may start and takes what ended, waiting at most wait_ms;
  // true once every document is converted or failed.
  bool Step(int wait_ms);
  void Cancel();

  // A document being made into PostScript: the pages written of its pages.
  struct Progress {
    size_t index;
    int page, pages;
  };
  std::vector<Progress> progress() const;

  size_t finished() const { return finished_; }
  size_t total() const { return documents_.size(); }
  const std::vector<Converted>& results() const { return results_; }

 private:
  struct Running;
  void Start(size_t index);
  // The document failed for the reason: it is finished.
  void Fail(size_t index, std::string reason, std::string detail = {});
  // The run's next stage, or its result once it has none.
  void Advance(Running& running);
  void StartFacts(Running& running);
  void StartPostScript(Running& running, bool rasterized);
  // Draws the pages compared of the PDF file, or of the PostScript made.
  void StartDrawing(Running& running, bool of_postscript);
  // The PostScript made is the document's result.
  void Finish(Running& running, const std::string& postscript);
  // Why the PostScript made cannot be sent (detail: the converter's line);
  // nullopt when it can.
  std::optional<std::string> WhyNoPostScript(Running& running, std::string& detail) const;

  std::vector<std::string> documents_;
  std::string output_directory_;
  ConversionTools tools_;
  ConversionLimits limits_;
  int at_once_;
  std::vector<Converted> results_;
  std::vector<std::unique_ptr<Running>> running_;
  size_t next_ = 0;
  size_t finished_ = 0;
};

// The name the converted file goes by: the document's, with ".ps" after it.
std::string ConvertedName(const std::string& document);

}  // namespace convert
