// What a file is by its name, and which files the list shows for each
// choice of Switch File Type.
#include "base/document_kind.h"

#include <gtest/gtest.h>

#include "base/settings.h"

namespace shell {
namespace {

// The extension decides, in either letter case, and whatever is not recognised counts as
// PostScript. The last two names guard the search for the dot: "pdf" alone has no extension, and a
// dot in a directory's name does not belong to the file.
TEST(DocumentKindTest, TheNameTellsWhatIsConverted) {
  struct Case {
    const char* name;
    DocumentKind kind;
  } cases[] = {
      {"talk.pdf", DocumentKind::kPdf},          {"TALK.PDF", DocumentKind::kPdf},
      {"deck.odp", DocumentKind::kPresentation}, {"deck.PPTX", DocumentKind::kPresentation},
      {"old.ppt", DocumentKind::kPresentation},  {"mac.key", DocumentKind::kPresentation},
      {"slide.cps", DocumentKind::kPostScript},  {"slide.ps", DocumentKind::kPostScript},
      {"pdf", DocumentKind::kPostScript},        {"dir.pdf/slide", DocumentKind::kPostScript}};
  for (const Case& c : cases) EXPECT_EQ(KindOfDocument(c.name), c.kind) << c.name;
}

// Each name starts with its own letter, so the letters collected show exactly which files were
// listed. The extension is set in capitals and must still match "a.cps". Showing documents adds
// the other convertible types but not "f.txt"; showing all files needs no second flag.
TEST(DocumentKindTest, EachFileTypeChoiceListsItsFiles) {
  const char* names[] = {"a.cps", "b.ps", "c.eps", "d.pdf", "e.odp", "f.txt"};
  struct Case {
    bool all, documents;
    const char* listed;  // a letter a file
  } cases[] = {{false, false, "a"}, {false, true, "abcde"}, {true, false, "abcdef"}};
  for (const Case& c : cases) {
    Settings settings;
    settings.postscript_extension = "CPS";
    settings.show_all_files = c.all;
    settings.show_documents = c.documents;
    std::string listed;
    for (const char* name : names)
      if (ListsFile(settings, name)) listed += name[0];
    EXPECT_EQ(listed, c.listed) << c.all << c.documents;
  }
}

}  // namespace
}  // namespace shell
