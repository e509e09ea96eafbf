/*
 * Copies every query result of the finished store into a Report, and formats a UTC time of day for
 * it.
 */
#include "Report.h"

#include <cstdio>

namespace orvanel::report {

bool FillFromStore(const ReportStore& store, Report& report) {
  report.totals = store.Totals();
  report.perDay = store.PerDay();
  report.perSoftware = store.PerSoftware();
  report.perData = store.PerData();
  report.installedMachineCount = store.InstalledMachineCount();
  report.installedMachines = store.InstalledMachines(kMachinesListed);
  // Success means no query left an error, whether it ran in this call or earlier, since the
  // store's error is never cleared.
  return store.LastError().empty();
}

std::string UtcTimeText(int64_t unixSeconds) {
  // The double modulo keeps negative times in 0..86399: -1 gives ((-1 % 86400) + 86400) % 86400 =
  // 86399, printed 23:59:59.
  const int64_t second = ((unixSeconds % 86400) + 86400) % 86400;
  char text[32];
  std::snprintf(text, sizeof text, " %02d:%02d:%02d UTC", static_cast<int>(second / 3600),
                static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
  return UtcDay(unixSeconds) + text;
}

}  // namespace orvanel::report
