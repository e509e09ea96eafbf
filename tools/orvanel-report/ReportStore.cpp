/*
 * Keeps running counts and each machine's latest report in hash maps. When their combined entry
 * count reaches the batch size, it writes them into SQLite tables in one transaction, adding
 * counts to what a key already holds and replacing a machine's row only with a later report. Open
 * creates the database and its tables, and Add feeds the batch. Flush must run once more after the
 * last Add, because the query methods read only the tables. Any failure leaves its message in
 * error_, which the const queries can also set.
 */
#include "ReportStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace orvanel::report {
namespace {

// Each count table is keyed by its text and action, so one key holds at most two rows, one per
// action; machines holds one row per id.
constexpr const char* kSchema = R"sql(
  CREATE TABLE per_day(key TEXT NOT NULL, action INTEGER NOT NULL, n INTEGER NOT NULL,
                       PRIMARY KEY(key, action)) WITHOUT ROWID;
  CREATE TABLE per_software(key TEXT NOT NULL, action INTEGER NOT NULL, n INTEGER NOT NULL,
                            PRIMARY KEY(key, action)) WITHOUT ROWID;
  CREATE TABLE per_data(key TEXT NOT NULL, action INTEGER NOT NULL, n INTEGER NOT NULL,
                        PRIMARY KEY(key, action)) WITHOUT ROWID;
  CREATE TABLE machines(id TEXT PRIMARY KEY, unix_seconds INTEGER NOT NULL,
                        sequence INTEGER NOT NULL, action INTEGER NOT NULL,
                        software TEXT NOT NULL, data TEXT NOT NULL) WITHOUT ROWID;
)sql";

