// Times orvanel-site build over the whole of shared-mime-info's database (with the
// system's type list and applications) as a whole process, next to the floor program
// (bench/site/Floor.cpp: the same database read by GMarkup with empty callbacks, and
// the same tree of files of the same sizes written), and shows both peak resident sizes
// for the database and for one four times its size.
// Usage: site_bench [ROUNDS]   (default 5)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MeasuredRun.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDatabase[] = "/usr/share/mime/packages/freedesktop.org.xml";
constexpr char kTypeList[] = "/etc/mime.types";
constexpr char kApplications[] = "/usr/share/applications";

using Outcome = orvanel::bench::MeasuredRun;

// The generator's and the floor's output is not the bench's.
Outcome RunProcess(const std::vector<std::string>& argv) {
  return orvanel::bench::RunMeasured(argv, [] {
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
  });
}

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "site bench: %s\n", what);
  std::exit(1);
}

Outcome Generate(const std::string& database, const std::string& out) {
  return RunProcess({ORVANEL_SITE_PROGRAM, "build", "--shared-mime-info", database,
                     "--mime-types", kTypeList, "--applications", kApplications, "--out", out});
}

// "<size> <path>" for every file the generator wrote, for the floor to write again.
size_t WriteListing(const std::string& sites, const std::string& listing) {
  std::ofstream file(listing);
  size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(sites)) {
    if (!entry.is_regular_file()) continue;
    file << entry.file_size() << ' ' << fs::relative(entry.path(), sites).string() << '\n';
    ++count;
  }
  return count;
}

// `text` with `suffix` put before the closing quote of each attribute that `marker` opens.
std::string Suffixed(std::string text, const std::string& marker, const std::string& suffix) {
  for (size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + marker.size())) {
    text.insert(text.find('"', at + marker.size()), suffix);
  }
  return text;
}

// The database four times over: each type again under three new names whose globs carry
// a suffix, so that the copies are types and extensions of their own.
void WriteLargerDatabase(const std::string& path) {
  std::ifstream in(kDatabase);
  std::stringstream text;
  text << in.rdbuf();
  const std::string whole = text.str();
  const size_t first = whole.find("<mime-type ");
  const size_t last = whole.rfind("</mime-info>");
  Check(first != std::string::npos && last != std::string::npos, "no types in the database");
  const std::string types = whole.substr(first, last - first);
  std::ofstream out(path);
  out << whole.substr(0, last);
  for (const std::string suffix : {"q1", "q2", "q3"})
    out << Suffixed(Suffixed(types, "<mime-type type=\"", "-" + suffix), "<glob pattern=\"*.", suffix);
  out << "</mime-info>\n";
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  char pattern[] = "/tmp/orvanel-site-bench-XXXXXX";
  Check(mkdtemp(pattern) != nullptr, "cannot make a temporary folder");
  const std::string work = pattern;

  // Once, to know what the floor must write.
  const Outcome first = Generate(kDatabase, work + "/sites");
  Check(first.exitCode == 0, "the generator failed");
  const size_t files = WriteListing(work + "/sites", work + "/listing.txt");

  std::vector<double> generator, floor, ratios;
  long generatorPeak = 0, floorPeak = 0;
  for (int round = 0; round < rounds; ++round) {
    // The floor goes first in every other round, so that neither always meets the disk
    // or the caches as the other left them.
    // Both write into a place that holds nothing yet: removing the sites of the round
    // before is not the generator's work.
    fs::remove_all(work + "/sites");
    Outcome site, least;
    const std::vector<std::string> floorCommand = {ORVANEL_FLOOR_PROGRAM, kDatabase,
                                                   work + "/listing.txt", work + "/floor"};
    if (round % 2) least = RunProcess(floorCommand);
    site = Generate(kDatabase, work + "/sites");
    if (!(round % 2)) least = RunProcess(floorCommand);
    Check(site.exitCode == 0, "the generator failed");
    Check(least.exitCode == 0, "the floor failed");
    fs::remove_all(work + "/floor");
    generator.push_back(site.seconds);
    floor.push_back(least.seconds);
    ratios.push_back(site.seconds / least.seconds);
    generatorPeak = std::max(generatorPeak, site.peakKilobytes);
    floorPeak = std::max(floorPeak, least.peakKilobytes);
  }
  std::printf("site generator over %s: %zu files written, %d rounds\n", kDatabase, files, rounds);
  std::printf("  generator median %.3f s, floor median %.3f s\n", Median(generator), Median(floor));
  std::printf("  generator / floor: median %.2fx (best %.2fx, worst %.2fx)\n", Median(ratios),
              *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));

  // Memory as the database grows: the peak resident size over four times the types.
  WriteLargerDatabase(work + "/larger.xml");
  const Outcome larger = Generate(work + "/larger.xml", work + "/larger-sites");
  Check(larger.exitCode == 0, "the generator failed over the larger database");
  const size_t largerFiles = WriteListing(work + "/larger-sites", work + "/larger-listing.txt");
  const Outcome largerFloor = RunProcess({ORVANEL_FLOOR_PROGRAM, work + "/larger.xml",
                                          work + "/larger-listing.txt", work + "/floor"});
  Check(largerFloor.exitCode == 0, "the floor failed over the larger database");
  std::printf("  peak resident size: generator %ld KiB, floor %ld KiB (database of %ju bytes)\n",
              generatorPeak, floorPeak, static_cast<uintmax_t>(fs::file_size(kDatabase)));
  std::printf("  peak resident size: generator %ld KiB, floor %ld KiB (four times the types, "
              "%zu files)\n", larger.peakKilobytes, largerFloor.peakKilobytes, largerFiles);
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
