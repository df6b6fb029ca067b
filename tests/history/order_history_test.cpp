#include "history/order_history.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include <filesystem>

#include "platform/digest.h"
#include "platform/file_system.h"
#include "tests/support/temp_directory.h"

namespace history {
namespace {

namespace fs = std::filesystem;

OrderRecord TwoFileOrder(Way way) {
  OrderRecord order;
  order.way = way;
  order.destination = way == Way::kModem ? "Zukora (555-0100)" : "/media/disk/";
  order.instructions.return_via = "C";
  order.instructions.priority = "RU";
  order.instructions.services = "line one\r\nline two";
  order.instructions.billing = "account";
  order.files = {FileRecord{"A.CPS", "/slides/A.CPS", 10, std::string(64, 'a'), {1, 0, 2}},
                 FileRecord{"B.CPS", "/slides/B.CPS", 20, std::string(64, 'b'), {0, 3}}};
  return order;
}

class OrderHistoryTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File("data/tozuk/history.sqlite"); }
  std::unique_ptr<OrderHistory> Open() {
    OrderHistory::Opened opened = OrderHistory::Open(Path());
    EXPECT_EQ(opened.problem, "");
    return std::move(opened.history);
  }
  testing_support::TempDirectory dir_;
};

// Each step is on the disk as it is taken: a history opened again after the
// begin alone shows the order running while its sender's history is open,
// interrupted once it is not, after the end as it ended.
TEST_F(OrderHistoryTest, AnOrderIsWrittenInStepsAndReadBackWhole) {
  int64_t id = 0;
  {
    auto history = Open();
    ASSERT_TRUE(history);
    id = history->Begin(TwoFileOrder(Way::kModem)).value_or(0);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(history->MarkArrived(id, 0));
    EXPECT_TRUE(history->SetDestination(id, Way::kModem, "Zukora (555-0100)", "12345"));
    EXPECT_EQ(Open()->Find(id)->outcome, Outcome::kRunning);
  }
  {
    auto history = Open();
    auto order = history->Find(id);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->outcome, Outcome::kInterrupted);
    EXPECT_EQ(order->ended, "");
    ASSERT_EQ(order->files.size(), 2u);
    EXPECT_TRUE(order->files[0].arrived);
    EXPECT_FALSE(order->files[1].arrived);
    EXPECT_EQ(order->order_number, "12345");  // known before the end
    EXPECT_TRUE(history->MarkArrived(id, 1));
    EXPECT_TRUE(history->End(id, Outcome::kDelivered, std::nullopt, "2 files sent", 2));
  }
  auto history = Open();
  auto order = history->Find(id);
  ASSERT_TRUE(order);
  EXPECT_EQ(order->outcome, Outcome::kDelivered);
  EXPECT_EQ(order->order_number, "12345");
  EXPECT_EQ(order->summary, "2 files sent");
  EXPECT_EQ(order->destination, "Zukora (555-0100)");
  EXPECT_EQ(order->instructions.services, "line one\r\nline two");
  EXPECT_EQ(order->instructions.priority, "RU");
  EXPECT_EQ(order->files[1].mix, (std::array<uint16_t, kMixCounts>{0, 3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(order->files[0].sha256, std::string(64, 'a'));
  EXPECT_TRUE(order->files[1].arrived);
  EXPECT_EQ(order->started.size(), 20u);  // 2026-12-20T21:30:00Z
  EXPECT_EQ(order->started.back(), 'Z');
  EXPECT_EQ(history->IntegrityCheck(), "ok");
  struct stat info;
  ASSERT_EQ(::stat(Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// An order taken back at its end keeps none of its files as arrived, and a
// network order gets its name only at the end.
TEST_F(OrderHistoryTest, TheEndCorrectsArrivalsAndKeepsAnEarlierOrderNumber) {
  auto history = Open();
  int64_t id = *history->Begin(TwoFileOrder(Way::kDiskette));
  history->SetDestination(id, Way::kNetwork, "/net/bureau/");
  history->MarkArrived(id, 0);
  history->MarkArrived(id, 1);
  ASSERT_TRUE(history->End(id, Outcome::kRefused, "ABCAA", "refused", 0));
  auto order = history->Find(id);
  EXPECT_EQ(order->way, Way::kNetwork);
  EXPECT_EQ(order->destination, "/net/bureau/");
  EXPECT_FALSE(order->files[0].arrived || order->files[1].arrived);
  EXPECT_EQ(order->order_number, "ABCAA");
  ASSERT_TRUE(history->End(id, Outcome::kRefused, std::nullopt, "refused", 0));
  EXPECT_EQ(history->Find(id)->order_number, "ABCAA");
}

TEST_F(OrderHistoryTest, ListsNewestFirstFilteredAndLimited) {
  auto history = Open();
  std::vector<int64_t> ids;
  for (Outcome outcome :
       {Outcome::kDelivered, Outcome::kFailed, Outcome::kDelivered, Outcome::kCancelled}) {
    int64_t id = *history->Begin(TwoFileOrder(Way::kModem));
    history->End(id, outcome, std::nullopt, "", 0);
    ids.push_back(id);
  }
  auto ids_of = [](const std::vector<OrderRecord>& orders) {
    std::vector<int64_t> listed;
    for (const OrderRecord& order : orders) listed.push_back(order.id);
    return listed;
  };
  EXPECT_EQ(ids_of(history->List({})), (std::vector<int64_t>{ids[3], ids[2], ids[1], ids[0]}));
  EXPECT_EQ(ids_of(history->List({2, false})), (std::vector<int64_t>{ids[3], ids[2]}));
  EXPECT_EQ(ids_of(history->List({std::nullopt, true})), (std::vector<int64_t>{ids[3], ids[1]}));
  EXPECT_EQ(history->List({})[0].files.size(), 2u);
}

TEST_F(OrderHistoryTest, RetentionDropsOldOrdersWithTheirFilesAndPurgeEmptiesIt) {
  auto history = Open();
  int64_t old_id = *history->Begin(TwoFileOrder(Way::kLocal));
  int64_t new_id = *history->Begin(TwoFileOrder(Way::kLocal));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    std::string sql =
        "UPDATE orders SET started = '2020-01-01T00:00:00Z' WHERE id = " + std::to_string(old_id);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  ASSERT_TRUE(history->DropOlderThan(365));
  EXPECT_FALSE(history->Find(old_id));
  EXPECT_TRUE(history->Find(new_id));
  ASSERT_TRUE(history->Purge());
  EXPECT_TRUE(history->List({}).empty());
  EXPECT_EQ(history->IntegrityCheck(), "ok");
}

// A damaged file is moved aside and a fresh history begun; what cannot be a
// history at all is told, with no history.
TEST_F(OrderHistoryTest, ADamagedFileIsMovedAsideAndOthersAreRefused) {
  fs::create_directories(fs::path(Path()).parent_path());
  dir_.Write("data/tozuk/history.sqlite", std::string(5000, 'x'));
  OrderHistory::Opened opened = OrderHistory::Open(Path());
  ASSERT_TRUE(opened.history);
  EXPECT_EQ(opened.moved_to, Path() + ".damaged-1");
  EXPECT_EQ(dir_.Read("data/tozuk/history.sqlite.damaged-1"), std::string(5000, 'x'));
  EXPECT_TRUE(opened.history->Begin(TwoFileOrder(Way::kModem)));
  opened.history.reset();

  fs::remove_all(fs::path(Path()).parent_path());
  fs::create_directories(Path());  // a directory where the file belongs
  opened = OrderHistory::Open(Path());
  EXPECT_FALSE(opened.history);
  EXPECT_NE(opened.problem, "");
  EXPECT_TRUE(fs::is_directory(Path()));

  fs::remove_all(fs::path(Path()).parent_path());
  ASSERT_TRUE(Open());
  testing_support::AsUnprivilegedUser(dir_.path(), [this] {
    ::chmod(Path().c_str(), 0400);
    OrderHistory::Opened read_only = OrderHistory::Open(Path());
    EXPECT_FALSE(read_only.history);
    EXPECT_EQ(read_only.problem, "it is read-only");
  });
}

// A database of a later schema is not touched; one of this schema opens as
// it is, its orders kept.
TEST_F(OrderHistoryTest, TheSchemaVersionIsCheckedAndKept) {
  {
    auto history = Open();
    history->Begin(TwoFileOrder(Way::kModem));
  }
  EXPECT_EQ(Open()->List({}).size(), 1u);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  OrderHistory::Opened opened = OrderHistory::Open(Path());
  EXPECT_FALSE(opened.history);
  EXPECT_EQ(opened.problem, "it was written by a newer version of ToZUK");
}

// A history of the version before documents: read as it is (no sent
// PostScript), then brought up to date by a sender, which keeps what went
// for a document.
TEST_F(OrderHistoryTest, AnEarlierSchemaIsReadAsItIsAndMigratedByASender) {
  fs::create_directories(dir_.File("data/tozuk"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db,
                   "CREATE TABLE orders (id INTEGER PRIMARY KEY, started TEXT NOT NULL "
                   "DEFAULT '2026-01-01T00:00:00Z', ended TEXT, way TEXT NOT NULL, "
                   "destination TEXT NOT NULL DEFAULT '', order_number TEXT, billing TEXT "
                   "NOT NULL DEFAULT '', return_via TEXT NOT NULL DEFAULT '', priority TEXT "
                   "NOT NULL DEFAULT '', mounts TEXT NOT NULL DEFAULT '', rush_code TEXT NOT "
                   "NULL DEFAULT '', services TEXT NOT NULL DEFAULT '', courier TEXT NOT "
                   "NULL DEFAULT '', courier_account TEXT NOT NULL DEFAULT '', "
                   "purchase_order TEXT NOT NULL DEFAULT '', compressed INTEGER NOT NULL "
                   "DEFAULT 0, outcome TEXT NOT NULL DEFAULT 'interrupted', summary TEXT NOT "
                   "NULL DEFAULT '');"
                   "CREATE TABLE files (order_id INTEGER NOT NULL, position INTEGER NOT NULL, "
                   "name TEXT NOT NULL, path TEXT NOT NULL, size INTEGER NOT NULL, sha256 "
                   "TEXT NOT NULL, mix TEXT NOT NULL, arrived INTEGER NOT NULL DEFAULT 0, "
                   "PRIMARY KEY (order_id, position));"
                   "CREATE INDEX orders_by_start ON orders(started);"
                   "INSERT INTO orders (id, way, outcome) VALUES (1, 'local', 'delivered');"
                   "INSERT INTO files VALUES (1, 0, 'A.CPS', '/slides/A.CPS', 10, 'aa', "
                   "'1,0,0,0,0,0,0', 1);"
                   "PRAGMA user_version = 1;",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
  {
    OrderHistory::Opened reading = OrderHistory::OpenForReading(Path());
    ASSERT_TRUE(reading.history) << reading.problem;
    std::vector<OrderRecord> orders = reading.history->List({});
    ASSERT_EQ(orders.size(), 1u);
    ASSERT_EQ(orders[0].files.size(), 1u);
    EXPECT_FALSE(orders[0].files[0].sent_size);
  }
  auto history = Open();
  OrderRecord order = TwoFileOrder(Way::kLocal);
  order.files[1].sent_size = 4321;
  order.files[1].sent_sha256 = std::string(64, 'c');
  std::optional<int64_t> id = history->Begin(order);
  ASSERT_TRUE(id);
  std::optional<OrderRecord> found = history->Find(*id);
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->files[0].sent_size);
  EXPECT_EQ(found->files[1].sent_size, 4321u);
  EXPECT_EQ(found->files[1].sent_sha256, std::string(64, 'c'));
  EXPECT_EQ(history->List({}).size(), 2u);
}

// A file that became a FIFO or a link to a device is told as such at once:
// opening a FIFO would wait for a writer, and /dev/zero never ends.
TEST_F(OrderHistoryTest, AFileThatIsNoLongerRegularIsNeverRead) {
  dir_.Write("slide.cps", "%!PS\n");
  FileRecord file{"slide.cps",
                  dir_.File("slide.cps"),
                  5,
                  platform::FileSha256(dir_.File("slide.cps")).value_or(""),
                  {1}};
  EXPECT_EQ(CompareWithRecord(file), FileNow::kUnchanged);
  dir_.Write("slide.cps", "%!PS\nchanged\n");
  EXPECT_EQ(CompareWithRecord(file), FileNow::kChanged);
  fs::remove(file.path);
  EXPECT_EQ(CompareWithRecord(file), FileNow::kMissing);
  ASSERT_EQ(::mkfifo(file.path.c_str(), 0600), 0);
  EXPECT_EQ(CompareWithRecord(file), FileNow::kNotRegular);
  EXPECT_FALSE(platform::FileSha256(file.path));
  fs::remove(file.path);
  fs::create_symlink("/dev/zero", file.path);
  EXPECT_EQ(CompareWithRecord(file), FileNow::kNotRegular);
  EXPECT_FALSE(platform::OpenInputFile(file.path));
}

// A sender that dies leaves its order running in the database; readers
// tell it interrupted because its lock went with it.
TEST_F(OrderHistoryTest, AnOrderReadsAsRunningOnlyWhileItsSenderLives) {
  ASSERT_TRUE(Open());
  int to_parent[2], to_child[2];
  ASSERT_EQ(::pipe(to_parent), 0);
  ASSERT_EQ(::pipe(to_child), 0);
  pid_t sender = ::fork();
  if (sender == 0) {
    auto history = OrderHistory::Open(Path()).history;
    int64_t id = history ? history->Begin(TwoFileOrder(Way::kModem)).value_or(0) : 0;
    (void)!::write(to_parent[1], &id, sizeof id);
    char go;
    (void)!::read(to_child[0], &go, 1);  // waits to be killed
    ::_exit(0);
  }
  int64_t id = 0;
  ASSERT_EQ(::read(to_parent[0], &id, sizeof id), static_cast<ssize_t>(sizeof id));
  ASSERT_GT(id, 0);
  EXPECT_EQ(OrderHistory::OpenForReading(Path()).history->Find(id)->outcome, Outcome::kRunning);
  ::kill(sender, SIGKILL);
  ::waitpid(sender, nullptr, 0);
  EXPECT_EQ(OrderHistory::OpenForReading(Path()).history->Find(id)->outcome, Outcome::kInterrupted);
  EXPECT_EQ(Open()->List({})[0].outcome, Outcome::kInterrupted);
  for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]}) ::close(fd);
}

// The children's way to tell that a connection waits for the write lock: a
// file system of SQLite's over the system's one, that writes a byte to a
// pipe the first time a connection finds the write lock taken (its busy
// handler waits from then on).
namespace write_lock_watch {

sqlite3_vfs* system_vfs = nullptr;
int told_fd = -1;
bool told = false;

struct WatchedFile {
  sqlite3_file base;
  sqlite3_file* real;  // right behind it, in the room the system's file takes
};
sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<WatchedFile*>(file)->real; }
const sqlite3_io_methods* Methods(sqlite3_file* file) { return Real(file)->pMethods; }

const sqlite3_io_methods kMethods = {
    3,
    [](sqlite3_file* f) { return Methods(f)->xClose(Real(f)); },
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
      return Methods(f)->xRead(Real(f), b, n, o);
    },
    [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      return Methods(f)->xWrite(Real(f), b, n, o);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return Methods(f)->xTruncate(Real(f), size); },
    [](sqlite3_file* f, int flags) { return Methods(f)->xSync(Real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return Methods(f)->xFileSize(Real(f), size); },
    [](sqlite3_file* f, int level) { return Methods(f)->xLock(Real(f), level); },
    [](sqlite3_file* f, int level) { return Methods(f)->xUnlock(Real(f), level); },
    [](sqlite3_file* f, int* out) { return Methods(f)->xCheckReservedLock(Real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return Methods(f)->xFileControl(Real(f), op, arg); },
    [](sqlite3_file* f) { return Methods(f)->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return Methods(f)->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** at) {
      return Methods(f)->xShmMap(Real(f), region, size, extend, at);
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
      int result = Methods(f)->xShmLock(Real(f), offset, n, flags);
      // The write lock is the first of the shared memory's locks.
      const int write_lock = SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE;
      if (result == SQLITE_BUSY && offset == 0 && (flags & write_lock) == write_lock && !told) {
        told = true;
        (void)!::write(told_fd, "w", 1);
      }
      return result;
    },
    [](sqlite3_file* f) { Methods(f)->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int remove) { return Methods(f)->xShmUnmap(Real(f), remove); },
    [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
      return Methods(f)->xFetch(Real(f), o, n, p);
    },
    [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Methods(f)->xUnfetch(Real(f), o, p); },
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* watched = reinterpret_cast<WatchedFile*>(file);
  watched->real = reinterpret_cast<sqlite3_file*>(watched + 1);
  int result = system_vfs->xOpen(system_vfs, name, watched->real, flags, out_flags);
  watched->base.pMethods = result == SQLITE_OK && watched->real->pMethods ? &kMethods : nullptr;
  return result;
}

// Made the default file system of this process (a child's).
void Install(int fd) {
  static sqlite3_vfs vfs;
  system_vfs = sqlite3_vfs_find(nullptr);
  vfs = *system_vfs;
  vfs.szOsFile = static_cast<int>(sizeof(WatchedFile)) + system_vfs->szOsFile;
  vfs.zName = "write-lock-watch";
  vfs.xOpen = Open;
  told_fd = fd;
  sqlite3_vfs_register(&vfs, 1);
}

}  // namespace write_lock_watch

// Copies of the program that start on a history with no orders yet all
// make its tables at once: each order is recorded, none waits in vain or
// fails. The race is made to happen: the test holds the write lock until
// every copy is inside its opening and waits for the lock, then writes, so
// that a copy that read before it asked to write finds what it read gone.
TEST_F(OrderHistoryTest, ManyFirstUsersAtOnceRecordEveryOrder) {
  constexpr int kSenders = 20;
  fs::create_directories(dir_.File("data/tozuk"));
  // The lock is held by a process of its own: a connection open across a
  // fork would leave its locks in the children's SQLite.
  int held[2], release[2], waiting[2];  // waiting: a byte from each sender
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(release), 0);
  ASSERT_EQ(::pipe(waiting), 0);
  pid_t holder = ::fork();
  if (holder == 0) {
    // A history as the first copy's switch to its journal leaves it, no
    // tables yet; then the write lock held with a write in the making.
    sqlite3* db = nullptr;
    bool holding = sqlite3_open(Path().c_str(), &db) == SQLITE_OK &&
                   ::chmod(Path().c_str(), 0600) == 0 &&
                   sqlite3_exec(db,
                                "PRAGMA journal_mode=WAL; CREATE TABLE held (x); "
                                "PRAGMA wal_checkpoint(TRUNCATE); BEGIN IMMEDIATE; "
                                "INSERT INTO held VALUES (1)",
                                nullptr, nullptr, nullptr) == SQLITE_OK;
    (void)!::write(held[1], holding ? "h" : "-", 1);
    char go;
    (void)!::read(release[0], &go, 1);
    bool committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    ::_exit(holding && committed ? 0 : 1);
  }
  char holding = 0;
  ASSERT_EQ(::read(held[0], &holding, 1), 1);
  ASSERT_EQ(holding, 'h');
  std::vector<pid_t> senders;
  for (int k = 0; k < kSenders; ++k) {
    pid_t sender = ::fork();
    if (sender == 0) {
      write_lock_watch::Install(waiting[1]);
      OrderHistory::Opened opened = OrderHistory::Open(Path());
      auto& history = opened.history;
      auto id = history ? history->Begin(TwoFileOrder(Way::kLocal)) : std::nullopt;
      bool ended = id && history->End(*id, Outcome::kDelivered, std::nullopt, "done", 2);
      if (!ended)
        std::fprintf(stderr, "%s\n",
                     history ? history->LastError().c_str() : opened.problem.c_str());
      ::_exit(ended ? 0 : 1);
    }
    senders.push_back(sender);
  }
  ::close(waiting[1]);
  int came = 0;
  for (char byte; came < kSenders && ::read(waiting[0], &byte, 1) == 1;) ++came;
  EXPECT_EQ(came, kSenders) << "senders that came to wait for the lock";
  (void)!::write(release[1], "c", 1);
  int status = 0;
  ::waitpid(holder, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the holder's commit";
  int failed = 0;
  for (pid_t sender : senders) {
    ::waitpid(sender, &status, 0);
    failed += !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  for (int fd : {held[0], held[1], release[0], release[1], waiting[0]}) ::close(fd);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(Open()->List({}).size(), static_cast<size_t>(kSenders));
}

// A step that fails names SQLite's error, not the rollback's "not an error".
TEST_F(OrderHistoryTest, AFailedStepTellsSqlitesError) {
  auto history = Open();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER refuse BEFORE INSERT ON files "
                         "BEGIN SELECT RAISE(ABORT, 'files refused here'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_FALSE(history->Begin(TwoFileOrder(Way::kModem)));
  EXPECT_EQ(history->LastError(), "files refused here");
  EXPECT_TRUE(history->List({}).empty());  // nothing of the order was kept
}

// Reading writes nothing: a missing history reads as empty and is not
// made, and a history only readable to its user is listed as it is.
TEST_F(OrderHistoryTest, ReadingMakesNothingAndNeedsNoWrite) {
  OrderHistory::Opened missing = OrderHistory::OpenForReading(Path());
  ASSERT_TRUE(missing.history) << missing.problem;
  EXPECT_TRUE(missing.history->List({}).empty());
  EXPECT_FALSE(fs::exists(fs::path(Path()).parent_path()));
  {
    auto history = Open();
    int64_t id = *history->Begin(TwoFileOrder(Way::kModem));
    history->End(id, Outcome::kDelivered, "12345", "sent", 2);
  }
  testing_support::AsUnprivilegedUser(dir_.path(), [this] {
    ::chmod(Path().c_str(), 0400);
    ::chmod(fs::path(Path()).parent_path().c_str(), 0500);
    OrderHistory::Opened read_only = OrderHistory::OpenForReading(Path());
    ASSERT_TRUE(read_only.history) << read_only.problem;
    std::vector<OrderRecord> listed = read_only.history->List({});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].order_number, "12345");
    EXPECT_EQ(listed[0].files.size(), 2u);
    ::chmod(fs::path(Path()).parent_path().c_str(), 0700);
  });
}

}  // namespace
}  // namespace history
