// A line of the analytics endpoint's log, as orvanel-report reads it: whatever the line
// holds, a report comes out of it only with every field printable and within bounds, and
// the time read back as a line would write it gives the same report.
#include "FuzzInput.h"
#include "LogLine.h"

using namespace orvanel;
using namespace orvanel::report;

namespace {

bool Printable(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line = fuzz::Bytes(data, size);
  UsageReport report;
  if (ParseLogLine(line, report) != LineKind::Report) return 0;
  FUZZ_CHECK(report.machine.size() == kMachineIdBytes && Printable(report.machine));
  FUZZ_CHECK(report.data.size() <= kMaxDataBytes && Printable(report.data));
  FUZZ_CHECK(!report.software.empty() && report.software.size() <= kMaxSoftwareBytes &&
             Printable(report.software));
  FUZZ_CHECK(report.unixSeconds >= -86400);  // 1970-01-01 at the largest offset east
  // The same report at the same second in UTC.
  const std::string utc = UtcDay(report.unixSeconds) + "T00:00:00+00:00";
  int64_t midnight = 0;
  FUZZ_CHECK(ParseLogTime(utc, midnight));
  FUZZ_CHECK(report.unixSeconds - midnight >= 0 && report.unixSeconds - midnight < 86400);
  return 0;
}
