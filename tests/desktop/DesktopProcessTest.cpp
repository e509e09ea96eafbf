// -i and -r as the desktop sees them: a desktop data folder of the test's own holding a
// PDF viewer (a recording stand-in), beside the system's MIME database and nothing
// else, so that no application of the machine running the tests counts. What Orvanel
// projects there is read back with the desktop's own tools: xdg-mime for the default
// application of a type, gio for a file's type and for opening it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "gtk/XvfbDisplay.h"

namespace orvanel::test {
namespace {

namespace fs = std::filesystem;

constexpr char kOrvanelDesktopFile[] = "org.orvanel.Orvanel.desktop";
constexpr char kViewerDesktopFile[] = "test-pdf-viewer.desktop";
// Unknown to the MIME database: Orvanel gives it a type of its own.
constexpr char kUnknownType[] = "application/x-extension-orvqz";
// Known to it (a word processor's document), with no application in the test's desktop.
constexpr char kKnownType[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

class DesktopTest : public ProgramFixture {
 protected:
  DesktopTest() {
    CreateDataFolder();
    fs::create_directories(Share() + "/applications");
    fs::create_directories(dir_ / "mime-base");
    // The system's MIME database, without the system's applications.
    fs::create_directory_symlink(MimeDatabase(), dir_ / "mime-base/mime");
    AddStandIn("pdf-viewer");
    WriteFile(Share() + "/applications/" + kViewerDesktopFile,
              "[Desktop Entry]\nType=Application\nName=Test PDF Viewer\nExec=" +
                  StandInPath("pdf-viewer") + " %f\nMimeType=application/pdf;\n");
    WriteFile(DataFolder() + "/extensions.txt", "orvqz\npdf\ndocx\nexe\nBad Ext\n");
    // The same desktop for a copy that pkexec starts.
    WriteSystemSettings("desktop_data=" + DesktopData() + "\n");
  }

  static std::string MimeDatabase() {
    RequireProgram("update-mime-database", "shared-mime-info");
    return "/usr/share/mime";
  }

  std::string Share() const { return dir_ / "share"; }
  std::string DesktopData() const { return Share() + ":" + (dir_ / "mime-base"); }

  // The desktop of the runs that read it: the test's own folders and nothing else.
  RunOptions OnTestDesktop() const {
    RunOptions options;
    options.env["XDG_DATA_DIRS"] = DesktopData();
    options.env["ORVANEL_DESKTOP_DATA"] = DesktopData();
    options.env["XDG_DATA_HOME"] = DataHome();
    options.env["XDG_CONFIG_HOME"] = dir_ / "config";
    options.env["ORVANEL_DESKTOP"] = "";  // the desktop follows (the runs' default is off)
    options.unsetEnv = {"XDG_CURRENT_DESKTOP", "DISPLAY"};
    return options;
  }

  std::string DefaultFor(const std::string& type) const {
    const RunResult result = test::Run(
        {RequireProgram("xdg-mime", "xdg-utils"), "query", "default", type}, OnTestDesktop());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return Trimmed(result.out);
  }

  std::string ContentTypeOf(const std::string& path) const {
    const RunResult result = test::Run(
        {RequireProgram("gio", "libglib2.0-bin"), "info", "-a", "standard::content-type", path},
        OnTestDesktop());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string key = "standard::content-type: ";
    const size_t at = result.out.find(key);
    return at == std::string::npos ? "" : Trimmed(result.out.substr(at + key.size()));
  }

  // Every file under the test's desktop folder that names Orvanel's files or the types
  // it took (the folder's own path names "orvanel-test").
  std::vector<std::string> OrvanelTraces() const {
    std::vector<std::string> traces;
    for (const auto& entry : fs::recursive_directory_iterator(Share())) {
      if (!entry.is_regular_file()) continue;
      std::string name = entry.path().filename();
      std::string text = ReadFile(entry.path());
      for (std::string* s : {&name, &text})
        for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name.find("orvanel") != std::string::npos ||
          text.find("org.orvanel") != std::string::npos ||
          text.find("orvqz") != std::string::npos || text.find(kKnownType) != std::string::npos)
        traces.push_back(entry.path());
    }
    return traces;
  }

  // What -i must have left: the registry and the desktop agree on what Orvanel took.
  void ExpectInstalled(const std::string& storePath) {
    RunOptions inStore;
    inStore.env["ORVANEL_REGISTRY"] = storePath;
    const RunResult store = RunProgram("orvanel-reg", {"export"}, inStore);
    ASSERT_EQ(store.exitCode, 0) << store.err;
    EXPECT_NE(store.out.find("[HKEY_CLASSES_ROOT\\.orvqz]\n@=\"Orvanel\""), std::string::npos)
        << store.out;
    EXPECT_NE(store.out.find("[HKEY_CLASSES_ROOT\\.docx]\n@=\"Orvanel\""), std::string::npos);
    EXPECT_EQ(store.out.find("[HKEY_CLASSES_ROOT\\.pdf]\n@="), std::string::npos)
        << ".pdf has the test's viewer and must not be taken";
    EXPECT_NE(store.out.find("[HKEY_CLASSES_ROOT\\.pdf\\OpenWithProgids]\n\"Orvanel\"=\"\""),
              std::string::npos);

    const std::string entry = ReadFile(Share() + "/applications/" + kOrvanelDesktopFile);
    EXPECT_NE(entry.find("\nExec=\"" + ProgramPath("orvanel") + "\" %f\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nNoDisplay=true\n"), std::string::npos);
    EXPECT_NE(entry.find(kUnknownType + std::string(";")), std::string::npos);
    EXPECT_NE(entry.find(kKnownType + std::string(";")), std::string::npos);
    EXPECT_EQ(entry.find("application/pdf"), std::string::npos);
    const std::string package = ReadFile(Share() + "/mime/packages/org.orvanel.Orvanel.xml");
    EXPECT_NE(package.find("<glob pattern=\"*.orvqz\"/>"), std::string::npos) << package;
    EXPECT_EQ(package.find("docx"), std::string::npos) << "the MIME database knows .docx";

    EXPECT_EQ(DefaultFor(kUnknownType), kOrvanelDesktopFile);
    EXPECT_EQ(DefaultFor(kKnownType), kOrvanelDesktopFile);
    EXPECT_EQ(DefaultFor("application/pdf"), kViewerDesktopFile);
    WriteFile(dir_ / "report.orvqz", "sample");
    EXPECT_EQ(ContentTypeOf(dir_ / "report.orvqz"), kUnknownType);
  }

  void ExpectUninstalled() {
    EXPECT_EQ(OrvanelTraces(), std::vector<std::string>());
    EXPECT_EQ(DefaultFor(kUnknownType), "");
    EXPECT_EQ(DefaultFor("application/pdf"), kViewerDesktopFile);
    EXPECT_TRUE(FileExists(Share() + "/applications/" + kViewerDesktopFile));
  }
};

// The line -i writes for the catalogue's extension that no desktop file can name.
const char kUnnamedLine[] =
    "orvanel: 1 registered extension(s) have names the desktop cannot carry; files of them "
    "open with Orvanel only where the registry is read";

TEST_F(DesktopTest, InstallAsRootProjectsOntoTheFoldersItIsGivenAndUninstallTakesItAllBack) {
  const RunResult installed = RunOrvanel({"-i"}, OnTestDesktop());
  ASSERT_EQ(installed.exitCode, 0) << installed.err;
  EXPECT_EQ(LinesBesidesFailedSiteRequests(installed.err), std::vector<std::string>{kUnnamedLine});
  ExpectInstalled(StorePath());

  // Once more: the same files, nothing taken twice.
  const std::string entry = ReadFile(Share() + "/applications/" + kOrvanelDesktopFile);
  ASSERT_EQ(RunOrvanel({"-i"}, OnTestDesktop()).exitCode, 0);
  EXPECT_EQ(ReadFile(Share() + "/applications/" + kOrvanelDesktopFile), entry);

  const RunResult removed = RunOrvanel({"-r"}, OnTestDesktop());
  ASSERT_EQ(removed.exitCode, 0) << removed.err;
  EXPECT_EQ(LinesBesidesFailedSiteRequests(removed.err), std::vector<std::string>());
  ExpectUninstalled();
  // Nothing went to the user's own folders.
  EXPECT_FALSE(FileExists(DataHome() + "/applications"));
  EXPECT_FALSE(FileExists(DataHome() + "/mime"));
}

// The copy that pkexec starts believes no folder of the user's: it writes where the
// administrator's setting says (not where the caller's ORVANEL_DESKTOP_DATA or
// XDG_DATA_DIRS point), and asks the desktop there which types are handled.
TEST_F(DesktopTest, ElevatedCopyFollowsTheAdministratorsFoldersNotTheCallersEnvironment) {
  GrantElevation();
  fs::create_directories(dir_ / "decoy/applications");
  chmod((dir_ / "decoy").c_str(), 0777);
  chmod((dir_ / "decoy/applications").c_str(), 0777);
  RunOptions asUser;
  asUser.runAsUser = kNobody;
  asUser.env["XDG_DATA_DIRS"] = dir_ / "decoy";
  asUser.env["ORVANEL_DESKTOP_DATA"] = dir_ / "decoy";

  const RunResult installed = RunOrvanel({"-i"}, asUser);
  ASSERT_EQ(installed.exitCode, 0) << installed.err;
  // The copy's store is the machine's, whatever the caller's environment names.
  ExpectInstalled(SystemStateFolder() + "/registry.db");
  EXPECT_TRUE(fs::is_empty(dir_ / "decoy/applications"));

  const RunResult removed = RunOrvanel({"-r"}, asUser);
  ASSERT_EQ(removed.exitCode, 0) << removed.err;
  ExpectUninstalled();
  EXPECT_TRUE(fs::is_empty(dir_ / "decoy/applications"));
}

// A desktop folder that cannot be written fails the install, saying why; the registry
// part stays done, and an uninstall still succeeds.
TEST_F(DesktopTest, DesktopFolderThatCannotBeWrittenFailsTheInstall) {
  RunOptions options = OnTestDesktop();
  WriteFile(dir_ / "not-a-folder", "");
  options.env["ORVANEL_DESKTOP_DATA"] = (dir_ / "not-a-folder") + ":" + DesktopData();
  const RunResult installed = RunOrvanel({"-i"}, options);
  EXPECT_EQ(installed.exitCode, 255);
  EXPECT_NE(
      installed.err.find("orvanel: the desktop cannot follow the registration: cannot create " +
                         (dir_ / "not-a-folder")),
      std::string::npos)
      << installed.err;
  const RunResult removed = RunOrvanel({"-r"}, options);
  EXPECT_EQ(removed.exitCode, 0) << removed.err;
}

// Turned off, the desktop is neither asked nor written: the registry alone decides.
TEST_F(DesktopTest, TurnedOffTheRegistryAloneDecidesAndTheDesktopIsLeftAlone) {
  RunOptions options = OnTestDesktop();
  options.env["ORVANEL_DESKTOP"] = "off";
  const RunResult installed = RunOrvanel({"-i"}, options);
  ASSERT_EQ(installed.exitCode, 0) << installed.err;
  EXPECT_EQ(LinesBesidesFailedSiteRequests(installed.err), std::vector<std::string>());
  EXPECT_NE(
      RunProgram("orvanel-reg", {"export"}).out.find("[HKEY_CLASSES_ROOT\\.pdf]\n@=\"Orvanel\""),
      std::string::npos);
  EXPECT_EQ(OrvanelTraces(), std::vector<std::string>());
  EXPECT_FALSE(FileExists(Share() + "/mime"));
}

// gio open, as a file manager opens a file: Orvanel's prompt for the type it took, the
// viewer for the PDF it did not.
TEST_F(DesktopTest, GioOpenStartsThePromptForATakenTypeAndTheViewerForPdf) {
  ASSERT_EQ(RunOrvanel({"-i"}, OnTestDesktop()).exitCode, 0);
  RunOptions onDisplay = OnTestDesktop();
  onDisplay.unsetEnv = {"XDG_CURRENT_DESKTOP"};
  onDisplay.env["DISPLAY"] = TestDisplay().name();
  onDisplay.env["ORVANEL_REGISTRY"] = StorePath();
  onDisplay.env["ORVANEL_FRONTEND"] = "";
  onDisplay.env["ORVANEL_INFO_SITE"] = kNoSite;
  onDisplay.env["ORVANEL_DOWNLOAD_SITE"] = kNoSite;
  onDisplay.env["NO_AT_BRIDGE"] = "1";
  onDisplay.env["GDK_BACKEND"] = "x11";
  onDisplay.env["PATH"] = (dir_ / "bin") + ":/usr/bin:/bin";
  // What gio starts inherits its output; the test reads gio's from a file, so that it
  // waits for gio alone.
  const auto gioOpen = [&](const std::string& path) {
    const std::string gio = RequireProgram("gio", "libglib2.0-bin");
    const RunResult result = test::Run(
        {"/bin/sh", "-c", "exec \"$0\" open \"$1\" >\"$2\" 2>&1", gio, path, dir_ / "gio.log"},
        onDisplay);
    EXPECT_EQ(result.exitCode, 0) << ReadFile(dir_ / "gio.log");
  };

  WriteFile(dir_ / "report.orvqz", "sample");
  gioOpen(dir_ / "report.orvqz");
  const std::string window = TestDisplay().WaitForWindow("Orvanel", 20);
  ASSERT_FALSE(window.empty()) << "gio open started no prompt";
  TestDisplay().Screenshot(window, "desktop-gio-open");
  // OK on the first choice: the browser (a recording stand-in) opens the search page for
  // the file's extension, so the prompt was the one for this file.
  const RunResult keys = TestDisplay().SendKeys(window, {"Return"});
  EXPECT_EQ(keys.exitCode, 0) << keys.err;
  const std::vector<std::string> pages = Calls("xdg-open");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("/type/orvqz/tovix"), std::string::npos) << pages[0];
  for (int i = 0; i < 100 && TestDisplay().HasWindow("Orvanel"); ++i) usleep(100 * 1000);
  EXPECT_FALSE(TestDisplay().HasWindow("Orvanel")) << "the prompt did not close";

  WriteFile(dir_ / "paper.pdf", "%PDF-1.4\n");
  gioOpen(dir_ / "paper.pdf");
  EXPECT_EQ(Calls("pdf-viewer"), std::vector<std::string>{dir_ / "paper.pdf"});
}

}  // namespace
}  // namespace orvanel::test
