/*
 * Checks how a print job gets its place on disk. The job's first bytes tell its kind, the kind
 * gives the extension put on the cleaned title, and a number from 2 upwards goes in brackets
 * before that extension. The directory is worked out apart from the name, from the home directory
 * and a configured path that may be empty.
 */
#include "printing/print_job.h"

#include <gtest/gtest.h>

#include "base/print_directory.h"

namespace printing {
namespace {

// A job's title becomes a name no directory, control character or hidden
// file can come of, with the printed kind's extension.
TEST(PrintJobTest, ATitleBecomesASafeName) {
  struct Case {
    const char* title;
    PrintedKind kind;
    std::string name;
  };
  const Case cases[] = {
      {"Quarterly review", PrintedKind::kPdf, "Quarterly review.pdf"},
      {"Quarterly review.odp", PrintedKind::kPdf, "Quarterly review.pdf"},
      {"talk.PDF", PrintedKind::kPostScript, "talk.ps"},
      {"/home/jo/../etc/passwd", PrintedKind::kPdf, "passwd.pdf"},
      {"..", PrintedKind::kPdf, "Printed slides.pdf"},
      {".hidden", PrintedKind::kPdf, "hidden.pdf"},
      {"a\nb\x1b[2Jc", PrintedKind::kPdf, "a b [2Jc.pdf"},
      {"", PrintedKind::kPostScript, "Printed slides.ps"},
      {"   ", PrintedKind::kPdf, "Printed slides.pdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameFor(c.title, c.kind), c.name) << c.title;
  // A long title is cut at a character's start, never inside one.
  std::string name = FileNameFor(std::string(119, 'x') + "\xc3\xa9\xc3\xa9", PrintedKind::kPdf);
  // The first two-byte character would fill bytes 120 and 121; it is dropped whole, and 119 bytes
  // remain before the extension.
  EXPECT_EQ(name, std::string(119, 'x') + ".pdf");
}

TEST(PrintJobTest, AJobIsPdfPostScriptOrRefused) {
  EXPECT_EQ(KindOfPrint("%PDF-1.7\n"), PrintedKind::kPdf);
  EXPECT_EQ(KindOfPrint("%!PS-Adobe-3.0\n"), PrintedKind::kPostScript);
  // One leading \x04 byte does not hide the PostScript start.
  EXPECT_EQ(KindOfPrint("\x04%!PS"), PrintedKind::kPostScript);
  EXPECT_EQ(KindOfPrint("\x1b%-12345X@PJL"), PrintedKind::kOther);
  EXPECT_EQ(NumberedName("Quarterly review.pdf", 1), "Quarterly review.pdf");
  EXPECT_EQ(NumberedName("Quarterly review.pdf", 2), "Quarterly review (2).pdf");
}

TEST(PrintJobTest, ThePrintDirectoryIsTheProfilesOrZukora) {
  EXPECT_EQ(shell::PrintDirectoryFrom("/home/jo", ""), "/home/jo/Zukora/");
  EXPECT_EQ(shell::PrintDirectoryFrom("/home/jo/", "~/Slides/printed"), "/home/jo/Slides/printed/");
  // An absolute path ignores the home directory.
  EXPECT_EQ(shell::PrintDirectoryFrom("/home/jo", "/srv/slides"), "/srv/slides/");
  EXPECT_EQ(shell::PrintDirectoryFrom("/home/jo", "~"), "/home/jo/");
}

}  // namespace
}  // namespace printing
