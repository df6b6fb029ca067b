// Documents made at test time by real tools (a PDF of pages of three sizes
// from Ghostscript's pdfwrite, an .odp and a .pptx that LibreOffice makes of
// it) converted as an order converts them.
#include "convert/conversion.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "convert/page_counter.h"
#include "convert/page_pictures.h"
#include "preview/ghostscript.h"
#include "preview/preview_renderer.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/pdf_file.h"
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
                                 ConversionTools tools = FindConversionTools(),
                                 ConversionLimits limits = {}) {
    Conversions conversions(documents, output_.path(), tools, limits, 2);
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

// What cannot be converted says why in words a customer understands,
// naming the tool or package it needs or the limit that ended it; the
// converter's own line goes with it.
TEST_F(ConversionTest, AFailureSaysWhyAndAMissingConverterNamesItsPackage) {
  output_.Write("broken.pdf", "%PDF-1.4\nnot a PDF at all\n");
  output_.Write("empty.pdf", "");
  std::string deck = Bytes(Document("deck.pdf"));
  output_.Write("cut.pdf", deck.substr(0, deck.size() * 2 / 3));
  Output("cd '" + output_.path() + "' && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite " +
         "-sOwnerPassword=owner -sUserPassword=user -o locked.pdf -c showpage");
  ConversionLimits no_time;
  no_time.office.seconds = 0;
  ConversionTools without_poppler = FindConversionTools();
  without_poppler.pdftops.clear();
  struct Case {
    std::string document;
    ConversionTools tools;
    std::string reason;
    ConversionLimits limits = {};
  } cases[] = {
      {output_.File("broken.pdf"), FindConversionTools(),
       "it is damaged: no page of it could be read"},
      {output_.File("cut.pdf"), FindConversionTools(), "it is damaged"},
      {output_.File("empty.pdf"), FindConversionTools(), "it is empty"},
      {output_.File("locked.pdf"), FindConversionTools(),
       "it is protected by a password: open it and save it without one"},
      {Document("deck.odp"), {FindConversionTools().ghostscript, ""}, "libreoffice-impress-nogui"},
      {Document("deck.pdf"), {"", ""}, "Debian package ghostscript"},
      {Document("deck.pdf"), without_poppler, "Debian package poppler-utils"},
      {output_.File("missing.pdf"), FindConversionTools(), "it cannot be read"},
      {Document("deck.odp"), FindConversionTools(),
       "LibreOffice did not convert it within 0 s of processor time", no_time},
  };
  for (const Case& c : cases) {
    std::vector<Converted> results = Convert({c.document}, c.tools, c.limits);
    EXPECT_FALSE(results[0].done) << c.document;
    EXPECT_NE(results[0].reason.find(c.reason), std::string::npos)
        << c.document << ": " << results[0].reason << " (" << results[0].detail << ")";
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

// The pages of a PostScript file as it grows are counted once each, a page
// comment cut between two looks too; two conversions' pages that differ
// are named.
TEST(PageCounterTest, CountsPagesAsTheFileGrowsAndNamesThoseThatDiffer) {
  testing_support::TempDirectory dir;
  PageCounter counter(dir.File("out.ps"));
  EXPECT_EQ(counter.Look(), 0);  // not there yet
  std::ofstream out(dir.File("out.ps"), std::ios::binary);
  for (const char* piece :
       {"%!PS\n%%Pages: 3\n%%Page: 1 1\nA\n%%Pa", "ge: 2 2\nB\n", "%%Page: 3 3\nA\n%%EOF\n"}) {
    out << piece << std::flush;
    counter.Look();
  }
  EXPECT_EQ(counter.pages(), 3);
  PageCounter again(dir.File("out.ps"));
  again.Look();
  EXPECT_EQ(again.fingerprints(), counter.fingerprints());
  std::vector<uint64_t> other = counter.fingerprints();
  other[1] ^= 1;
  EXPECT_EQ(DifferingPages(counter.fingerprints(), other), std::vector<int>{2});
  EXPECT_EQ(DifferingPages(counter.fingerprints(), {other[0]}), (std::vector<int>{2, 3}));
}

// LibreOffice's runs side by side take no more address space together than
// the machine has, each at least what a deck needs and at most the ceiling;
// where the memory is not known, the ceiling and a run a processor.
TEST(OfficeShareTest, RunsSideBySideShareTheMachinesMemory) {
  constexpr uint64_t kGb = uint64_t{1} << 30;
  struct Case {
    uint64_t memory;
    int processors, at_once;
    uint64_t each;
  } cases[] = {
      {64 * kGb, 8, 8, 8 * kGb}, {16 * kGb, 8, 8, 2 * kGb}, {24 * kGb, 8, 8, 3 * kGb},
      {8 * kGb, 8, 4, 2 * kGb},  {1 * kGb, 2, 1, 2 * kGb},  {0, 4, 4, 8 * kGb},
  };
  for (const Case& c : cases) {
    preview::OfficeShare share = preview::ShareOfMachine(c.memory, c.processors);
    EXPECT_EQ(share.at_once, c.at_once) << c.memory / kGb << " GB";
    EXPECT_EQ(share.limits.memory_bytes, c.each) << c.memory / kGb << " GB";
    EXPECT_EQ(share.limits.seconds, preview::kOfficeLimits.seconds);
  }
}

// A file's pages as Ghostscript draws them at dpi.
std::vector<Picture> DrawnPages(const std::string& path, int dpi) {
  return ReadPictures(Output("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r" +
                             std::to_string(dpi) + " -dTextAlphaBits=4 -dGraphicsAlphaBits=4 " +
                             "-o - -f '" + path + "' 2>/dev/null"));
}

// The pure red pixels of a file's pages drawn at 20 dpi: the linked
// picture's colour, which nothing else on the slides has.
size_t RedPixels(const std::string& path) {
  size_t red = 0;
  for (const Picture& page : DrawnPages(path, 20))
    for (size_t at = 0; at + 2 < page.pixels.size(); at += 3)
      if (static_cast<unsigned char>(page.pixels[at]) > 200 &&
          static_cast<unsigned char>(page.pixels[at + 1]) < 60 &&
          static_cast<unsigned char>(page.pixels[at + 2]) < 60)
        ++red;
  return red;
}

// The largest share of a page's pixels that differ by more than a tenth of
// a channel between two files drawn at 50 dpi; 1 where their pages differ
// in number or size.
double MostDifferingShare(const std::string& first, const std::string& second) {
  std::vector<Picture> a = DrawnPages(first, 50), b = DrawnPages(second, 50);
  if (a.empty() || a.size() != b.size()) return 1;
  double most = 0;
  for (size_t page = 0; page < a.size(); ++page) {
    if (a[page].width != b[page].width || a[page].height != b[page].height) return 1;
    size_t differing = 0;
    for (size_t at = 0; at < a[page].pixels.size(); ++at)
      if (std::abs(static_cast<unsigned char>(a[page].pixels[at]) -
                   static_cast<unsigned char>(b[page].pixels[at])) > 25)
        ++differing;
    most =
        std::max(most, static_cast<double>(differing) / static_cast<double>(a[page].pixels.size()));
  }
  return most;
}

// Whether a file's pages show text as text: drawn without it (Ghostscript's
// -dFILTERTEXT), they look otherwise; text drawn as a picture stays.
bool HasText(const std::string& path) {
  std::string drawn = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r50 -o - ";
  return Output(drawn + "'" + path + "'") != Output(drawn + "-dFILTERTEXT '" + path + "'");
}

// An .odp of one slide showing a picture at reference (a picture of the
// package's own, Pictures/..., is picture, copied in) with a line of text
// under it; the text a hyperlink where linked.
void WriteOdp(testing_support::TempDirectory& dir, const std::string& name,
              const std::string& reference, const std::string& text, bool linked,
              const std::string& picture = {}) {
  const std::string work = name + ".parts";
  fs::create_directories(dir.File(work + "/META-INF"));
  fs::create_directories(dir.File(work + "/Pictures"));
  if (!picture.empty()) fs::copy_file(picture, dir.File(work + "/" + reference));
  dir.Write(work + "/mimetype", "application/vnd.oasis.opendocument.presentation");
  dir.Write(work + "/META-INF/manifest.xml",
            R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.presentation"/>
<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
)" +
                (picture.empty() ? std::string()
                                 : "<manifest:file-entry manifest:full-path=\"" + reference +
                                       "\" manifest:media-type=\"image/png\"/>\n") +
                "</manifest:manifest>");
  const std::string line =
      linked ? "<text:a xlink:href=\"https://example.com/\">" + text + "</text:a>" : text;
  dir.Write(work + "/content.xml",
            R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">
<office:body><office:presentation><draw:page draw:name="one">
<draw:frame svg:x="2cm" svg:y="2cm" svg:width="10cm" svg:height="10cm"><draw:image xlink:href=")" +
                reference +
                R"(" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>
<draw:frame svg:x="2cm" svg:y="14cm" svg:width="20cm" svg:height="2cm"><draw:text-box><text:p>)" +
                line + R"(</text:p></draw:text-box></draw:frame>
</draw:page></office:presentation></office:body></office:document-content>)");
  Output("cd '" + dir.File(work) + "' && zip -q -X -0 ../" + name +
         " mimetype && zip -q -X -r ../" + name + " content.xml META-INF Pictures");
}

void WriteLinkingOdp(testing_support::TempDirectory& dir, const std::string& name,
                     const std::string& reference) {
  WriteOdp(dir, name, reference, "A hyperlink is no content", true);
}

// A document from someone else that links a picture on a web server or in
// the user's files: LibreOffice never fetches it (no connection reaches the
// server, converting or previewing), the PostScript holds no picture, and
// the result names what was left out; a hyperlink is not named.
TEST_F(ConversionTest, LinkedContentIsNeverFetchedAndIsNamed) {
  testing_support::LoopbackListener server;
  testing_support::TempDirectory dir;
  // A picture of the user's, and a drawing that holds one.
  Output("cd '" + dir.path() + "' && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r20 " +
         "-o picture.png -c '1 0 0 setrgbcolor clippath fill showpage'");
  std::string png = Bytes(dir.File("picture.png"));
  ASSERT_EQ(png.substr(0, 4), "\x89PNG") << "Ghostscript made no picture";
  std::string encoded = Output("base64 -w0 '" + dir.File("picture.png") + "'");
  dir.Write(
      "drawing.svg",
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="200"><image width="200" height="200" xlink:href="data:image/png;base64,)" +
          encoded + R"("/></svg>)");
  const std::string web = "http://127.0.0.1:" + std::to_string(server.port()) + "/picture.png";
  const std::string local = "file://" + dir.File("picture.png");
  const std::string drawing = "file://" + dir.File("drawing.svg");
  WriteLinkingOdp(dir, "web.odp", web);
  WriteLinkingOdp(dir, "local.odp", local);
  WriteLinkingOdp(dir, "drawing.odp", drawing);
  // The same picture in a .pptx, linked by an external relationship.
  Output("cd '" + dir.path() + "' && " + "soffice --headless -env:UserInstallation=file://" +
         dir.File("profile") +
         " --convert-to pptx local.odp >/dev/null && mkdir pptx && cd pptx && " +
         "unzip -q ../local.pptx && sed -i 's|Target=\"../media/[^\"]*\"|Target=\"" + web +
         "\" TargetMode=\"External\"|' ppt/slides/_rels/slide1.xml.rels && " +
         "sed -i 's|r:embed=|r:link=|' ppt/slides/slide1.xml && rm -r ppt/media && " +
         "zip -q -X -r ../web.pptx .");
  ASSERT_NE(Bytes(dir.File("pptx/ppt/slides/_rels/slide1.xml.rels")).find("External"),
            std::string::npos)
      << "no linking .pptx was made";

  struct Case {
    const char* document;
    std::string linked;
  } cases[] = {{"web.odp", web}, {"local.odp", local}, {"drawing.odp", drawing}, {"web.pptx", web}};
  std::vector<std::string> documents;
  for (const Case& c : cases) documents.push_back(dir.File(c.document));
  std::vector<Converted> results = Convert(documents);
  for (size_t k = 0; k < documents.size(); ++k) {
    SCOPED_TRACE(cases[k].document);
    ASSERT_TRUE(results[k].done) << results[k].reason;
    EXPECT_EQ(results[k].linked, std::vector<std::string>{cases[k].linked});
    EXPECT_EQ(RedPixels(results[k].postscript), 0u) << "the picture was sent";
  }
  EXPECT_FALSE(server.Connected()) << "a conversion fetched the picture";

  preview::PreviewRenderer renderer(preview::FindGhostscript(), 36, {});
  renderer.Request(dir.File("web.odp"));
  while (!renderer.Poll()) {
  }
  EXPECT_FALSE(server.Connected()) << "the preview fetched the picture";
}

// Transparency as the document shows it: a deck with a picture that has an
// alpha channel goes as PostScript of a few times its PDF's size, its text
// still text, its pages as LibreOffice's own PDF draws them (at 50 dpi,
// within anti-aliasing); a shape drawn
// half transparent over another, which PostScript cannot show, is drawn as
// a picture of what the PDF file shows.
TEST_F(ConversionTest, TransparencyIsShownAsTheDocumentShowsIt) {
  testing_support::TempDirectory dir;
  Output("cd '" + dir.path() + "' && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pngalpha -r72 " +
         "-g400x300 -o alpha.png -c '1 0 0 setrgbcolor 200 150 100 0 360 arc fill showpage'");
  WriteOdp(dir, "alpha.odp", "Pictures/alpha.png", "This line stays text", false,
           dir.File("alpha.png"));
  Output("cd '" + dir.path() + "' && soffice --headless -env:UserInstallation=file://" +
         dir.File("profile") + " --convert-to pdf alpha.odp");
  ASSERT_TRUE(fs::exists(dir.File("alpha.pdf"))) << "LibreOffice made no PDF of the deck";
  dir.Write(
      "translucent.pdf",
      testing_support::PdfOf("<< /ExtGState << /Half << /ca 0.5 >> >> >>",
                             "1 0 0 rg 20 20 200 200 re f /Half gs 0 0 1 rg 120 80 200 200 re f"));

  std::vector<Converted> results = Convert({dir.File("alpha.odp"), dir.File("translucent.pdf")});
  ASSERT_TRUE(results[0].done && results[1].done) << results[0].reason << results[1].reason;
  const std::string deck = results[0].postscript;
  EXPECT_LT(fs::file_size(deck), 4 * fs::file_size(dir.File("alpha.pdf")));
  EXPECT_TRUE(HasText(deck)) << "the slide's text went as a picture";
  EXPECT_LT(MostDifferingShare(deck, dir.File("alpha.pdf")), 0.015);
  EXPECT_LT(MostDifferingShare(results[1].postscript, dir.File("translucent.pdf")), 0.015);
}

}  // namespace
}  // namespace convert
