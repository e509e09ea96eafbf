// The updates as a user meets them: orvanel run as a program through the terminal
// frontend, against a download site on loopback, with recording stand-ins for
// pkexec and xdg-open first on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CaseName.h"
#include "LoopbackSite.h"
#include "ProgramFixture.h"
#include "SigningKey.h"
#include "platform/Registry.h"

namespace orvanel::test {
namespace {

namespace registry = platform::registry;

const std::string kQuestion =
    "Update Orvanel: Download and install the latest version of Orvanel? [y/N] ";
const std::string kCatalogue = "extensions\r\nxyz\r\nqqz\r\n";
const std::string kInstaller("MZ\x90\0installer", 13);
const std::string kUnverified =
    "Update Orvanel: The downloaded update could not be verified. Nothing was installed.\n";
const std::string kNotDownloaded =
    "Update Orvanel: The update could not be downloaded. Nothing was installed; try again "
    "later.\n";
constexpr char kInstallNeedsRoot[] = "needs root: install only starts an elevated copy otherwise";

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class UpdateFlowTest : public ProgramFixture {
 protected:
  // The publisher's key pair for this suite; orvanel is given its public half.
  static void SetUpTestSuite() { publisher_ = std::make_unique<SigningKey>(SigningKey::Rsa(2048)); }
  static void TearDownTestSuite() { publisher_.reset(); }
  UpdateFlowTest() {
    site_.Serve("/analytics/analytics.php", "");
    site_.Serve("/data_version.txt", "0");
    site_.Serve("/software_version.txt", "0.2");
    UseSites(site_.Base(), site_.Base());
  }

  // File mode with a file of an extension the catalogue lists; the prompt is closed
  // ("q"), then `answer` goes to the update question.
  RunResult OpenFile(const std::string& answer) {
    WriteFile(dir_ / "report.xyz", "data");
    RunOptions options;
    options.input = "q\n" + answer + "\n";
    if (updateKey_) {
      options.env["ORVANEL_UPDATE_KEY"] = *updateKey_;
    } else {
      options.unsetEnv.push_back("ORVANEL_UPDATE_KEY");
    }
    return RunOrvanel({dir_ / "report.xyz"}, options);
  }

  // The signature `key` makes of `bytes`.
  std::string SignatureOf(const std::string& bytes, const SigningKey& key) {
    WriteFile(dir_ / "to-sign", bytes);
    return key.Sign(dir_ / "to-sign");
  }

  // The download site's files of a release: the installer, the version offered and
  // the manifest of `manifestVersion` (default: the offered one) signed with `key`.
  void ServeRelease(const std::string& installer, const std::string& offered,
                    const SigningKey& key, const std::string& manifestVersion = "") {
    for (const auto& [name, bytes] :
         SignRelease(installer, manifestVersion.empty() ? offered : manifestVersion, key))
      site_.Serve("/" + name, bytes);
    site_.Serve("/software_version.txt", offered);
  }

  // The argument lists pkexec was started with: `expected` of them, or when none are
  // expected, whatever came within the time a stray one would take.
  std::vector<std::string> PkexecCalls(size_t expected) const {
    return expected > 0 ? Calls("pkexec", expected) : Calls("pkexec", 1, kStrayCallWait);
  }

  // What was asked of the site, without the usage reports.
  std::vector<std::string> SiteRequests() const {
    std::vector<std::string> requests;
    for (const auto& request : site_.Requests()) {
      if (request.rfind("/analytics/", 0) != 0) requests.push_back(request);
    }
    return requests;
  }

  std::optional<std::u16string> DefaultValue(const std::u16string& keyPath) {
    registry::Key key;
    if (registry::OpenKey(keyPath, registry::Access::Read, key) != registry::Status::Ok)
      return std::nullopt;
    char16_t buffer[64] = {};
    uint32_t size = sizeof buffer - sizeof(char16_t);
    if (registry::QueryValue(key, u"", buffer, size, nullptr) != registry::Status::Ok)
      return std::nullopt;
    return std::u16string(buffer);
  }

  static std::unique_ptr<SigningKey> publisher_;
  LoopbackSite site_;
  // The key file orvanel is told of; nothing: the key built into it.
  std::optional<std::string> updateKey_ = publisher_->PublicKeyFile();
};

std::unique_ptr<SigningKey> UpdateFlowTest::publisher_;

// An install refreshes the catalogue before it registers: a newer one replaces the
// local one and its version is recorded; one that did not arrive leaves both as they
// were, so that it is offered again; without a newer one nothing is downloaded.
struct InstallCase {
  const char* name;
  // The local data version, beside the catalogue kOldCatalogue; nothing: no data folder.
  std::optional<std::string> localVersion;
  std::string siteVersion;
  std::string cataloguePage;  // what the site answers for "/extensions.txt"
  int catalogueStatus;
  std::vector<std::string> requests;
  std::string catalogueAfter;
  std::string versionAfter;
  std::optional<std::u16string> qqzAfter;  // ".qqz" is listed by kCatalogue alone
  bool downloadShown;
};

void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.name; }

const std::string kOldCatalogue = "extensions\nxyz\n";

class InstallCatalogueTest : public UpdateFlowTest,
                             public testing::WithParamInterface<InstallCase> {};

TEST_P(InstallCatalogueTest, RegistersTheNewestCatalogueThatArrived) {
  if (!RunsAsRoot()) GTEST_SKIP() << kInstallNeedsRoot;
  const InstallCase& c = GetParam();
  if (c.localVersion) {
    CreateDataFolder();
    WriteFile(DataFolder() + "/extensions.txt", kOldCatalogue);
    WriteFile(DataFolder() + "/data_version.txt", *c.localVersion);
  }
  site_.Serve("/data_version.txt", c.siteVersion);
  site_.Serve("/extensions.txt", c.cataloguePage, c.catalogueStatus);

  const RunResult result = RunOrvanel({"-i"});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(SiteRequests(), c.requests);
  EXPECT_EQ(ReadFile(DataFolder() + "/extensions.txt"), c.catalogueAfter);
  EXPECT_EQ(TemporaryFilesIn(DataFolder()), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(DataFolder() + "/data_version.txt"), c.versionAfter)
      << "a catalogue that did not arrive must be offered again next time";
  EXPECT_EQ(DefaultValue(u".xyz"), u"Orvanel") << "registration runs on the catalogue there is";
  EXPECT_EQ(DefaultValue(u".qqz"), c.qqzAfter);
  EXPECT_EQ(Count(result.err, "Orvanel Update\n"), c.downloadShown ? 1u : 0u) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallCatalogueTest,
    testing::Values(
        InstallCase{"NewerCatalogueOnAFirstInstall", std::nullopt, "7\r\n", kCatalogue, 200,
                    {"/data_version.txt", "/extensions.txt"}, kCatalogue, "7", u"Orvanel", true},
        InstallCase{"NewerCatalogueThatFailsToDownload", "3", "7", "<html>Server error</html>", 500,
                    {"/data_version.txt", "/extensions.txt"}, kOldCatalogue, "3", std::nullopt,
                    true},
        InstallCase{"NoNewerCatalogue", "7", "7", kCatalogue, 200, {"/data_version.txt"},
                    kOldCatalogue, "7", std::nullopt, false}),
    CaseName());

// The catalogue arrived but its version could not be recorded: it is registered all the
// same, and offered again next time, which the install says.
TEST_F(UpdateFlowTest, InstallSaysWhenTheNewCataloguesVersionCannotBeRecorded) {
  if (!RunsAsRoot()) GTEST_SKIP() << kInstallNeedsRoot;
  CreateDataFolder();
  ASSERT_EQ(mkdir((DataFolder() + "/data_version.txt").c_str(), 0700), 0);
  site_.Serve("/data_version.txt", "7");
  site_.Serve("/extensions.txt", kCatalogue);

  const RunResult result = RunOrvanel({"-i"});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadFile(DataFolder() + "/extensions.txt"), kCatalogue);
  EXPECT_EQ(DefaultValue(u".qqz"), u"Orvanel");
  EXPECT_EQ(Count(result.err, "orvanel: the new catalogue's version could not be recorded in "
                              "data_version.txt; the catalogue will be offered again\n"),
            1u)
      << result.err;
}

