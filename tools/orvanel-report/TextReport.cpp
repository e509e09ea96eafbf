/*
 * Builds the plain-text report top to bottom: a line of tallies, three count tables, then the
 * listed installed machines and how many were left out.
 */
#include "TextReport.h"

#include <cinttypes>
#include <cstdio>

namespace orvanel::report {
namespace {

template <typename... Values>
void Append(std::string& out, const char* format, Values... values) {
  // snprintf cuts output past 511 bytes, so only numbers and fixed titles go through Append; keys
  // and machine fields are added to the string directly.
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  out += line;
}

// The key last, as it may be of any length.
void AppendCounts(std::string& out, const char* title, const char* keyHeading,
                  const std::vector<CountRow>& rows, bool quoteKeys) {
  Append(out, "\n%s\n  %10s %10s  %s\n", title, "installs", "uninstalls", keyHeading);
  for (const CountRow& row : rows) {
    Append(out, "  %10" PRId64 " %10" PRId64 "  ", row.counts.installs, row.counts.uninstalls);
    // Only data version texts are quoted, so that an empty or blank key still shows.
    out += quoteKeys ? "\"" + row.key + "\"\n" : row.key + "\n";
  }
}

}  // namespace

std::string TextReport(const Report& report) {
  std::string out;
  const LineTally& tally = report.tally;
  Append(out, "%" PRId64 " log lines: %" PRId64 " reports (installs %" PRId64 ", uninstalls %" PRId64
              "), %" PRId64 " refused requests, %" PRId64 " lines skipped that do not parse\n",
         tally.lines, tally.reports, report.totals.installs, report.totals.uninstalls,
         tally.refused, tally.malformed);
  AppendCounts(out, "Per day (UTC)", "day", report.perDay, false);
  AppendCounts(out, "Per program version", "version", report.perSoftware, false);
  AppendCounts(out, "Per data version", "data version", report.perData, true);
  Append(out, "\nMachines whose last report is an install: %" PRId64 "\n",
         report.installedMachineCount);
  for (const InstalledMachine& machine : report.installedMachines) {
    out += "  " + machine.machine + "  " + UtcTimeText(machine.unixSeconds) + "  version " +
           machine.software + "  data \"" + machine.data + "\"\n";
  }
  // For example, 1500 installed machines with 1000 listed prints "and 500 more"; nothing is
  // printed when all are listed.
  const int64_t more = report.installedMachineCount - static_cast<int64_t>(report.installedMachines.size());
  if (more > 0) Append(out, "  and %" PRId64 " more\n", more);
  return out;
}

}  // namespace orvanel::report
