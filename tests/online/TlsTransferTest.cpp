// The three transfers and the update download against HTTPS sites on loopback, whose
// certificates come from authorities made for the test: trusted only through the
// CA-file setting, and refused in every other case before a byte of a request or an
// answer passes.
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CaseName.h"
#include "LoopbackSite.h"
#include "RecordingProgressWindow.h"
#include "StreamCapture.h"
#include "TestAuthority.h"
#include "TestSupport.h"
#include "online/HttpTransfer.h"
#include "platform/DataFolder.h"
#include "updates/DownloadDialog.h"

namespace orvanel::test {
namespace {

Text Wide(const std::string& ascii) { return Utf8ToWide(ascii); }

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

const std::string kInstaller = std::string("MZ\x90\0", 4) + std::string(3000, '\x7f');
const std::string kCatalogue = "extensions\r\nxyz\r\nabc\r\n";

// Two authorities for the whole suite (making keys takes a moment): the one the
// CA-file setting names, and one that nothing trusts.
class TlsTransferTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    trusted_ = std::make_unique<TestAuthority>("Orvanel Test Authority");
    unknown_ = std::make_unique<TestAuthority>("Unknown Authority");
  }
  static void TearDownTestSuite() {
    trusted_.reset();
    unknown_.reset();
  }

  TlsTransferTest() {
    mkdir(DataFolder().c_str(), 0700);
    StoreDataFolderPath(Utf8ToWide(DataFolder() + "/"));
  }

  std::string DataFolder() const { return dir_ / "Orvanel"; }
  std::string InData(const std::string& name) const { return DataFolder() + "/" + name; }

  // What every site offers: a version file, the report address and two downloads.
  static void Populate(LoopbackSite& site) {
    site.Serve("/software_version.txt", "0.3");
    site.Serve("/analytics/analytics.php", "recorded");
    site.Serve("/installer.exe", kInstaller);
    site.Serve("/extensions.txt", kCatalogue);
  }

  static std::unique_ptr<TestAuthority> trusted_;
  static std::unique_ptr<TestAuthority> unknown_;
  RecordingProgressWindow window_;
  TempDir dir_;
  ScopedEnv frontend_{"ORVANEL_FRONTEND", std::string("terminal")};
};

std::unique_ptr<TestAuthority> TlsTransferTest::trusted_;
std::unique_ptr<TestAuthority> TlsTransferTest::unknown_;

TEST_F(TlsTransferTest, TrustedSiteAnswersEveryKindOfRequest) {
  ScopedEnv caFile("ORVANEL_CA_FILE", trusted_->CertificateFile());
  LoopbackSite site(trusted_->IssueServer("localhost"));
  Populate(site);
  ASSERT_TRUE(StartsWith(site.Base(), "https://localhost:")) << site.Base();

  EXPECT_EQ(HttpGetText(Wide(site.Base() + "/software_version.txt")), std::string("0.3"));
  {
    StreamCapture out(1), err(2);
    HttpPing(Wide(site.Base() + "/analytics/analytics.php?ID=abc&install=true"));
    EXPECT_EQ(out.Text(), "recorded");
    EXPECT_EQ(err.Text(), "");
  }
  const std::string destination = dir_ / "installer.exe";
  EXPECT_TRUE(HttpDownloadFile(Wide(site.Base() + "/installer.exe"), Wide(destination), &window_));
  EXPECT_EQ(ReadFile(destination), kInstaller);
  ASSERT_FALSE(window_.Positions().empty());
  EXPECT_EQ(window_.Positions().back(), 100);
  {
    StreamCapture err(2);  // the terminal's progress
    EXPECT_TRUE(RunDownloadDialog(Wide(site.Base() + "/extensions.txt"), u"extensions.txt"));
  }
  EXPECT_EQ(ReadFile(InData("extensions.txt")), kCatalogue);
  EXPECT_EQ(FolderEntries(DataFolder()), std::vector<std::string>{"extensions.txt"});

  EXPECT_EQ(site.Requests(),
            (std::vector<std::string>{"/software_version.txt",
                                      "/analytics/analytics.php?ID=abc&install=true",
                                      "/installer.exe", "/extensions.txt"}));
}

// A certificate that does not verify, whatever the reason.
struct UntrustedCase {
  const char* name;
  bool fromUnknownAuthority;  // else from the trusted one
  const char* certifiedName;  // the server's name in its certificate
  bool caFileSet;             // the setting names the trusted authority
};

