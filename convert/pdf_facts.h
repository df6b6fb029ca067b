// What poppler's pdfinfo tells of a PDF file before it is converted: how
// many pages it has (read from the file's page tree, at once however many),
// and whether it needs a password.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace convert {

struct PdfFacts {
  int pages = -1;  // -1: not told (the file could not be read as PDF)
  bool needs_password = false;
  std::string error;  // its first error line, as plain text

  // Takes one line of pdfinfo's output.
  void Take(std::string_view line);
};

// pdfinfo's arguments (the file is the run's input).
std::vector<std::string> PdfFactsArguments(const std::string& pdfinfo);

}  // namespace convert
