/*
 * Tests the catalogue and software version checks against a download site served on loopback, with
 * a fresh data folder stored as the program's. Catalogue cases compare the site's data_version.txt
 * with the local file. Software cases compare software_version.txt with 0.2. Any answer other than
 * status 200 offers nothing, and every check makes exactly one request. The single tests show that
 * a successful catalogue check remembers the site's number, which SaveDataVersion then writes. A
 * failed fetch keeps what an earlier check remembered.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CaseName.h"
#include "LoopbackSite.h"
#include "TestSupport.h"
#include "platform/DataFolder.h"
#include "updates/VersionChecks.h"

namespace orvanel::test {
namespace {

// A download site on loopback and an empty data folder, both known to the checks.
class VersionChecksTest : public testing::Test {
 protected:
  // The environment variable points the checks at the loopback site for as long as the fixture
  // lives.
  VersionChecksTest() : downloadSite_("ORVANEL_DOWNLOAD_SITE", site_.Base()) {
    mkdir(DataFolder().c_str(), 0755);
    // The path is stored with a trailing slash, and the checks find data_version.txt under it.
    StoreDataFolderPath(Utf8ToWide(DataFolder() + "/"));
  }

  std::string DataFolder() const { return dir_ / "Orvanel"; }
  std::string LocalVersionFile() const { return DataFolder() + "/data_version.txt"; }

  // Members are built in declaration order, so dir_ and site_ exist before downloadSite_ reads
  // site_.Base() and the body reads DataFolder().
  TempDir dir_;
  LoopbackSite site_;
  ScopedEnv downloadSite_;
};

struct CatalogueCase {
  const char* name;
  std::string remoteBody;
  int remoteStatus;
  std::optional<std::string> localFile;  // nullopt: no local file
  // The value CatalogueUpdateAvailable must return for this case.
  bool newer;
};

class CatalogueCheckTest : public VersionChecksTest,
                           public testing::WithParamInterface<CatalogueCase> {};

TEST_P(CatalogueCheckTest, ComparesTheSitesNumberWithTheLocalOne) {
  const CatalogueCase& c = GetParam();
  site_.Serve("/data_version.txt", c.remoteBody, c.remoteStatus);
  if (c.localFile) WriteFile(LocalVersionFile(), *c.localFile);

  EXPECT_EQ(CatalogueUpdateAvailable(), c.newer);
  // One fetch per check, whether the answer is used or refused.
  EXPECT_EQ(site_.Requests(), std::vector<std::string>{"/data_version.txt"});
}

// 258 blanks, then 5, then more digits: within the first 259 characters the
// line reads 5; read whole it would clamp to the largest number.
const std::string kLongLine = std::string(258, ' ') + "5" + std::string(40, '0');

// A missing, empty or numberless local file reads 0. A remote answer with status 200 is read even
// when empty: "" reads 0, and 0 > -1 gives true. A non-200 answer gives false, even against a
// local -1.
INSTANTIATE_TEST_SUITE_P(
    Versions, CatalogueCheckTest,
    testing::Values(
        CatalogueCase{"NoLocalFileReadsZero", "12", 200, std::nullopt, true},
        CatalogueCase{"NoLocalFileAgainstZero", "0", 200, std::nullopt, false},
        CatalogueCase{"SameVersion", "12\r\n", 200, "12", false},
        CatalogueCase{"LocalNewer", "12\r\n", 200, "13", false},
        CatalogueCase{"LocalNegative", "12\r\n", 200, "-5", true},
        CatalogueCase{"LocalOlder", "12", 200, "11", true},
        CatalogueCase{"LocalWithCrLfAndMoreLines", "12", 200, "11\r\n99\r\n", true},
        CatalogueCase{"LocalWithoutNumberReadsZero", "1", 200, "version 20", true},
        CatalogueCase{"EmptyLocalFileReadsZero", "1", 200, "", true},
        CatalogueCase{"ErrorPageReadsZero", "<html>Server error</html>", 500, std::nullopt, false},
        // An answer that is not the file offers nothing, whatever it holds.
        CatalogueCase{"ErrorPageAgainstNegativeLocal", "<html>Not found</html>", 404, "-1", false},
        CatalogueCase{"NotFoundIsNoVersion404", "404 Not Found", 404, "3", false},
        CatalogueCase{"ServerErrorIsNoVersion500", "500", 500, std::nullopt, false},
        CatalogueCase{"RedirectBodyIsNoVersion", "9", 302, "3", false},
        CatalogueCase{"EmptyRemoteReadsZero", "", 200, "-1", true},
        CatalogueCase{"RemoteNegative", "-3", 200, "-4", true},
        CatalogueCase{"ThreeHundredDigitsClampToLargest", "2147483647", 200, std::string(300, '9'),
                      false},
        CatalogueCase{"OnlyTheFirst259CharactersCountAbove", "6", 200, kLongLine, true},
        CatalogueCase{"OnlyTheFirst259CharactersCountEqual", "5", 200, kLongLine, false}),
    CaseName());

TEST_F(VersionChecksTest, UnreachableSiteOffersNoCatalogue) {
  // Nothing answers on this address in the test, so the fetch fails.
  ScopedEnv nowhere("ORVANEL_DOWNLOAD_SITE", "http://127.0.0.1:9");
  EXPECT_FALSE(CatalogueUpdateAvailable());
  ASSERT_TRUE(SaveDataVersion());
  // No check ever succeeded here, so the remembered number is 0.
  EXPECT_EQ(ReadFile(LocalVersionFile()), "0");
}

// A failed fetch tells nothing about the site's catalogue: what an earlier check
// remembered stays, and no page body takes its place.
TEST_F(VersionChecksTest, FailedFetchRemembersNothing) {
  site_.Serve("/data_version.txt", "12");
  ASSERT_TRUE(CatalogueUpdateAvailable());
  site_.Serve("/data_version.txt", "404 Not Found", 404);
  EXPECT_FALSE(CatalogueUpdateAvailable());
  ASSERT_TRUE(SaveDataVersion());
  // The 12 from the first, successful check survives the failed second one.
  EXPECT_EQ(ReadFile(LocalVersionFile()), "12");
}

TEST_F(VersionChecksTest, SaveWritesTheSitesNumberAsBareDigits) {
  site_.Serve("/data_version.txt", "12\r\n");
  ASSERT_TRUE(CatalogueUpdateAvailable());
  ASSERT_TRUE(SaveDataVersion());
  EXPECT_EQ(ReadFile(LocalVersionFile()), "12");
  // The local file now reads 12, equal to the site's 12, so it is not newer.
  EXPECT_FALSE(CatalogueUpdateAvailable()) << "the saved version now counts as local";
}

TEST_F(VersionChecksTest, TheSitesNumberIsRememberedEvenWhenNotNewer) {
  // The local 13 beats the site's 12, yet the check still remembers 12.
  WriteFile(LocalVersionFile(), "13 and an old, longer content\r\n");
  site_.Serve("/data_version.txt", "12");
  ASSERT_FALSE(CatalogueUpdateAvailable());
  ASSERT_TRUE(SaveDataVersion());
  EXPECT_EQ(ReadFile(LocalVersionFile()), "12") << "the file is replaced whole";
}

TEST_F(VersionChecksTest, SaveWritesANegativeNumberWithItsSign) {
  // The smallest 32-bit int has to round-trip, sign included.
  site_.Serve("/data_version.txt", "-2147483648");
  CatalogueUpdateAvailable();
  ASSERT_TRUE(SaveDataVersion());
  EXPECT_EQ(ReadFile(LocalVersionFile()), "-2147483648");
}

TEST_F(VersionChecksTest, SaveFailsWithoutDataFolderAndCreatesNothing) {
  site_.Serve("/data_version.txt", "12");
  CatalogueUpdateAvailable();
  // The data folder is removed after the check so that only the save can fail. The save must not
  // recreate the folder.
  rmdir(DataFolder().c_str());
  EXPECT_FALSE(SaveDataVersion());
  EXPECT_FALSE(FileExists(DataFolder()));
}

struct SoftwareCase {
  const char* name;
  std::string remoteBody;
  int remoteStatus;
  bool newer;
};

class SoftwareCheckTest : public VersionChecksTest,
                          public testing::WithParamInterface<SoftwareCase> {};

// The major and minor parts are compared as numbers. "0.10" has minor 10, which is above 2, so it
// is newer. In "0.2.9" only 0 and 2 count, which ties 0.2. In "0.3.1" the minor is 3.
TEST_P(SoftwareCheckTest, AnyVersionAboveZeroPointTwoIsNewer) {
  const SoftwareCase& c = GetParam();
  site_.Serve("/software_version.txt", c.remoteBody, c.remoteStatus);
  EXPECT_EQ(SoftwareUpdateAvailable(), c.newer);
  EXPECT_EQ(site_.Requests(), std::vector<std::string>{"/software_version.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Versions, SoftwareCheckTest,
    testing::Values(
        SoftwareCase{"Same", "0.2", 200, false}, SoftwareCase{"NewerMinor", "0.3", 200, true},
        SoftwareCase{"TwoDigitMinor", "0.10", 200, true},
        SoftwareCase{"NewerMajor", "1.0", 200, true}, SoftwareCase{"MajorOnly", "1", 200, true},
        SoftwareCase{"ZeroOnly", "0", 200, false}, SoftwareCase{"Empty", "", 200, false},
        SoftwareCase{"NegativeMajor", "-1.5", 200, false},
        SoftwareCase{"LeadingBlank", " 0.3", 200, true},
        SoftwareCase{"ThirdPartIgnored", "0.2.9", 200, false},
        SoftwareCase{"MinorReadToItsEnd", "0.3.1", 200, true},
        SoftwareCase{"LineEndAfter", "0.3\r\n", 200, true},
        SoftwareCase{"OlderMinor", "0.1", 200, false},
        SoftwareCase{"ErrorPage", "<html><body>Not Found</body></html>", 404, false},
        SoftwareCase{"ServerErrorIsNoVersion500", "500", 500, false},
        SoftwareCase{"NotFoundIsNoVersion404", "404 Not Found", 404, false},
        SoftwareCase{"RedirectBodyIsNoVersion", "1.0", 302, false}),
    CaseName());

TEST_F(VersionChecksTest, UnreachableSiteOffersNoSoftware) {
  // The software check, like the catalogue check, offers nothing when the site cannot be reached.
  ScopedEnv nowhere("ORVANEL_DOWNLOAD_SITE", "http://127.0.0.1:9");
  EXPECT_FALSE(SoftwareUpdateAvailable());
}

}  // namespace
}  // namespace orvanel::test
