// The administrator's settings folder counts only while root alone can change it, and
// the browser opener is looked up only in absolute folders of PATH.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "StreamCapture.h"
#include "TestSupport.h"
#include "platform/posix/SettingsFolder.h"
#include "platform/posix/Spawn.h"

namespace orvanel::platform::posix {
namespace {

constexpr unsigned kNobody = 65534;

class SettingsFolderTest : public testing::Test {
 protected:
  SettingsFolderTest() {
    if (geteuid() != 0) throw std::runtime_error("needs root: the settings must be root's");
    chmod(dir_.path().c_str(), 0755);
    test::WriteFile(dir_ / "orvanel.conf",
                    "# sites\ninfo_site = https://info.test \ndownload_site=https://dl.test\nempty=\n");
    test::WriteFile(dir_ / "update-key.pem", "PEM TEXT\n");
  }
  test::TempDir dir_;
};

TEST_F(SettingsFolderTest, ReadsTheValuesOfRootsOwnFiles) {
  EXPECT_EQ(ReadSettingIn(dir_.path(), "info_site"), "https://info.test");
  EXPECT_EQ(ReadSettingIn(dir_.path(), "download_site"), "https://dl.test");
  EXPECT_EQ(ReadSettingIn(dir_.path(), "update_key"), "PEM TEXT\n");
  EXPECT_EQ(ReadSettingIn(dir_.path(), "empty"), std::nullopt);
  EXPECT_EQ(ReadSettingIn(dir_.path(), "registry"), std::nullopt);
}

struct Tampering {
  const char* name;
  void (*apply)(const std::string& folder);
  const char* refused;  // what the diagnostic names, below the folder ("" for the folder)
  const char* why;      // the end of the diagnostic line
};

constexpr char kNotRootsAlone[] =
    "someone other than root may change it (make it root's, writable by root alone)";

class TamperedSettingsTest : public SettingsFolderTest,
                             public testing::WithParamInterface<Tampering> {};

// Anything someone besides root could have written is no setting of the administrator's,
// and the administrator is told so once a run, however many settings are read.
TEST_P(TamperedSettingsTest, CountsForNothingAndSaysSoOnce) {
  GetParam().apply(dir_.path());
  test::StreamCapture errors(2);
  EXPECT_EQ(ReadSettingIn(dir_.path(), "info_site"), std::nullopt);
  EXPECT_EQ(ReadSettingIn(dir_.path(), "download_site"), std::nullopt);
  const std::string refused = dir_.path() + GetParam().refused;
  EXPECT_EQ(errors.Text(), "orvanel: " + refused + " is not used: " + GetParam().why + "\n");
}

// No settings folder, or no file in it, is the usual case: nothing to say.
TEST_F(SettingsFolderTest, SaysNothingOfWhatIsNotThere) {
  ASSERT_EQ(unlink((dir_ / "orvanel.conf").c_str()), 0);
  test::StreamCapture errors(2);
  EXPECT_EQ(ReadSettingIn(dir_.path(), "info_site"), std::nullopt);
  EXPECT_EQ(ReadSettingIn(dir_ / "missing", "info_site"), std::nullopt);
  EXPECT_EQ(ReadSettingIn(dir_.path(), "update_key"), "PEM TEXT\n");
  EXPECT_EQ(errors.Text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TamperedSettingsTest,
    testing::Values(
        Tampering{"FileOfAnotherUser",
                  [](const std::string& f) { chown((f + "/orvanel.conf").c_str(), kNobody, kNobody); },
                  "/orvanel.conf", kNotRootsAlone},
        Tampering{"FileWritableByOthers",
                  [](const std::string& f) { chmod((f + "/orvanel.conf").c_str(), 0666); },
                  "/orvanel.conf", kNotRootsAlone},
        Tampering{"FolderWritableByOthers",
                  [](const std::string& f) { chmod(f.c_str(), 0777); }, "", kNotRootsAlone},
        Tampering{"FolderOfAnotherUser",
                  [](const std::string& f) { chown(f.c_str(), kNobody, kNobody); }, "",
                  kNotRootsAlone},
        Tampering{"FileIsALink",
                  [](const std::string& f) {
                    rename((f + "/orvanel.conf").c_str(), (f + "/real.conf").c_str());
                    symlink((f + "/real.conf").c_str(), (f + "/orvanel.conf").c_str());
                  },
                  "/orvanel.conf", "it is a symbolic link (put the file itself there)"},
        Tampering{"FileIsAFifo",
                  [](const std::string& f) {
                    unlink((f + "/orvanel.conf").c_str());
                    mkfifo((f + "/orvanel.conf").c_str(), 0644);
                  },
                  "/orvanel.conf", "it is not a regular file"},
        Tampering{"FileTooLarge",
                  [](const std::string& f) {
                    test::WriteFile(f + "/orvanel.conf", std::string(64 * 1024 + 1, '#'));
                  },
                  "/orvanel.conf", "it is larger than 64 KiB"}),
    [](const testing::TestParamInfo<Tampering>& info) { return std::string(info.param.name); });

// An empty or relative PATH element names the current folder, which may be anyone's.
TEST(FindOnPathTest, TakesOnlyAbsoluteFolders) {
  test::TempDir dir;
  mkdir((dir / "bin").c_str(), 0755);
  test::WriteFile(dir / "bin/xdg-open", "#!/bin/sh\n");
  chmod((dir / "bin/xdg-open").c_str(), 0755);
  test::WriteFile(dir / "xdg-open", "#!/bin/sh\n");
  chmod((dir / "xdg-open").c_str(), 0755);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  {
    test::ScopedEnv path("PATH", ":bin:.:/nonexistent");
    EXPECT_EQ(FindOnPath("xdg-open"), std::nullopt);
  }
  {
    test::ScopedEnv path("PATH", "::" + (dir / "bin"));
    EXPECT_EQ(FindOnPath("xdg-open"), dir / "bin/xdg-open");
  }
  ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
}  // namespace orvanel::platform::posix