TEST_F(UpdateFlowTest, NewerProgramAcceptedIsDownloadedAndHandedToAnElevatedCopy) {
  ServeRelease(kInstaller, "0.3", *publisher_);
  site_.Serve("/data_version.txt", "9");

  const RunResult result = OpenFile("y");

  // pkexec's stand-in refuses as a dismissed dialog does: the user is told.
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(Count(result.err, "Orvanel: The update was not installed."), 1u) << result.err;
  EXPECT_EQ(Count(result.err, kQuestion), 1u) << result.err;
  EXPECT_EQ(SiteRequests(),
            (std::vector<std::string>{"/software_version.txt", "/installer.exe",
                                      "/update-manifest.txt", "/update-manifest.txt.sig",
                                      "/software_version.txt"}))
      << "a newer program is offered without asking about the catalogue";
  EXPECT_EQ(Count(result.err, kUnverified), 0u) << result.err;
  EXPECT_EQ(ReadFile(DataFolder() + "/installer.exe"), kInstaller);
  // Orvanel itself is elevated to take, verify and start the installer, never the
  // user's file.
  EXPECT_EQ(PkexecCalls(1), std::vector<std::string>{ProgramPath("orvanel") + " -update"});
  EXPECT_EQ(ReadFile(RecordOf("xdg-open")), "");
}

