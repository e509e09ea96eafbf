/*
 * Runs orvanel as its own process through ProgramFixture and checks how its first argument selects
 * what it does: no argument, a frontend setting naming no frontend, the tracking switches writing
 * a "private" flag into the "Orvanel" class key, relaunching through pkexec without administrator
 * rights, and arguments that only look like switches. Cases that need root skip themselves
 * otherwise. Besides exit code and stderr, most cases check that the store and data folder were
 * not created when nothing was to be done.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "CaseName.h"
#include "ProgramFixture.h"
#include "platform/Registry.h"

namespace orvanel::test {
namespace {

namespace registry = platform::registry;

class DispatchTest : public ProgramFixture {
 protected:
  // Makes the "Orvanel" key exist in the registry the run sees, so a tracking switch has a class
  // key to write into.
  void CreateClassKey() {
    registry::Key key;
    ASSERT_EQ(registry::CreateKey(u"Orvanel", key), registry::Status::Ok);
  }
};

TEST_F(DispatchTest, NoArgumentDoesNothingAndFails) {
  const RunResult result = RunOrvanel({});
  // 255 is the exit code these tests expect whenever orvanel refuses or fails on its own, here
  // with no output at all.
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(FileExists(StorePath()));
  EXPECT_FALSE(FileExists(DataFolder()));
}

TEST_F(DispatchTest, FrontendSettingThatNamesNoFrontendIsRefusedBeforeAnythingIsDone) {
  RunOptions options;
  options.env["ORVANEL_FRONTEND"] = "curses";
  const RunResult result = RunOrvanel({"-t=off"}, options);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.err, "orvanel: ORVANEL_FRONTEND=\"curses\" names no frontend (known: terminal, gtk)\n");
  // Neither path exists, so the refusal happens before any setup of store or data folder.
  EXPECT_FALSE(FileExists(StorePath()));
  EXPECT_FALSE(FileExists(DataFolder()));
}

TEST_F(DispatchTest, EmptyFrontendSettingChoosesTheBestAvailable) {
  if (!RunsAsRoot()) GTEST_SKIP() << "needs root: the tracking switch writes the flag only as root";
  RunOptions options;
  options.env["ORVANEL_FRONTEND"] = "";
  // With both display variables gone, the empty setting must fall back to a frontend that works
  // without a display; its message appears on stderr.
  options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
  CreateClassKey();
  const RunResult result = RunOrvanel({"-t=off"}, options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "Orvanel: Tracking has been turned off\n");
}

// `name` labels the case through CaseName; `message` is the whole expected stderr without its
// final newline.
struct SwitchCase {
  const char* name;
  const char* switchText;
  bool classKeyExists;
  const char* message;
  int exitCode;
  const char16_t* storedFlag;  // null: nothing stored
};

class TrackingSwitchTest : public DispatchTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(TrackingSwitchTest, WritesTheFlagIntoAnExistingClassKeyOnly) {
  if (!RunsAsRoot()) GTEST_SKIP() << "needs root: the tracking switch writes the flag only as root";
  const SwitchCase& c = GetParam();
  if (c.classKeyExists) CreateClassKey();

  const RunResult result = RunOrvanel({c.switchText});

  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.err, std::string(c.message) + "\n");
  registry::Key key;
  const registry::Status opened = registry::OpenKey(u"Orvanel", registry::Access::Read, key);
  if (!c.classKeyExists) {
    // Without a class key the switch fails and must leave the key absent rather than create it.
    EXPECT_EQ(opened, registry::Status::NotFound) << "the class key must never be created";
    return;
  }
  ASSERT_EQ(opened, registry::Status::Ok);
  // The buffer holds 16 bytes, and QueryValue sets `size` to the bytes written: a one-character
  // flag plus its terminator, for example u"1", is 2 + 2 = 4.
  char16_t buffer[8] = {};
  uint32_t size = sizeof buffer;
  registry::Type type = registry::Type::None;
  ASSERT_EQ(registry::QueryValue(key, u"private", buffer, size, &type), registry::Status::Ok);
  EXPECT_EQ(type, registry::Type::Sz);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(Text(buffer), Text(c.storedFlag));
}

// The stored flag is inverted against the switch: "-t=off" stores "1" and "-t=on" stores "0".
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackingSwitchTest,
    testing::Values(
        SwitchCase{"offDone", "-t=off", true, "Orvanel: Tracking has been turned off", 0, u"1"},
        SwitchCase{"onDone", "-t=on", true, "Orvanel: Tracking has been turned on", 0, u"0"},
        SwitchCase{"offWithoutClass", "-t=off", false, "Orvanel: Error while turning tracking off",
                   255, nullptr},
        SwitchCase{"onWithoutClass", "-t=on", false,
                   "Orvanel: Failed to turn on tracking.\n\nWas it turned off?", 255, nullptr}),
    CaseName());

struct RelaunchCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* relaunchedWith;
  const char* notDone;
};

class RelaunchTest : public DispatchTest, public testing::WithParamInterface<RelaunchCase> {};

TEST_P(RelaunchTest, WithoutAdministratorRightsHandsTheSwitchToAnElevatedCopy) {
  if (!RunsAsRoot()) GTEST_SKIP() << "needs root: to run orvanel as another user";
  const RelaunchCase& c = GetParam();
  RunOptions options;
  // As kNobody the program lacks administrator rights, so it must hand the switch to pkexec.
  options.runAsUser = kNobody;

  const RunResult result = RunOrvanel(c.arguments, options);

  // pkexec's stand-in refuses as a dismissed dialog does: its own words, then ours.
  EXPECT_EQ(result.exitCode, 1);
  // Expected order: pkexec's own line, then "Orvanel: " with what was not done, a blank line, then
  // the reason.
  EXPECT_EQ(LinesBesidesFailedSiteRequests(result.err),
            (std::vector<std::string>{"Error executing command as another user: Request dismissed",
                                      std::string("Orvanel: ") + c.notDone, "",
                                      "The request for administrator rights was dismissed."}))
      << result.err;
  // The request names the program and its switch, nothing of this process's settings.
  EXPECT_EQ(Calls("pkexec"), std::vector<std::string>{ProgramPath("orvanel") + " " + c.relaunchedWith});
  // Nothing is written to the store by the instance that only relaunched itself.
  EXPECT_FALSE(FileExists(StorePath()));
  // Waiting up to kStrayCallWait for a second call catches a copy started twice.
  EXPECT_EQ(Calls("pkexec", 2, kStrayCallWait).size(), 1u) << "the copy is started exactly once";
}

// The last case shows that arguments after the first are dropped from the relaunch.
INSTANTIATE_TEST_SUITE_P(
    Cases, RelaunchTest,
    testing::Values(
        RelaunchCase{"trackingOff", {"-t=off"}, "-t=off", "Tracking was not turned off."},
        RelaunchCase{"trackingOn", {"-t=on"}, "-t=on", "Tracking was not turned on."},
        RelaunchCase{"install", {"-i"}, "-i", "Orvanel was not registered for any file type."},
        RelaunchCase{"uninstall", {"-r"}, "-r", "Orvanel's registration was not removed."},
        RelaunchCase{"update", {"-update"}, "-update", "The update was not installed."},
        RelaunchCase{"onlyTheFirstArgumentCounts", {"-i", "extra"}, "-i",
                     "Orvanel was not registered for any file type."}),
    CaseName());

struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;
};

class FileModeArgumentTest : public DispatchTest,
                             public testing::WithParamInterface<ArgumentCase> {};

// Switches match exactly: a different case, dash or a trailing blank makes a file path,
// and only the first argument is looked at.
TEST_P(FileModeArgumentTest, AnythingButAnExactSwitchIsAFileToPromptFor) {
  if (!RunsAsRoot()) GTEST_SKIP() << "needs root: to run orvanel as another user";
  RunOptions options;
  options.runAsUser = kNobody;
  const std::string& argument = GetParam().arguments[0];
  // Keeps the part after the last '/': "/i" gives "i"; with no '/', npos + 1 wraps to 0 and
  // "report.xyz" stays whole.
  const std::string fileName = argument.substr(argument.find_last_of('/') + 1);

  const RunResult result = RunOrvanel(GetParam().arguments, options);

  // File mode ends with 0 and names the file on stderr instead of doing any switch.
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.err.find("File: " + fileName + "\n"), std::string::npos) << result.err;
  // No pkexec call within kStrayCallWait: a file prompt never asks for elevation.
  EXPECT_TRUE(Calls("pkexec", 1, kStrayCallWait).empty());
  EXPECT_FALSE(FileExists(StorePath()));
}

INSTANTIATE_TEST_SUITE_P(Cases, FileModeArgumentTest,
                         testing::Values(ArgumentCase{"upperCaseInstall", {"-I"}},
                                         ArgumentCase{"upperCaseTrackingOff", {"-T=OFF"}},
                                         ArgumentCase{"slashInsteadOfDash", {"/i"}},
                                         ArgumentCase{"trailingBlank", {"-i "}},
                                         ArgumentCase{"switchAfterAFile", {"report.xyz", "-i"}}),
                         CaseName());

}  // namespace
}  // namespace orvanel::test
