// conversion_benchmark [pages]: a PDF file of 40 pages (unless told) and a
// presentation of as many slides made of it, converted to PostScript as an
// order converts them, beside the bare tools on the same files: poppler's
// pdftops -level3, and soffice --convert-to pdf then pdftops. Medians of 3;
// our LibreOffice runs with a fresh profile of its own each time, so its
// first start is shown apart (the bare soffice's first run, with a new
// profile). Then a deck of slides with a transparent picture each: the
// sizes of the deck, of LibreOffice's PDF of it, of our PostScript and of
// Ghostscript's ps2write's, which draws every such page as a picture.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "convert/conversion.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "usage: conversion_benchmark [pages]\n"
    "Converts a PDF file of that many pages (40 by default) and a presentation made of\n"
    "it to PostScript as tozuk send does, beside bare pdftops -level3 and bare\n"
    "soffice --convert-to pdf (medians of 3), then tells the sizes of a deck with\n"
    "transparent pictures made into PostScript.\n";

// Takes its own copy, as it sorts. The list must not be empty; with three values the result is the
// one at index 1, and an even count gives the upper of the two middle values.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Wall time by a clock that is never set back. A failed run gives -1, which no real time can be,
// so callers test for a negative value.
double Timed(const std::function<bool()>& run) {
  Clock::time_point start = Clock::now();
  if (!run()) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The first failure ends the series and is the result, so a median never rests on fewer than three
// good runs.
double MedianOfThree(const std::function<bool()>& run) {
  std::vector<double> times;
  for (int k = 0; k < 3; ++k) {
    double seconds = Timed(run);
    if (seconds < 0) return -1;
    times.push_back(seconds);
  }
  return Median(times);
}

// The parentheses make the redirection cover the whole command, so a chain joined by && is
// silenced throughout. Only exit status 0 counts as success.
bool Shell(const std::string& command) {
  return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

// Lets a path with spaces reach a tool as one argument.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Pages of text and shapes, 3:2, as slides are.
bool MakePdf(const fs::path& pdf, int pages) {
  // 720 by 480 points, which is the 3:2 of a slide.
  std::string program = "<< /PageSize [720 480] >> setpagedevice ";
  for (int page = 1; page <= pages; ++page) {
    // The background is filled first, since later marks paint over earlier ones.
    program +=
        "0.9 0.9 1 setrgbcolor clippath fill 0 setgray /Helvetica-Bold findfont 36 "
        "scalefont setfont 60 400 moveto (Slide " +
        std::to_string(page) + ") show /Times-Roman findfont 16 scalefont setfont ";
    // Twelve lines, 22 points apart: the baselines run from 350 down to 350 - 11 * 22 = 108.
    for (int line = 0; line < 12; ++line)
      program += "60 " + std::to_string(350 - line * 22) + " moveto (Quarterly results, region " +
                 std::to_string(line) + ": revenue up, costs down, outlook steady.) show ";
    // Without newpath the arc would be joined by a line to the point where the last text ended.
    program += "newpath 600 120 50 0 360 arc 0.2 setgray fill showpage ";
  }
  fs::path source = pdf.parent_path() / "slides.ps";
  std::FILE* file = std::fopen(source.c_str(), "w");
  if (file == nullptr) return false;
  std::fputs(("%!PS\n" + program + "\n").c_str(), file);
  std::fclose(file);
  return Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o " + Quoted(pdf) + " " +
               Quoted(source));
}

// The PostScript of one conversion as an order makes it; empty when it failed.
std::string ConvertedOnce(const fs::path& document, const fs::path& work) {
  // Cleared before each run so that nothing left by the run before can be reused or taken for this
  // result. A PostScript file made there lasts only until the next call.
  fs::remove_all(work / "ours");
  fs::create_directories(work / "ours");
  convert::Conversions conversions({document.string()}, (work / "ours").string(),
                                   convert::FindConversionTools(), {}, 1);
  // Step is called until it says the work is over; the results are read only after that.
  while (!conversions.Step(50)) {
  }
  // One document was given, so its result is the first. The string is the path of the PostScript
  // file, as main uses it to ask for the size.
  return conversions.results()[0].done ? conversions.results()[0].postscript : "";
}

// The time covers all of ConvertedOnce: clearing the directory and finding the tools as well as
// the conversion.
double Ours(const fs::path& document, const fs::path& work) {
  return MedianOfThree([&] { return !ConvertedOnce(document, work).empty(); });
}

// A deck of slides, each with a picture that has an alpha channel (a disc on
// a transparent ground) and a line of text, as an .odp.
bool MakeTransparentDeck(const fs::path& deck, int slides) {
  fs::path parts = deck.parent_path() / "deck-parts";
  fs::create_directories(parts / "META-INF");
  fs::create_directories(parts / "Pictures");
  std::string pages;
  // Every slide refers to the same picture, so the deck holds it once however many slides there
  // are.
  for (int slide = 1; slide <= slides; ++slide)
    pages += "<draw:page draw:name=\"p" + std::to_string(slide) +
             "\"><draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"12cm\" svg:height=\"9cm\">"
             "<draw:image xlink:href=\"Pictures/disc.png\"/></draw:frame><draw:frame "
             "svg:x=\"2cm\" svg:y=\"12cm\" svg:width=\"20cm\" svg:height=\"3cm\"><draw:text-box>"
             "<text:p>Slide " +
             std::to_string(slide) +
             ": text that stays text</text:p></draw:text-box></draw:frame></draw:page>";
  // The result of fclose counts because text may still be buffered until then, and a full disk can
  // show itself only at that point.
  auto write = [&](const fs::path& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    std::fputs(text.c_str(), file);
    return std::fclose(file) == 0;
  };
  const std::string ns =
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"";
  const std::string entry = "<manifest:file-entry manifest:full-path=";
  // The chain stops at the first failure. The picture is 400 by 300 pixels with a disc of radius
  // 100 in its middle, leaving the rest transparent. The mimetype goes into the archive first and
  // uncompressed, as the OpenDocument package format asks; the second zip adds the other parts to
  // the same archive. The deck's path must be absolute, because the command changes directory
  // before using it.
  return write(parts / "mimetype", "application/vnd.oasis.opendocument.presentation") &&
         write(parts / "content.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + ns +
                   " office:version=\"1.2\"><office:body><office:presentation>" + pages +
                   "</office:presentation></office:body></office:document-content>") &&
         write(
             parts / "META-INF" / "manifest.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
             "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
             "manifest:version=\"1.2\">" +
                 entry +
                 "\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.presentation\"/>" +
                 entry + "\"content.xml\" manifest:media-type=\"text/xml\"/>" + entry +
                 "\"Pictures/disc.png\" manifest:media-type=\"image/png\"/></manifest:manifest>") &&
         Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pngalpha -r72 -g400x300 -o " +
               Quoted(parts / "Pictures" / "disc.png") +
               " -c '1 0 0 setrgbcolor 200 150 100 0 360 arc fill showpage'") &&
         Shell("cd " + Quoted(parts) + " && zip -q -X -0 " + Quoted(deck) +
               " mimetype && zip -q -X -r " + Quoted(deck) + " content.xml META-INF Pictures");
}

}  // namespace