// A prepared statement, finalized when it goes.
class Statement {
 public:
  // A failed prepare leaves a null statement, which operator bool reports and sqlite3_finalize
  // accepts.
  Statement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK)
      statement_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return statement_ != nullptr; }
  sqlite3_stmt* get() const { return statement_; }
  // SQLITE_STATIC makes SQLite read the caller's bytes in place, so the string must outlive the
  // step that uses them; the flush loops bind fields of map entries that stay put until that step
  // is done.
  void BindText(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  void BindInt(int index, int64_t value) { sqlite3_bind_int64(statement_, index, value); }
  // Runs a statement that returns no rows and makes it ready for the next binding.
  bool RunOnce() {
    // Reset runs even when the step failed, so the statement is ready for the next row either way.
    const bool done = sqlite3_step(statement_) == SQLITE_DONE;
    sqlite3_reset(statement_);
    return done;
  }
  std::string Text(int column) const {
    // The byte count is taken after sqlite3_column_text, so it measures the text that call
    // produced; a NULL column gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, sqlite3_column_bytes(statement_, column)) : std::string();
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

std::optional<ReportStore> ReportStore::Open(const std::string& path, std::string& error,
                                             size_t batchEntries) {
  // The named file is made with O_EXCL, so any existing file, database or not, fails here with
  // EEXIST and is never opened.
  if (!path.empty()) {
    // Made here, empty (which SQLite takes as a new database), so that none is reused.
    const int made = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (made < 0) {
      error = "cannot create " + path + ": " + std::strerror(errno) +
              (errno == EEXIST ? " (name a new file: a database is made from its logs once)" : "");
      return std::nullopt;
    }
    close(made);
  }
  sqlite3* db = nullptr;
  // An empty name is SQLite's private temporary database: a file only once its cache fills.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = "cannot create the report's database" + (path.empty() ? "" : " " + path) + ": " +
            (db ? sqlite3_errmsg(db) : "out of memory");
    // sqlite3_open_v2 can hand back a connection even when it fails, and that connection must
    // still be closed; sqlite3_close accepts null.
    sqlite3_close(db);
    return std::nullopt;
  }
  // From here the store owns db, so its destructor closes it on every return below, the failed
  // layout included.
  ReportStore store(db, batchEntries);
  // A report's database is made again from its logs, so it need not survive a crash.
  // The cache is bounded (64 MiB): beyond it the database lives in its file.
  if (!store.Execute("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536;") ||
      !store.Execute(kSchema)) {
    error = "cannot lay out the report's database: " + store.error_;
    return std::nullopt;
  }
  // Returning moves the store into the optional through the move constructor, leaving the local
  // with a null connection.
  return store;
}

// The connection is taken with exchange, so the moved-from store's destructor closes null, which
// does nothing.
ReportStore::ReportStore(ReportStore&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      batchEntries_(other.batchEntries_),
      error_(std::move(other.error_)),
      perDay_(std::move(other.perDay_)),
      perSoftware_(std::move(other.perSoftware_)),
      perData_(std::move(other.perData_)),
      machines_(std::move(other.machines_)),
      lastDayNumber_(other.lastDayNumber_),
      lastDay_(std::move(other.lastDay_)) {}

ReportStore::~ReportStore() { sqlite3_close(db_); }

// Const so that the const queries can report failures, which is why error_ is mutable; nothing
// clears it, so LastError stays non-empty after the first failure.
bool ReportStore::Fail(const char* what) const {
  error_ = std::string(what) + ": " + sqlite3_errmsg(db_);
  return false;
}

bool ReportStore::Execute(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // sqlite3_exec's own message is preferred and must be freed with sqlite3_free; without one, the
  // connection's last error is used.
  error_ = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

bool ReportStore::Add(const UsageReport& report, int64_t sequence) {
  // Caches the YYYY-MM-DD text for the current day number, so UtcDay runs only when consecutive
  // reports fall on different day numbers.
  const int64_t dayNumber = report.unixSeconds / 86400;
  if (dayNumber != lastDayNumber_) {
    lastDayNumber_ = dayNumber;
    lastDay_ = UtcDay(report.unixSeconds);
  }
  ++perDay_[{lastDay_, report.action}];
  ++perSoftware_[{report.software, report.action}];
  ++perData_[{report.data, report.action}];
  // operator[] makes a zeroed entry for an unseen machine; sequence 0 marks it as new, since the
  // caller's line numbers start at 1.
  LastReport& last = machines_[report.machine];
  // The later second wins, and within one second the later line wins. For example, with a report
  // at t=100 seq 7 followed by one at t=100 seq 5, seq 7's row is kept.
  if (last.sequence == 0 || report.unixSeconds > last.unixSeconds ||
      (report.unixSeconds == last.unixSeconds && sequence > last.sequence)) {
    last = LastReport{report.unixSeconds, sequence, report.action, report.software, report.data};
  }
  // The bound counts distinct keys across all four maps, not reports: with 65536, a flush comes
  // once, say, 60000 machines and 5536 count keys are held, however many reports repeated them.
  if (perDay_.size() + perSoftware_.size() + perData_.size() + machines_.size() < batchEntries_)
    return true;
  return Flush();
}

bool ReportStore::FlushCounts(const char* table, CountBatch& batch) {
  // The upsert adds the batch's count to a row already written, so a key's total is the sum of its
  // flushes. The table name is only ever one of the three literals Flush passes.
  Statement insert(db_, std::string("INSERT INTO ") + table +
                            "(key, action, n) VALUES(?1, ?2, ?3) "
                            "ON CONFLICT(key, action) DO UPDATE SET n = n + excluded.n");
  if (!insert) return Fail("cannot prepare the counts");
  for (const auto& [key, n] : batch) {
    insert.BindText(1, key.first);
    insert.BindInt(2, static_cast<int64_t>(key.second));
    insert.BindInt(3, n);
    if (!insert.RunOnce()) return Fail("cannot write the counts");
  }
  // Cleared only after every row is written; on failure the batch stays, and Flush rolls back.
  batch.clear();
  return true;
}

// Within one batch machines_ already holds each machine's latest report, so the WHERE clause only
// decides against the row an earlier flush left.
bool ReportStore::FlushMachines() {
  // A machine's row changes only for a later report than the one it holds.
  Statement insert(db_,
                   "INSERT INTO machines(id, unix_seconds, sequence, action, software, data) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(id) DO UPDATE SET "
                   "unix_seconds = excluded.unix_seconds, sequence = excluded.sequence, "
                   "action = excluded.action, software = excluded.software, data = excluded.data "
                   "WHERE excluded.unix_seconds > machines.unix_seconds OR "
                   "(excluded.unix_seconds = machines.unix_seconds AND "
                   "excluded.sequence > machines.sequence)");
  if (!insert) return Fail("cannot prepare the machines");
  for (const auto& [machine, last] : machines_) {
    insert.BindText(1, machine);
    insert.BindInt(2, last.unixSeconds);
    insert.BindInt(3, last.sequence);
    insert.BindInt(4, static_cast<int64_t>(last.action));
    insert.BindText(5, last.software);
    insert.BindText(6, last.data);
    if (!insert.RunOnce()) return Fail("cannot write the machines");
  }
  machines_.clear();
  return true;
}

bool ReportStore::Flush() {
  // One transaction for all four writes, which also spares SQLite a commit per row.
  if (!Execute("BEGIN")) return false;
  if (FlushCounts("per_day", perDay_) && FlushCounts("per_software", perSoftware_) &&
      FlushCounts("per_data", perData_) && FlushMachines())
    return Execute("COMMIT");
  Execute("ROLLBACK");
  return false;
}

// In SQLite a comparison yields 0 or 1, so n * (action = 0) keeps only install counts and the
// other sum keeps only uninstalls. For example, rows (v1,0,3) and (v1,1,2) give one row v1 with 3
// installs and 2 uninstalls.
std::vector<CountRow> ReportStore::CountsOf(const char* table, const char* order) const {
  std::vector<CountRow> rows;
  Statement select(db_, std::string("SELECT key, SUM(n * (action = 0)), SUM(n * (action = 1)) "
                                    "FROM ") + table + " GROUP BY key ORDER BY " + order);
  if (!select) {
    Fail("cannot read the counts");
    return rows;
  }
  while (sqlite3_step(select.get()) == SQLITE_ROW) {
    rows.push_back(CountRow{select.Text(0), Counts{sqlite3_column_int64(select.get(), 1),
                                                   sqlite3_column_int64(select.get(), 2)}});
  }
  return rows;
}

// Every report adds one to exactly one per_day row, so summing the days gives the totals over all
// reports; it queries the table again rather than reusing a PerDay result.
Counts ReportStore::Totals() const {
  Counts totals;
  for (const CountRow& row : PerDay()) {
    totals.installs += row.counts.installs;
    totals.uninstalls += row.counts.uninstalls;
  }
  return totals;
}

std::vector<CountRow> ReportStore::PerDay() const { return CountsOf("per_day", "key"); }

std::vector<CountRow> ReportStore::PerSoftware() const {
  return CountsOf("per_software", "SUM(n) DESC, key");
}

std::vector<CountRow> ReportStore::PerData() const {
  return CountsOf("per_data", "SUM(n) DESC, key");
}

int64_t ReportStore::InstalledMachineCount() const {
  // Counts machines whose stored last report is an install; a machine that last uninstalled is
  // left out.
  Statement count(db_, "SELECT COUNT(*) FROM machines WHERE action = 0");
  if (!count || sqlite3_step(count.get()) != SQLITE_ROW) {
    Fail("cannot count the machines");
    return 0;
  }
  return sqlite3_column_int64(count.get(), 0);
}

std::vector<InstalledMachine> ReportStore::InstalledMachines(int64_t limit) const {
  std::vector<InstalledMachine> machines;
  Statement select(db_,
                   "SELECT id, unix_seconds, software, data FROM machines WHERE action = 0 "
                   "ORDER BY unix_seconds DESC, sequence DESC LIMIT ?1");
  if (!select) {
    Fail("cannot read the machines");
    return machines;
  }
  sqlite3_bind_int64(select.get(), 1, limit);
  while (sqlite3_step(select.get()) == SQLITE_ROW) {
    machines.push_back(InstalledMachine{select.Text(0), sqlite3_column_int64(select.get(), 1),
                                        select.Text(2), select.Text(3)});
  }
  return machines;
}

}  // namespace orvanel::report
