// Times orvanel-report over a synthetic log of the analytics endpoint (10 million lines
// unless told otherwise), each round next to the floor, `grep -c` counting the install
// lines of the same log, and shows the report's peak resident size for a log a tenth
// as long, which should be the same: the report keeps a bounded batch in memory.
// Usage: analytics_report_bench [LINES]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MeasuredRun.h"

namespace {

constexpr int kRounds = 3;
constexpr int kMachines = 200000;
constexpr int kDays = 84;  // three months of 28 days, so that every date exists

using Outcome = orvanel::bench::MeasuredRun;

// Runs a program with its standard output into `output`, and waits for it.
Outcome RunProcess(const std::vector<std::string>& argv, const std::string& output) {
  return orvanel::bench::RunMeasured(argv, [&output] {
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, 1) < 0) _exit(127);
  });
}

void Check(bool condition, const std::string& what) {
  if (condition) return;
  std::fprintf(stderr, "analytics report bench: %s\n", what.c_str());
  std::exit(1);
}

struct Expected {
  int64_t lines = 0, installs = 0, uninstalls = 0, refused = 0, malformed = 0;
};

// A log as the endpoint writes it: machines reporting over twelve weeks, most lines
// reports, one in a hundred refused and one in a hundred not a log line at all.
Expected WriteLog(const std::string& path, int64_t lines) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  Check(file != nullptr, "cannot write " + path);
  std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
  Expected expected;
  uint64_t random = 88172645463325252ull;
  for (int64_t i = 0; i < lines; ++i) {
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    const int64_t second = i * (int64_t{kDays} * 86400) / lines;
    const int day = static_cast<int>(second / 86400), rest = static_cast<int>(second % 86400);
    const unsigned roll = random % 100;
    std::fprintf(file, "2026-%02d-%02dT%02d:%02d:%02d+00:00 ", 1 + day / 28, 1 + day % 28,
                 rest / 3600, rest / 60 % 60, rest % 60);
    if (roll == 0) {
      std::fputs("POST 405 \"ID=x\"\n", file);
      ++expected.refused;
    } else if (roll == 1) {
      std::fputs("GET 204 \"ID=<b>broken\n", file);
      ++expected.malformed;
    } else {
      const bool install = roll >= 15;
      std::fprintf(file, "GET 204 \"ID=%032" PRIx64 "&%s=true&data=%d&software=0.%d&pub=tovix\"\n",
                   (random >> 16) % kMachines, install ? "install" : "uninstall",
                   static_cast<int>(random >> 40) % 40, static_cast<int>(random >> 50) % 3 + 1);
      ++(install ? expected.installs : expected.uninstalls);
    }
  }
  Check(std::fclose(file) == 0, "cannot write " + path);
  expected.lines = lines;
  return expected;
}

std::string FirstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

Outcome RunReport(const std::string& log, const std::string& folder, const Expected& expected) {
  const std::string output = folder + "/report.txt";
  const Outcome report = RunProcess({ORVANEL_REPORT_PROGRAM, log}, output);
  Check(report.exitCode == 0, "orvanel-report failed");
  std::ostringstream summary;
  summary << expected.lines << " log lines: " << expected.installs + expected.uninstalls
          << " reports (installs " << expected.installs << ", uninstalls " << expected.uninstalls
          << "), " << expected.refused << " refused requests, " << expected.malformed
          << " lines skipped that do not parse";
  Check(FirstLine(output) == summary.str(), "the report counted " + FirstLine(output) +
                                                 ", not " + summary.str());
  return report;
}

Outcome RunFloor(const std::string& log, const std::string& folder, const Expected& expected) {
  const std::string output = folder + "/grep.txt";
  const Outcome floor = RunProcess({"/usr/bin/grep", "-c", "&install=true&", log}, output);
  Check(floor.exitCode == 0, "grep -c failed");
  Check(FirstLine(output) == std::to_string(expected.installs), "grep -c counted otherwise");
  return floor;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t lines = argc > 1 ? std::atoll(argv[1]) : 10000000;
  Check(lines >= 100, "give at least 100 lines");
  char pattern[] = "/tmp/orvanel-analytics-bench-XXXXXX";
  Check(mkdtemp(pattern) != nullptr, "cannot make a temporary folder");
  const std::string folder = pattern;
  const std::string log = folder + "/analytics.log", small = folder + "/small.log";

  const auto generating = std::chrono::steady_clock::now();
  const Expected expected = WriteLog(log, lines);
  const Expected expectedSmall = WriteLog(small, lines / 10);
  std::printf("analytics report: %" PRId64 " lines (%.0f MiB) written in %.1f s\n", lines,
              std::filesystem::file_size(log) / 1048576.0,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - generating).count());

  // The floor first in every other round, so that neither always meets the page cache
  // as the other left it.
  double bestReport = 1e9, bestFloor = 1e9;
  std::vector<double> ratios;
  long peak = 0;
  for (int round = 0; round < kRounds; ++round) {
    Outcome report, floor;
    if (round % 2 == 1) floor = RunFloor(log, folder, expected);
    report = RunReport(log, folder, expected);
    if (round % 2 == 0) floor = RunFloor(log, folder, expected);
    bestReport = std::min(bestReport, report.seconds);
    bestFloor = std::min(bestFloor, floor.seconds);
    ratios.push_back(report.seconds / floor.seconds);
    peak = std::max(peak, report.peakKilobytes);
  }
  const long smallPeak = RunReport(small, folder, expectedSmall).peakKilobytes;
  std::sort(ratios.begin(), ratios.end());
  std::printf("  floor (grep -c)       %7.3f s best of %d\n", bestFloor, kRounds);
  std::printf("  orvanel-report        %7.3f s best of %d\n", bestReport, kRounds);
  std::printf("  report / floor = %.2fx median of the rounds (%.2fx to %.2fx)\n",
              ratios[ratios.size() / 2], ratios.front(), ratios.back());
  std::printf("  report peak resident size: %ld KiB for %" PRId64 " lines, %ld KiB for %" PRId64
              " lines\n", smallPeak, lines / 10, peak, lines);
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  return 0;
}
