// The order history: every Send that got past its checks, with its files and
// how it ended, in an SQLite database of the user's. An order is written in
// steps (begun, each file that arrived, ended), so that a program killed in
// the middle leaves it marked as interrupted. While its sender lives, an
// order reads as running: the sender holds a lock that readers test.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orderdata/order_values.h"
#include "platform/file_system.h"

struct sqlite3;

namespace history {

enum class Way { kModem, kDiskette, kLocal, kNetwork };
enum class Outcome { kDelivered, kRefused, kFailed, kCancelled, kInterrupted, kRunning };

// The way an order recorded so went is sent again by. Every way of the
// record is named here, so that a new one cannot fall to another's channel.
constexpr orderdata::Way WayToSendAgain(Way way) {
  switch (way) {
    case Way::kModem:
      return orderdata::Way::kModem;
    case Way::kDiskette:
    case Way::kLocal:
    case Way::kNetwork:
      return orderdata::Way::kDirectory;
  }
  return orderdata::Way::kModem;
}

// The names the history stores and prints.
std::string_view WayName(Way way);
std::string_view OutcomeName(Outcome outcome);
std::optional<Way> WayNamed(std::string_view name);
std::optional<Outcome> OutcomeNamed(std::string_view name);

inline constexpr size_t kMixCounts = 7;

struct FileRecord {
  std::string name;  // as the file list showed it
  std::string path;
  uint64_t size = 0;
  std::string sha256;  // empty when the file could not be read
  std::array<uint16_t, kMixCounts> mix{};
  bool arrived = false;
  // For a document, the PostScript made of it as it went; none when the
  // file itself went.
  std::optional<uint64_t> sent_size;
  std::string sent_sha256;
};

// How a recorded file stands now beside its SHA-256 at the order.
// A FIFO or a device in the file's place is never read.
enum class FileNow { kUnchanged, kChanged, kMissing, kNotRegular };
FileNow CompareWithRecord(const FileRecord& file);

// The order instructions as the order dialog took them; the billing only by
// its kind (never a card number or an account's password).
struct Instructions {
  std::string return_via;  // "C" courier, "M" mail, "P" pickup
  std::string priority;    // "ST" or "RU"
  std::string mounts;      // "G" glass mounts, "S" without
  std::string rush_code, services, courier, courier_account, purchase_order;
  std::string billing;
};

struct OrderRecord {
  int64_t id = 0;
  std::string started, ended;  // ISO 8601 in UTC; ended empty until it ended
  Way way = Way::kModem;
  std::string destination;  // the modem destination's name and number, or the directory
  std::optional<std::string> order_number;  // or the network name
  Instructions instructions;
  bool compressed = false;
  Outcome outcome = Outcome::kInterrupted;
  std::string summary;  // as it was shown
  std::vector<FileRecord> files;
};

struct ListFilter {
  std::optional<size_t> limit;
  bool not_delivered_only = false;
};

class OrderHistory {
 public:
  // The history at path, made when missing (mode 0600). A file that is not
  // an intact database is moved aside (moved_to) and a fresh one begun;
  // history is null when none can be opened or written, with the reason.
  struct Opened {
    std::unique_ptr<OrderHistory> history;
    std::string problem;
    std::string moved_to;
  };
  static Opened Open(const std::string& path);
  // The history at path for reading alone: nothing is made, moved or
  // migrated, and a read-only file or a full disk is no obstacle. A missing
  // history reads as an empty one.
  static Opened OpenForReading(const std::string& path);

  OrderHistory(const OrderHistory&) = delete;
  OrderHistory& operator=(const OrderHistory&) = delete;
  ~OrderHistory();

  // Records the order as running, with its files not arrived; its id. It
  // reads as running until its End, or until this program is gone.
  std::optional<int64_t> Begin(const OrderRecord& order);
  // The way and destination as the channel learnt them, and the order
  // number once the host gave it.
  bool SetDestination(int64_t id, Way way, const std::string& destination,
                      const std::optional<std::string>& order_number = std::nullopt);
  bool MarkArrived(int64_t id, size_t position);
  // The end: the outcome, the order number, the summary; files from
  // arrived_count on did not arrive after all (an order taken back).
  bool End(int64_t id, Outcome outcome, const std::optional<std::string>& order_number,
           const std::string& summary, size_t arrived_count);

  // Newest first; ForEach hands each order over as it is read, and false
  // tells an error of the database (LastError).
  std::vector<OrderRecord> List(const ListFilter& filter) const;
  bool ForEach(const ListFilter& filter,
               const std::function<void(const OrderRecord& order)>& take) const;
  std::optional<OrderRecord> Find(int64_t id) const;

  bool Purge();
  // Drops the orders begun more than days ago.
  bool DropOlderThan(int days);
  // "ok", or what SQLite's integrity check found.
  std::string IntegrityCheck() const;
  // The error SQLite reported for the last step that failed.
  std::string LastError() const { return last_error_; }

 private:
  OrderHistory(sqlite3* db, std::string running_path);
  bool Execute(const char* sql) const;
  // Runs steps in one write transaction; false (nothing written) when one fails.
  bool Write(const std::function<bool()>& steps);
  bool Failed() const;
  // The order's outcome as it stands: a running order no sender holds was
  // interrupted.
  OrderRecord Completed(OrderRecord order) const;

  sqlite3* db_;
  // Whether its files keep what went for a document: a history read as it
  // is may be of the schema before them.
  bool sent_kept_;
  // Where senders hold their orders' locks, a byte at each order's id.
  std::string running_path_;
  std::map<int64_t, std::unique_ptr<platform::ByteLock>> running_;
  mutable std::string last_error_;
};

}  // namespace history
