// The elevation path as an attacker on the same machine meets it: orvanel runs as an
// unprivileged user whose folders and environment the attacker controls; the pkexec
// stand-in grants the request only after the attacker's tamper script ran as that user,
// and then runs it as pkexec does (root, a clean environment, PKEXEC_UID). The root copy
// takes its settings from the administrator's folder, which the test mounts over
// /etc/orvanel for every run.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "CaseName.h"
#include "LoopbackSite.h"
#include "ProgramFixture.h"
#include "SigningKey.h"

namespace orvanel::test {
namespace {

const std::string kUnverified = "The downloaded update could not be verified. Nothing was installed.";
// A run whose elevated copy did not do its work.
constexpr int kElevationFailed = 1;

// A listening X display socket that counts whoever connects to it.
class WatchedDisplay {
 public:
  WatchedDisplay() {
    mkdir("/tmp/.X11-unix", 01777);
    for (number_ = 3900; number_ < 4000; ++number_) {
      path_ = "/tmp/.X11-unix/X" + std::to_string(number_);
      if (access(path_.c_str(), F_OK) == 0) continue;
      fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
      if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 8) == 0)
        break;
      close(fd_);
      fd_ = -1;
    }
    chmod(path_.c_str(), 0777);
  }
  ~WatchedDisplay() {
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  std::string Name() const { return ":" + std::to_string(number_); }
  bool Connected() const { return fd_ >= 0 && accept(fd_, nullptr, nullptr) >= 0; }
  bool Listening() const { return fd_ >= 0; }

 private:
  int number_ = 0;
  int fd_ = -1;
  std::string path_;
};

bool WaitForFile(const std::string& path, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!FileExists(path) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return FileExists(path);
}

class ElevationTest : public ProgramFixture {
 protected:
  static void SetUpTestSuite() { publisher_ = std::make_unique<SigningKey>(SigningKey::Rsa(2048)); }
  static void TearDownTestSuite() { publisher_.reset(); }

  ElevationTest() {
    site_.Serve("/analytics/analytics.php", "");
    site_.Serve("/software_version.txt", "0.2");
    site_.Serve("/data_version.txt", "0");
    UseSites(site_.Base(), site_.Base());
    // What the administrator configured: the sites, the update key and the store.
    std::filesystem::create_directories(dir_ / "system");
    WriteSystemSettings("info_site=" + site_.Base() + "\ndownload_site=" + site_.Base() +
                            "\nregistry=" + SystemStore() + "\n",
                        publisher_->PublicKeyFile());
    // The user's data folder, the user's alone.
    std::filesystem::create_directories(DataFolder());
    chown(DataFolder().c_str(), kNobody, kNobody);
    chmod(DataFolder().c_str(), 0700);
    // Something only root may read, in a folder only root may enter.
    std::filesystem::create_directories(dir_ / "root-only");
    chmod((dir_ / "root-only").c_str(), 0700);
    WriteFile(dir_ / "root-only/secret", "SECRET-OF-ROOT");
    chmod((dir_ / "root-only/secret").c_str(), 0600);
  }

  std::string SystemStore() const { return dir_ / "system/registry.db"; }

  // orvanel as the user, with what the attacker may set in its environment: the
  // user's display, and the update key the user's own process believes (`key`).
  RunResult RunAsUser(const std::vector<std::string>& arguments, const std::string& input,
                      const SigningKey& key) {
    WriteFile(dir_ / "user-key.pem", key.PublicKeyPem());
    chmod((dir_ / "user-key.pem").c_str(), 0644);
    RunOptions options;
    options.runAsUser = kNobody;
    options.input = input;
    options.env["DISPLAY"] = display_.Name();
    options.env["ORVANEL_UPDATE_KEY"] = dir_ / "user-key.pem";
    return RunOrvanel(arguments, options);
  }

  // The default value of an extension key in the system store.
  std::string SystemDefault(const std::string& key) {
    RunOptions options;
    options.env["ORVANEL_REGISTRY"] = SystemStore();
    return RunProgram("orvanel-reg", {"query", "HKCR\\" + key, "/ve"}, options).out;
  }

