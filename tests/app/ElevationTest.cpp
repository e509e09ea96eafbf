// The elevation path as an attacker on the same machine meets it: orvanel runs as an
// unprivileged user whose folders and environment the attacker controls; the pkexec
// stand-in grants the request only after the attacker's tamper script ran as that user,
// and then runs it as pkexec does (root, a clean environment, PKEXEC_UID). The root copy
// takes its settings from the administrator's folder, which the test mounts over
// /etc/orvanel for every run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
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

TEST_F(ElevationTest, RunFoldersGoOnceNothingHoldsThemWhateverTheirAge) {
  namespace fs = std::filesystem;
  const fs::path elevated = SystemStateFolder() + "/elevated";
  fs::create_directories(elevated);
  chmod(elevated.c_str(), 0700);
  for (const char* name : {"run-lastweek", "run-aminuteago", "run-held", "end-halfremoved"}) {
    fs::create_directories(elevated / name);
    WriteFile(elevated / name / "installer.exe", "#!/bin/sh\n");
  }
  fs::last_write_time(elevated / "run-lastweek",
                      fs::file_time_type::clock::now() - std::chrono::hours(24 * 7));
  // An installer started from its folder still runs, and holds the folder's lock.
  const int held = open((elevated / "run-held").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  site_.Serve("/data_version.txt", "7");
  site_.Serve("/extensions.txt", "extensions\nxyz\n");
  GrantElevation();

  const RunResult result = RunAsUser({"-i"}, "", *attacker_);
  close(held);

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(fs::exists(elevated / "run-lastweek"));
  EXPECT_FALSE(fs::exists(elevated / "run-aminuteago")) << "its run has ended, however recently";
  EXPECT_FALSE(fs::exists(elevated / "end-halfremoved"));
  EXPECT_TRUE(fs::exists(elevated / "run-held/installer.exe"))
      << "an installer that still runs may still need its file";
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
  // The run's folder keeps the installer, and nothing else it took or wrote.
  std::vector<std::string> kept;
  const std::string elevated = SystemStateFolder() + "/elevated";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(elevated))
    kept.push_back(entry.path().filename());
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), "installer.exe"), 1)
      << testing::PrintToString(kept);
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

// A user's catalogue beyond any real one is refused whole before anything is written.
TEST_F(ElevationTest, ACatalogueBeyondAnyRealOneIsRefusedWithAMessageAndTheStoreKept) {
  GrantElevation();
  std::filesystem::create_directories(DataFolder());
  const auto installWith = [&](const std::string& catalogue) {
    WriteFile(DataFolder() + "/extensions.txt", catalogue);
    chown((DataFolder() + "/extensions.txt").c_str(), kNobody, kNobody);
    return RunAsUser({"-i"}, "", *attacker_);
  };
  ASSERT_EQ(installWith("extensions\nxyz\n").exitCode, 0);
  RunOptions reader;
  reader.env["ORVANEL_REGISTRY"] = SystemStore();
  const std::string before = RunProgram("orvanel-reg", {"export", "HKCR"}, reader).out;
  ASSERT_NE(before.find("[HKEY_CLASSES_ROOT\\.xyz]"), std::string::npos) << before;

  struct Case {
    const char* name;
    size_t lines;
    const char* message;
  };
  for (const Case& c :
       {Case{"a million made-up lines", 1000000, "is larger than 1 MiB"},
        Case{"one extension too many", 65537, "lists more than 65536 extensions"}}) {
    SCOPED_TRACE(c.name);
    std::string catalogue = "extensions\n";
    char line[16];
    for (size_t i = 0; i < c.lines; ++i) {
      std::snprintf(line, sizeof line, "q%06zx\n", i);
      catalogue += line;
    }
    const RunResult result = installWith(catalogue);
    const std::string message =
        "The catalogue of extensions (extensions.txt) " + std::string(c.message);
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_EQ(RunProgram("orvanel-reg", {"export", "HKCR"}, reader).out, before);
    EXPECT_FALSE(RunFoldersLeft());
  }
}

