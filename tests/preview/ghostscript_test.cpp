#include "preview/ghostscript.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "preview/preflight.h"
#include "preview/slide_frame.h"
#include "tests/support/temp_directory.h"

namespace preview {
namespace {

using Verdict = FileCheck::Verdict;

const std::string kDsc = "%!PS-Adobe-3.0\n";
constexpr const char kTwoPages[] =
    "%!PS-Adobe-3.0\n"
    "newpath 100 100 moveto 300 100 lineto 300 200 lineto 100 200 lineto closepath fill showpage\n"
    "/Helvetica findfont 24 scalefont setfont 72 72 moveto (Slide two) show showpage\n";

// An EPS file behind the 30-byte DOS binary header that points at it.
std::string WithDosHeader(const std::string& postscript) {
  auto le32 = [](uint32_t value) {
    std::string bytes;
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>((value >> (8 * k)) & 0xFF);
    return bytes;
  };
  std::string header =
      "\xC5\xD0\xD3\xC6" + le32(30) + le32(static_cast<uint32_t>(postscript.size()));
  for (int k = 0; k < 4; ++k) header += le32(0);
  header += "\xFF\xFF";
  return header + postscript;
}

class GhostscriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gs_ = FindGhostscript();
    if (gs_.empty()) GTEST_SKIP() << "Ghostscript is not installed";
  }
  FileCheck Check(const std::string& name, const std::string& content, int seconds = 10) {
    dir_.Write(name, content);
    platform::ProgramLimits limits;
    limits.seconds = seconds;
    Preflight preflight({dir_.File(name)}, gs_, limits, 1);
    while (!preflight.Step(1000)) {
    }
    return preflight.results()[0];
  }
  std::string gs_;
  testing_support::TempDirectory dir_;
};

TEST_F(GhostscriptTest, EachKindOfFileGetsItsVerdictAndReason) {
  struct Case {
    const char* name;
    std::string content;
    Verdict verdict;
    const char* reason;
    int pages;
  };
  std::string random;
  for (int k = 0; k < 3000; ++k) random += static_cast<char>((k * 7919 + 13) % 251);
  for (const Case& c : {
           Case{"good.cps", kTwoPages, Verdict::kGood, "", 2},
           Case{"eps.cps", WithDosHeader(kTwoPages), Verdict::kGood, "", 2},
           Case{"random.cps", random, Verdict::kNotPostScript, "not PostScript", 0},
           Case{"pdf.cps", "%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n",
                Verdict::kNotPostScript, "not PostScript", 0},
           Case{"error.cps", "%!PS\n72 72 moveto (a) show showpage\nfoo\n", Verdict::kFailed,
                "Error: /undefined in foo", 1},
           Case{"blank.cps", "%!PS\n% nothing drawn\n", Verdict::kNoPage, "no page", 0},
           // Counted as they come, however many lines the count takes.
           Case{"many.cps", "%!PS\n3000 { showpage } repeat\n", Verdict::kGood, "", 3000},
           // What a ps2write prologue says of a file cut inside a page.
           Case{"opdf.cps",
                "%!PS\n(%%[ Error handled by opdfread.ps : undefined; ]%%) = showpage\n",
                Verdict::kFailed, "Ghostscript: Error handled by opdfread.ps : undefined", 1},
           Case{"promised.cps", kDsc + "%%Pages: 3\n%%EndComments\n" + kTwoPages,
                Verdict::kCutShort, "it has 3 pages and ends after 2", 2},
           Case{"atend.cps", kDsc + "%%Pages: (atend)\n%%EndComments\n" + kTwoPages,
                Verdict::kCutShort, "ends before its trailer", 2},
           Case{"atend-kept.cps",
                kDsc + "%%Pages: (atend)\n%%EndComments\n" + kTwoPages + "%%Trailer\n%%Pages: 3\n",
                Verdict::kCutShort, "it has 3 pages and ends after 2", 2},
           Case{"whole.cps",
                kDsc + "%%Pages: (atend)\n%%EndComments\n" + kTwoPages +
                    "%%Trailer\n%%Pages: 2\n%%EOF\n",
                Verdict::kGood, "", 2},
           // A figure placed in a page keeps its own trailer: the file's is its last.
           Case{"placed.cps",
                kDsc + "%%Pages: (atend)\n%%EndComments\n" + kTwoPages +
                    "%%BeginDocument: figure.eps\n%%Trailer\n%%Pages: 3\n%%EndDocument\n"
                    "%%Trailer\n%%EOF\n",
                Verdict::kGood, "", 2},
           Case{"R\xe9sum\xe9 \x1b.cps", kTwoPages, Verdict::kGood, "", 2},
       }) {
    FileCheck check = Check(c.name, c.content);
    EXPECT_EQ(check.verdict, c.verdict) << c.name << ": " << check.reason;
    EXPECT_NE(check.reason.find(c.reason), std::string::npos) << c.name << ": " << check.reason;
    EXPECT_EQ(check.pages, c.pages) << c.name;
  }
  EXPECT_EQ(Check("good.cps", kTwoPages).bounding_box, "99 99 301 201");  // rounded outwards
}

