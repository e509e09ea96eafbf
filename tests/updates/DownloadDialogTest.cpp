/*
 * Tests of RunDownloadDialog against a loopback site, with the data folder inside a temporary
 * directory and standard error captured. Each test serves pages, calls the dialog, then checks the
 * return value, the target file's bytes and that no name beginning with "tmp_file" is left behind.
 * A completed transfer, even an empty one, replaces the target. A failure returns false and leaves
 * any earlier target as it was. Failures covered are an error status, a broken transfer, a
 * redirect, a closed port, a missing folder and a target that is a folder.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "LoopbackSite.h"
#include "StreamCapture.h"
#include "TestSupport.h"
#include "platform/DataFolder.h"
#include "updates/DownloadDialog.h"

namespace orvanel::test {
namespace {

// A loopback site and a data folder; the dialog's progress goes to a captured
// standard error.
class DownloadDialogTest : public testing::Test {
 protected:
  // The folder is created and its path stored, with a trailing slash, before any test body runs,
  // so every download lands in dir_/Orvanel.
  DownloadDialogTest() {
    mkdir(DataFolder().c_str(), 0755);
    StoreDataFolderPath(Utf8ToWide(DataFolder() + "/"));
  }

  std::string DataFolder() const { return dir_ / "Orvanel"; }
  std::string Target() const { return DataFolder() + "/extensions.txt"; }
  // The name every download once shared.
  std::string TmpFile() const { return DataFolder() + "/tmp_file"; }

  // The target name is fixed here, so a successful call writes Target().
  bool Download(const std::string& path) {
    return RunDownloadDialog(Utf8ToWide(site_.Base() + path), u"extensions.txt");
  }

  // Members are destroyed in reverse order, so the site and the capture end before dir_ removes
  // the folder.
  TempDir dir_;
  LoopbackSite site_;
  StreamCapture stderr_{STDERR_FILENO};
};

// The CRLF line endings are compared byte for byte, so any newline translation in the download
// fails the checks.
const std::string kCatalogue = "extensions\r\nxyz\r\nabc\r\n";

TEST_F(DownloadDialogTest, CompletedDownloadBecomesTheTarget) {
  site_.Serve("/extensions.txt", kCatalogue);
  EXPECT_TRUE(Download("/extensions.txt"));
  EXPECT_EQ(ReadFile(Target()), kCatalogue);
  EXPECT_EQ(TemporaryFilesIn(DataFolder()), std::vector<std::string>{});
  EXPECT_EQ(site_.Requests(), std::vector<std::string>{"/extensions.txt"});
}

TEST_F(DownloadDialogTest, CompletedDownloadReplacesAnEarlierTarget) {
  WriteFile(Target(), "an older and much longer catalogue\nold\nlines\n");
  site_.Serve("/extensions.txt", kCatalogue);
  EXPECT_TRUE(Download("/extensions.txt"));
  EXPECT_EQ(ReadFile(Target()), kCatalogue);
  EXPECT_EQ(TemporaryFilesIn(DataFolder()), std::vector<std::string>{});
}

// An empty body still counts as completed: the earlier catalogue must be replaced by an empty
// file, not kept.
TEST_F(DownloadDialogTest, CompletedEmptyDownloadLeavesAnEmptyTarget) {
  WriteFile(Target(), kCatalogue);
  site_.Serve("/extensions.txt", "");
  EXPECT_TRUE(Download("/extensions.txt"));
  EXPECT_TRUE(FileExists(Target()));
  EXPECT_EQ(ReadFile(Target()), "");
  EXPECT_EQ(TemporaryFilesIn(DataFolder()), std::vector<std::string>{});
}

TEST_F(DownloadDialogTest, ProgressShowsUnderTheDialogsCaption) {
  site_.Serve("/extensions.txt", std::string(200000, 'x'));
  EXPECT_TRUE(Download("/extensions.txt"));
  const std::string shown = stderr_.Text();
  // rfind with position 0 can only match at the start, so this checks that the caption is the
  // first line.
  EXPECT_EQ(shown.rfind("Orvanel Update\n", 0), 0u) << shown;
  EXPECT_NE(shown.find("\n100%\n"), std::string::npos) << shown;
}

struct FailureCase {
  const char* name;
  const char* path;  // on the local site; "unreachable": a closed port
};

class FailedDownloadTest : public DownloadDialogTest,
                           public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedDownloadTest, LeavesTheTargetByteForByte) {
  // The control and high bytes make any re-encoding of the kept target show up as a mismatch.
  const std::string earlier = "old\r\ncatalogue\r\n\x01\xff";
  WriteFile(Target(), earlier);
  site_.Serve("/error", "<html>Server error</html>", 500);
  // The length promised is far beyond the short body sent, so the transfer ends incomplete.
  site_.ServeBroken("/broken", "new\r\npart", 100000);
  // The redirect leads to the 500 page, so following it must still fail.
  site_.ServeRedirect("/redirect", 302, site_.Base() + "/error", "<a>moved</a>");

  const std::string path = GetParam().path;
  // The closed-port URL is not on the site, so it bypasses Download().
  const bool replaced =
      path == "unreachable"
          ? RunDownloadDialog(u"http://127.0.0.1:9/extensions.txt", u"extensions.txt")
          : Download(path);

  EXPECT_FALSE(replaced);
  EXPECT_EQ(ReadFile(Target()), earlier);
  EXPECT_EQ(TemporaryFilesIn(DataFolder()), std::vector<std::string>{})
      << "nothing of a failed download stays behind";
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, FailedDownloadTest,
    testing::Values(FailureCase{"NotFound", "/missing"}, FailureCase{"ServerError", "/error"},
                    FailureCase{"BrokenOff", "/broken"}, FailureCase{"Redirect", "/redirect"},
                    FailureCase{"Unreachable", "unreachable"}),
    CaseName());

TEST_F(DownloadDialogTest, FailedDownloadWithoutTargetCreatesNone) {
  EXPECT_FALSE(Download("/missing"));
  EXPECT_FALSE(FileExists(Target()));
}

TEST_F(DownloadDialogTest, NextDownloadStartsAfreshAfterAFailedOne) {
  site_.ServeBroken("/broken", std::string(5000, 'p'), 100000);
  site_.Serve("/extensions.txt", kCatalogue);
  ASSERT_FALSE(Download("/broken"));
  EXPECT_EQ(TemporaryFilesIn(DataFolder()), std::vector<std::string>{});

  EXPECT_TRUE(Download("/extensions.txt"));
  EXPECT_EQ(ReadFile(Target()), kCatalogue) << "nothing of the broken transfer remains";
  EXPECT_EQ(TemporaryFilesIn(DataFolder()), std::vector<std::string>{});
}

TEST_F(DownloadDialogTest, MissingDataFolderFailsWithoutCreatingIt) {
  site_.Serve("/extensions.txt", kCatalogue);
  // The folder is removed after the constructor made it, and the dialog must not create it again.
  rmdir(DataFolder().c_str());
  EXPECT_FALSE(Download("/extensions.txt"));
  EXPECT_FALSE(FileExists(DataFolder()));
}

// Each download writes a file of its own: whatever lies under the old fixed name (a
// link somebody planted, another copy's download) is never written through.
TEST_F(DownloadDialogTest, AFileOrLinkUnderTheTemporaryNameIsNeverWrittenThrough) {
  WriteFile(dir_ / "elsewhere", "not the download's");
  // The link points outside the data folder; the unchanged "elsewhere" file shows the download
  // wrote to a name of its own.
  ASSERT_EQ(symlink((dir_ / "elsewhere").c_str(), TmpFile().c_str()), 0);
  site_.Serve("/extensions.txt", kCatalogue);

  EXPECT_TRUE(Download("/extensions.txt"));

  EXPECT_EQ(ReadFile(Target()), kCatalogue);
  EXPECT_EQ(ReadFile(dir_ / "elsewhere"), "not the download's");
  EXPECT_EQ(TemporaryFilesIn(DataFolder()), std::vector<std::string>{"tmp_file"})
      << "only the planted link stays";
}

TEST_F(DownloadDialogTest, TargetThatCannotBeReplacedIsReportedAndKept) {
  // Putting a file over a directory fails, so the dialog must report false and remove its
  // temporary file.
  mkdir(Target().c_str(), 0755);  // a folder cannot be replaced by a file
  site_.Serve("/extensions.txt", kCatalogue);
  EXPECT_FALSE(Download("/extensions.txt"));
  struct stat info {};
  ASSERT_EQ(stat(Target().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(TemporaryFilesIn(DataFolder()), std::vector<std::string>{});
}

TEST_F(DownloadDialogTest, TargetNameIsTakenFromTheCall) {
  // The explicit length keeps the embedded NUL, which a C-string constructor would stop at.
  site_.Serve("/installer.exe", std::string("MZ\0\x90", 4));
  WriteFile(Target(), kCatalogue);
  // The second argument names the file written, so extensions.txt stays as it was.
  EXPECT_TRUE(RunDownloadDialog(Utf8ToWide(site_.Base() + "/installer.exe"), u"installer.exe"));
  EXPECT_EQ(ReadFile(DataFolder() + "/installer.exe"), std::string("MZ\0\x90", 4));
  EXPECT_EQ(ReadFile(Target()), kCatalogue);
}

}  // namespace
}  // namespace orvanel::test
