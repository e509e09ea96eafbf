// The analytics log's lines as the report reads them: what counts as a report, what
// as a refused request, and the many ways a line is not to be believed.
#include <gtest/gtest.h>

#include <string>

#include "LogLine.h"

namespace orvanel::report {
namespace {

// The machine ID every built report carries: 32 lower-case hex digits, which the malformed cases
// change by one digit or by letter case.
const std::string kId = "0123456789abcdef0123456789abcdef";

// Builds a line as the log holds it: the time, then the method and status, then the query in
// double quotes. The defaults make a well-formed report.
std::string Line(const std::string& query, const std::string& time = "2026-12-13T08:07:24+00:00",
                 const std::string& methodAndStatus = "GET 204") {
  return time + " " + methodAndStatus + " \"" + query + "\"";
}

// The query of a report in its fixed field order. The action becomes the key set to true, and the
// data goes in unescaped.
std::string Query(const std::string& action, const std::string& data, const std::string& software = "0.2") {
  return "ID=" + kId + "&" + action + "=true&data=" + data + "&software=" + software + "&pub=tovix";
}

// Each case must parse as a report and give back the same machine, action, data and software; the
// last case sits exactly at both length bounds.
TEST(LogLineTest, ReadsTheFieldsOfAReport) {
  struct Case {
    std::string line;
    Action action;
    std::string data, software;
  };
  const Case cases[] = {
      {Line(Query("install", "17")), Action::Install, "17", "0.2"},
      {Line(Query("uninstall", "")), Action::Uninstall, "", "0.2"},
      // The data text is not escaped by the sender: it may hold the query's own separators.
      {Line(Query("install", "1&software=9&pub=x")), Action::Install, "1&software=9&pub=x", "0.2"},
      {Line(Query("install", "<b>\\x22x\\x22\\x5C\\xC3\\xA9")), Action::Install,
       "<b>\\x22x\\x22\\x5C\\xC3\\xA9", "0.2"},
      {Line(Query("install", std::string(kMaxDataBytes, 'd'), std::string(kMaxSoftwareBytes, '9'))),
       Action::Install, std::string(kMaxDataBytes, 'd'), std::string(kMaxSoftwareBytes, '9')},
  };
  for (const Case& c : cases) {
    UsageReport report;
    ASSERT_EQ(ParseLogLine(c.line, report), LineKind::Report) << c.line;
    EXPECT_EQ(report.machine, kId);
    EXPECT_EQ(report.action, c.action) << c.line;
    EXPECT_EQ(report.data, c.data) << c.line;
    EXPECT_EQ(report.software, c.software) << c.line;
  }
}

// Each offset is taken away to reach UTC. The second and third cases fall on opposite sides of UTC
// midnight, an hour apart: 1797118200 is 2026-12-12 at 23:30 and 1797121800 is 2026-12-13 at
// 00:30. The last two cases check a leap day and the day after a century leap year's February.
TEST(LogLineTest, TimesAreTakenToUtc) {
  struct Case {
    std::string time;
    std::string utcDay;
    int64_t unixSeconds;
  };
  const Case cases[] = {
      {"1970-01-01T00:00:00+00:00", "1970-01-01", 0},
      {"2026-12-13T00:30:00+01:00", "2026-12-12", 1797118200},
      {"2026-12-12T23:30:00-01:00", "2026-12-13", 1797121800},
      {"2024-02-29T12:00:00+00:00", "2024-02-29", 1709208000},
      {"2000-03-01T00:00:00+00:00", "2000-03-01", 951868800},
  };
  for (const Case& c : cases) {
    UsageReport report;
    ASSERT_EQ(ParseLogLine(Line(Query("install", "1"), c.time), report), LineKind::Report) << c.time;
    EXPECT_EQ(report.unixSeconds, c.unixSeconds) << c.time;
    EXPECT_EQ(UtcDay(report.unixSeconds), c.utcDay) << c.time;
  }
}

// A well-formed line whose method is not GET or whose status is not 204 is refused rather than
// malformed. So is a 404 carrying the "-" that nginx writes for an empty query, while the same "-"
// with GET 204 is malformed below.
TEST(LogLineTest, RequestsThatAreNoReportsAreCountedAsRefused) {
  for (const std::string methodAndStatus : {"POST 405", "HEAD 405", "GET 404", "GET 500", "GET 301"}) {
    UsageReport report;
    EXPECT_EQ(ParseLogLine(Line(Query("install", "1"), "2026-12-13T08:07:24+00:00", methodAndStatus), report),
              LineKind::Refused)
        << methodAndStatus;
  }
  UsageReport report;
  EXPECT_EQ(ParseLogLine(Line("-", "2026-12-13T08:07:24+00:00", "GET 404"), report), LineKind::Refused);
}

// The cases cover cut or padded lines, bytes nginx would have escaped, fields over their bounds,
// missing or extra fields, and IDs that are one digit short or long or not lower-case hex. They
// also cover impossible or unsupported times and statuses that are not three digits.
TEST(LogLineTest, LinesNotToBeBelievedAreMalformed) {
  // The well-formed line that the first cases cut short or extend.
  const std::string good = Line(Query("install", "17"));
  const std::string cases[] = {
      "",
      "<b>not a log line</b>",
      good.substr(0, good.size() - 1),                        // cut off before its end
      good.substr(0, 60),
      good + " ",
      good + "\"",
      Line(Query("install", "\"17\"")),                        // a quote nginx would have escaped
      Line(Query("install", "\xC3\xA9")),                      // a byte nginx would have escaped
      Line(Query("install", "1\t2")),
      Line(Query("install", std::string(kMaxDataBytes + 1, 'd'))),
      Line(Query("install", "1", std::string(kMaxSoftwareBytes + 1, '9'))),
      Line(Query("install", "1", "")),
      Line(Query("install", "1", "0.2&x")),
      Line(Query("remove", "1")),
      Line(Query("install", "1") + "x"),
      Line("ID=" + kId + "&install=true&data=1&pub=tovix"),
      Line("ID=" + kId + "&install=true&software=0.2&pub=tovix"),
      Line("ID=" + kId.substr(1) + "&install=true&data=1&software=0.2&pub=tovix"),
      Line("ID=" + kId + "0&install=true&data=1&software=0.2&pub=tovix"),
      Line("ID=0123456789ABCDEF0123456789ABCDEF&install=true&data=1&software=0.2&pub=tovix"),
      Line("ID=0123456789abcdef0123456789abcdeg&install=true&data=1&software=0.2&pub=tovix"),
      Line("-"),
      Line(Query("install", "1"), "2026-02-29T08:07:24+00:00"),  // not a leap year
      Line(Query("install", "1"), "2026-13-01T08:07:24+00:00"),
      Line(Query("install", "1"), "2026-12-32T08:07:24+00:00"),
      Line(Query("install", "1"), "2026-12-13T24:00:00+00:00"),
      Line(Query("install", "1"), "2026-12-13T08:60:00+00:00"),
      Line(Query("install", "1"), "2026-12-13T08:07:60+00:00"),
      Line(Query("install", "1"), "2026-12-13T08:07:24+24:00"),
      Line(Query("install", "1"), "2026-12-13T08:07:24Z"),
      Line(Query("install", "1"), "2026-12-13 08:07:24+00:00"),
      Line(Query("install", "1"), "1969-12-31T23:59:59+00:00"),
      Line(Query("install", "1"), "2026-1a-13T08:07:24+00:00"),
      Line(Query("install", "1"), "2026-12-13T08:07:24+00:00", "GET 2O4"),
      Line(Query("install", "1"), "2026-12-13T08:07:24+00:00", "GET 20"),
      Line(Query("install", "1"), "2026-12-13T08:07:24+00:00", "GET"),
      Line(Query("install", std::string(kMaxLineBytes, 'd'))),
  };
  // Only the first 200 bytes go into a failure message, since the last case is longer than
  // kMaxLineBytes.
  for (const std::string& line : cases) {
    UsageReport report;
    EXPECT_EQ(ParseLogLine(line, report), LineKind::Malformed) << line.substr(0, 200);
  }
}

}  // namespace
}  // namespace orvanel::report
