// orvanel-report as the publisher runs it, over a log with hostile lines: HTML in the
// fields, a huge line, a cut-off line, dates that do not exist, other methods.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace orvanel::test {
namespace {

// Lines a, 2 and 5 are installs, 3 and 4 uninstalls; two requests are refused; the other
// six lines do not parse, and the test adds a seventh, longer than any line may be.
const std::string kFixture = std::string(ORVANEL_TEST_SOURCE_DIR) + "/hostile.log";

class ReportProgramTest : public testing::Test {
 protected:
  ReportProgramTest() {
    WriteFile(log_, ReadFile(kFixture) + "2026-12-13T11:00:00+00:00 GET 204 \"ID=" +
                        std::string(1 << 20, 'e') + "\"\n");
  }
  RunResult Report(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ProgramPath("orvanel-report"));
    return test::Run(arguments);
  }
  TempDir dir_;
  const std::string log_ = dir_ / "analytics.log";
};

TEST_F(ReportProgramTest, CountsOnlyWhatParses) {
  const RunResult result = Report({"--html", dir_ / "report.html", log_});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string& out = result.out;
  EXPECT_NE(out.find("14 log lines: 5 reports (installs 3, uninstalls 2), 2 refused requests, "
                     "7 lines skipped that do not parse\n"),
            std::string::npos)
      << out;
  // Days in UTC: the report at 00:30 of the 13th at +01:00 belongs to the 12th.
  EXPECT_NE(out.find("Per day (UTC)\n"
                     "    installs uninstalls  day\n"
                     "           2          0  2026-12-12\n"
                     "           1          2  2026-12-13\n\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Per program version\n"
                     "    installs uninstalls  version\n"
                     "           2          1  0.2\n"
                     "           0          1  0.1\n"
                     "           1          0  <i>0.3</i>\n\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Per data version\n"
                     "    installs uninstalls  data version\n"
                     "           1          1  \"17\"\n"
                     "           0          1  \"\"\n"
                     "           1          0  \"<script>alert(1)</script>\"\n"
                     "           1          0  \"a&b=c\\x22d\\x5C\"\n\n"),
            std::string::npos)
      << out;
  // a removed it again; c's install came after its uninstall in the same second.
  EXPECT_NE(out.find("Machines whose last report is an install: 2\n"
                     "  cccccccccccccccccccccccccccccccc  2026-12-13 10:00:00 UTC  version <i>0.3</i>  "
                     "data \"a&b=c\\x22d\\x5C\"\n"
                     "  bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb  2026-12-12 23:30:00 UTC  version 0.2  "
                     "data \"<script>alert(1)</script>\"\n"),
            std::string::npos)
      << out;
}

TEST_F(ReportProgramTest, ThePageEscapesEverythingTheLogHeld) {
  const RunResult result = Report({"--html", dir_ / "report.html", log_});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string page = ReadFile(dir_ / "report.html");
  ASSERT_NE(page.find("</html>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_EQ(page.find("{{"), std::string::npos);
  EXPECT_NE(page.find("&quot;&lt;script&gt;alert(1)&lt;/script&gt;&quot;"), std::string::npos);
  EXPECT_NE(page.find("&lt;i&gt;0.3&lt;/i&gt;"), std::string::npos);
  EXPECT_NE(page.find("&quot;a&amp;b=c\\x22d\\x5C&quot;"), std::string::npos);
  EXPECT_NE(page.find("<svg"), std::string::npos);
  // The summary and the plots' bars say the same as the text.
  EXPECT_NE(page.find("14 log lines: 5 reports (installs 3, uninstalls 2)"), std::string::npos);
  EXPECT_NE(page.find("<title>2026-12-13: 2 uninstalls</title>"), std::string::npos);
  EXPECT_NE(page.find("<title>0.2: 2 installs</title>"), std::string::npos);
}

TEST_F(ReportProgramTest, FailuresWriteNothingAndSaySo) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string said;
  };
  WriteFile(dir_ / "existing.db", "keep");
  const Case cases[] = {
      {{}, 2, "usage: orvanel-report"},
      {{"--html"}, 2, "usage: orvanel-report"},
      {{"--bogus", log_}, 2, "usage: orvanel-report"},
      {{"--html", dir_ / "page.html", log_, dir_ / "missing.log"}, 1,
       "cannot open " + dir_ / "missing.log"},
      {{"--html", dir_ / "page.html", dir_.path()}, 1, "cannot read " + dir_.path()},
      {{"--html", dir_ / "page.html", "--db", dir_ / "existing.db", log_}, 1, "exists"},
      {{"--html", dir_ / "no-folder/page.html", log_}, 1, "cannot write " + dir_ / "no-folder/page.html"},
  };
  for (const Case& c : cases) {
    const RunResult result = Report(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    EXPECT_FALSE(FileExists(dir_ / "page.html"));
    EXPECT_FALSE(FileExists(dir_ / "page.html.partial"));
  }
  EXPECT_EQ(ReadFile(dir_ / "existing.db"), "keep");
}

}  // namespace
}  // namespace orvanel::test
