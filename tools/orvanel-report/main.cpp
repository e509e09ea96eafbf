// orvanel-report: reads logs of the analytics endpoint (publisher/nginx/) into an
// embedded SQLite database, prints what they say and, if asked, writes it as an HTML
// page with plots.
//   orvanel-report [--html PAGE] [--db DATABASE] LOG...
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "HtmlReport.h"
#include "LogReader.h"
#include "Report.h"
#include "ReportStore.h"
#include "TextReport.h"

namespace {

using namespace orvanel::report;

constexpr char kUsage[] =
    "usage: orvanel-report [--html PAGE] [--db DATABASE] LOG...\n"
    "  Reads the analytics endpoint's logs and prints installs and uninstalls per day,\n"
    "  per program version and per data version, and the machines whose last report is\n"
    "  an install.\n"
    "  --html PAGE     also writes the report as an HTML page with plots\n"
    "  --db DATABASE   keeps the database in this new file (else a temporary one)\n";

struct Arguments {
  std::string html;
  std::string database;
  std::vector<std::string> logs;
};

// An option takes the next argument only when one follows, so a trailing --html or --db falls to
// the dash branch and fails, and a repeated option keeps its last value. After --, every argument
// is a log, even one that starts with a dash. At least one log is required.
bool ParseArguments(int argc, char** argv, Arguments& arguments) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if ((argument == "--html" || argument == "--db") && i + 1 < argc) {
      (argument == "--html" ? arguments.html : arguments.database) = argv[++i];
    } else if (argument == "--") {
      for (++i; i < argc; ++i) arguments.logs.push_back(argv[i]);
    } else if (!argument.empty() && argument[0] == '-') {
      return false;
    } else {
      arguments.logs.push_back(argument);
    }
  }
  return !arguments.logs.empty();
}

// The store's sequence is tally.lines, which runs on across all logs, so a later line, in the same
// log or a later one, orders after an earlier line of the same second.
bool ReadLog(const std::string& path, ReportStore& store, LineTally& tally) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    std::fprintf(stderr, "orvanel-report: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  bool stored = true;
  UsageReport report;
  const bool read = ReadLines(
      file, kMaxLineBytes,
      [&](std::string_view line) {
        ++tally.lines;
        switch (ParseLogLine(line, report)) {
          case LineKind::Report:
            ++tally.reports;
            // After the first failed Add no more reports go to the store, but lines are still
            // tallied.
            stored = stored && store.Add(report, tally.lines);
            break;
          case LineKind::Refused: ++tally.refused; break;
          case LineKind::Malformed: ++tally.malformed; break;
        }
      },
      [&] {
        // An overlong line counts as a line and as malformed, which keeps lines equal to reports
        // plus refused plus malformed.
        ++tally.lines;
        ++tally.malformed;
      });
  // Saved before fclose, which may change errno.
  const int readError = errno;
  std::fclose(file);
  if (!read) {
    std::fprintf(stderr, "orvanel-report: cannot read %s: %s\n", path.c_str(), std::strerror(readError));
    return false;
  }
  if (!stored) {
    std::fprintf(stderr, "orvanel-report: cannot store the reports of %s: %s\n", path.c_str(),
                 store.LastError().c_str());
  }
  return stored;
}

// Written beside the page and renamed over it, so that the page is whole or not there.
bool WritePage(const std::string& path, const std::string& page) {
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  bool written = file && std::fwrite(page.data(), 1, page.size(), file) == page.size();
  // fclose runs whenever the file opened, even after a short fwrite, and its own failure counts
  // too, since buffered bytes may fail to reach the file only then.
  written = file && std::fclose(file) == 0 && written;
  // rename replaces the page in one step on POSIX, so a reader sees either the old page or the new
  // one.
  if (written && std::rename(partial.c_str(), path.c_str()) == 0) return true;
  std::fprintf(stderr, "orvanel-report: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
  // The partial file is removed on every failure path.
  std::remove(partial.c_str());
  return false;
}

}  // namespace

// Exits with 2 on bad arguments, 1 on any failure, and 0 once the report is printed.
int main(int argc, char** argv) {
  Arguments arguments;
  if (!ParseArguments(argc, argv, arguments)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string error;
  std::optional<ReportStore> store = ReportStore::Open(arguments.database, error);
  if (!store) {
    std::fprintf(stderr, "orvanel-report: %s\n", error.c_str());
    return 1;
  }
  Report report;
  report.logs = arguments.logs;
  for (const std::string& log : arguments.logs)
    if (!ReadLog(log, *store, report.tally)) return 1;
  // Flush must come before the queries, since they read only what the database holds.
  if (!store->Flush() || !FillFromStore(*store, report)) {
    std::fprintf(stderr, "orvanel-report: cannot read the counts back: %s\n",
                 store->LastError().c_str());
    return 1;
  }
  // The page is written before the text is printed, so a page failure exits without printing
  // anything.
  if (!arguments.html.empty()) {
    const std::optional<std::string> page = HtmlReport(report);
    if (!page) {
      std::fputs("orvanel-report: the page template and the program disagree on its slots\n", stderr);
      return 1;
    }
    if (!WritePage(arguments.html, *page)) return 1;
  }
  const std::string text = TextReport(report);
  // fflush is checked as well, because a write error on stdout may show only when the buffer is
  // flushed.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "orvanel-report: cannot write the report: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
