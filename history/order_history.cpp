#include "history/order_history.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

#include "platform/digest.h"
#include "platform/file_system.h"
#include "platform/path_parts.h"
#include "platform/process.h"

namespace history {
namespace {

// The position of a name is the value of its enumerator, so both lists must keep the order of Way
// and Outcome: "diskette" at index 1 is Way::kDiskette. The names are stored in the database, so a
// changed name would no longer match rows written before.
constexpr std::array<std::string_view, 4> kWayNames = {"modem", "diskette", "local", "network"};
constexpr std::array<std::string_view, 6> kOutcomeNames = {"delivered", "refused",     "failed",
                                                           "cancelled", "interrupted", "running"};

template <typename Enum, size_t N>
std::optional<Enum> Named(const std::array<std::string_view, N>& names, std::string_view name) {
  auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return std::nullopt;
  return static_cast<Enum>(found - names.begin());
}

// Each step moves the schema one version on; a database is brought from its
// PRAGMA user_version to the newest, one step in one transaction.
constexpr const char* kMigrations[] = {
    R"(CREATE TABLE orders (
         id INTEGER PRIMARY KEY,
         started TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),
         ended TEXT,
         way TEXT NOT NULL,
         destination TEXT NOT NULL DEFAULT '',
         order_number TEXT,
         billing TEXT NOT NULL DEFAULT '',
         return_via TEXT NOT NULL DEFAULT '',
         priority TEXT NOT NULL DEFAULT '',
         mounts TEXT NOT NULL DEFAULT '',
         rush_code TEXT NOT NULL DEFAULT '',
         services TEXT NOT NULL DEFAULT '',
         courier TEXT NOT NULL DEFAULT '',
         courier_account TEXT NOT NULL DEFAULT '',
         purchase_order TEXT NOT NULL DEFAULT '',
         compressed INTEGER NOT NULL DEFAULT 0,
         outcome TEXT NOT NULL DEFAULT 'interrupted',
         summary TEXT NOT NULL DEFAULT '');
       CREATE TABLE files (
         order_id INTEGER NOT NULL REFERENCES orders(id) ON DELETE CASCADE,
         position INTEGER NOT NULL,
         name TEXT NOT NULL,
         path TEXT NOT NULL,
         size INTEGER NOT NULL,
         sha256 TEXT NOT NULL,
         mix TEXT NOT NULL,
         arrived INTEGER NOT NULL DEFAULT 0,
         PRIMARY KEY (order_id, position));
       CREATE INDEX orders_by_start ON orders(started);)",
    // What went for a document: the PostScript made of it (NULL: the file itself).
    R"(ALTER TABLE files ADD COLUMN sent_size INTEGER;
       ALTER TABLE files ADD COLUMN sent_sha256 TEXT;)",
};
// With one step the newest version is 1. A schema change is a step added at the end; editing an
// old one would not reach databases already past it.
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

// One prepared statement; binds from 1 in the order given.
class Statement {
 public:
  // SQL that cannot be prepared leaves a null statement: the binds then do nothing, and Step, Run
  // and Ended return false, so a caller needs to test only the end of the chain.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) statement_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(std::string_view text) {
    if (statement_)
      sqlite3_bind_text(statement_, ++bound_, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int64_t number) {
    if (statement_) sqlite3_bind_int64(statement_, ++bound_, number);
    return *this;
  }
  Statement& BindOptional(const std::optional<std::string>& text) {
    if (text) return Bind(*text);
    if (statement_) sqlite3_bind_null(statement_, ++bound_);
    return *this;
  }
  // True while a row is there.
  bool Step() { return statement_ && (last_ = sqlite3_step(statement_)) == SQLITE_ROW; }
  // True when the statement ran to its end.
  bool Run() { return statement_ && (last_ = sqlite3_step(statement_)) == SQLITE_DONE; }
  // After the last Step: true when it ended with no error.
  bool Ended() const { return last_ == SQLITE_DONE; }
  // Ready to run again with new bindings.
  void Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    bound_ = 0;
  }

  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    return text ? reinterpret_cast<const char*>(text) : "";
  }
  std::optional<std::string> OptionalText(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    return Text(column);
  }
  int64_t Number(int column) const { return sqlite3_column_int64(statement_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int bound_ = 0;
  // Starts as SQLITE_OK, not SQLITE_DONE, so that Ended is false for a statement that could not be
  // prepared.
  int last_ = SQLITE_OK;
};

std::string MixText(const std::array<uint16_t, kMixCounts>& mix) {
  std::string text;
  for (uint16_t count : mix) text += (text.empty() ? "" : ",") + std::to_string(count);
  return text;
}

// The added comma closes the last number. For "2,,1500" the counts become 2, 0 and 999, and the
// other four stay 0; numbers after the seventh are dropped and characters other than digits
// skipped. The cap of 100000 while reading keeps a long run of digits from overflowing value.
std::array<uint16_t, kMixCounts> MixFromText(const std::string& text) {
  std::array<uint16_t, kMixCounts> mix{};
  size_t index = 0;
  unsigned value = 0;
  for (char c : text + ",") {
    if (c == ',') {
      if (index < mix.size()) mix[index++] = static_cast<uint16_t>(std::min(value, 999u));
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + static_cast<unsigned>(c - '0'), 100000u);
    }
  }
  return mix;
}

