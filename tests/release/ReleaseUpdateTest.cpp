// A release made by scripts/make-release.sh with the project's test key, as the native
// program takes it: the build carries the test key's public half (the placeholder
// publisher), so a program told nothing about keys verifies the release's manifest
// with the key built into it and its root copy starts the release's installer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackSite.h"
#include "ProgramFixture.h"

namespace orvanel::test {
namespace {

const std::string kSourceDir = ORVANEL_SOURCE_DIR;

// The publisher the build carries: download_site, info_site, update_key.
std::map<std::string, std::string> BuildPublisher() {
  const char* build = std::getenv("ORVANEL_BUILD_DIR");
  if (!build) throw std::runtime_error("ORVANEL_BUILD_DIR names no build (ctest sets it)");
  std::ifstream file(std::string(build) + "/publisher/publisher.txt");
  if (!file) throw std::runtime_error(std::string("no publisher.txt in ") + build);
  std::map<std::string, std::string> settings;
  for (std::string line; std::getline(file, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) settings[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return settings;
}

bool WaitForFile(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + kCallWait;
  while (!FileExists(path) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return FileExists(path);
}

class ReleaseUpdateTest : public ProgramFixture {
 protected:
  ReleaseUpdateTest() {
    site_.Serve("/analytics/analytics.php", "");
    UseSites(site_.Base(), site_.Base());
    // The administrator names the loopback site, and no update key: the built-in one.
    WriteSystemSettings("info_site=" + site_.Base() + "\ndownload_site=" + site_.Base() + "\n");
    // The user's data folder, the user's alone.
    std::filesystem::create_directories(DataFolder());
    chown(DataFolder().c_str(), kNobody, kNobody);
    chmod(DataFolder().c_str(), 0700);
  }

  // A build of version 0.3 whose installer writes who ran it, and from where, into
  // `record`, released with the test key as a test release (placeholder sites, unsigned).
  RunResult MakeRelease(const std::string& record, const std::string& out) {
    const std::string installer = dir_ / "Orvanel-0.3-x86.exe";
    WriteFile(installer, "#!/bin/sh\necho \"$(id -u) $0\" > '" + record + "'\n");
    std::map<std::string, std::string> publisher = BuildPublisher();
    WriteFile(dir_ / "release.txt", "version=0.3\ninstaller=" + installer +
                                        "\ndownload_site=" + publisher["download_site"] +
                                        "\ninfo_site=" + publisher["info_site"] +
                                        "\nupdate_key=" + publisher["update_key"] + "\n");
    WriteFile(dir_ / "catalogue.txt", "extensions\r\nxyz\r\nqqz\r\n");
    RunOptions options;
    options.env = {{"TEST_RELEASE", "1"},
                   {"ALLOW_UNSIGNED", "1"},
                   {"CATALOGUE_TOOL", ProgramPath("orvanel-catalogue")}};
    return test::Run(
        {kSourceDir + "/scripts/make-release.sh", dir_ / "release.txt",
         kSourceDir + "/publisher/test-update-key.private.pem", dir_ / "catalogue.txt", "5", out},
        options);
  }

  LoopbackSite site_;
};

TEST_F(ReleaseUpdateTest, AReleaseMadeWithTheTestKeyIsTakenAsAnUpdate) {
  const std::string out = dir_ / "release";
  const RunResult made = MakeRelease(dir_ / "installer-ran", out);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  for (const auto& entry : std::filesystem::directory_iterator(out))
    site_.Serve("/" + entry.path().filename().string(), ReadFile(entry.path()));
  GrantElevation();
  WriteFile(dir_ / "report.xyz", "data");

  // A user closes the prompt, then accepts the update offered; no key is named.
  RunOptions options;
  options.runAsUser = kNobody;
  options.input = "q\ny\n";
  options.unsetEnv.push_back("ORVANEL_UPDATE_KEY");
  const RunResult result = RunOrvanel({dir_ / "report.xyz"}, options);

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Calls("pkexec"), std::vector<std::string>{ProgramPath("orvanel") + " -update"});
  ASSERT_TRUE(WaitForFile(dir_ / "installer-ran")) << result.err;
  const std::string ran = ReadFile(dir_ / "installer-ran");
  EXPECT_EQ(ran.rfind("0 /var/lib/orvanel/elevated/run-", 0), 0u) << ran;
  EXPECT_EQ(result.err.find("could not be verified"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace orvanel::test