// Each page's size comes on standard output, its box on standard error:
// however the two streams' lines were read one beside the other, each size
// belongs to its own page.
TEST(CheckLineTest, EachPageSizeIsItsOwnPagesWhateverTheStreamsOrder) {
  const std::string sizes[] = {"%%PageSize: 720 480", "%%PageSize: 720 540", "%%PageSize: 612 792"};
  const std::string box = "%%BoundingBox: 0 0 100 100";
  struct Case {
    const char* label;
    std::vector<std::string> lines;
  } cases[] = {
      {"each size before its box", {sizes[0], box, sizes[1], box, sizes[2], box}},
      {"the boxes late", {sizes[0], sizes[1], sizes[2], box, box, box}},
      {"the sizes late", {box, box, box, sizes[0], sizes[1], sizes[2]}},
      {"mixed", {sizes[0], box, box, sizes[1], sizes[2], box}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CheckProgress seen;
    for (const std::string& line : c.lines) TakeCheckLine(seen, line);
    EXPECT_EQ(seen.pages, 3);
    ASSERT_EQ(seen.page_shapes.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(seen.page_shapes[k].page, k + 1);
    EXPECT_EQ(seen.page_shapes[2].width, 612);
  }
}

// A file that never ends is given up at the time limit; its run and its
// scratch directory go.
TEST_F(GhostscriptTest, AnEndlessLoopIsGivenUpAtTheTimeLimit) {
  auto start = std::chrono::steady_clock::now();
  FileCheck check = Check("loop.cps", "%!PS\n{ 1 pop } loop\n", 1);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(check.verdict, Verdict::kTimedOut);
  EXPECT_NE(check.reason.find("page 1 within 1 s of processor time"), std::string::npos)
      << check.reason;
  EXPECT_LT(seconds, 8.0);
}

// Each page has its time, not the whole file: a long valid file passes on
// a machine kept busy, and one that shows pages without end is stopped.
TEST_F(GhostscriptTest, EachPageHasItsTimeOnABusyMachine) {
  // Every processor kept busy, at the lowest priority: the other tests that
  // run beside this one are not held up by it.
  std::vector<std::thread> busy;
  std::atomic<bool> stop = false;
  for (int k = 0; k < platform::UsableProcessors(); ++k)
    busy.emplace_back([&stop] {
      ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
      while (!stop.load(std::memory_order_relaxed)) {
      }
    });
  // About 0.3 s of processor time a page, 2.4 s in all, beside a limit of 2 s a page.
  FileCheck slow = Check("slow.cps", "%!PS\n8 { 0 1 9000000 { pop } for showpage } repeat\n", 2);
  stop = true;
  for (std::thread& thread : busy) thread.join();
  EXPECT_EQ(slow.verdict, Verdict::kGood) << slow.reason;
  EXPECT_EQ(slow.pages, 8);

  FileCheck endless = Check("endless.cps", "%!PS\n{ showpage } loop\n", 2);
  EXPECT_EQ(endless.verdict, Verdict::kTooManyPages) << endless.reason;
}

// -dSAFER lets Ghostscript write its temporary directory: each run has its
// own, so that a file cannot reach the customer's files through /tmp.
TEST_F(GhostscriptTest, AFileCannotDeleteOrWriteOutsideItsScratchDirectory) {
  dir_.Write("victim.cps", "keep me");
  std::string attack = "%!PS\n(" + dir_.File("victim.cps") + ") deletefile\n(" +
                       dir_.File("planted") + ") (w) file (x) writestring\nshowpage\n";
  FileCheck check = Check("attack.cps", attack);
  EXPECT_EQ(check.verdict, Verdict::kFailed) << check.reason;
  EXPECT_EQ(dir_.Read("victim.cps"), "keep me");
  EXPECT_FALSE(platform::FileExists(dir_.File("planted")));
}

TEST_F(GhostscriptTest, TheFirstPageIsDrawnAsAPicture) {
  dir_.Write("good.cps", kTwoPages);
  auto run = StartRender(gs_, dir_.File("good.cps"), 20, platform::ProgramLimits{});
  ASSERT_TRUE(run);
  std::string scratch = run->scratch_directory();
  ASSERT_TRUE(run->Wait(10000));
  std::string picture = RenderedPicture(*run);
  ASSERT_GT(picture.size(), 24u);
  EXPECT_EQ(picture.substr(1, 3), "PNG");
  run.reset();
  EXPECT_FALSE(std::filesystem::exists(scratch));
}

// Several at once, each file's verdict in its place; Cancel ends the runs.
TEST_F(GhostscriptTest, PreflightChecksSeveralAtOnceAndCancelEndsThem) {
  std::vector<std::string> paths;
  for (int k = 0; k < 6; ++k) {
    std::string name = "f" + std::to_string(k) + ".cps";
    dir_.Write(name, k % 3 == 1 ? "not postscript" : kTwoPages);
    paths.push_back(dir_.File(name));
  }
  Preflight preflight(paths, gs_, platform::ProgramLimits{}, 3);
  while (!preflight.Step(1000)) {
  }
  EXPECT_EQ(preflight.checked(), 6u);
  EXPECT_EQ(preflight.Failures(), (std::vector<size_t>{1, 4}));

  dir_.Write("loop.cps", "%!PS\n{ 1 pop } loop\n");
  Preflight endless({dir_.File("loop.cps"), dir_.File("f0.cps")}, gs_, platform::ProgramLimits{},
                    1);
  EXPECT_FALSE(endless.Step(200));
  auto start = std::chrono::steady_clock::now();
  endless.Cancel();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(endless.checked(), 0u);
  EXPECT_FALSE(endless.Step(0));  // the rest is not started
}

// Many files of five page shapes checked at once on a machine kept busy:
// every file's warnings name its own pages, as one check alone names them.
TEST_F(GhostscriptTest, ManyChecksAtOnceOnABusyMachineNameEachShapesPages) {
  std::string shapes = "%!PS\n";
  for (const char* size : {"595 842", "720 405", "720 480", "842 595", "720 540"})
    shapes += "<< /PageSize [" + std::string(size) + "] >> setpagedevice 72 72 100 100 rectfill " +
              "showpage\n";
  std::vector<std::string> paths;
  for (int k = 0; k < 24; ++k) {
    std::string name = "shapes" + std::to_string(k) + ".ps";
    dir_.Write(name, shapes);
    paths.push_back(dir_.File(name));
  }
  // A busy loop on every processor, ended with the test.
  std::vector<pid_t> load;
  for (int k = 0; k < platform::UsableProcessors(); ++k) {
    pid_t busy = ::fork();
    if (busy == 0)
      for (;;) {
      }
    load.push_back(busy);
  }
  Preflight preflight(paths, gs_, platform::ProgramLimits{}, 8);
  while (!preflight.Step(1000)) {
  }
  for (pid_t busy : load) {
    ::kill(busy, SIGKILL);
    ::waitpid(busy, nullptr, 0);
  }
  for (size_t k = 0; k < paths.size(); ++k)
    EXPECT_EQ(FrameWarnings("sizes.ps", preflight.results()[k].page_shapes),
              (std::vector<std::string>{
                  "sizes.ps: pages 1 and 4 are 1.42:1: the slides will have borders",
                  "sizes.ps: page 2 is 16:9: the slide will have borders",
                  "sizes.ps: page 5 is 4:3: the slide will have borders"}))
        << "file " << k;
}

// Without Ghostscript only the start is checked.
TEST(PreflightWithoutGhostscriptTest, ChecksTheStartAlone) {
  testing_support::TempDirectory dir;
  dir.Write("good.cps", "%!PS\nfoo\n");
  dir.Write("bad.cps", "PK\x03\x04");
  Preflight preflight({dir.File("good.cps"), dir.File("bad.cps"), dir.File("missing.cps")}, "",
                      platform::ProgramLimits{}, 2);
  while (!preflight.Step(0)) {
  }
  EXPECT_EQ(preflight.Failures(), (std::vector<size_t>{1, 2}));
  EXPECT_EQ(CheckLine("good.cps", preflight.results()[0]),
            "good.cps: starts as PostScript (not rendered)");
  EXPECT_EQ(preflight.results()[2].verdict, Verdict::kUnreadable);
}

}  // namespace
}  // namespace preview
