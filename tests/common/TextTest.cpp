/*
 * Checks the text conversions. UTF-8 decoding turns invalid byte runs into U+FFFD; the cases show
 * how many replacement characters each kind of run yields. WideToUtf8 round-trips every plane, and
 * PathFromBytes with PathBytes keeps any byte string intact, including bytes that are not valid
 * UTF-8. Byte widening maps each byte to the character of the same value. The program's version,
 * publisher and site bases are checked with and without environment overrides.
 */
#include <gtest/gtest.h>

#include "CaseName.h"
#include "common/ProgramInfo.h"
#include "common/Text.h"
#include "platform/CodePage.h"
#include "platform/Settings.h"
#include "resources/BuiltInSites.h"
#include "TestSupport.h"

namespace orvanel {
namespace {

// Bytes may hold nulls, so cases that have them build the string with an explicit length.
struct DecodeCase {
  const char* name;
  std::string bytes;
  Text expected;
};

class Utf8ToWideTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8ToWideTest, DecodesLikeTheSystemWithoutFlags) {
  EXPECT_EQ(Utf8ToWide(GetParam().bytes), GetParam().expected);
}

// A truncated sequence at the end gives one U+FFFD, while each byte of an overlong, surrogate or
// above-U+10FFFF sequence gives its own: C0 80 gives two, ED A0 80 gives three and F4 90 80 80
// gives four.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToWideTest,
    testing::Values(
        DecodeCase{"empty", "", u""}, DecodeCase{"ascii", "17", u"17"},
        DecodeCase{"twoByte", "\xC3\x84" "bc", u"\u00C4bc"},
        DecodeCase{"threeByte", "\xE2\x82\xAC", u"\u20AC"},
        DecodeCase{"fourByteBecomesSurrogatePair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        DecodeCase{"loneContinuationByte", "a\x80z", u"a\uFFFDz"},
        DecodeCase{"latin1Byte", "\xE9t\xE9", u"\uFFFDt\uFFFD"},
        DecodeCase{"truncatedAtEnd", "ab\xE2\x82", u"ab\uFFFD"},
        DecodeCase{"overlongNul", std::string("\xC0\x80", 2), u"\uFFFD\uFFFD"},
        DecodeCase{"encodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"aboveUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"embeddedNul", std::string("a\0b", 3), Text(u"a\0b", 3)}),
    test::CaseName());

TEST(WideToUtf8Test, RoundTripsEveryPlaneAndReplacesLoneSurrogates) {
  const Text text = u"x\u00C4\u20AC\U0001F600";
  EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
  // A lone high surrogate, 0xD800, becomes the three bytes of U+FFFD, and the 'a' after it is
  // kept.
  EXPECT_EQ(WideToUtf8(Text(1, char16_t(0xD800)) + u"a"), "\xEF\xBF\xBD" "a");
  EXPECT_EQ(platform::WideToAnsi(u"0.2"), "0.2");
}

TEST(PathBytesTest, EveryByteStringComesBackAsItWas) {
  for (const std::string& bytes :
       {std::string("plain/a.txt"), std::string("\xC3\xA4\xF0\x9F\x98\x80"), std::string("\xff\xfe"),
        std::string("a\xC3"), std::string("\xED\xB2\x80"), std::string("\xE2\x82"),
        std::string("\xF4\x90\x80\x80"), std::string("x\x80y")}) {
    // The round trip must hold even for invalid UTF-8, where Utf8ToWide would lose the original
    // bytes.
    EXPECT_EQ(PathBytes(PathFromBytes(bytes)), bytes) << testing::PrintToString(bytes);
  }
  EXPECT_EQ(PathFromBytes("\xC3\xA4"), u"\u00E4");
  // Both bytes display as U+FFFD, yet as paths they must stay distinct.
  EXPECT_NE(PathFromBytes("\xff"), PathFromBytes("\xfe")) << "two names stay two names";
  EXPECT_EQ(WideToUtf8(PathFromBytes("\xff")), "\xEF\xBF\xBD") << "shown as U+FFFD";
}

TEST(WidenBytesTest, EachByteBecomesTheCharacterOfTheSameValue) {
  // A UTF-8 byte-order mark is not decoded or stripped: 0xEF becomes U+00EF.
  EXPECT_EQ(WidenBytes("\xEF\xBB\xBF" "ab"), Text(u"\u00EF\u00BB\u00BF" "ab"));
}

TEST(ProgramInfoTest, VersionPublisherAndOverridableSites) {
  EXPECT_EQ(ProgramVersionText(), u"0.2");
  EXPECT_EQ(kPublisher, u"tovix");
  {
    // With nullopt given for both variables, the bases must equal the built-in sites, widened byte
    // by byte.
    test::ScopedEnv info("ORVANEL_INFO_SITE", std::nullopt);
    test::ScopedEnv download("ORVANEL_DOWNLOAD_SITE", std::nullopt);
    // The publisher file's sites, which the build carries.
    EXPECT_EQ(InfoSiteBase(), WidenBytes(kBuiltInInfoSite));
    EXPECT_EQ(DownloadSiteBase(), WidenBytes(kBuiltInDownloadSite));
  }
  // Outside the inner scope, the override is returned exactly as set.
  test::ScopedEnv info("ORVANEL_INFO_SITE", "http://127.0.0.1:8080");
  EXPECT_EQ(InfoSiteBase(), u"http://127.0.0.1:8080");
}

}  // namespace
}  // namespace orvanel
