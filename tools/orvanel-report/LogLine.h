// One line of the analytics endpoint's log (publisher/nginx/analytics-http.conf):
//   <local time, ISO 8601> <method> <status> "<query as sent>"
// Everything in it came from a stranger's request, so it is checked whole before any
// of it is believed, and every field kept is printable ASCII of bounded length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvanel::report {

// Bounds of what a line and its fields may hold; a line beyond them is not a report.
inline constexpr size_t kMaxLineBytes = 4096;
inline constexpr size_t kMaxSoftwareBytes = 32;
inline constexpr size_t kMaxDataBytes = 256;  // as logged, where a byte may take four
inline constexpr size_t kMachineIdBytes = 32;

enum class Action { Install = 0, Uninstall = 1 };

// A usage report. The texts are as the log holds them: not URL-decoded, with nginx's
// \xHH for a quote, a backslash and any byte outside printable ASCII.
struct UsageReport {
  int64_t unixSeconds = 0;  // the request's time, in seconds since 1970 (UTC)
  std::string machine;      // 32 lowercase hexadecimal digits
  Action action = Action::Install;
  std::string software;     // the program's version
  std::string data;         // the data version text, often empty, possibly anything
};

enum class LineKind {
  Report,     // a well-formed report, answered 2xx
  Refused,    // a well-formed log line of a request that is not one: another method, or not 2xx
  Malformed,  // anything else: not in the log's format, or fields out of bounds
};

// Reads `line` (without its line end) into `report` when it is a report.
LineKind ParseLogLine(std::string_view line, UsageReport& report);

// The UTC day and time of the log's ISO 8601 time stamp, or false when it is not one
// (a date that does not exist, an offset out of range, anything missing or added).
bool ParseLogTime(std::string_view text, int64_t& unixSeconds);

// YYYY-MM-DD of a time in seconds since 1970, UTC.
std::string UtcDay(int64_t unixSeconds);

}  // namespace orvanel::report