TEST_F(UpdateFlowTest, NewerProgramWhoseDownloadFailsIsNotStarted) {
  ServeRelease(kInstaller, "1.0", *publisher_);
  CreateDataFolder();
  WriteFile(DataFolder() + "/installer.exe", "stale installer");
  site_.Serve("/installer.exe", "<html>Not found</html>", 404);

  const RunResult result = OpenFile("yes");

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Count(result.err, kNotDownloaded), 1u) << result.err;
  EXPECT_EQ(Count(result.err, kUnverified), 0u) << result.err;
  EXPECT_EQ(ReadFile(DataFolder() + "/installer.exe"), "stale installer");
  EXPECT_TRUE(PkexecCalls(0).empty()) << "no stale or partial installer is handed on";
}

// An update whose files did not all arrive says so, apart from one that does not verify:
// trying again later may help. Nothing is installed and nothing of it is left.
struct NotDownloadedCase {
  const char* name;
  const char* path;
  enum { Missing, CutShort, Redirected } kind;
};

class NotDownloadedUpdateTest : public UpdateFlowTest,
                                public testing::WithParamInterface<NotDownloadedCase> {};

TEST_P(NotDownloadedUpdateTest, SaysSoAndLeavesNothing) {
  ServeRelease(kInstaller, "0.3", *publisher_);
  const std::string path = GetParam().path;
  switch (GetParam().kind) {
    case NotDownloadedCase::Missing:
      site_.Serve(path, "<html>Not found</html>", 404);
      break;
    case NotDownloadedCase::CutShort:
      site_.ServeBroken(path, kInstaller.substr(0, 4), kInstaller.size());
      break;
    case NotDownloadedCase::Redirected:  // not the answer asked for
      site_.ServeRedirect(path, 302, site_.Base() + "/elsewhere", "");
      break;
  }

  const RunResult result = OpenFile("y");

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Count(result.err, kNotDownloaded), 1u) << result.err;
  EXPECT_EQ(Count(result.err, kUnverified), 0u) << result.err;
  for (const char* left : {"installer.exe", "update-manifest.txt", "update-manifest.txt.sig"})
    EXPECT_FALSE(FileExists(DataFolder() + "/" + left)) << left;
  EXPECT_EQ(TemporaryFilesIn(DataFolder()), std::vector<std::string>{});
  EXPECT_TRUE(PkexecCalls(0).empty()) << "nothing is handed on";
}

INSTANTIATE_TEST_SUITE_P(
    Files, NotDownloadedUpdateTest,
    testing::Values(
        NotDownloadedCase{"InstallerMissing", "/installer.exe", NotDownloadedCase::Missing},
        NotDownloadedCase{"InstallerCutShort", "/installer.exe", NotDownloadedCase::CutShort},
        NotDownloadedCase{"ManifestMissing", "/update-manifest.txt", NotDownloadedCase::Missing},
        NotDownloadedCase{"SignatureMissing", "/update-manifest.txt.sig",
                          NotDownloadedCase::Missing},
        NotDownloadedCase{"SignatureRedirected", "/update-manifest.txt.sig",
                          NotDownloadedCase::Redirected}),
    CaseName());

// An update arrives over the network and would run as administrator: unless a manifest
// signed with the update key names it, as the version the site offers and above this
// one, it is thrown away and the user told once.
struct UnverifiedCase {
  const char* name;
  enum {
    Unsigned,
    ByAnotherKey,
    OfAnotherManifest,
    BuiltInKeyOnly,
    KeyFileMissing,
    ReplayedOlder,
    NotTheOfferedVersion
  } kind;
};

class UnverifiedUpdateTest : public UpdateFlowTest,
                             public testing::WithParamInterface<UnverifiedCase> {};

