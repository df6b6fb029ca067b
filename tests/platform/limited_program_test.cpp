// Programs run under limits: the wall clock allows the processor time many
// times over (a machine too busy to run the program, or a program that waits
// on it, still has its time), a program that only waits ends at that
// ceiling, and what a program started ends with it.
#include "platform/limited_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/loopback_listener.h"
#include "tests/support/temp_directory.h"

namespace platform {
namespace {

std::unique_ptr<LimitedProgram> RunShell(const std::string& script, int seconds, int wall_factor) {
  ProgramLimits limits;
  limits.seconds = seconds;
  limits.wall_factor = wall_factor;
  return StartLimitedProgram({"/bin/sh", "-c", script}, limits);
}

// The processor time is the whole group's: a program whose child works
// while it only waits ends at the processor limit, long before the wall
// clock's, and says which limit ended it.
TEST(LimitedProgramTest, TheWallClockAllowsTheProcessorTimeManyTimesOver) {
  struct Case {
    const char* script;
    int wall_factor;
    LimitedEnd end;
    bool by_wall_clock;
  } cases[] = {
      // Two seconds off the processor, beside a second of processor time:
      // within six times that on the wall clock.
      {"sleep 2; echo done", 6, LimitedEnd::kExited, false},
      // Waiting without end: ended at the ceiling, twice the second.
      {"sleep 60", 2, LimitedEnd::kKilledAtLimit, true},
      // A child that loops while the program waits for it.
      {"sh -c 'while :; do :; done' & wait", 60, LimitedEnd::kKilledAtLimit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<LimitedProgram> run = RunShell(c.script, 1, c.wall_factor);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->Wait(30000));
    EXPECT_EQ(run->end(), c.end);
    if (c.end == LimitedEnd::kKilledAtLimit) {
      EXPECT_EQ(run->ended_by_wall_clock(), c.by_wall_clock);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
}

// True once the process has ended (a zombie has), at most after 10 s.
bool Ends(const std::string& pid) {
  for (int k = 0; k < 200; ++k) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string skipped, state;
    if (!(stat >> skipped >> skipped >> state) || state == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(LimitedProgramTest, WhatTheProgramStartedEndsWithIt) {
  std::unique_ptr<LimitedProgram> run = RunShell("sleep 60 & echo $!", 10, 6);
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->Wait(20000));
  EXPECT_EQ(run->end(), LimitedEnd::kExited);
  std::string child = run->output().substr(0, run->output().find('\n'));
  ASSERT_FALSE(child.empty());
  EXPECT_TRUE(Ends(child)) << "its child " << child << " runs on";
}

// Shut in, a program reads its input and the system's files and writes its
// scratch directory and the directories given, and nothing else of the
// user's: no file beside its input, no directory not given, no server.
TEST(LimitedProgramTest, AConfinedProgramReachesOnlyWhatItIsGiven) {
  testing_support::TempDirectory dir;
  testing_support::LoopbackListener server;
  dir.Write("input", "the input");
  dir.Write("secret", "the user's");
  std::filesystem::create_directories(dir.File("profile"));
  std::filesystem::create_directories(dir.File("elsewhere"));
  const std::string steps[] = {
      "cat input; echo",
      "head -c 9 /etc/passwd >/dev/null && echo system-read",
      "cat '" + dir.File("secret") + "' 2>/dev/null && echo",
      "echo x >'" + dir.File("profile/made") + "' && echo given-written",
      "echo x >scratch && echo scratch-written",
      "(echo x >'" + dir.File("elsewhere/made") + "') 2>/dev/null && echo elsewhere-written",
      "(exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(server.port()) +
          ") 2>/dev/null && echo connected",
  };
  std::string script;
  for (const std::string& step : steps) script += step + "; ";
  auto check = [&] {
    for (bool confined : {false, true}) {
      SCOPED_TRACE(confined ? "confined" : "not confined");
      Confinement confinement{{dir.File("profile")}};
      std::unique_ptr<LimitedProgram> run =
          StartLimitedProgram({"/bin/bash", "-c", script}, ProgramLimits{}, {}, dir.File("input"),
                              confined ? &confinement : nullptr);
      ASSERT_NE(run, nullptr);
      ASSERT_TRUE(run->Wait(20000));
      EXPECT_EQ(run->output(),
                confined ? "the input\nsystem-read\ngiven-written\nscratch-written\n"
                         : "the input\nsystem-read\nthe user's\ngiven-written\nscratch-written\n"
                           "elsewhere-written\nconnected\n");
      EXPECT_EQ(server.Connected(), !confined);
    }
  };
  // The network is shut differently for root and for a user.
  check();
  testing_support::AsUnprivilegedUser(dir.path(), check);
}

}  // namespace
}  // namespace platform
