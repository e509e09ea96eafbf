// Runs the built programs as whole processes in a setting of their own: a temporary
// store (also used by the test process itself), data, configuration and
// application folders, sites where nothing listens until a test gives its own, the
// terminal frontend, a recording xdg-open first on PATH, and a stand-in mounted over
// /usr/bin/pkexec (setuid root, see PkexecStandIn.cpp) for each run, with folders of
// the test's own over /etc/orvanel and /var/lib/orvanel. The tests run as root, which
// the mounts need.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace orvanel::test {

inline constexpr unsigned kNobody = 65534;  // a user without rights, for runs as another user
inline constexpr char kNoSite[] = "http://127.0.0.1:9";  // nothing listens there

// How long a stand-in started detached may take to write its record.
inline constexpr std::chrono::milliseconds kCallWait{5000};
// How long to watch for a call that should not come.
inline constexpr std::chrono::milliseconds kStrayCallWait{500};

// The lines a run wrote to standard error, but for the failed requests to kNoSite, where
// nothing listens: the usage report and the version check each tell of theirs.
std::vector<std::string> LinesBesidesFailedSiteRequests(const std::string& err);

class ProgramFixture : public testing::Test {
 protected:
  ProgramFixture();

  // Whether the test process has administrator rights; install, uninstall and the
  // tracking switches only start an elevated copy without them.
  static bool RunsAsRoot();

  std::string StorePath() const { return dir_ / "store/registry.db"; }
  std::string DataHome() const { return dir_ / "data"; }
  std::string DataFolder() const { return dir_ / "data/Orvanel"; }
  // Creates the data folder, open to the runs as another user too.
  void CreateDataFolder() const;

  // The sites the runs are given from now on.
  void UseSites(const std::string& info, const std::string& download);

  // Runs orvanel with these arguments (argv[0] added) in this setting; what
  // `options` sets wins over the setting.
  RunResult RunOrvanel(const std::vector<std::string>& arguments, RunOptions options = {});
  // The same, with `input` as the answers on standard input.
  RunResult RunOrvanel(const std::vector<std::string>& arguments, const std::string& input);
  // Runs another built program (e.g. "orvanel-reg") in the same setting.
  RunResult RunProgram(const std::string& name, const std::vector<std::string>& arguments,
                       RunOptions options = {});

  // From now on pkexec grants the requests it records, after running `tamper` (a shell
  // script, if not empty) as the calling user.
  void GrantElevation(const std::string& tamper = "");
  // From now on pkexec refuses the requests it records with this exit status (126, as
  // for a dismissed dialog, unless a test says otherwise).
  void RefuseElevation(int status);
  // Makes /usr/bin/pkexec of the runs one that nobody may start.
  void RemovePkexecRights();
  // The administrator's settings that every run sees: orvanel.conf and the
  // update key (a PEM file copied in, if not empty). Unless `conf` holds a desktop setting
  // ("desktop=", "desktop_data="), an elevated copy leaves the desktop alone, as every
  // run does from the start (ORVANEL_DESKTOP=off).
  void WriteSystemSettings(const std::string& conf, const std::string& updateKeyFile = "");
  // The folder that stands for /var/lib/orvanel in every run.
  std::string SystemStateFolder() const { return dir_ / "var"; }

  // Puts a program on PATH that appends each argument list it is started with, as
  // one line, to its record.
  void AddStandIn(const std::string& name);
  std::string StandInPath(const std::string& name) const { return dir_ / ("bin/" + name); }
  std::string RecordOf(const std::string& standIn) const { return dir_ / (standIn + ".log"); }

  // The argument lists the stand-in was started with, once there are `expected` of
  // them or `wait` has passed; stand-ins started detached write after the run ends.
  std::vector<std::string> Calls(const std::string& standIn, size_t expected = 1,
                                 std::chrono::milliseconds wait = kCallWait) const;

  TempDir dir_;

 private:
  ScopedEnv store_;
  std::string infoSite_ = kNoSite;
  std::string downloadSite_ = kNoSite;
};

}  // namespace orvanel::test
