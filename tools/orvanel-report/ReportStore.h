// The reports read so far, in an embedded SQLite database: counts per day, per program
// version and per data version, and each machine's last report. Reports are gathered
// in a bounded batch in memory and added to the database when it fills, so memory stays
// the same however many lines the logs hold; the database itself is a temporary file
// (or one the caller names), of which SQLite keeps a bounded cache.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "LogLine.h"

namespace orvanel::report {

struct Counts {
  int64_t installs = 0;
  int64_t uninstalls = 0;
};

struct CountRow {
  std::string key;  // a day, a program version or a data version text
  Counts counts;
};

struct InstalledMachine {
  std::string machine;
  int64_t unixSeconds = 0;  // of its last report
  std::string software;
  std::string data;
};

class ReportStore {
 public:
  // Entries the batch holds before it is written: a few tens of megabytes at most.
  static constexpr size_t kBatchEntries = 65536;

  // Opens a new database: a temporary one when `path` is empty; a named file must not
  // exist yet, so that no log is ever counted twice. Fails with `error` set.
  static std::optional<ReportStore> Open(const std::string& path, std::string& error,
                                         size_t batchEntries = kBatchEntries);
  ReportStore(ReportStore&& other) noexcept;
  ReportStore& operator=(ReportStore&&) = delete;
  ~ReportStore();

  // `sequence` orders reports of the same second: the later line is the later report.
  bool Add(const UsageReport& report, int64_t sequence);
  // Writes what the batch holds into the database; the queries below see it after.
  bool Flush();

  Counts Totals() const;
  std::vector<CountRow> PerDay() const;               // by day, oldest first
  std::vector<CountRow> PerSoftware() const;          // most reports first
  std::vector<CountRow> PerData() const;              // most reports first
  int64_t InstalledMachineCount() const;
  // The machines whose last report is an install, the latest first, at most `limit`.
  std::vector<InstalledMachine> InstalledMachines(int64_t limit) const;
  const std::string& LastError() const { return error_; }

 private:
  ReportStore(sqlite3* db, size_t batchEntries) : db_(db), batchEntries_(batchEntries) {}
  bool Execute(const char* sql);
  std::vector<CountRow> CountsOf(const char* table, const char* order) const;
  bool Fail(const char* what) const;

  struct LastReport {
    int64_t unixSeconds = 0;
    int64_t sequence = 0;
    Action action = Action::Install;
    std::string software;
    std::string data;
  };
  using CountKey = std::pair<std::string, Action>;
  struct CountKeyHash {
    size_t operator()(const CountKey& key) const {
      return std::hash<std::string>()(key.first) * 2 + static_cast<size_t>(key.second);
    }
  };
  using CountBatch = std::unordered_map<CountKey, int64_t, CountKeyHash>;

  bool FlushCounts(const char* table, CountBatch& batch);
  bool FlushMachines();

  sqlite3* db_ = nullptr;
  size_t batchEntries_;
  mutable std::string error_;
  CountBatch perDay_, perSoftware_, perData_;
  std::unordered_map<std::string, LastReport> machines_;
  // The day of the last report's second, which is nearly always the next one's too.
  int64_t lastDayNumber_ = INT64_MIN;
  std::string lastDay_;
};

}  // namespace orvanel::report
