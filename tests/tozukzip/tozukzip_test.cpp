/*
 * Checks the archive helper without touching a disk or starting a program. The first test calls
 * the functions that derive names. The others give Run the callbacks of a Recorder, which notes
 * each file step and program start as a line of text and gathers what is printed. A test sets the
 * outcomes on the Recorder before Run, then compares the steps, in order, and the console text.
 */
#include "tozukzip/tozukzip.h"

#include <gtest/gtest.h>

namespace tozukzip {
namespace {

// The temporary name replaces what follows the last dot of the file name, or is appended when
// there is no dot. The input pattern is derived from the temporary name, of which only the
// directory matters.
TEST(TozukzipTest, TheNamesItDerives) {
  struct Case {
    const char* archive;
    const char* temp;
    const char* pattern;
  };
  // The third case has its dot in the directory, which must not be taken for an extension. In the
  // fourth only ".zip" goes and ".tar" stays. The last has no directory, and none may be added.
  for (const Case& c :
       {Case{"/pres/TOZUK.ZIP", "/pres/TOZUK.$$$", "/pres/TOZUK???.CMP"},
        Case{"/pres/ARCHIVE", "/pres/ARCHIVE.$$$", "/pres/TOZUK???.CMP"},
        Case{"/my.slides/ARCHIVE", "/my.slides/ARCHIVE.$$$", "/my.slides/TOZUK???.CMP"},
        Case{"/pres/x.tar.zip", "/pres/x.tar.$$$", "/pres/TOZUK???.CMP"},
        Case{"TOZUK.ZIP", "TOZUK.$$$", "TOZUK???.CMP"}}) {
    EXPECT_EQ(TempArchiveFor(c.archive), c.temp);
    EXPECT_EQ(InputPatternFor(c.temp), c.pattern);
  }
  EXPECT_EQ(ProgramDirectoryOf("/usr/lib/tozuk/tozukzip"), "/usr/lib/tozuk");
  // A program directly under the root gives "/", not a name with nothing left in it.
  EXPECT_EQ(ProgramDirectoryOf("/tozukzip"), "/");
}

// The world as a record of what the helper did.
class Recorder {
 public:
  // The callbacks hold a pointer to this Recorder, so it must stay in place while they are used.
  // They read result, can_create and can_rename when called.
  Services services() {
    Services s;
    s.print = [this](std::string_view text) { console += text; };
    s.delete_file = [this](const std::string& path) { return Did("delete " + path); };
    s.change_directory = [this](const std::string& path) { return Did("cd " + path); };
    // Brackets around each argument show where one ends and the next begins, which a plain joined
    // line would hide.
    s.run = [this](const std::string& program, const std::vector<std::string>& arguments) {
      std::string line = "run " + program;
      for (const std::string& argument : arguments) line += " [" + argument + "]";
      Did(line);
      return result;
    };
    // Did comes first in the condition so that a refused attempt is recorded too; the last test
    // looks for exactly such a step.
    s.create_empty = [this](const std::string& path) { return Did("empty " + path) && can_create; };
    s.rename = [this](const std::string& from, const std::string& to) {
      return Did("rename " + from + " " + to) && can_rename;
    };
    return s;
  }
  bool Did(const std::string& step) {
    steps.push_back(step);
    return true;
  }
  platform::RunResult result{platform::RunOutcome::kExited, 0};
  bool can_create = true, can_rename = true;
  std::string console;
  std::vector<std::string> steps;
};

// The banner ends without a line break because each text that can follow it starts with one. The
// tests join these strings and compare them exactly.
const std::string kBanner = "\nZukora ToZUK version 1.10\nFile Compression Utility";
// What the log shown after a failure says: what to do on this system, and
// no key to press (nothing reads one).
const std::string kFailed =
    "\nPKZIP has failed.  Please note any error messages above,\ncorrect the error if possible, "
    "and try again.\nIf the error cannot be corrected, please turn compression\noff and try "
    "again.\n";
const std::string kOutputError =
    "\nAn error has occurred creating the output file.\nToZUK stops waiting for the archive and "
    "sends nothing.\nPlease check that the temporary directory ($TMPDIR, or /tmp)\nhas room, or "
    "turn compression off, and try again.\n";
const std::string kNotFound =
    "\nERROR: the PKZIP program was not found.  Please be certain it\nis either in the same "
    "directory as tozukzip, or that it\nis in one of the directories in your PATH.\n";

TEST(TozukzipTest, ASuccessfulRunPublishesTheArchive) {
  for (bool with_space : {true, false}) {
    Recorder world;
    std::vector<std::string> arguments = {"/pres/TOZUK.ZIP"};
    if (with_space) arguments.push_back("/tmp");
    EXPECT_EQ(tozukzip::Run(arguments, "/opt/tozuk/tozukzip", world.services()), 0);
    EXPECT_EQ(world.console, kBanner + "\nFiles to compress: /pres/TOZUK.ZIP" +
                                 (with_space ? "\nTemporary space  : /tmp" : "") + "\n");
    // The order matters: the old archive goes first, the archiver then writes under the temporary
    // name, and only the finished file gets the name of the archive.
    EXPECT_EQ(world.steps,
              (std::vector<std::string>{"delete /pres/TOZUK.ZIP", "cd /opt/tozuk",
                                        std::string("run pkzip [") + (with_space ? "-b/tmp" : "") +
                                            "] [-aex] [/pres/TOZUK.$$$] [/pres/TOZUK???.CMP]",
                                        "rename /pres/TOZUK.$$$ /pres/TOZUK.ZIP"}));
  }
}

TEST(TozukzipTest, AFailedArchiverLeavesAnEmptyArchive) {
  struct Case {
    platform::RunResult result;
    std::string reason;  // printed before the failure block
  };
  for (const Case& c : {Case{{platform::RunOutcome::kNotFound, -1}, kNotFound},
                        Case{{platform::RunOutcome::kExited, 3}, ""}}) {
    Recorder world;
    world.result = c.result;
    tozukzip::Run({"/pres/TOZUK.ZIP", "/tmp"}, "/opt/tozuk/tozukzip", world.services());
    EXPECT_TRUE(world.console.ends_with(c.reason + kFailed)) << world.console;
    // Only the last two steps are compared; the steps before them are those of the successful run.
    std::vector<std::string> tail(world.steps.end() - 2, world.steps.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"empty /pres/TOZUK.$$$",
                                              "rename /pres/TOZUK.$$$ /pres/TOZUK.ZIP"}));
    EXPECT_EQ(world.console.find("Windows"), std::string::npos);
  }
}

// No argument and three arguments are both refused before any step is taken, yet Run returns 0.
// The second half lets the archiver fail and then the empty file as well.
TEST(TozukzipTest, WrongArgumentsOrAnUnwritableArchiveGiveTheOutputError) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c"}}) {
    Recorder world;
    EXPECT_EQ(tozukzip::Run(arguments, "/opt/tozuk/tozukzip", world.services()), 0);
    EXPECT_EQ(world.console, kBanner + kOutputError);
    EXPECT_TRUE(world.steps.empty());
  }
  Recorder world;
  world.result = {platform::RunOutcome::kExited, 1};
  world.can_create = false;
  tozukzip::Run({"/pres/TOZUK.ZIP"}, "/opt/tozuk/tozukzip", world.services());
  EXPECT_TRUE(world.console.ends_with(kOutputError));
  // The failed creation is the last step: no rename may follow it.
  EXPECT_EQ(world.steps.back(), "empty /pres/TOZUK.$$$");
}

}  // namespace
}  // namespace tozukzip