  // Whether anything of the root copy's runs is left in the administrator's folder.
  bool RunFoldersLeft() const {
    const std::string elevated = SystemStateFolder() + "/elevated";
    if (!std::filesystem::exists(elevated)) return false;
    return !std::filesystem::is_empty(elevated);
  }

  std::vector<std::string> FilesOwnedByRootIn(const std::string& folder) const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      struct stat info {};
      if (lstat(entry.path().c_str(), &info) == 0 && info.st_uid == 0) found.push_back(entry.path());
    }
    return found;
  }

  // A release whose installer writes who ran it, and from where, into `record`.
  void ServeRelease(const std::string& record) {
    const std::string installer = "#!/bin/sh\necho \"$(id -u) $0\" > '" + record + "'\n";
    for (const auto& [name, bytes] : SignRelease(installer, "0.3", *publisher_))
      site_.Serve("/" + name, bytes);
  }

  static std::unique_ptr<SigningKey> publisher_;
  std::unique_ptr<SigningKey> attacker_ = std::make_unique<SigningKey>(SigningKey::Rsa(2048));
  LoopbackSite site_;
  WatchedDisplay display_;
};

std::unique_ptr<SigningKey> ElevationTest::publisher_;

TEST_F(ElevationTest, InstallForAUserTouchesNothingOutsideTheUsersFolders) {
  ASSERT_TRUE(display_.Listening());
  site_.Serve("/data_version.txt", "7");
  site_.Serve("/extensions.txt", "extensions\nxyz\n");
  // Before the administrator answers, the user points the files the root copy would
  // read or write at root's own.
  GrantElevation("cd '" + DataFolder() + "' && rm -f data_version.txt tmp_file && " +
                 "ln -s '" + (dir_ / "root-only/secret") + "' data_version.txt && " +
                 "ln -s '" + (dir_ / "root-only/created") + "' tmp_file && " +
                 "ln -s '" + (dir_ / "root-only/secret") + "' ignore.txt\n");

  const RunResult result = RunAsUser({"-i"}, "", *attacker_);

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Calls("pkexec"), std::vector<std::string>{ProgramPath("orvanel") + " -i"});
  EXPECT_NE(SystemDefault(".xyz").find("Orvanel"), std::string::npos)
      << "the root copy registered the user's catalogue in the system store\n" << result.err;
  EXPECT_FALSE(FileExists(StorePath())) << "the store the user named is not written";
  EXPECT_FALSE(FileExists(dir_ / "root-only/created"));
  EXPECT_EQ(ReadFile(dir_ / "root-only/secret"), "SECRET-OF-ROOT");
  for (const std::string& request : site_.Requests())
    EXPECT_EQ(request.find("SECRET"), std::string::npos) << request;
  EXPECT_EQ(FilesOwnedByRootIn(DataFolder()), std::vector<std::string>{});
  EXPECT_FALSE(display_.Connected()) << "something connected to the user's display";
  EXPECT_FALSE(RunFoldersLeft());
}

TEST_F(ElevationTest, RunFoldersKeptByEarlierRunsGoOnceTheirDayIsOver) {
  namespace fs = std::filesystem;
  const fs::path elevated = SystemStateFolder() + "/elevated";
  fs::create_directories(elevated);
  chmod(elevated.c_str(), 0700);
  for (const char* name : {"run-lastweek", "run-anhourago"}) {
    fs::create_directories(elevated / name);
    WriteFile(elevated / name / "installer.exe", "#!/bin/sh\n");
  }
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(elevated / "run-lastweek", now - std::chrono::hours(24 * 7));
  fs::last_write_time(elevated / "run-anhourago", now - std::chrono::hours(1));
  site_.Serve("/data_version.txt", "7");
  site_.Serve("/extensions.txt", "extensions\nxyz\n");
  GrantElevation();

  const RunResult result = RunAsUser({"-i"}, "", *attacker_);

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(fs::exists(elevated / "run-lastweek"));
  EXPECT_TRUE(fs::exists(elevated / "run-anhourago/installer.exe"))
      << "an installer started an hour ago may still need its file";
}

