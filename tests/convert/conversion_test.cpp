// Documents made at test time by real tools (a PDF of pages of three sizes
// from Ghostscript's pdfwrite, an .odp and a .pptx that LibreOffice makes of
// it) converted as an order converts them.
#include "convert/conversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "preview/ghostscript.h"
#include "preview/preview_renderer.h"
#include "tests/support/temp_directory.h"

namespace convert {
namespace {

namespace fs = std::filesystem;

// What a command printed on its standard output and error.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
    ::pclose(pipe);
  }
  return text;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pages Ghostscript renders of a file, with their sizes ("0 0 720 480").
std::vector<std::string> PageBoxes(const std::string& path) {
  std::string listing = Output("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox -f '" + path + "'");
  std::vector<std::string> boxes;
  size_t at = 0;
  while ((at = listing.find("%%BoundingBox: ", at)) != std::string::npos) {
    at += 15;
    boxes.push_back(listing.substr(at, listing.find('\n', at) - at));
  }
  return boxes;
}

class ConversionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    documents_ = new testing_support::TempDirectory();
    // Three slides of three shapes (3:2, 4:3 and a letter page), each filled
    // to its edges so that its drawing's box is its page's.
    std::string pages;
    for (const char* size : {"720 480", "720 540", "612 792"})
      pages += "<< /PageSize [" + std::string(size) +
               "] >> setpagedevice 0.9 setgray clippath fill 0 setgray /Helvetica findfont 40 "
               "scalefont setfont 72 100 moveto "
               "(Slide) show 72 72 300 20 rectfill showpage ";
    Output("cd '" + documents_->path() + "' && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite " +
           "-o deck.pdf -c '" + pages + "'");
    // Impress takes the PDF as slides; the .pptx is made of the .odp.
    std::string office =
        "soffice --headless -env:UserInstallation=file://" + documents_->File("profile") + " ";
    std::string into = " --outdir '" + documents_->path() + "' ";
    Output("cd '" + documents_->path() + "' && " + office +
           "--infilter=impress_pdf_import --convert-to odp" + into + "deck.pdf && " + office +
           "--convert-to pptx" + into + "deck.odp");
  }
  static void TearDownTestSuite() { delete documents_; }

  // Converts the documents; their results.
  std::vector<Converted> Convert(const std::vector<std::string>& documents,
                                 ConversionTools tools = FindConversionTools()) {
    Conversions conversions(documents, output_.path(), tools, {}, 2);
    while (!conversions.Step(100)) {
    }
    EXPECT_EQ(conversions.finished(), documents.size());
    return conversions.results();
  }
  static std::string Document(const char* name) { return documents_->File(name); }

  static testing_support::TempDirectory* documents_;
  testing_support::TempDirectory output_;
};

testing_support::TempDirectory* ConversionTest::documents_ = nullptr;

TEST_F(ConversionTest, DocumentsBecomePostScriptOfTheirPagesAndSizesUnchanged) {
  const int expected[3][2] = {{720, 480}, {720, 540}, {612, 792}};
  ASSERT_EQ(PageBoxes(Document("deck.pdf")).size(), 3u) << "no PDF was made";
  ASSERT_TRUE(fs::exists(Document("deck.pptx")))
      << "LibreOffice made no presentation (Debian package libreoffice-impress-nogui)";
  std::vector<std::string> documents = {Document("deck.pdf"), Document("deck.odp"),
                                        Document("deck.pptx")};
  std::vector<std::string> before;
  for (const std::string& document : documents) before.push_back(Bytes(document));
  std::vector<Converted> results = Convert(documents);
  for (size_t k = 0; k < documents.size(); ++k) {
    const Converted& result = results[k];
    ASSERT_TRUE(result.done) << documents[k] << ": " << result.reason;
    EXPECT_EQ(fs::path(result.postscript).filename(),
              fs::path(documents[k]).filename().string() + ".ps");
    EXPECT_EQ(Bytes(result.postscript).substr(0, 4), "%!PS");
    std::vector<std::string> boxes = PageBoxes(result.postscript);
    ASSERT_EQ(boxes.size(), 3u) << documents[k];
    // The PDF's pages keep their sizes (the drawing's box, rounded out a point).
    for (size_t page = 0; k == 0 && page < boxes.size(); ++page) {
      int llx = 0, lly = 0, urx = 0, ury = 0;
      ASSERT_EQ(std::sscanf(boxes[page].c_str(), "%d %d %d %d", &llx, &lly, &urx, &ury), 4);
      EXPECT_NEAR(urx - llx, expected[page][0], 2) << boxes[page];
      EXPECT_NEAR(ury - lly, expected[page][1], 2) << boxes[page];
    }
    EXPECT_TRUE(Bytes(documents[k]) == before[k]) << "the customer's file changed";
  }
}

// What cannot be converted says why, naming the tool or package it needs.
TEST_F(ConversionTest, AFailureSaysWhyAndAMissingConverterNamesItsPackage) {
  output_.Write("broken.pdf", "%PDF-1.4\nnot a PDF at all\n");
  struct Case {
    std::string document;
    ConversionTools tools;
    std::string reason;
  } cases[] = {
      {output_.File("broken.pdf"), FindConversionTools(), "Ghostscript could not convert it"},
      {Document("deck.odp"), {FindConversionTools().ghostscript, ""}, "libreoffice-impress-nogui"},
      {Document("deck.pdf"), {"", ""}, "Debian package ghostscript"},
      {output_.File("missing.pdf"), FindConversionTools(), "it cannot be read"},
  };
  for (const Case& c : cases) {
    std::vector<Converted> results = Convert({c.document}, c.tools);
    EXPECT_FALSE(results[0].done) << c.document;
    EXPECT_NE(results[0].reason.find(c.reason), std::string::npos) << results[0].reason;
  }
}

// The preview draws a document's first page as an order would send it: a
// PDF file by Ghostscript, a presentation through LibreOffice first.
TEST_F(ConversionTest, ThePreviewDrawsADocumentsFirstPage) {
  auto draw = [](preview::PreviewRenderer& renderer, const std::string& path) {
    renderer.Request(path);
    for (;;)
      if (auto shown = renderer.Poll()) return *shown;
  };
  preview::PreviewRenderer renderer(preview::FindGhostscript(), 36, {});
  for (const char* name : {"deck.pdf", "deck.odp"}) {
    preview::PreviewRenderer::Shown shown = draw(renderer, Document(name));
    EXPECT_EQ(shown.picture.substr(0, 4), "\x89PNG") << name << ": " << shown.reason;
  }
  preview::PreviewRenderer without_office(preview::FindGhostscript(), 36, {}, "");
  preview::PreviewRenderer::Shown shown = draw(without_office, Document("deck.pptx"));
  EXPECT_TRUE(shown.picture.empty());
  EXPECT_NE(shown.reason.find("libreoffice-impress-nogui"), std::string::npos) << shown.reason;
}

}  // namespace
}  // namespace convert
