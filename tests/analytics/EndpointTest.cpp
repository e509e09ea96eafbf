// The analytics endpoint served by Debian's real nginx from the publisher's
// configuration, reached by real install and uninstall runs of orvanel, whose log the
// report then reads; the report's page looked at in headless Chromium, its screenshot
// kept in the build's screenshots/ folder.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "NginxSite.h"
#include "ProgramFixture.h"
#include "online/MachineId.h"

namespace orvanel::test {
namespace {

constexpr char kChromium[] = "/usr/bin/chromium";

size_t LineCount(const std::string& text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// nginx writes a request's log line when it has answered it: wait for it.
std::string WaitForLines(const std::string& path, size_t lines) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string log = ReadFile(path);
  while (LineCount(log) < lines && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    log = ReadFile(path);
  }
  return log;
}

// The share of the picture's pixels that have exactly this colour, as ImageMagick counts.
double ShareOfColour(const std::string& png, const std::string& colour) {
  const RunResult result = test::Run({"/usr/bin/convert", png, "-alpha", "off", "-fill", "black", "+opaque",
                                colour, "-fill", "white", "-opaque", colour, "-format",
                                "%[fx:mean]", "info:"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return result.exitCode == 0 ? std::stod(result.out) : 0;
}

class EndpointTest : public ProgramFixture {
 protected:
  EndpointTest() { CreateDataFolder(); }
};

TEST_F(EndpointTest, RealReportsReachTheLogAndTheReport) {
  if (!RunsAsRoot()) GTEST_SKIP() << "needs root: install and uninstall only start an elevated copy otherwise";
  NginxSite nginx(dir_ / "nginx");
  ASSERT_TRUE(nginx.Started());
  UseSites(nginx.Base(), kNoSite);
  // The data version file is the user's: what it holds goes into the request unescaped.
  WriteFile(DataFolder() + "/data_version.txt", "<b>\"7\"</b>&x=1\r\n");

  for (const char* argument : {"-i", "-r", "-i"}) {
    const RunResult run = RunOrvanel({argument});
    EXPECT_EQ(run.exitCode, 0) << argument << ": " << run.err;
    EXPECT_EQ(run.err.find("analytics"), std::string::npos) << run.err;
  }
  // What is not a report is answered and logged all the same.
  httplib::Client client("127.0.0.1", std::stoi(nginx.Base().substr(nginx.Base().rfind(':') + 1)));
  const auto refused = client.Post("/analytics/analytics.php?ID=x", "", "text/plain");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 405);
  const auto junk = client.Get("/analytics/analytics.php?ID=%3Cscript%3E");
  ASSERT_TRUE(junk);
  EXPECT_EQ(junk->status, 204);

  const std::string log = WaitForLines(nginx.AnalyticsLog(), 5);
  ASSERT_EQ(LineCount(log), 5u) << log;
  const std::string machine = WideToUtf8(MachineId());
  EXPECT_NE(log.find(" GET 204 \"ID=" + machine +
                     "&install=true&data=<b>\\x227\\x22</b>&x=1&software=0.2&pub=tovix\"\n"),
            std::string::npos)
      << log;

  const std::string page = dir_ / "report.html";
  const RunResult report = RunProgram("orvanel-report", {"--html", page, nginx.AnalyticsLog()});
  ASSERT_EQ(report.exitCode, 0) << report.err;
  EXPECT_NE(report.out.find("5 log lines: 3 reports (installs 2, uninstalls 1), 1 refused requests, "
                            "1 lines skipped that do not parse\n"),
            std::string::npos)
      << report.out;
  EXPECT_NE(report.out.find("           2          1  \"<b>\\x227\\x22</b>&x=1\"\n"), std::string::npos)
      << report.out;
  EXPECT_NE(report.out.find("Machines whose last report is an install: 1\n  " + machine), std::string::npos)
      << report.out;

  // The page as a browser draws it, with the hostile fixture's lines beside the real ones.
  const RunResult both = RunProgram("orvanel-report", {"--html", page, nginx.AnalyticsLog(),
                                                       std::string(ORVANEL_TEST_SOURCE_DIR) + "/hostile.log"});
  ASSERT_EQ(both.exitCode, 0) << both.err;
  ASSERT_EQ(access(kChromium, X_OK), 0) << kChromium << " is missing: install Debian's chromium (scripts/install-deps.sh)";
  const std::string shots = BuildDir() + "/screenshots";
  mkdir(shots.c_str(), 0755);
  const std::string png = shots + "/analytics-report.png";
  std::remove(png.c_str());
  RunOptions slow;
  slow.timeoutSeconds = 120;
  const RunResult browser = test::Run({kChromium, "--headless", "--no-sandbox", "--disable-gpu",
                                 "--hide-scrollbars", "--user-data-dir=" + dir_ / "chromium",
                                 "--window-size=1000,1500", "--screenshot=" + png, "file://" + page},
                                slow);
  ASSERT_EQ(browser.exitCode, 0) << browser.err;
  ASSERT_TRUE(FileExists(png)) << browser.err;
  // The plots were drawn: both bar colours fill a visible part of the picture.
  EXPECT_GT(ShareOfColour(png, "#2e7d32"), 0.005);
  EXPECT_GT(ShareOfColour(png, "#c62828"), 0.005);
}

}  // namespace
}  // namespace orvanel::test