const UntrustedCase kUntrustedCases[] = {
    {"UnknownAuthority", true, "localhost", true},
    {"AuthorityNotInTheSystemStore", false, "localhost", false},
    {"CertificateForAnotherName", false, "download.elsewhere.test", true},
};

class UntrustedSiteTest : public TlsTransferTest,
                          public testing::WithParamInterface<UntrustedCase> {
 protected:
  void SetUp() override {
    const UntrustedCase& c = GetParam();
    TestAuthority& authority = c.fromUnknownAuthority ? *unknown_ : *trusted_;
    site_ = std::make_unique<LoopbackSite>(authority.IssueServer(c.certifiedName));
    Populate(*site_);
    caFile_.emplace("ORVANEL_CA_FILE", c.caFileSet
                                           ? std::optional<std::string>(trusted_->CertificateFile())
                                           : std::nullopt);
  }
  Text Url(const std::string& path) const { return Wide(site_->Base() + path); }

  std::unique_ptr<LoopbackSite> site_;
  std::optional<ScopedEnv> caFile_;
};

TEST_P(UntrustedSiteTest, TextFetchGivesNothing) {
  StreamCapture err(2);
  EXPECT_EQ(HttpGetText(Url("/software_version.txt")), std::nullopt);
  EXPECT_NE(err.Text(), "") << "the failure is reported";
  EXPECT_TRUE(site_->Requests().empty()) << "no request passed the handshake";
}

TEST_P(UntrustedSiteTest, ReportPrintsNoAnswerAndOneFailureLine) {
  StreamCapture out(1), err(2);
  HttpPing(Url("/analytics/analytics.php?ID=abc&install=true"));
  EXPECT_EQ(out.Text(), "");
  EXPECT_TRUE(StartsWith(err.Text(), "curl_easy_perform() failed: ")) << err.Text();
  EXPECT_TRUE(site_->Requests().empty());
}

TEST_P(UntrustedSiteTest, DownloadFailsWithNothingWritten) {
  const std::string destination = dir_ / "installer.exe";
  EXPECT_FALSE(HttpDownloadFile(Url("/installer.exe"), Wide(destination), &window_));
  EXPECT_EQ(ReadFile(destination), "");
  EXPECT_TRUE(site_->Requests().empty());
}

TEST_P(UntrustedSiteTest, UpdateDownloadLeavesTheTargetAsItWas) {
  const std::string earlier = "old\r\ncatalogue\r\n";
  WriteFile(InData("extensions.txt"), earlier);
  StreamCapture err(2);
  EXPECT_FALSE(RunDownloadDialog(Url("/extensions.txt"), u"extensions.txt"));
  EXPECT_EQ(ReadFile(InData("extensions.txt")), earlier);
  EXPECT_EQ(FolderEntries(DataFolder()), std::vector<std::string>{"extensions.txt"});
  EXPECT_TRUE(site_->Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Certificates, UntrustedSiteTest, testing::ValuesIn(kUntrustedCases),
                         CaseName());

// An https:// address is never answered in plain HTTP: a site that speaks only that
// sees no request it could read.
TEST_F(TlsTransferTest, HttpsAddressOfAPlainSiteFails) {
  LoopbackSite plain;
  Populate(plain);
  const std::string https = "https://127.0.0.1:" + std::to_string(plain.Port());
  StreamCapture err(2);
  EXPECT_EQ(HttpGetText(Wide(https + "/software_version.txt")), std::nullopt);
  EXPECT_FALSE(HttpDownloadFile(Wide(https + "/installer.exe"), Wide(dir_ / "file"), nullptr));
  EXPECT_TRUE(plain.Requests().empty());
}

// Whatever address a setting or a site hands over, only http and https are spoken:
// not a local file, nor any other of libcurl's protocols.
TEST_F(TlsTransferTest, OtherProtocolsAreRefused) {
  const std::string secret = dir_ / "secret";
  WriteFile(secret, "not for the network");
  StreamCapture out(1), err(2);
  for (const std::string scheme : {"file://", "FILE://"}) {
    SCOPED_TRACE(scheme);
    EXPECT_EQ(HttpGetText(Wide(scheme + secret)), std::nullopt);
    const std::string copy = dir_ / "copy";
    EXPECT_FALSE(HttpDownloadFile(Wide(scheme + secret), Wide(copy), nullptr));
    EXPECT_EQ(ReadFile(copy), "");
    HttpPing(Wide(scheme + secret));
  }
  EXPECT_EQ(out.Text(), "");
}

}  // namespace
}  // namespace orvanel::test