TEST_F(ElevationTest, TrackingSwitchMessageComesFromTheRootCopyThroughTheUsersProcess) {
  GrantElevation();
  const RunResult result = RunAsUser({"-t=off"}, "", *attacker_);
  EXPECT_EQ(result.exitCode, kElevationFailed) << result.err;
  EXPECT_NE(result.err.find("Orvanel: Error while turning tracking off"), std::string::npos)
      << "no class key in the system store yet\n" << result.err;
  EXPECT_EQ(result.err.find("Tracking was not turned off."), std::string::npos)
      << "the root copy told the user already: one message\n" << result.err;
  EXPECT_FALSE(display_.Connected());
}

TEST_F(ElevationTest, GenuineUpdateRunsAsRootFromTheRootCopysOwnFolder) {
  ServeRelease(dir_ / "installer-ran");
  GrantElevation();
  WriteFile(dir_ / "report.xyz", "data");

  const RunResult result = RunAsUser({dir_ / "report.xyz"}, "q\ny\n", *publisher_);

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Calls("pkexec"), std::vector<std::string>{ProgramPath("orvanel") + " -update"});
  ASSERT_TRUE(WaitForFile(dir_ / "installer-ran", kCallWait)) << result.err;
  const std::string ran = ReadFile(dir_ / "installer-ran");
  EXPECT_EQ(ran.rfind("0 /var/lib/orvanel/elevated/run-", 0), 0u) << ran;
  EXPECT_FALSE(FileExists(DataFolder() + "/installer.exe")) << "handed over, not left behind";
  EXPECT_FALSE(display_.Connected());
}

TEST_F(ElevationTest, InstallerSwappedBeforeTheGrantNeverRuns) {
  ServeRelease(dir_ / "installer-ran");
  GrantElevation("printf '#!/bin/sh\\nid -u > %s\\n' '" + (dir_ / "swapped-ran") + "' > '" +
                 DataFolder() + "/installer.exe'\n");
  WriteFile(dir_ / "report.xyz", "data");

  const RunResult result = RunAsUser({dir_ / "report.xyz"}, "q\ny\n", *publisher_);

  EXPECT_EQ(result.exitCode, kElevationFailed) << result.err;
  EXPECT_NE(result.err.find(kUnverified), std::string::npos) << result.err;
  std::this_thread::sleep_for(kStrayCallWait);
  EXPECT_FALSE(FileExists(dir_ / "swapped-ran"));
  EXPECT_FALSE(FileExists(dir_ / "installer-ran"));
  EXPECT_FALSE(RunFoldersLeft());
}

// The user's process checks an update before it asks, but an attacker can ask for the
// elevated copy directly: it checks everything again on its own copies.
struct ForgedCase {
  const char* name;
  enum { HashMismatch, ReplayedOlder, ByTheAttackersKey, Unsigned } kind;
};

class ForgedUpdateTest : public ElevationTest, public testing::WithParamInterface<ForgedCase> {};

TEST_P(ForgedUpdateTest, IsNeverStarted) {
  site_.Serve("/software_version.txt", "0.3");
  const std::string installer = "#!/bin/sh\nid -u > '" + (dir_ / "forged-ran") + "'\n";
  std::map<std::string, std::string> files = SignRelease(installer, "0.3", *publisher_);
  switch (GetParam().kind) {
    case ForgedCase::HashMismatch:
      files["installer.exe"] += "\n# changed after signing\n";
      break;
    case ForgedCase::ReplayedOlder:
      files = SignRelease(installer, "0.1", *publisher_);
      break;
    case ForgedCase::ByTheAttackersKey:
      files = SignRelease(installer, "0.3", *attacker_);
      break;
    case ForgedCase::Unsigned:
      files.erase("update-manifest.txt.sig");
      break;
  }
  for (const auto& [name, bytes] : files) {
    WriteFile(DataFolder() + "/" + name, bytes);
    chown((DataFolder() + "/" + name).c_str(), kNobody, kNobody);
  }
  GrantElevation();

  const RunResult result = RunAsUser({"-update"}, "", *attacker_);

  EXPECT_EQ(result.exitCode, kElevationFailed) << result.err;
  EXPECT_EQ(Calls("pkexec"), std::vector<std::string>{ProgramPath("orvanel") + " -update"});
  EXPECT_NE(result.err.find(kUnverified), std::string::npos) << result.err;
  std::this_thread::sleep_for(kStrayCallWait);
  EXPECT_FALSE(FileExists(dir_ / "forged-ran"));
  EXPECT_FALSE(RunFoldersLeft());
}