TEST_P(UnverifiedUpdateTest, IsDeletedAndNotHandedOn) {
  ServeRelease(kInstaller, "0.3", *publisher_);
  const std::string manifest = SignRelease(kInstaller, "0.3", *publisher_)["update-manifest.txt"];
  switch (GetParam().kind) {
    case UnverifiedCase::Unsigned:
      site_.Serve("/update-manifest.txt.sig", "");
      break;
    case UnverifiedCase::ByAnotherKey:
      ServeRelease(kInstaller, "0.3", SigningKey(SigningKey::Rsa(2048)));
      break;
    case UnverifiedCase::OfAnotherManifest:
      site_.Serve("/update-manifest.txt.sig", SignatureOf(manifest + "\n", *publisher_));
      break;
    case UnverifiedCase::BuiltInKeyOnly:  // the program's own key is not the test's
      updateKey_ = std::nullopt;
      break;
    case UnverifiedCase::KeyFileMissing:  // never silently another key
      updateKey_ = dir_ / "missing.pem";
      break;
    case UnverifiedCase::ReplayedOlder:  // a genuine old release offered as new
      ServeRelease(kInstaller, "9.9", *publisher_, "0.1");
      break;
    case UnverifiedCase::NotTheOfferedVersion:
      ServeRelease(kInstaller, "0.3", *publisher_, "0.4");
      break;
  }

  const RunResult result = OpenFile("y");

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Count(result.err, kUnverified), 1u) << result.err;
  EXPECT_EQ(Count(result.err, "Update Orvanel: "), 2u) << "the question, then one message\n"
                                                        << result.err;
  for (const char* left : {"installer.exe", "update-manifest.txt", "update-manifest.txt.sig"})
    EXPECT_FALSE(FileExists(DataFolder() + "/" + left)) << left;
  EXPECT_EQ(TemporaryFilesIn(DataFolder()), std::vector<std::string>{});
  EXPECT_TRUE(PkexecCalls(0).empty()) << "nothing is handed on";
}

INSTANTIATE_TEST_SUITE_P(
    Manifests, UnverifiedUpdateTest,
    testing::Values(UnverifiedCase{"Unsigned", UnverifiedCase::Unsigned},
                    UnverifiedCase{"ByAnotherKey", UnverifiedCase::ByAnotherKey},
                    UnverifiedCase{"OfAnotherManifest", UnverifiedCase::OfAnotherManifest},
                    UnverifiedCase{"BuiltInKeyOnly", UnverifiedCase::BuiltInKeyOnly},
                    UnverifiedCase{"KeyFileMissing", UnverifiedCase::KeyFileMissing},
                    UnverifiedCase{"ReplayedOlder", UnverifiedCase::ReplayedOlder},
                    UnverifiedCase{"NotTheOfferedVersion", UnverifiedCase::NotTheOfferedVersion}),
    CaseName());

TEST_F(UpdateFlowTest, NewerProgramDeclinedAsksNothingMore) {
  site_.Serve("/software_version.txt", "0.3");
  site_.Serve("/data_version.txt", "9");

  const RunResult result = OpenFile("n");

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Count(result.err, kQuestion), 1u) << result.err;
  EXPECT_EQ(SiteRequests(), std::vector<std::string>{"/software_version.txt"});
  EXPECT_TRUE(PkexecCalls(0).empty());
  EXPECT_FALSE(FileExists(DataFolder() + "/installer.exe"));
}

TEST_F(UpdateFlowTest, NewerCatalogueAcceptedRelaunchesElevatedForTheInstall) {
  site_.Serve("/data_version.txt", "9");
  site_.Serve("/extensions.txt", kCatalogue);

  const RunResult result = OpenFile("y");

  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(Count(result.err, "Orvanel: Orvanel was not registered for any file type."), 1u)
      << result.err;
  EXPECT_EQ(Count(result.err, kQuestion), 1u) << result.err;
  EXPECT_EQ(SiteRequests(),
            (std::vector<std::string>{"/software_version.txt", "/data_version.txt",
                                      "/data_version.txt", "/extensions.txt"}))
      << "the user's catalogue is fetched by the user's process";
  EXPECT_EQ(ReadFile(DataFolder() + "/extensions.txt"), kCatalogue);
  EXPECT_EQ(ReadFile(DataFolder() + "/data_version.txt"), "9");
  EXPECT_EQ(PkexecCalls(1), std::vector<std::string>{ProgramPath("orvanel") + " -i"});
}

TEST_F(UpdateFlowTest, NothingNewerAsksNothing) {
  CreateDataFolder();
  WriteFile(DataFolder() + "/data_version.txt", "9");
  site_.Serve("/data_version.txt", "9");

  const RunResult result = OpenFile("y");

  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Count(result.err, "Update Orvanel"), 0u) << result.err;
  EXPECT_EQ(SiteRequests(),
            (std::vector<std::string>{"/software_version.txt", "/data_version.txt"}));
  EXPECT_TRUE(PkexecCalls(0).empty());
}

}  // namespace
}  // namespace orvanel::test
