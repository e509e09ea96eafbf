// Install and uninstall as whole processes under the faults a machine can throw at
// the store: a writer killed at any moment, many writers at once, readers of
// another user holding the store, a writer holding it locked, a store replaced by
// garbage, or deleted between runs. Nothing may be lost or
// half-written, and every run ends within its limits.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ProgramFixture.h"

namespace orvanel::test {
namespace {

using std::chrono::milliseconds;

std::string Catalogue(int lines) {
  std::string text = "extensions\r\n";
  for (int i = 0; i < lines; ++i) text += "stress" + std::to_string(i) + "\r\n";
  return text;
}

// A program run as a user without rights (nobody, through setpriv) that holds on
// to the store until it is let go: it is given its first input at once, and
// counts as holding once it has written a line that begins with "held".
class HeldReader {
 public:
  HeldReader(const std::vector<std::string>& argv, const std::string& input) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> command = {kSetpriv, "--reuid=65534", "--regid=65534",
                                        "--clear-groups", "--"};
    command.insert(command.end(), argv.begin(), argv.end());
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      std::vector<char*> args;
      for (auto& arg : command) args.push_back(arg.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    Send(input);
  }
  ~HeldReader() {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  void Send(const std::string& text) {
    if (!text.empty() &&
        write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      ADD_FAILURE() << "the reader took no input";
  }

  // The next line it writes, within ten seconds; empty when none comes.
  std::string NextLine() {
    std::string line;
    char c;
    while (true) {
      pollfd ready{output_, POLLIN, 0};
      if (poll(&ready, 1, 10000) != 1 || read(output_, &c, 1) != 1) return "";
      if (c == '\n') return line;
      line += c;
    }
  }

  static constexpr const char* kSetpriv = "/usr/bin/setpriv";

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

// Read locks, from Python, on every byte of the store, from the first to far beyond
// its end (SQLite's lock bytes lie at 1 GiB); and a look into the writers' folder.
constexpr const char* kLockEveryByte = R"(
import fcntl, sys
store = sys.argv[1]
held = open(store, 'rb')
fcntl.lockf(held, fcntl.LOCK_SH | fcntl.LOCK_NB)
print('held every byte', flush=True)
try:
    open(store + '.work/lock', 'rb')
    print('writers lock: opened', flush=True)
except OSError as error:
    print('writers lock: ' + type(error).__name__, flush=True)
sys.stdin.read()
)";

class StoreStressProcessTest : public ProgramFixture {
 protected:
  void SetUp() override {
    if (!RunsAsRoot()) GTEST_SKIP() << "needs root: install and uninstall only start an elevated copy otherwise";
    CreateDataFolder();
  }

  void UseCatalogue(int lines) { WriteFile(DataFolder() + "/extensions.txt", Catalogue(lines)); }

  std::string Export() {
    const RunResult result = RunProgram("orvanel-reg", {"export"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
  }

  // The export of an uninterrupted install of the current catalogue into a fresh store.
  std::string UninterruptedInstall() {
    RunOptions options;
    options.env["ORVANEL_REGISTRY"] = dir_ / "reference.db";
    const RunResult install = RunOrvanel({"-i"}, options);
    EXPECT_EQ(install.exitCode, 0) << install.err;
    return RunProgram("orvanel-reg", {"export"}, options).out;
  }
};

TEST_F(StoreStressProcessTest, AnInstallKilledAtAnyMomentLeavesAStoreTheNextInstallCompletes) {
  UseCatalogue(20000);
  const std::string expected = UninterruptedInstall();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(RunOrvanel({"-i"}).exitCode, 0);
  const auto whole = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_EQ(RunOrvanel({"-r"}).exitCode, 0);

  int killed = 0;
  for (int percent : {5, 23, 41, 67, 89}) {
    SCOPED_TRACE(percent);
    RunOptions options;
    options.killAfter = whole * percent / 100;
    if (RunOrvanel({"-i"}, options).exitCode == -1) ++killed;
    const RunResult next = RunOrvanel({"-i"});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(Export(), expected);
    ASSERT_EQ(RunOrvanel({"-r"}).exitCode, 0);
  }
  EXPECT_GT(killed, 0) << "no install was caught before its end";
}

TEST_F(StoreStressProcessTest, EightProcessesInstallingAndUninstallingAtOnceLoseNothing) {
  UseCatalogue(2000);
  const std::string expected = UninterruptedInstall();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<RunResult> results(8);
    std::vector<std::thread> runs;
    for (size_t i = 0; i < results.size(); ++i) {
      runs.emplace_back([this, i, &results] { results[i] = RunOrvanel({i % 2 ? "-r" : "-i"}); });
    }
    for (auto& run : runs) run.join();
    for (const RunResult& result : results) {
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_TRUE(LinesBesidesFailedSiteRequests(result.err).empty()) << result.err;
    }
    const RunResult last = RunOrvanel({"-i"});
    ASSERT_EQ(last.exitCode, 0) << last.err;
    EXPECT_EQ(Export(), expected);
  }
}

TEST_F(StoreStressProcessTest, AStoreHeldLockedPastTheWaitFailsTheRunWithOneLineAndLosesNothing) {
  UseCatalogue(100);
  ASSERT_EQ(RunOrvanel({"-i"}).exitCode, 0);
  const std::string before = Export();
  UseCatalogue(200);

  // Another writer (root, as every writer of the system store is) holding the
  // writers' lock past the wait.
  const int holder = open((StorePath() + ".work/lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0) << std::strerror(errno);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &lock), 0) << std::strerror(errno);
  RunOptions options;
  options.env["ORVANEL_REGISTRY_WAIT"] = "1";
  options.timeoutSeconds = 30;
  const RunResult install = RunOrvanel({"-i"}, options);
  close(holder);

  EXPECT_EQ(install.exitCode, 255);
  const std::vector<std::string> lines = LinesBesidesFailedSiteRequests(install.err);
  ASSERT_EQ(lines.size(), 1u) << install.err;
  EXPECT_NE(lines[0].find("locked"), std::string::npos) << lines[0];
  EXPECT_EQ(Export(), before);
}

// Whatever a user who may only read the system store does with it, an install as
// root goes through: a read transaction held open in sqlite3's shell and read
// locks on every byte of the file from Python, both as nobody, during `-i` with a
// wait of one second. The shell's transaction keeps reading the store as it was.
TEST_F(StoreStressProcessTest, ReadersWithoutRightsNeverHoldOffAnInstall) {
  const std::string shell = "/usr/bin/sqlite3", python = "/usr/bin/python3";
  for (const std::string& tool : {shell, python, std::string(HeldReader::kSetpriv)})
    ASSERT_EQ(access(tool.c_str(), X_OK), 0) << tool << " is missing (scripts/install-deps.sh)";
  UseCatalogue(100);
  ASSERT_EQ(RunOrvanel({"-i"}).exitCode, 0);
  UseCatalogue(3000);

  const std::string count = "SELECT 'held ' || count(*) FROM keys;\n";
  HeldReader transaction({shell, StorePath()}, "BEGIN;\n" + count);
  const std::string before = transaction.NextLine();
  ASSERT_EQ(before.rfind("held ", 0), 0u) << before;
  HeldReader locks({python, "-c", kLockEveryByte, StorePath()}, "");
  ASSERT_EQ(locks.NextLine(), "held every byte");
  EXPECT_EQ(locks.NextLine(), "writers lock: PermissionError");

  RunOptions options;
  options.env["ORVANEL_REGISTRY_WAIT"] = "1";
  const RunResult install = RunOrvanel({"-i"}, options);
  EXPECT_EQ(install.exitCode, 0) << install.err;
  EXPECT_TRUE(LinesBesidesFailedSiteRequests(install.err).empty()) << install.err;
  EXPECT_NE(Export().find("[HKEY_CLASSES_ROOT\\.stress2999]"), std::string::npos);

  transaction.Send(count);
  EXPECT_EQ(transaction.NextLine(), before);
}

TEST_F(StoreStressProcessTest, AStoreReplacedByGarbageIsReportedOnceAndKept) {
  UseCatalogue(100);
  const std::string garbage(8192, '\x5a');
  mkdir((dir_ / "store").c_str(), 0755);
  WriteFile(StorePath(), garbage);
  for (const char* mode : {"-i", "-r"}) {
    SCOPED_TRACE(mode);
    const RunResult run = RunOrvanel({mode});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(LinesBesidesFailedSiteRequests(run.err).size(), 1u) << run.err;
    EXPECT_EQ(ReadFile(StorePath()), garbage);
  }
}

TEST_F(StoreStressProcessTest, AStoreDeletedBetweenRunsIsUninstalledQuietlyAndInstalledAfresh) {
  UseCatalogue(100);
  const std::string expected = UninterruptedInstall();
  ASSERT_EQ(RunOrvanel({"-i"}).exitCode, 0);
  ASSERT_EQ(unlink(StorePath().c_str()), 0);

  const RunResult uninstall = RunOrvanel({"-r"});
  EXPECT_EQ(uninstall.exitCode, 0) << uninstall.err;
  EXPECT_TRUE(LinesBesidesFailedSiteRequests(uninstall.err).empty()) << uninstall.err;
  EXPECT_FALSE(FileExists(StorePath())) << "removing from nothing creates nothing";

  const RunResult install = RunOrvanel({"-i"});
  EXPECT_EQ(install.exitCode, 0) << install.err;
  EXPECT_EQ(Export(), expected);
}

}  // namespace
}  // namespace orvanel::test