// Makes the documents, times our conversion and the bare tools one after the other, then compares
// sizes. Returns 2 for a wrong argument, and 1 when a tool is absent, the documents cannot be made
// or one of our own conversions fails.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  int pages = 40;
  // The number must take up the whole argument: "40x" stops at the x and is refused, as are "0",
  // "-5" and a second argument.
  if (args.size() > 1 ||
      (args.size() == 1 &&
       (std::from_chars(args[0].data(), args[0].data() + args[0].size(), pages).ptr !=
            args[0].data() + args[0].size() ||
        pages < 1))) {
    std::fprintf(stderr, "conversion_benchmark: %s is not a number of pages\n%s",
                 args.empty() ? "" : args[0].c_str(), kUsage);
    return 2;
  }
  // Checked before anything is written, so this exit has nothing to remove.
  if (platform::FindOnPath("gs", true).empty() || platform::FindOnPath("soffice", true).empty()) {
    std::fputs("conversion_benchmark: needs Ghostscript and LibreOffice Impress\n", stderr);
    return 1;
  }
  // The process number keeps two benchmarks running at once out of each other's files.
  fs::path work = fs::temp_directory_path() / ("tozuk-conversion-" + std::to_string(::getpid()));
  fs::create_directories(work);
  fs::path pdf = work / "talk.pdf";
  // A profile inside the work directory keeps these runs apart from the user's own LibreOffice. It
  // serves for making the documents and the deck's PDF, not for the timed runs.
  std::string office =
      "soffice --headless -env:UserInstallation=file://" + (work / "profile").string();
  // The presentation is made in two steps, PDF to .odp and .odp to .pptx, so both timed documents
  // show the same pages.
  if (!MakePdf(pdf, pages) || !Shell("cd " + Quoted(work) + " && " + office +
                                     " --infilter=impress_pdf_import --convert-to odp --outdir " +
                                     Quoted(work) + " talk.pdf && " + office +
                                     " --convert-to pptx --outdir " + Quoted(work) + " talk.odp")) {
    std::fputs("conversion_benchmark: the documents could not be made\n", stderr);
    fs::remove_all(work);
    return 1;
  }
  fs::path pptx = work / "talk.pptx";
  // Each run overwrites the same bare.ps, as only the time is wanted.
  auto bare_pdftops = [&](const fs::path& input) {
    return Shell("pdftops -level3 -origpagesizes " + Quoted(input) + " " +
                 Quoted(work / "bare.ps"));
  };
  // Both programs count in the time, as our conversion of a presentation goes all the way to
  // PostScript too. The profile is the caller's choice, which decides whether a first start is
  // included.
  auto bare_office = [&](const fs::path& profile) {
    return Shell("soffice --headless -env:UserInstallation=file://" + profile.string() +
                 " --convert-to pdf --outdir " + Quoted(work / "bare") + " " + Quoted(pptx)) &&
           bare_pdftops(work / "bare" / "talk.pdf");
  };
  double ours_pdf = Ours(pdf, work);
  double bare_pdf = MedianOfThree([&] { return bare_pdftops(pdf); });
  double ours_pptx = Ours(pptx, work);
  // The bare soffice with a warm profile (its first start done before), and
  // with a new one each time, as ours runs.
  bare_office(work / "warm");
  double bare_warm = MedianOfThree([&] { return bare_office(work / "warm"); });
  // Counted up before each run, giving fresh1, fresh2 and fresh3, so no run finds a profile that
  // an earlier one has set up.
  int fresh = 0;
  double bare_fresh =
      MedianOfThree([&] { return bare_office(work / ("fresh" + std::to_string(++fresh))); });
  std::printf("conversion to PostScript, %d pages (medians of 3)\n", pages);
  std::printf("  %-52s %8s %8s %7s\n", "", "ours", "bare", "ratio");
  // The ratio is our time over the bare one: 6 s beside 4 s prints 1.50, and above 1 means ours is
  // slower. A failed series shows as -1.00s, and a bare time that is not above zero prints ratio 0
  // instead of dividing.
  auto row = [](const char* name, double ours, double bare) {
    std::printf("  %-52s %7.2fs %7.2fs %7.2f\n", name, ours, bare, bare > 0 ? ours / bare : 0);
  };
  row("PDF, pdftops -level3", ours_pdf, bare_pdf);
  row("presentation (.pptx), soffice, pdftops, new profile", ours_pptx, bare_fresh);
  row("presentation, beside a warm profile", ours_pptx, bare_warm);
  // An estimate from two medians: 9 s with new profiles and 4 s with the warm one would give 5 s
  // for the first start.
  std::printf("  (the profile's first start: %.2f s)\n", bare_fresh - bare_warm);

  // A deck with a transparent picture on each slide: sizes.
  fs::path deck = work / "deck.odp";
  // The conversion names no output directory, so LibreOffice writes deck.pdf into the current one;
  // hence the cd. Ghostscript then reads that PDF, which makes this step depend on the one before.
  bool sized = MakeTransparentDeck(deck, pages) &&
               Shell("cd " + Quoted(work) + " && " + office + " --convert-to pdf deck.odp") &&
               Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ps2write -o " +
                     Quoted(work / "ps2write.ps") + " " + Quoted(work / "deck.pdf"));
  // Our conversion starts from the deck itself, not from the PDF just made. It is skipped when a
  // file to compare with could not be made, and the empty string then stands for both kinds of
  // failure.
  std::string ours = sized ? ConvertedOnce(deck, work) : "";
  if (ours.empty()) {
    std::fputs("conversion_benchmark: the deck with transparent pictures failed\n", stderr);
  } else {
    // Asking for the size of an absent file throws, so this is used only in the branch where all
    // four files have been made.
    auto kb = [](const fs::path& path) { return static_cast<double>(fs::file_size(path)) / 1024; };
    std::printf("a deck of %d slides, a transparent picture on each\n", pages);
    std::printf("  %-52s %9.0f KB\n", "the deck (.odp)", kb(deck));
    std::printf("  %-52s %9.0f KB\n", "LibreOffice's PDF of it", kb(work / "deck.pdf"));
    // The factor is the size over that of LibreOffice's PDF: 300 KB beside a PDF of 100 KB prints
    // 3.0x.
    std::printf("  %-52s %9.0f KB  %6.1fx the PDF\n", "our PostScript (pdftops -level3)", kb(ours),
                kb(ours) / kb(work / "deck.pdf"));
    std::printf("  %-52s %9.0f KB  %6.1fx the PDF\n", "gs ps2write (every such page a picture)",
                kb(work / "ps2write.ps"), kb(work / "ps2write.ps") / kb(work / "deck.pdf"));
  }
  // Removed only after the sizes are printed; the status below needs no file, just the times and
  // whether a path was returned.
  fs::remove_all(work);
  // Only our own conversions decide the status. A bare tool that failed shows in the table but
  // still leaves 0.
  return ours_pdf < 0 || ours_pptx < 0 || ours.empty() ? 1 : 0;
}