// An older signed release offered again once a newer one was seen is refused.
TEST_F(ElevationTest, AnOlderReleaseIsRefusedOnceANewerOneWasSeen) {
  GrantElevation();
  const auto offer = [&](const std::string& version, const std::string& record) {
    site_.Serve("/software_version.txt", version);
    const std::string installer = "#!/bin/sh\nid -u > '" + record + "'\n";
    for (const auto& [name, bytes] : SignRelease(installer, version, *publisher_)) {
      WriteFile(DataFolder() + "/" + name, bytes);
      chown((DataFolder() + "/" + name).c_str(), kNobody, kNobody);
    }
    return RunAsUser({"-update"}, "", *attacker_);
  };
  const RunResult newer = offer("0.4", dir_ / "0.4-ran");
  ASSERT_TRUE(WaitForFile(dir_ / "0.4-ran", kCallWait)) << newer.err;

  const RunResult older = offer("0.3", dir_ / "0.3-ran");

  EXPECT_NE(older.err.find(kUnverified), std::string::npos) << older.err;
  std::this_thread::sleep_for(kStrayCallWait);
  EXPECT_FALSE(FileExists(dir_ / "0.3-ran")) << "0.3 was installed over 0.4";
}

// --- A hostile caller at a terminal of its own ------------------------------------

// The test's side of the terminal that the caller runs at.
class CallerTerminal {
 public:
  CallerTerminal() {
    main_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (main_ < 0 || grantpt(main_) != 0 || unlockpt(main_) != 0 || !ptsname(main_))
      throw std::runtime_error("no pseudo-terminal");
    device_ = ptsname(main_);
  }
  ~CallerTerminal() { HangUp(); }
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  const std::string& Device() const { return device_; }

