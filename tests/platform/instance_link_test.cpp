#include "platform/instance_link.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <thread>

#include "tests/support/temp_directory.h"

namespace platform {
namespace {

class InstanceLinkTest : public ::testing::Test {
 protected:
  std::string Directory() const { return root_.File("run"); }
  testing_support::TempDirectory root_;
};

TEST_F(InstanceLinkTest, TheFirstCopyServesTheSecondAndTheNextAfterItEndsIsFirst) {
  auto first = JoinInstances(Directory());
  ASSERT_TRUE(first && first->first());
  auto second = JoinInstances(Directory());
  ASSERT_TRUE(second && !second->first());
  // A meeting place left open to others is closed before use.
  ::chmod(Directory().c_str(), 0777);
  ASSERT_TRUE(JoinInstances(Directory()));
  std::string block(100000, 'b');  // more than a socket takes in one piece
  first->Publish(block);
  // The first copy's own thread is busy here (in this very call): its
  // server thread answers all the same, and with the newest block.
  EXPECT_EQ(second->Fetch(5000), block);
  first->Publish("newer");
  EXPECT_EQ(JoinInstances(Directory())->Fetch(5000), "newer");
  // Closed to other users.
  struct stat status {};
  ASSERT_EQ(::stat(Directory().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  first.reset();
  second.reset();
  auto next = JoinInstances(Directory());
  EXPECT_TRUE(next && next->first());
}

// A first copy still reading its settings when the second asks: the second
// waits its whole time for the answer.
TEST_F(InstanceLinkTest, AFirstCopyThatAnswersLateIsStillRead) {
  auto first = JoinInstances(Directory());
  auto second = JoinInstances(Directory());
  ASSERT_TRUE(first && second);
  std::thread late([&first] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    first->Publish("late settings");
  });
  EXPECT_EQ(second->Fetch(5000), "late settings");
  late.join();
}

// Until the first copy has its settings it publishes nothing: a second copy
// finds no socket to wait on, and gets nothing in time.
TEST_F(InstanceLinkTest, AFirstCopyThatDoesNotAnswerGivesNothingInTime) {
  auto first = JoinInstances(Directory());
  auto second = JoinInstances(Directory());
  ASSERT_TRUE(first && second);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(second->Fetch(300), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(InstanceLinkTest, TheSocketOfACrashedCopyIsTakenOver) {
  // A crash leaves the socket file; its lock went with the process.
  ::mkdir(Directory().c_str(), 0700);
  int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = Directory() + "/instance.socket";
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);
  auto first = JoinInstances(Directory());
  ASSERT_TRUE(first && first->first());
  auto second = JoinInstances(Directory());
  ASSERT_TRUE(second);
  first->Publish("settings");
  EXPECT_EQ(second->Fetch(5000), "settings");
}

TEST_F(InstanceLinkTest, CopiesStartedAtTheSameMomentEndWithOneFirst) {
  for (int round = 0; round < 20; ++round) {
    std::string directory = Directory() + std::to_string(round);
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    auto join = [&] {
      start.wait();
      return JoinInstances(directory);
    };
    auto a = std::async(std::launch::async, join), b = std::async(std::launch::async, join);
    go.set_value();
    auto first = a.get(), second = b.get();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->first(), second->first()) << round;
  }
}

// Another user who reaches the socket (a directory opened up by mistake)
// gets nothing: the first copy answers its own user only.
TEST_F(InstanceLinkTest, AnotherUserGetsNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  auto first = JoinInstances(Directory());
  ASSERT_TRUE(first && first->first());
  first->Publish("the settings block");
  std::string socket_path = Directory() + "/instance.socket";
  ::chmod(root_.path().c_str(), 0755);
  ::chmod(Directory().c_str(), 0755);
  ::chmod(socket_path.c_str(), 0777);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    int connection = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket_path.c_str());
    if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      ::_exit(3);
    char byte;
    ::_exit(::read(connection, &byte, 1) > 0 ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the block was served; 2, 3: the test could not connect";
}

TEST_F(InstanceLinkTest, ADirectoryOfAnotherKindIsNotUsed) {
  root_.Write("run", "a file where the directory should be");
  EXPECT_EQ(JoinInstances(Directory()), nullptr);
}

}  // namespace
}  // namespace platform
