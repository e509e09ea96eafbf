// What the report says: the tallies of the lines read and the counts the database
// gives, ready to be printed or drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ReportStore.h"

namespace orvanel::report {

// How many machines the report names; it says how many more there are.
inline constexpr int64_t kMachinesListed = 1000;

struct LineTally {
  int64_t lines = 0;
  int64_t reports = 0;
  int64_t refused = 0;    // requests of another method, or answered other than 2xx
  int64_t malformed = 0;  // lines that are not the log's format, or out of bounds
};

struct Report {
  std::vector<std::string> logs;  // the files read, as named
  LineTally tally;
  Counts totals;
  std::vector<CountRow> perDay, perSoftware, perData;
  int64_t installedMachineCount = 0;
  std::vector<InstalledMachine> installedMachines;  // the latest kMachinesListed
};

// Reads the finished database's counts into `report`; false when a query failed.
bool FillFromStore(const ReportStore& store, Report& report);

// "2026-12-13 08:07:24 UTC"
std::string UtcTimeText(int64_t unixSeconds);

}  // namespace orvanel::report