INSTANTIATE_TEST_SUITE_P(Cases, ForgedUpdateTest,
                         testing::Values(ForgedCase{"HashMismatch", ForgedCase::HashMismatch},
                                         ForgedCase{"ReplayedOlder", ForgedCase::ReplayedOlder},
                                         ForgedCase{"ByTheAttackersKey", ForgedCase::ByTheAttackersKey},
                                         ForgedCase{"Unsigned", ForgedCase::Unsigned}),
                         CaseName());

// Whatever keeps the elevated copy from doing its work, the user's process says what did
// not happen and why, once, and ends with a non-zero exit code; the system store stays as
// it was.
struct FailedElevationCase {
  const char* name;
  enum { Dismissed, NotAuthorized, OtherStatus, RootCopyFails, NoPkexec } kind;
  const char* why;
};

class FailedElevationTest : public ElevationTest,
                            public testing::WithParamInterface<FailedElevationCase> {};

TEST_P(FailedElevationTest, IsToldOnceAndEndsNonZero) {
  site_.Serve("/data_version.txt", "7");
  site_.Serve("/extensions.txt", "extensions\nxyz\n");
  switch (GetParam().kind) {
    case FailedElevationCase::Dismissed:
      RefuseElevation(126);
      break;
    case FailedElevationCase::NotAuthorized:
      RefuseElevation(127);
      break;
    case FailedElevationCase::OtherStatus:
      RefuseElevation(1);
      break;
    case FailedElevationCase::RootCopyFails:
      // The administrator's store lies below a file: the root copy cannot open it.
      WriteFile(dir_ / "system/not-a-folder", "");
      WriteSystemSettings("info_site=" + site_.Base() + "\ndownload_site=" + site_.Base() +
                          "\nregistry=" + (dir_ / "system/not-a-folder/registry.db") + "\n");
      GrantElevation();
      break;
    case FailedElevationCase::NoPkexec:
      RemovePkexecRights();
      break;
  }

  const RunResult result = RunAsUser({"-i"}, "", *attacker_);

  EXPECT_EQ(result.exitCode, kElevationFailed) << result.err;
  const std::string message =
      std::string("Orvanel: Orvanel was not registered for any file type.\n\n") + GetParam().why;
  const size_t shown = result.err.find(message);
  EXPECT_NE(shown, std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("Orvanel: ", shown + 1), std::string::npos) << "one message\n" << result.err;
  EXPECT_EQ(SystemDefault(".xyz").find("Orvanel"), std::string::npos) << "nothing registered";
  EXPECT_FALSE(FileExists(StorePath()));
  EXPECT_FALSE(RunFoldersLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedElevationTest,
    testing::Values(
        FailedElevationCase{"Dismissed", FailedElevationCase::Dismissed,
                            "The request for administrator rights was dismissed."},
        FailedElevationCase{"NotAuthorized", FailedElevationCase::NotAuthorized,
                            "Administrator rights were not granted: the request was refused or "
                            "could not be authenticated, or the system does not know Orvanel's "
                            "action org.orvanel.register (is Orvanel installed from its package?)."},
        FailedElevationCase{"OtherStatus", FailedElevationCase::OtherStatus,
                            "The copy of Orvanel that was to run with administrator rights ended "
                            "with exit status 1."},
        FailedElevationCase{"RootCopyFails", FailedElevationCase::RootCopyFails,
                            "The copy of Orvanel that was to run with administrator rights ended "
                            "with exit status 255."},
        FailedElevationCase{"NoPkexec", FailedElevationCase::NoPkexec,
                            "Administrator rights could not be asked for: /usr/bin/pkexec is "
                            "missing or could not be started. Install the pkexec package and try "
                            "again."}),
    CaseName());

}  // namespace
}  // namespace orvanel::test
