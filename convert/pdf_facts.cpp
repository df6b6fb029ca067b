/*
 * Builds pdfinfo's command line and picks the facts out of its output, handed to Take one line at
 * a time.
 */
#include "convert/pdf_facts.h"

#include <cstdio>

#include "platform/limited_program.h"
#include "preview/ghostscript.h"

namespace convert {

void PdfFacts::Take(std::string_view line) {
  int count = 0;
  if (line.starts_with("Pages:") &&
      std::sscanf(std::string(line).c_str(), "Pages: %d", &count) == 1)
    pages = count;
  if (line.find("Incorrect password") != std::string_view::npos) needs_password = true;
  // Not an else: "Command Line Error: Incorrect password" sets both needs_password and error.
  if (error.empty() && line.find("Error") != std::string_view::npos)
    error = preview::PlainLine(line, 160);
}

std::vector<std::string> PdfFactsArguments(const std::string& pdfinfo) {
  return {pdfinfo, platform::kLimitedInputName};
}

}  // namespace convert