// OrderFromRow reads these columns by number, so a change of their order must be made there too.
// The space at the end lets callers append WHERE or ORDER BY.
constexpr const char* kOrderColumns =
    "SELECT id, started, ifnull(ended, ''), way, destination, order_number, billing, return_via, "
    "priority, mounts, rush_code, services, courier, courier_account, purchase_order, compressed, "
    "outcome, summary FROM orders ";

// Fills all but the files, which Completed adds. An unknown way or outcome falls back to modem or
// interrupted instead of failing the read.
OrderRecord OrderFromRow(const Statement& row) {
  OrderRecord order;
  order.id = row.Number(0);
  order.started = row.Text(1);
  order.ended = row.Text(2);
  order.way = WayNamed(row.Text(3)).value_or(Way::kModem);
  order.destination = row.Text(4);
  order.order_number = row.OptionalText(5);
  Instructions& given = order.instructions;
  given.billing = row.Text(6);
  given.return_via = row.Text(7);
  given.priority = row.Text(8);
  given.mounts = row.Text(9);
  given.rush_code = row.Text(10);
  given.services = row.Text(11);
  given.courier = row.Text(12);
  given.courier_account = row.Text(13);
  given.purchase_order = row.Text(14);
  order.compressed = row.Number(15) != 0;
  order.outcome = OutcomeNamed(row.Text(16)).value_or(Outcome::kInterrupted);
  order.summary = row.Text(17);
  return order;
}

// A free name beside path for a damaged history.
std::string AsideName(const std::string& path) {
  for (int n = 1;; ++n) {
    std::string aside = path + ".damaged-" + std::to_string(n);
    if (!platform::FileExists(aside)) return aside;
  }
}

// Holds an open db, or a null one with error and message set. It has no destructor, so whoever
// takes it must close db or pass it to an OrderHistory.
struct Connection {
  sqlite3* db = nullptr;
  int error = SQLITE_OK;
  std::string message;
  bool empty = false;  // read-only: a history that no order was written to yet
};

