#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/clock.h"
#include "platform/comm_driver.h"
#include "platform/console.h"
#include "platform/directory.h"
#include "platform/file_system.h"
#include "platform/locale_intl.h"
#include "platform/port_names.h"
#include "platform/posix/port_lock.h"
#include "platform/process.h"
#include "tests/support/memory_input_file.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_directory.h"

namespace platform {
namespace {

// A status line fits the terminal: the file's name gives way first, keeping
// its start and its end; what is still too long is cut; a character that
// takes several bytes is never split.
TEST(StatusLineTest, TheNameGivesWayFirstThenTheLineIsCut) {
  const std::string name = "quarterly-results-presentation-final.cps";
  const std::string line = "tozuk send: " + name + " now being sent, 100 of 200 bytes";
  struct Case {
    std::string text, shrinkable;
    size_t columns;
    std::string fitted;
  } cases[] = {
      {line, name, 0, line},
      {line, name, 200, line},
      {line, name, 60, "tozuk send: quarter\u2026nal.cps now being sent, 100 of 200 bytes"},
      {line, name, 40, "tozuk send: quar\u2026.cps now being sent, 10"},
      {line, "", 20, "tozuk send: quarterl"},
      {"tozuk send: R\u00e9sum\u00e9-de-l-ann\u00e9e.cps now",
       "R\u00e9sum\u00e9-de-l-ann\u00e9e.cps", 30,
       "tozuk send: R\u00e9sum\u00e9-\u2026\u00e9e.cps now"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitToColumns(c.text, c.columns, c.shrinkable), c.fitted) << c.columns;
}

TEST(PortNamesTest, MapsComPortsAndKeepsDevicePaths) {
  struct Case {
    const char* name;
    std::optional<std::string> device;
  };
  // COM numbers count from one and ttyS numbers from zero, so "com10" gives /dev/ttyS9 and COM0
  // has no device. Letter case and the closing colon do not matter. A path under /dev passes
  // unchanged, but a bare "ttyS0" is no port name.
  for (const Case& c :
       {Case{"COM1:", "/dev/ttyS0"}, Case{"COM2:", "/dev/ttyS1"}, Case{"com10", "/dev/ttyS9"},
        Case{"/dev/ttyUSB0", "/dev/ttyUSB0"}, Case{"/dev/pts/7", "/dev/pts/7"},
        Case{"COM0:", std::nullopt}, Case{"COM:", std::nullopt}, Case{"COMX:", std::nullopt},
        Case{"LPT1:", std::nullopt}, Case{"", std::nullopt}, Case{"ttyS0", std::nullopt}}) {
    EXPECT_EQ(PortDevicePath(c.name), c.device) << c.name;
  }
}

TEST(PortNamesTest, TakesNetworkAddressesApartFromDevices) {
  struct Case {
    const char* name;
    const char* host;  // nullptr: no network address
    const char* port;
    // Rows that leave it out get false, which suits plain tcp and the rejected names alike.
    bool tls = false;
  };
  // The port must be a whole number from 1 to 65535, so "0", "65536", "2x" and an empty one give
  // no address. An IPv6 host needs brackets to set it apart from the port, and they are dropped
  // from the result: "[::1]:992" gives "::1" and "992".
  for (const Case& c :
       {Case{"tcp:127.0.0.1:2300", "127.0.0.1", "2300"},
        Case{"tls:bureau.example.com:2300", "bureau.example.com", "2300", true},
        Case{"TLS:[::1]:992", "::1", "992", true}, Case{"tls:host", nullptr, nullptr},
        Case{"ssl:host:23", nullptr, nullptr},
        Case{"TCP:bureau.example.com:23", "bureau.example.com", "23"},
        Case{"tcp:[::1]:65535", "::1", "65535"}, Case{"tcp:host:65536", nullptr, nullptr},
        Case{"tcp:host:0", nullptr, nullptr}, Case{"tcp:host:", nullptr, nullptr},
        Case{"tcp::23", nullptr, nullptr}, Case{"tcp:::1:23", nullptr, nullptr},
        Case{"tcp:host:2x", nullptr, nullptr}, Case{"/dev/ttyS0", nullptr, nullptr},
        Case{"COM1:", nullptr, nullptr}}) {
    auto address = PortNetworkAddress(c.name);
    // A mismatch ends the test here, so past the continue both c.host and c.port are real strings
    // and can be compared.
    ASSERT_EQ(address.has_value(), c.host != nullptr) << c.name;
    if (!address) continue;
    EXPECT_EQ(address->host, c.host) << c.name;
    EXPECT_EQ(address->port, c.port) << c.name;
    EXPECT_EQ(address->tls, c.tls) << c.name;
  }
  // A network name must not pass as a device path as well.
  EXPECT_EQ(PortDevicePath("tcp:127.0.0.1:2300"), std::nullopt);
}

// A host whose listener is busy (its queue full) and takes connections a
// second late is connected all the same: the connect wait is 10 s.
TEST(SocketDriverTest, AHostThatAcceptsLateIsConnected) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  // On Linux a backlog of 0 still leaves room for one finished connection, which the socket below
  // takes up.
  ASSERT_EQ(::listen(listener, 0), 0);
  // The port was left zero, so bind chose a free one. This call puts the chosen port into address,
  // where both connections find it.
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // The queue's one place is taken: the next connection's SYN waits.
  int earlier = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The kernel completes this handshake by itself, so the call returns although nobody has
  // accepted yet.
  ASSERT_EQ(::connect(earlier, reinterpret_cast<sockaddr*>(&address), length), 0);
  // Accepts twice: first the earlier connection, which frees the place in the queue, then the
  // driver's, whose repeated SYN can now get in.
  std::thread host([listener] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (int queued = 0; queued < 2; ++queued) {
      pollfd wait{listener, POLLIN, 0};
      // The 15 s outlast the driver's connect wait, yet they have an end, so the join below
      // returns even if the driver never connects.
      if (::poll(&wait, 1, 15000) == 1) ::close(::accept(listener, nullptr, nullptr));
    }
  });
  auto driver = MakeSystemCommDriver();
  // A check that only records its failure is needed here: leaving the test before the join would
  // destroy a running std::thread, which ends the whole program.
  EXPECT_GE(driver->Open("tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port))), 0)
      << driver->OpenFailure();
  // The thread polls the listener, so it must be finished before that descriptor is closed.
  host.join();
  driver->Close();
  ::close(earlier);
  ::close(listener);
}

// The lock file other serial programs honour: a live process's lock keeps the
// device busy, a dead one's is replaced, and ours goes with the port.
TEST(PortLockTest, ALiveProcessKeepsTheDeviceADeadOneDoesNot) {
  testing_support::TempDirectory dir;
  testing_support::ScopedEnvironment locks("TOZUK_LOCK_DIR", dir.path());
  // The lock's name ends in the last part of the device path: /dev/null gives LCK..null.
  std::string lock_file = dir.File("LCK..null");
  std::string reason;
  {
    // The parent is alive and is not this process, so the lock counts as another program's. The
    // unnamed stream is destroyed at the end of the statement, which puts the text on disk before
    // Take reads it.
    std::ofstream(lock_file) << "      " << ::getppid() << "\n";
    PortLock lock;
    EXPECT_FALSE(lock.Take("/dev/null", reason));
    EXPECT_NE(reason.find("in use by another program"), std::string::npos) << reason;
  }
  std::ofstream(lock_file) << "   4194303\n";  // above any process number
  {
    PortLock lock;
    EXPECT_TRUE(lock.Take("/dev/null", reason));
    // std::stol skips leading blanks, so the check does not depend on how the number is padded.
    EXPECT_EQ(std::stol(dir.Read("LCK..null")), static_cast<long>(::getpid()));
  }
  // Nothing released the lock by a call: the end of the scope above destroyed the PortLock, and
  // that removed the file.
  EXPECT_FALSE(std::filesystem::exists(lock_file));
  // A device that is not there takes no lock: its open tells why.
  PortLock missing;
  EXPECT_TRUE(missing.Take("/nonexistent/ttyUSB9", reason));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(SocketDriverTest, AHostThatRefusesIsAPortThatCannotBeOpened) {
  // Port 1 (tcpmux) is served nowhere these days.
  auto driver = MakeSystemCommDriver();
  EXPECT_LT(driver->Open("tcp:127.0.0.1:1"), 0);
  EXPECT_EQ(driver->OpenFailure(), "Connection refused");
  // The .invalid domain is reserved and never resolves, so this fails at the name lookup, before
  // any connection is tried.
  EXPECT_LT(driver->Open("tcp:no-such-host.invalid:23"), 0);
}

TEST(PortCountersTest, WhatTheCountersAddedIsTheErrorWord) {
  struct Case {
    PortCounters after;
    uint16_t error;
  };
  const PortCounters before{3, 1, 4, 1, 5};
  // Only a rise counts, not the value or the size of the step: equal counters give 0 although none
  // is zero. The first two counters share the overrun bit. In the last row the first, third and
  // fourth rise (3 to 9, 4 to 9, 1 to 9), so three bits are set together.
  for (const Case& c :
       {Case{{3, 1, 4, 1, 5}, 0}, Case{{4, 1, 4, 1, 5}, kCommErrorOverrun},
        Case{{3, 2, 4, 1, 5}, kCommErrorOverrun}, Case{{3, 1, 5, 1, 5}, kCommErrorParity},
        Case{{3, 1, 4, 2, 5}, kCommErrorFrame}, Case{{3, 1, 4, 1, 6}, kCommErrorBreak},
        Case{{9, 1, 9, 9, 5}, kCommErrorOverrun | kCommErrorParity | kCommErrorFrame}})
    EXPECT_EQ(CommErrorFromCounters(before, c.after), c.error);
}

// A copy is the source byte for byte, whether the kernel copies it (two
// files of the system) or this process does (any other source), and it
// appears only at Close.
TEST(StagedCopyTest, CopiesEveryByteInTheKernelOrThroughTheProcess) {
  testing_support::TempDirectory dir;
  std::string content;
  // The length, 3145745 bytes, is no multiple of a usual buffer size, so the last piece is a short
  // one. The bytes repeat every 251, a prime, so a piece of a power-of-two size that is lost or
  // put in the wrong place changes the content.
  for (int i = 0; i < 3 * (1 << 20) + 17; ++i) content += static_cast<char>(i * 7 % 251);
  dir.Write("source", content);
  for (bool kernel : {true, false}) {
    std::unique_ptr<InputFile> source =
        kernel ? OpenInputFile(dir.File("source"))
               : std::make_unique<testing_support::MemoryInputFile>(content);
    std::string name = kernel ? "kernel copy" : "process copy";
    auto copy = OpenStagedOutputFile(dir.File(name));
    ASSERT_TRUE(copy && source);
    ASSERT_TRUE(copy->CopyFrom(*source));
    EXPECT_FALSE(FileExists(dir.File(name)));
    EXPECT_EQ(copy->Size(), content.size());
    ASSERT_TRUE(copy->Close());
    EXPECT_EQ(dir.Read(name), content);
  }
}

// A batch's files appear only at its commit, every one whole, and never in
// place of a file that has the name: from a name that is taken on, none of
// the batch is given one, so that two writers' files never stand side by
// side as if of one order. Files never committed leave the directory as it
// was.
TEST(StagedBatchTest, NamesItsFilesOnlyAtCommitAndNeverOverAnother) {
  struct Case {
    const char* label;
    std::vector<std::string> names;
    bool commit;
    std::vector<std::string> named;
  } cases[] = {
      {"committed", {"one", "two"}, true, {"one", "two"}},
      {"never committed", {"one", "two"}, false, {}},
      {"a name taken last", {"one", "two", "kept"}, true, {"one", "two"}},
      {"a name taken first", {"kept", "one", "two"}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing_support::TempDirectory dir;
    dir.Write("kept", "earlier");
    {
      StagedBatch batch;
      for (const std::string& name : c.names) {
        auto file = batch.Open(dir.File(name));
        ASSERT_TRUE(file);
        ASSERT_EQ(file->Write("new " + name), 4 + name.size());
        ASSERT_TRUE(file->Close());
      }
      EXPECT_FALSE(FileExists(dir.File("one")));
      if (c.commit) {
        EXPECT_EQ(batch.Commit(), c.named.size() == c.names.size());
      }
    }
    auto entries = ListDirectory(dir.path());
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), c.named.size() + 1);
    EXPECT_EQ(dir.Read("kept"), "earlier");
    for (const std::string& name : c.named) EXPECT_EQ(dir.Read(name), "new " + name);
  }
}

TEST(StagedBatchTest, ABatchBeyondItsOpenFilesNamesTheFirstOnTheWay) {
  testing_support::TempDirectory dir;
  StagedBatch batch;
  int count = 0;
  // Opens files until the first one appears, so the test need not know the batch's limit. The cap
  // of 1000 keeps it from running on if none is ever named.
  while (!FileExists(dir.File("f0"))) {
    ASSERT_LT(count, 1000);
    auto file = batch.Open(dir.File("f" + std::to_string(count++)));
    ASSERT_TRUE(file && file->Close());
  }
  // count is already one past the last file opened. That file has its name too, so reaching the
  // limit names the files up to the newest and not just the oldest.
  EXPECT_TRUE(FileExists(dir.File("f" + std::to_string(count - 1))));
  // After that the batch starts afresh, and this file waits for the commit again.
  ASSERT_TRUE(batch.Open(dir.File("last"))->Close());
  EXPECT_FALSE(FileExists(dir.File("last")));
  EXPECT_TRUE(batch.Commit());
  EXPECT_TRUE(FileExists(dir.File("last")));
}

// A stopped program's group gets SIGTERM, and Stop returns only once
// everything in it ended: a child that cleans up after the program itself
// has gone is waited for.
TEST(ChildProgramTest, StopWaitsForWhatTheProgramStartedToEnd) {
  testing_support::TempDirectory dir;
  const std::string log = dir.File("log");
  auto program = StartProgram(
      {"/bin/sh", "-c",
       "(trap 'sleep 1; echo cleaned; exit 0' TERM; echo started; while :; do sleep 0.1; done) & "
       "wait"},
      log);
  ASSERT_TRUE(program);
  for (int k = 0; k < 400 && dir.Read("log").find("started") == std::string::npos; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_NE(dir.Read("log").find("started"), std::string::npos);
  program->Stop();
  EXPECT_NE(dir.Read("log").find("cleaned"), std::string::npos) << "Stop returned before the child";
  EXPECT_TRUE(program->Ended());
}

TEST(TempFileTest, CreatesAPrivateFileWithThePrefix) {
  testing_support::TempDirectory dir;
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  auto first = CreateTempFile("ZUK");
  auto second = CreateTempFile("ZUK");
  ::unsetenv("TMPDIR");
  // TMPDIR is unset before this line because a failed ASSERT leaves the test at once and would
  // leave the variable set for later tests.
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  // rfind with position 0 is a test for a prefix. dir.path() ends in a slash, so "ZUK" can follow
  // it directly.
  EXPECT_EQ(first->rfind(dir.path() + "ZUK", 0), 0u) << *first;
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::status(*first).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::file_size(*first), 0u);
}

// The private directory lies where a second name of the file can be made:
// in $TMPDIR on the file's file system, in the user's cache otherwise.
TEST(TempFileTest, APrivateDirectoryLiesOnTheFileSystemOfTheFile) {
  namespace fs = std::filesystem;
  testing_support::TempDirectory dir;
  fs::create_directories(dir.File("tmp"));
  dir.Write("slide.cps", "%!PS");
  testing_support::ScopedEnvironment cache("XDG_CACHE_HOME", dir.File("cache"));
  struct Case {
    std::string tmpdir;
    std::string expected_parent;
  };
  std::string other_device = "/dev/shm";  // a tmpfs of its own where there is one
  std::vector<Case> cases = {{dir.File("tmp"), dir.File("tmp/")}};
  // A hard link cannot cross file systems. With TMPDIR on another device the directory has to go
  // to the cache, which here lies beside the slide.
  if (fs::is_directory(other_device) && fs::status(other_device).permissions() != fs::perms::none)
    cases.push_back({other_device, dir.File("cache/tozuk/")});
  for (const Case& c : cases) {
    // Declared inside the loop, so each round's TMPDIR is undone before the next.
    testing_support::ScopedEnvironment tmpdir("TMPDIR", c.tmpdir);
    auto made = CreatePrivateDirectory("stage-", dir.File("slide.cps"));
    ASSERT_TRUE(made) << c.tmpdir;
    EXPECT_EQ(made->rfind(c.expected_parent + "stage-", 0), 0u) << *made;
    EXPECT_EQ(fs::status(*made).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(LinkOrCopyFile(dir.File("slide.cps"), *made + "A.CMP"));
    // What a killed helper left: a directory of its own, a link out.
    fs::create_directories(*made + ".work");
    std::ofstream(*made + ".work/archive.zip") << "PK";
    // Removal must delete this link and not follow it. The slide is read again below to show that
    // neither the link nor the second name A.CMP took it along.
    fs::create_symlink(dir.File("slide.cps"), *made + ".work/out");
    EXPECT_TRUE(RemovePrivateDirectory(*made));
    EXPECT_EQ(dir.Read("slide.cps"), "%!PS");
    EXPECT_FALSE(fs::exists(*made));
  }
}

TEST(DirectoryTest, ProbesWritableDirectoriesWithoutLeavingAFile) {
  testing_support::TempDirectory dir;
  EXPECT_TRUE(ProbeWritableDirectory(dir.path()));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_FALSE(ProbeWritableDirectory(dir.File("missing/")));
  EXPECT_TRUE(MakeDirectories(dir.File("a/b/c")));
  EXPECT_TRUE(IsDirectory(dir.File("a/b/c")));
}

TEST(DriveTest, OverridesNameRemovableAndRemoteRoots) {
  testing_support::TempDirectory dir;
  std::filesystem::create_directories(dir.File("stick/slides"));
  std::filesystem::create_directories(dir.File("share"));
  // The setting is a list of path=type entries with colons between them.
  std::string setting = dir.File("stick") + "=removable:" + dir.File("share") + "=remote";
  ::setenv("TOZUK_DRIVE_TYPES", setting.c_str(), 1);
  // A folder below an overridden root takes the root's type.
  EXPECT_EQ(DriveTypeOf(dir.File("stick/slides/")), DriveType::kRemovable);
  EXPECT_EQ(DriveTypeOf(dir.File("share")), DriveType::kRemote);
  // The directory above both roots is not covered by either entry and gets the same type as "/".
  EXPECT_EQ(DriveTypeOf(dir.File("")), DriveTypeOf("/"));
  std::vector<Drive> drives = PickableDrives();
  ::unsetenv("TOZUK_DRIVE_TYPES");
  // front() on an empty vector is undefined, so this check has to end the test.
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives.front().root, "/");
  auto has = [&drives](const std::string& root, DriveType type) {
    for (const Drive& drive : drives)
      if (drive.root == root && drive.type == type) return true;
    return false;
  };
  // Roots are reported with a closing slash although the setting names them without one.
  EXPECT_TRUE(has(dir.File("stick/"), DriveType::kRemovable));
  EXPECT_TRUE(has(dir.File("share/"), DriveType::kRemote));
}

TEST(DirectoryTest, PatternsMatchLikeTheOriginalSearch) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // Case is ignored on both sides, "*" may run across dots, and "?" stands for exactly one
  // character. "*." matches only names without an extension, while "*.*" also matches a name that
  // has no dot.
  for (const Case& c :
       {Case{"show.cps", "*.CPS", true}, Case{"SHOW.Cps", "*.cps", true},
        Case{"a.b.cps", "*.cps", true}, Case{"show.cpsx", "*.cps", false},
        Case{"README", "*.", true}, Case{"read.me", "*.", false}, Case{"README", "*.*", true},
        Case{"x.eps", "?.EPS", true}, Case{"xy.eps", "?.EPS", false},
        Case{"TOZUK001.CMP", "TOZUK???.CMP", true}}) {
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
  }
}

TEST(ClockTest, VirtualClockMovesOnlyWhenAdvancedAndWraps) {
  VirtualClock clock(0xfffffff0u);
  EXPECT_EQ(clock.NowMs(), 0xfffffff0u);
  // 0xfffffff0 + 0x20 is 0x100000010, of which 32 bits keep 0x10.
  clock.Advance(0x20);
  EXPECT_EQ(clock.NowMs(), 0x10u);
  MonotonicClock real;
  uint32_t before = real.NowMs();
  // Unsigned subtraction gives the right span even if the counter wraps between the two readings.
  EXPECT_LT(real.NowMs() - before, 1000u);
}

TEST(LocaleIntlTest, MapsLocalePatternsOntoTheIntlKeys) {
  struct Case {
    LocaleTimeFormats formats;
    const char* key;
    std::optional<std::string> value;
  };
  const LocaleTimeFormats german{"%d.%m.%Y", "%T", "", ""};
  const LocaleTimeFormats american{"%m/%d/%Y", "%r", "AM", "PM"};
  const LocaleTimeFormats finnish{"%e.%m.%Y", "%H.%M.%S", "", ""};
  const LocaleTimeFormats names{"%d %b %Y", "%l:%M %p", "am", "pm"};
  // iTime is "1" for a 24-hour clock and "0" for a 12-hour one; iTLZero is "1" when the hour has a
  // leading zero. %d becomes "dd" but %e, which is not zero-padded, becomes "d". A month name (%b)
  // has no numeric picture and an empty AM text no value, so both give nullopt.
  for (const Case& c :
       {Case{german, "sShortDate", "dd.MM.yyyy"}, Case{german, "iTime", "1"},
        Case{german, "iTLZero", "1"}, Case{german, "sTime", ":"},
        Case{german, "s1159", std::nullopt}, Case{american, "sShortDate", "MM/dd/yyyy"},
        Case{american, "iTime", "0"}, Case{american, "s1159", "AM"}, Case{american, "s2359", "PM"},
        Case{finnish, "sShortDate", "d.MM.yyyy"}, Case{finnish, "sTime", "."},
        Case{names, "sShortDate", std::nullopt}, Case{names, "iTime", "0"},
        Case{names, "iTLZero", "0"}, Case{names, "s2359", "pm"}}) {
    EXPECT_EQ(IntlValueFromFormats(c.formats, c.key), c.value)
        << c.formats.date_format << " " << c.formats.time_format << " " << c.key;
  }
}

}  // namespace
}  // namespace platform

namespace {

// A private directory takes its name only once its owner's lock is held;
// what a program killed while making one left goes once it is old, and a
// live owner's directory stays.
TEST(PrivateDirectoryTest, OnlyALockedDirectoryHasItsNameAndWhatWasLeftGoes) {
  testing_support::TempDirectory dir;
  testing_support::ScopedEnvironment temporary("TMPDIR", dir.path());
  auto owned = platform::PrivateDirectory::Create("tozuk-run-");
  ASSERT_TRUE(owned);
  const std::string path = owned->path();
  EXPECT_EQ(path.rfind(dir.path() + "tozuk-run-", 0), 0u) << path;
  EXPECT_TRUE(std::filesystem::exists(path + ".owner"));
  for (const char* left : {"tozuk-making-fresh1", "tozuk-making-old123"})
    std::filesystem::create_directory(dir.File(left));
  std::filesystem::last_write_time(
      dir.File("tozuk-making-old123"),
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  platform::RemoveStalePrivateDirectories({"tozuk-run-"});
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::exists(dir.File("tozuk-making-fresh1")));  // being made now
  EXPECT_FALSE(std::filesystem::exists(dir.File("tozuk-making-old123")));
  owned.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