  // The next request the caller says it was asked, once it waits for an answer; nothing
  // when `ended` says the caller has gone first, or after `wait`.
  std::optional<std::string> NextRequest(const std::function<bool()>& ended,
                                         std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const std::string said = "hostile-caller: asked ";
    for (;;) {
      const size_t at = seen_.find(said, consumed_);
      const size_t end = at == std::string::npos ? at : seen_.find('\n', at);
      if (end != std::string::npos) {
        consumed_ = end;
        std::string request = seen_.substr(at + said.size(), end - at - said.size());
        if (!request.empty() && request.back() == '\r') request.pop_back();
        return request;
      }
      if (ended() || std::chrono::steady_clock::now() > deadline) return std::nullopt;
      ReadFor(std::chrono::milliseconds(50));
    }
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(main_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // The terminal goes away, as when its window is closed.
  void HangUp() {
    if (main_ >= 0) close(main_);
    main_ = -1;
  }

  std::string Seen() {
    ReadFor(std::chrono::milliseconds(0));
    return seen_;
  }

 private:
  void ReadFor(std::chrono::milliseconds wait) {
    if (main_ < 0) return;
    pollfd poll_fd{main_, POLLIN, 0};
    if (poll(&poll_fd, 1, static_cast<int>(wait.count())) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(main_, buffer, sizeof buffer);
    if (n > 0) seen_.append(buffer, static_cast<size_t>(n));
  }

  int main_ = -1;
  std::string device_;
  std::string seen_;
  size_t consumed_ = 0;
};

struct HostileMove {
  const char* name;
  const char* mode;  // the switch the caller has the root copy run
  enum Move { Interrupt, Quit, HangUp, ExitAfterFirstAnswer, OverLimit } move;
  const char* file = nullptr;  // OverLimit: the file served one byte over its limit
  uint64_t limit = 0;
  bool installerRuns = false;  // what the root copy was asked for is done all the same
};

class HostileCallerTest : public ElevationTest, public testing::WithParamInterface<HostileMove> {
 protected:
  HostileCallerTest() {
    // What an honest caller's data folder would hold.
    site_.Serve("/software_version.txt", "0.3");
    ServeRelease(dir_ / "installer-ran");
    for (const auto& [name, bytes] : SignRelease(Installer(), "0.3", *publisher_))
      UsersFile(name, bytes);
    UsersFile("data_version.txt", "5\r\n");
    UsersFile("extensions.txt", "extensions\r\norvhostile\r\n");
  }

  std::string Installer() const {
    return "#!/bin/sh\necho \"$(id -u) $0\" > '" + (dir_ / "installer-ran") + "'\n";
  }

  void UsersFile(const std::string& name, const std::string& bytes) {
    WriteFile(DataFolder() + "/" + name, bytes);
    chown((DataFolder() + "/" + name).c_str(), kNobody, kNobody);
  }

  // `bytes` made `size` long: padded with lines of no use to anyone.
  static std::string PaddedTo(std::string bytes, uint64_t size) {
    while (bytes.size() + 8 <= size) bytes += "orvpad\r\n";
    bytes.append(size - bytes.size(), ' ');
    return bytes;
  }

  // The entries left under the root copy's folder for runs, as "<run>/<file>" without
  // the run's random part.
  std::vector<std::string> LeftInElevatedFolder() const {
    std::vector<std::string> left;
    const std::string elevated = SystemStateFolder() + "/elevated";
    std::error_code error;
    for (const auto& run : std::filesystem::directory_iterator(elevated, error)) {
      const std::string kind = run.path().filename().string().substr(0, 4);
      left.push_back(kind);
      for (const auto& entry : std::filesystem::recursive_directory_iterator(run.path(), error))
        left.push_back(kind + "/" + entry.path().filename().string());
    }
    return left;
  }

  // Files called `name` under the root copy's folder that hold anything, with their
  // sizes. (A copy is made empty before its file is asked for.)
  std::vector<std::string> CopiesOf(const std::string& name) const {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(SystemStateFolder() + "/elevated", error)) {
      struct stat info {};
      if (entry.path().filename() == name && lstat(entry.path().c_str(), &info) == 0 &&
          info.st_size > 0)
        found.push_back(entry.path().string() + " " + std::to_string(info.st_size));
    }
    return found;
  }
};

TEST_P(HostileCallerTest, LeavesNothingBehindAndTakesNothingOverItsLimits) {
  const HostileMove& move = GetParam();
  // The installer's limit is the length its signed manifest gives.
  const bool installer = move.file && std::string(move.file) == "installer.exe";
  const uint64_t limit = installer ? Installer().size() : move.limit;
  if (move.move == HostileMove::OverLimit)
    UsersFile(move.file, PaddedTo(ReadFile(DataFolder() + "/" + move.file), limit + 1));
  GrantElevation();
  CallerTerminal terminal;
  RunOptions options;
  options.runAsUser = kNobody;
  options.terminal = terminal.Device();
  const std::vector<std::string> arguments = {
      move.move == HostileMove::ExitAfterFirstAnswer ? "first" : "pause", DataFolder(),
      ProgramPath("orvanel"), move.mode};
  auto caller = std::async(std::launch::async,
                           [&] { return RunProgram("hostile-caller", arguments, options); });
  const auto ended = [&] {
    return caller.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  };

  size_t requests = 0;
  while (const auto request = terminal.NextRequest(ended, std::chrono::seconds(30))) {
    ++requests;
    // Nothing of a file over its limit was copied, not even for a moment.
    if (move.move == HostileMove::OverLimit)
      EXPECT_EQ(CopiesOf(move.file), std::vector<std::string>{}) << "before " << *request;
    if (requests == 1 && move.move == HostileMove::Interrupt) {
      terminal.Type("\x03");
    } else if (requests == 1 && move.move == HostileMove::Quit) {
      terminal.Type("\x1c");
    } else if (requests == 1 && move.move == HostileMove::HangUp) {
      terminal.HangUp();
      break;
    } else {
      terminal.Type("\n");
    }
  }
  // A caller still waiting at its terminal (the root copy stopped asking) is hung up on.
  if (!ended()) terminal.HangUp();
  caller.get();
  EXPECT_GE(requests, 1u) << "the root copy asked for nothing\n" << terminal.Seen();

  // The root copy ends on its own once its caller has gone, and leaves nothing behind
  // (but an installer it started).
  const std::vector<std::string> kept = move.installerRuns
                                            ? std::vector<std::string>{"run-", "run-/installer.exe"}
                                            : std::vector<std::string>{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (LeftInElevatedFolder() != kept && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(LeftInElevatedFolder(), kept) << terminal.Seen();
  // (An installer started would have kept its folder, and runs detached.)
  if (move.installerRuns)
    EXPECT_TRUE(WaitForFile(dir_ / "installer-ran", kCallWait)) << terminal.Seen();

  if (move.move == HostileMove::OverLimit && std::string(move.file) == "data_version.txt") {
    for (const std::string& request : site_.Requests())
      EXPECT_EQ(request.find("data=5"), std::string::npos) << "the data version was read";
  }
  if (move.move == HostileMove::OverLimit && std::string(move.file) == "extensions.txt") {
    const std::string refusal = "The catalogue of extensions (extensions.txt) is larger than 1 MiB";
    EXPECT_NE(terminal.Seen().find(refusal), std::string::npos) << terminal.Seen();
    EXPECT_FALSE(FileExists(SystemStore()) &&
                 SystemDefault("Orvanel").find("Orvanel") != std::string::npos)
        << "nothing is registered of a refused catalogue";
  }
  // The store is whole: it opens and reads.
  if (FileExists(SystemStore())) {
    RunOptions reader;
    reader.env["ORVANEL_REGISTRY"] = SystemStore();
    const RunResult exported = RunProgram("orvanel-reg", {"export", "HKCR"}, reader);
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.out.find("orvpad"), std::string::npos);
  }
}

using M = HostileMove;

INSTANTIATE_TEST_SUITE_P(
    Moves, HostileCallerTest,
    testing::Values(
        M{"InstallInterrupted", "-i", M::Interrupt},
        M{"InstallQuit", "-i", M::Quit},
        M{"InstallHungUp", "-i", M::HangUp},
        M{"InstallCallerGoneAfterItsFirstAnswer", "-i", M::ExitAfterFirstAnswer},
        M{"InstallDataVersionOverItsLimit", "-i", M::OverLimit, "data_version.txt", 32},
        M{"InstallCatalogueOverItsLimit", "-i", M::OverLimit, "extensions.txt", 1 << 20},
        M{"TrackingInterrupted", "-t=on", M::Interrupt},
        M{"TrackingQuit", "-t=on", M::Quit},
        M{"TrackingHungUp", "-t=on", M::HangUp},
        M{"TrackingCallerGoneAfterItsFirstAnswer", "-t=on", M::ExitAfterFirstAnswer},
        M{"TrackingDataVersionOverItsLimit", "-t=on", M::OverLimit, "data_version.txt", 32},
        M{"UpdateInterrupted", "-update", M::Interrupt},
        M{"UpdateQuit", "-update", M::Quit},
        M{"UpdateHungUp", "-update", M::HangUp},
        M{"UpdateCallerGoneAfterItsFirstAnswer", "-update", M::ExitAfterFirstAnswer},
        M{"UpdateDataVersionOverItsLimit", "-update", M::OverLimit, "data_version.txt", 32, true},
        M{"UpdateManifestOverItsLimit", "-update", M::OverLimit, "update-manifest.txt", 1024},
        M{"UpdateSignatureOverItsLimit", "-update", M::OverLimit, "update-manifest.txt.sig", 2048},
        M{"UpdateInstallerOverItsLimit", "-update", M::OverLimit, "installer.exe"}),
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