int Execute(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// A new, empty database gives 0; -1 means that the version could not be read.
int SchemaVersion(sqlite3* db) {
  Statement query(db, "PRAGMA user_version");
  return query.Step() ? static_cast<int>(query.Number(0)) : -1;
}

// Brings the schema to the newest. The version is read again inside the
// write transaction: another copy may have migrated since it was read.
int Migrate(sqlite3* db) {
  // One step per round: a new history reads 0, runs kMigrations[0] and commits as 1, and the next
  // round reads 1 and leaves. After an error the transaction may still be open; Connect's fail
  // rolls it back.
  for (;;) {
    if (int result = Execute(db, "BEGIN IMMEDIATE"); result != SQLITE_OK) return result;
    int version = SchemaVersion(db);
    if (version < 0 || version >= kSchemaVersion) return Execute(db, "COMMIT");
    // The version is raised in the same transaction as the schema change, so a program killed in
    // between leaves both old or both new.
    std::string step = std::string(kMigrations[version]) +
                       "; PRAGMA user_version=" + std::to_string(version + 1) + "; COMMIT;";
    if (int result = Execute(db, step.c_str()); result != SQLITE_OK) return result;
  }
}

// The path as a file: URI's path: the bytes a URI gives a meaning escaped.
std::string UriPath(const std::string& path) {
  // "/a b/50%.db" becomes "/a%20b/50%25.db". The cast to unsigned char matters where char is
  // signed: a byte above 0x7F would otherwise give a negative index into kHex.
  std::string escaped;
  for (char c : path) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || c == '%' || c == '?' || c == '#') {
      constexpr char kHex[] = "0123456789ABCDEF";
      escaped += {'%', kHex[byte >> 4], kHex[byte & 15]};
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// A busy database is waited for: another copy of the program writes an
// order of its own, a step of milliseconds, and an order's record must not
// be lost to it.
constexpr int kBusyTimeoutMs = 30000;

// The change of journal holds every other copy off. SQLite gives it up at
// once, without its busy handler, where waiting could deadlock (another
// copy making a new history switches it too): it is tried again until that
// copy is done, within the busy timeout.
int SwitchToWal(sqlite3* db) {
  // Masking with 0xFF reduces an extended code to its primary one. waited adds up only the pauses,
  // so 0 to 30000 by 5 gives at most 6001 tries.
  constexpr int kPauseMs = 5;
  int result = SQLITE_BUSY;
  for (int waited = 0; waited <= kBusyTimeoutMs; waited += kPauseMs) {
    result = Execute(db, "PRAGMA journal_mode=WAL");
    if ((result & 0xFF) != SQLITE_BUSY && (result & 0xFF) != SQLITE_LOCKED) return result;
    sqlite3_sleep(kPauseMs);
  }
  return result;
}

// Opens and checks the database, brought to the newest schema (read_only:
// as it is).
Connection Connect(const std::string& path, bool read_only) {
  Connection connection;
  auto refuse = [&connection](int error, std::string message) {
    sqlite3_close(connection.db);
    return Connection{nullptr, error, std::move(message)};
  };
  // The message of the failed step, taken before anything else runs on
  // the connection.
  auto fail = [&connection, &refuse](int error) {
    std::string message = connection.db ? sqlite3_errmsg(connection.db) : sqlite3_errstr(error);
    if (connection.db) Execute(connection.db, "ROLLBACK");
    return refuse(error, message);
  };
  int flags = (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOFOLLOW;
  // A write-ahead log left beside the file: the last writer did not close
  // (killed, or the machine stopped), or another one still writes. Only
  // then is the file worth checking before an order is added to it; a
  // file damaged otherwise fails its first step, which moves it aside.
  const bool unclean_end = platform::StatFile(path + "-wal").exists;
  int opened = sqlite3_open_v2(path.c_str(), &connection.db, flags, nullptr);
  if (opened != SQLITE_OK) return fail(opened);
  sqlite3_busy_timeout(connection.db, kBusyTimeoutMs);
  // A long history is read by mapping it, not a read of each page into a
  // cache too small to hold the listing's.
  Execute(connection.db, "PRAGMA mmap_size=268435456");
  if (!read_only && sqlite3_db_readonly(connection.db, "main") == 1)
    return refuse(SQLITE_READONLY, "it is read-only");
  int result = SQLITE_OK;
  if (!read_only) {
    result = SwitchToWal(connection.db);
    if (result == SQLITE_OK)
      result = Execute(connection.db, "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON");
    if (result != SQLITE_OK) return fail(result);
    if (unclean_end) {
      Statement check(connection.db, "PRAGMA quick_check");
      if (!check.Step()) return fail(sqlite3_errcode(connection.db));
      if (check.Text(0) != "ok") return refuse(SQLITE_CORRUPT, check.Text(0));
    }
  }
  int version = SchemaVersion(connection.db);
  if (version < 0 && read_only && path.front() == '/') {
    // A journal that cannot be made beside a history in a directory closed
    // to writing: nobody can be writing there, so the file is read as it is.
    sqlite3_close(connection.db);
    connection.db = nullptr;
    opened = sqlite3_open_v2(("file:" + UriPath(path) + "?immutable=1").c_str(), &connection.db,
                             flags | SQLITE_OPEN_URI, nullptr);
    if (opened != SQLITE_OK) return fail(opened);
    version = SchemaVersion(connection.db);
  }
  if (version < 0) return fail(sqlite3_errcode(connection.db));
  if (version > kSchemaVersion)
    return refuse(SQLITE_ERROR, "it was written by a newer version of ToZUK");
  if (read_only) {
    connection.empty = version == 0;
    return connection;
  }
  if ((result = Migrate(connection.db)) != SQLITE_OK) return fail(result);
  return connection;
}

// Only these two make Open move the file aside; a busy, read-only or newer history stays where it
// is.
bool IsDamage(int error) { return error == SQLITE_CORRUPT || error == SQLITE_NOTADB; }

}  // namespace

// The stat comes first because hashing a FIFO could block. A file that exists but gives no digest
// also counts as missing.
FileNow CompareWithRecord(const FileRecord& file) {
  platform::FileStatus status = platform::StatFile(file.path);
  if (status.exists && !status.regular) return FileNow::kNotRegular;
  std::optional<std::string> digest = platform::FileSha256(file.path);
  if (!digest) return FileNow::kMissing;
  return *digest == file.sha256 ? FileNow::kUnchanged : FileNow::kChanged;
}

std::string_view WayName(Way way) { return kWayNames[static_cast<size_t>(way)]; }
std::string_view OutcomeName(Outcome outcome) {
  return kOutcomeNames[static_cast<size_t>(outcome)];
}
std::optional<Way> WayNamed(std::string_view name) { return Named<Way>(kWayNames, name); }
std::optional<Outcome> OutcomeNamed(std::string_view name) {
  return Named<Outcome>(kOutcomeNames, name);
}

OrderHistory::Opened OrderHistory::Open(const std::string& path) {
  Opened opened;
  std::string directory(platform::DirectoryPart(path));
  if (!platform::MakeDirectories(directory) || !platform::PreparePrivateDirectory(directory) ||
      !platform::PreparePrivateFile(path)) {
    opened.problem = "it cannot be made there";
    return opened;
  }
  Connection connection = Connect(path, false);
  if (IsDamage(connection.error)) {
    opened.moved_to = AsideName(path);
    if (!platform::RenameFile(path, opened.moved_to)) {
      opened.problem = "it is damaged and cannot be moved aside";
      opened.moved_to.clear();
      return opened;
    }
    // What the damaged database's journal held belongs to it.
    for (const char* suffix : {"-wal", "-shm"})
      if (platform::FileExists(path + suffix))
        platform::RenameFile(path + suffix, opened.moved_to + suffix);
    // When no fresh file can be prepared, connection still holds the first error, and its message
    // becomes the problem.
    if (platform::PreparePrivateFile(path)) connection = Connect(path, false);
  }
  if (connection.db == nullptr) {
    opened.problem = connection.message;
    return opened;
  }
  // OpenForReading must build the same .running path, or readers would test a different file from
  // the one the sender locks.
  opened.history.reset(new OrderHistory(connection.db, path + ".running"));
  return opened;
}

OrderHistory::Opened OrderHistory::OpenForReading(const std::string& path) {
  Opened opened;
  Connection connection;
  platform::FileStatus status = platform::StatFile(path);
  if (status.exists && !status.regular) {
    opened.problem = "it is not a regular file";
    return opened;
  }
  if (status.exists) connection = Connect(path, true);
  if (status.exists && connection.db == nullptr) {
    opened.problem = connection.message;
    return opened;
  }
  // No order was written yet: an empty history of this program's schema,
  // in memory, answers.
  if (!status.exists || connection.empty) {
    // Closing a null db does nothing. Connect migrates the in-memory database, so List and Find
    // run their usual queries and find no rows.
    sqlite3_close(connection.db);
    connection = Connect(":memory:", false);
  }
  if (connection.db == nullptr) {
    opened.problem = connection.message;
    return opened;
  }
  opened.history.reset(new OrderHistory(connection.db, path + ".running"));
  return opened;
}

OrderHistory::OrderHistory(sqlite3* db, std::string running_path)
    : db_(db), sent_kept_(SchemaVersion(db) >= 2), running_path_(std::move(running_path)) {}

OrderHistory::~OrderHistory() {
  // Orders begun but not ended lose their locks here and read as interrupted from then on.
  running_.clear();
  sqlite3_close(db_);
}

bool OrderHistory::Execute(const char* sql) const {
  return history::Execute(db_, sql) == SQLITE_OK || Failed();
}

// Returns false so that "ok || Failed()" stores the error and fails in one expression. It must run
// before any other call on the connection, which could replace the message.
bool OrderHistory::Failed() const {
  last_error_ = sqlite3_errmsg(db_);
  return false;
}

// BEGIN IMMEDIATE takes the write lock at the start, waiting up to the busy timeout, so the steps
// do not fail half way for want of it. steps must call Failed before returning false, and must not
// call Write, as SQLite does not nest BEGIN.
bool OrderHistory::Write(const std::function<bool()>& steps) {
  if (!Execute("BEGIN IMMEDIATE")) return false;
  if (steps() && Execute("COMMIT")) return true;
  // The failed step's error is kept already: the rollback's would say "not an error".
  history::Execute(db_, "ROLLBACK");
  return false;
}

std::optional<int64_t> OrderHistory::Begin(const OrderRecord& order) {
  int64_t id = 0;
  bool written = Write([&] {
    const Instructions& given = order.instructions;
    Statement insert(db_,
                     "INSERT INTO orders (way, destination, order_number, billing, return_via, "
                     "priority, mounts, rush_code, services, courier, courier_account, "
                     "purchase_order, compressed, outcome) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    insert.Bind(WayName(order.way))
        .Bind(order.destination)
        .BindOptional(order.order_number)
        .Bind(given.billing)
        .Bind(given.return_via)
        .Bind(given.priority)
        .Bind(given.mounts)
        .Bind(given.rush_code)
        .Bind(given.services)
        .Bind(given.courier)
        .Bind(given.courier_account)
        .Bind(given.purchase_order)
        .Bind(int64_t{order.compressed})
        .Bind(OutcomeName(Outcome::kRunning));
    if (!insert.Run()) return Failed();
    id = sqlite3_last_insert_rowid(db_);
    for (size_t k = 0; k < order.files.size(); ++k) {
      const FileRecord& file = order.files[k];
      Statement add(db_,
                    "INSERT INTO files (order_id, position, name, path, size, sha256, mix, "
                    "sent_size, sent_sha256) VALUES (?,?,?,?,?,?,?,?,?)");
      std::optional<std::string> sent_size;
      if (file.sent_size) sent_size = std::to_string(*file.sent_size);
      if (!add.Bind(id)
               .Bind(static_cast<int64_t>(k))
               .Bind(file.name)
               .Bind(file.path)
               .Bind(static_cast<int64_t>(file.size))
               .Bind(file.sha256)
               .Bind(MixText(file.mix))
               .BindOptional(sent_size)
               .BindOptional(file.sent_size ? std::optional<std::string>(file.sent_sha256)
                                            : std::nullopt)
               .Run())
        return Failed();
    }
    // Held before any reader can see the order, so that none takes it for
    // interrupted. Without the lock it reads as interrupted, which it is
    // once this program is gone.
    if (auto lock = platform::ByteLock::Take(running_path_, static_cast<uint64_t>(id)))
      running_[id] = std::move(lock);
    return true;
  });
  if (!written) {
    running_.erase(id);
    return std::nullopt;
  }
  return id;
}

// Without an order number the ifnull keeps the stored one. An id with no row changes nothing and
// still returns true.
bool OrderHistory::SetDestination(int64_t id, Way way, const std::string& destination,
                                  const std::optional<std::string>& order_number) {
  return Write([&] {
    return Statement(db_,
                     "UPDATE orders SET way = ?, destination = ?, "
                     "order_number = ifnull(?, order_number) WHERE id = ?")
               .Bind(WayName(way))
               .Bind(destination)
               .BindOptional(order_number)
               .Bind(id)
               .Run() ||
           Failed();
  });
}

bool OrderHistory::MarkArrived(int64_t id, size_t position) {
  return Write([&] {
    return Statement(db_, "UPDATE files SET arrived = 1 WHERE order_id = ? AND position = ?")
               .Bind(id)
               .Bind(static_cast<int64_t>(position))
               .Run() ||
           Failed();
  });
}

// This only clears marks: with three files and arrived_count 2, position 2 is set to not arrived,
// while 0 and 1 keep what MarkArrived wrote. Both updates share a transaction, so marks and
// outcome change together.
bool OrderHistory::End(int64_t id, Outcome outcome, const std::optional<std::string>& order_number,
                       const std::string& summary, size_t arrived_count) {
  // The lock is released only after the commit; the other way round, a reader in between would
  // find a running order without a lock and call it interrupted.
  bool written = Write([&] {
    return (Statement(db_, "UPDATE files SET arrived = 0 WHERE order_id = ? AND position >= ?")
                .Bind(id)
                .Bind(static_cast<int64_t>(arrived_count))
                .Run() &&
            Statement(db_,
                      "UPDATE orders SET ended = strftime('%Y-%m-%dT%H:%M:%SZ', 'now'), "
                      "outcome = ?, order_number = ifnull(?, order_number), summary = ? "
                      "WHERE id = ?")
                .Bind(OutcomeName(outcome))
                .BindOptional(order_number)
                .Bind(summary)
                .Bind(id)
                .Run()) ||
           Failed();
  });
  // An end that could not be written leaves the order to read as
  // interrupted once the lock is gone.
  running_.erase(id);
  return written;
}

namespace {

const char* FilesOfAnOrder(bool sent_kept) {
  return sent_kept ? "SELECT name, path, size, sha256, mix, arrived, sent_size, "
                     "sent_sha256 FROM files WHERE order_id = ? ORDER BY position"
                   : "SELECT name, path, size, sha256, mix, arrived, NULL, NULL "
                     "FROM files WHERE order_id = ? ORDER BY position";
}

// The order with its files, read by the statement of FilesOfAnOrder.
OrderRecord WithFiles(OrderRecord order, Statement& files) {
  files.Reset();
  files.Bind(order.id);
  while (files.Step()) {
    FileRecord file{files.Text(0),
                    files.Text(1),
                    static_cast<uint64_t>(files.Number(2)),
                    files.Text(3),
                    MixFromText(files.Text(4)),
                    files.Number(5) != 0};
    if (!files.IsNull(6)) {
      file.sent_size = static_cast<uint64_t>(files.Number(6));
      file.sent_sha256 = files.Text(7);
    }
    order.files.push_back(std::move(file));
  }
  return order;
}

}  // namespace

OrderRecord OrderHistory::Completed(OrderRecord order) const {
  if (order.outcome == Outcome::kRunning && !running_.count(order.id) &&
      !platform::IsByteLocked(running_path_, static_cast<uint64_t>(order.id)))
    order.outcome = Outcome::kInterrupted;
  return order;
}

bool OrderHistory::ForEach(const ListFilter& filter,
                           const std::function<void(const OrderRecord& order)>& take) const {
  std::string sql = std::string(kOrderColumns) +
                    (filter.not_delivered_only ? "WHERE outcome <> 'delivered' " : "") +
                    "ORDER BY started DESC, id DESC LIMIT ?";
  Statement rows(db_, sql.c_str());
  rows.Bind(filter.limit ? static_cast<int64_t>(*filter.limit) : int64_t{-1});
  // Prepared once for the whole listing.
  Statement files(db_, FilesOfAnOrder(sent_kept_));
  while (rows.Step()) take(WithFiles(Completed(OrderFromRow(rows)), files));
  return rows.Ended() || Failed();
}

std::vector<OrderRecord> OrderHistory::List(const ListFilter& filter) const {
  std::vector<OrderRecord> orders;
  ForEach(filter, [&orders](const OrderRecord& order) { orders.push_back(order); });
  return orders;
}

std::optional<OrderRecord> OrderHistory::Find(int64_t id) const {
  Statement row(db_, (std::string(kOrderColumns) + "WHERE id = ?").c_str());
  row.Bind(id);
  if (!row.Step()) return std::nullopt;
  Statement files(db_, FilesOfAnOrder(sent_kept_));
  return WithFiles(Completed(OrderFromRow(row)), files);
}

bool OrderHistory::Purge() {
  return Write([this] { return Execute("DELETE FROM orders"); });
}

bool OrderHistory::DropOlderThan(int days) {
  return Write([&] {
    // With days 30 the bound modifier is "-30 days". Both sides have the same fixed-width UTC
    // format, so comparing them as text compares the times; an order exactly at the limit stays.
    return Statement(db_,
                     "DELETE FROM orders WHERE started < "
                     "strftime('%Y-%m-%dT%H:%M:%SZ', 'now', ?)")
               .Bind("-" + std::to_string(days) + " days")
               .Run() ||
           Failed();
  });
}

std::string OrderHistory::IntegrityCheck() const {
  // Findings are joined with line breaks; an empty result means that the check gave no row at all.
  Statement check(db_, "PRAGMA integrity_check");
  std::string result;
  while (check.Step()) result += (result.empty() ? "" : "\n") + check.Text(0);
  return result;
}

}  // namespace history
