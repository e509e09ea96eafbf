/*
 * Tests the registry entries the Associator writes into the StoreFixture's store: the all-files
 * "Open with" verb, the program class with its icon and open commands, and the extensions taken
 * over from a catalogue file. Each test builds an Associator over the fixture's data folder with
 * MakeAssociator, calls one writing method, then reads the store back with Value and KeyExists.
 * Parameterised suites cover module paths around the command length limit and the states an
 * extension key can be in before the catalogue runs. Excluded types, over-long key names and lines
 * naming other keys must write nothing, while the other lines still go through.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>

#include "CaseName.h"
#include "StoreFixture.h"
#include "associations/Associator.h"
#include "associations/ExclusionList.h"

namespace orvanel::test {
namespace {

namespace registry = platform::registry;

const Text kModule = u"/opt/Orvanel/orvanel";
// The module path in quotes, a space, then "%1" in quotes: seven characters more than the path.
const Text kCommand = u"\"/opt/Orvanel/orvanel\" \"%1\"";

class RegistrationTest : public StoreFixture {
 protected:
  Associator MakeAssociator(const Text& modulePath = kModule) {
    // instance_ is handed over as a variable, and the Associator reads whatever it holds when
    // strings load, so the fixture member must stay alive as long as the Associator.
    return Associator(modulePath, instance_, DataFolder());
  }

  platform::InstanceHandle instance_ = platform::ProgramInstance();
};

TEST_F(RegistrationTest, AddOpenWithVerbWritesTheAllFilesVerbAndItsCommand) {
  EXPECT_TRUE(MakeAssociator().AddOpenWithVerb());
  EXPECT_EQ(Value(u"*\\shell\\Open with"), Sz(u"Open with"));
  EXPECT_EQ(Value(u"*\\shell\\Open with\\command"), Sz(kCommand));
  // Only the "*" key is written, and no program class is created.
  EXPECT_FALSE(KeyExists(u"Orvanel"));
}

TEST_F(RegistrationTest, RegisterProgIdWritesTheClassItsIconAndBothOpenCommands) {
  EXPECT_TRUE(MakeAssociator().RegisterProgId());
  EXPECT_EQ(Value(u"Orvanel"), Sz(u"Orvanel"));
  EXPECT_EQ(Value(u"Applications\\Orvanel\\shell\\open\\command"), Sz(kCommand));
  EXPECT_EQ(Value(u"Orvanel\\DefaultIcon"), Sz(u"@%SystemRoot%\\System32\\shell32.dll, 1"));
  EXPECT_EQ(Value(u"Orvanel\\shell\\open\\command"), Sz(kCommand));
  // RegisterProgId writes the class and the Applications entry but never the all-files verb.
  EXPECT_FALSE(KeyExists(u"*"));
}

TEST_F(RegistrationTest, RegisteringAgainKeepsTheClassOwnValues) {
  // A value the class key already holds must survive two registrations, which replace only its
  // default value.
  SetText(u"Orvanel", u"private", u"1");
  EXPECT_TRUE(MakeAssociator().RegisterProgId());
  EXPECT_TRUE(MakeAssociator().RegisterProgId());
  EXPECT_EQ(Value(u"Orvanel", u"private"), Sz(u"1"));
  EXPECT_EQ(Value(u"Orvanel"), Sz(u"Orvanel"));
}

struct ModulePathCase {
  const char* name;
  size_t length;  // characters of the module path
  bool written;
};

void PrintTo(const ModulePathCase& c, std::ostream* os) { *os << c.name; }

class ModulePathTest : public RegistrationTest,
                       public testing::WithParamInterface<ModulePathCase> {};

// The open command is seven characters longer than the module path and must fit
// 259 characters; what does not fit is refused before anything is written.
TEST_P(ModulePathTest, CommandIsWrittenWholeOrNotAtAll) {
  // Builds a path of exactly length characters, a slash and then length-1 'p's; 0 gives an empty
  // path. For 252 the command is 259 characters long.
  const Text modulePath = GetParam().length ? u"/" + Text(GetParam().length - 1, u'p') : Text();
  Associator associator = MakeAssociator(modulePath);

  // Both writers must accept and refuse the same path lengths.
  EXPECT_EQ(associator.AddOpenWithVerb(), GetParam().written);
  // The install never gets this far with an empty module path.
  if (!modulePath.empty()) {
    EXPECT_EQ(associator.RegisterProgId(), GetParam().written);
  }

  const Text command = u"\"" + modulePath + u"\" \"%1\"";
  if (GetParam().written) {
    EXPECT_EQ(Value(u"*\\shell\\Open with\\command"), Sz(command));
    EXPECT_EQ(Value(u"Orvanel\\shell\\open\\command"), Sz(command));
  } else {
    // On refusal not even the "*" parent key may exist.
    EXPECT_FALSE(KeyExists(u"*"));
    if (!modulePath.empty()) {
      EXPECT_FALSE(KeyExists(u"Orvanel"));
      EXPECT_FALSE(KeyExists(u"Applications"));
    }
  }
}

// 252 + 7 = 259 fits; 253 gives a 260-character command, one over the limit.
INSTANTIATE_TEST_SUITE_P(Cases, ModulePathTest,
                         testing::Values(ModulePathCase{"empty", 0, false},
                                         ModulePathCase{"short", 20, true},
                                         ModulePathCase{"longestThatFits", 252, true},
                                         ModulePathCase{"oneTooLong", 253, false},
                                         ModulePathCase{"longestFromTheSystem", 259, false}),
                         CaseName());

// One catalogue line against one prepared extension key.
struct ExtensionCase {
  const char* name;
  const char* line;
  // Puts the extension key into its starting state before the catalogue runs; null leaves the key
  // absent.
  std::function<void()> prepare;
  const char16_t* key;                  // the extension key looked at afterwards
  std::optional<StoredValue> expected;  // its default value afterwards; nullopt: no value
  bool listed;                          // "Orvanel" among its OpenWithProgids afterwards
};

void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.name; }

class AssociateExtensionTest : public RegistrationTest,
                               public testing::WithParamInterface<ExtensionCase> {};

TEST_P(AssociateExtensionTest, TakesOverOnlyWhatNothingHandles) {
  const ExtensionCase& c = GetParam();
  if (c.prepare) c.prepare();
  WriteCatalogue(std::string("extensions\n") + c.line + "\n");

  // Excluded lines are skipped without failing, so every case returns true.
  EXPECT_TRUE(MakeAssociator().AssociateCatalogue());

  EXPECT_EQ(Value(c.key), c.expected);
  const Text progids = Text(c.key) + u"\\OpenWithProgids";
  if (c.listed) {
    // Being listed means an empty string value named "Orvanel" under OpenWithProgids.
    EXPECT_EQ(Value(progids, u"Orvanel"), Sz(u""));
  } else {
    EXPECT_FALSE(KeyExists(progids));
  }
}

// Four bytes holding 1 in little-endian order, typed as a DWORD and not as text.
StoredValue DwordOne() { return {registry::Type::Dword, std::string("\x01\x00\x00\x00", 4)}; }

// The default is taken only when the key, or its default value, is absent or empty. Another class,
// a 130-character default too long for the buffer, or a non-text default stays, yet the extension
// is still listed. Excluded types get neither, in any letter case.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssociateExtensionTest,
    testing::Values(
        ExtensionCase{"noKey", "xyz", nullptr, u".xyz", Sz(u"Orvanel"), true},
        ExtensionCase{"emptyDefault", "xyz", [] { SetText(u".xyz", u"", u""); }, u".xyz",
                      Sz(u"Orvanel"), true},
        ExtensionCase{"absentDefault", "xyz", [] { SetText(u".xyz", u"Content Type", u"text/x"); },
                      u".xyz", Sz(u"Orvanel"), true},
        ExtensionCase{"otherClass", "xyz", [] { SetText(u".xyz", u"", u"xyzfile"); }, u".xyz",
                      Sz(u"xyzfile"), true},
        ExtensionCase{"ownClassAlready", "xyz", [] { SetText(u".xyz", u"", u"Orvanel"); }, u".xyz",
                      Sz(u"Orvanel"), true},
        ExtensionCase{"longestDefaultThatFits", "xyz",
                      [] { SetText(u".xyz", u"", Text(129, u'n')); }, u".xyz", Sz(Text(129, u'n')),
                      true},
        ExtensionCase{"defaultTooLongForTheBuffer", "xyz",
                      [] { SetText(u".xyz", u"", Text(130, u'n')); }, u".xyz", Sz(Text(130, u'n')),
                      true},
        ExtensionCase{"defaultNotText", "xyz",
                      [] {
                        registry::Key key;
                        registry::CreateKey(u".xyz", key);
                        const StoredValue one = DwordOne();
                        // Stores the four raw bytes as the default value, so reading it as text
                        // must not replace it.
                        registry::SetValue(key, u"", one.type, one.bytes.data(), 4);
                      },
                      u".xyz", DwordOne(), true},
        ExtensionCase{"excludedNotTouched", "exe", nullptr, u".exe", std::nullopt, false},
        ExtensionCase{"excludedExistingNotTouched", "vb", [] { SetText(u".vb", u"", u""); }, u".vb",
                      Sz(u""), false},
        ExtensionCase{"upperCaseOfAnExcludedOneNotTouched", "EXE",
                      [] { SetText(u".exe", u"", u"exefile"); }, u".exe", Sz(u"exefile"), false},
        ExtensionCase{"mixedCaseOfAnExcludedOneNotTaken", "ScR", nullptr, u".scr", std::nullopt,
                      false},
        ExtensionCase{"upperCaseWithoutKey", "XYZ", nullptr, u".xyz", Sz(u"Orvanel"), true}),
    CaseName());

// Whatever the catalogue lists, in whatever case, no excluded type is touched, while
// the catalogue's other lines are taken as usual.
TEST_F(RegistrationTest, CatalogueReachesNoExcludedType) {
  // "xyz" comes first as the control line. Each excluded entry is added as written and
  // upper-cased; toupper changes only ASCII letters, so the hyphen in "library-ms" stays.
  std::string catalogue = "xyz\n";
  for (const Text& entry : ExclusionList()) {
    std::string upper = WideToUtf8(entry);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    catalogue += WideToUtf8(entry) + "\n" + upper + "\n";
  }
  WriteCatalogue(catalogue);

  EXPECT_TRUE(MakeAssociator().AssociateCatalogue());

  for (const Text& entry : ExclusionList()) {
    // Neither spelling may have created the extension key.
    EXPECT_FALSE(KeyExists(u"." + entry)) << WideToUtf8(entry);
  }
  EXPECT_EQ(Value(u".xyz"), Sz(u"Orvanel"));
}

TEST_F(RegistrationTest, OtherOpenWithProgramsOfAnExtensionStay) {
  // Another program's entry under OpenWithProgids must remain next to the one added.
  SetText(u".xyz\\OpenWithProgids", u"xyzfile", u"");
  WriteCatalogue("xyz\n");
  EXPECT_TRUE(MakeAssociator().AssociateCatalogue());
  EXPECT_EQ(Value(u".xyz\\OpenWithProgids", u"xyzfile"), Sz(u""));
  EXPECT_EQ(Value(u".xyz\\OpenWithProgids", u"Orvanel"), Sz(u""));
}

TEST_F(RegistrationTest, MissingCatalogueFailsWithoutWriting) {
  // With no catalogue file the call returns false before writing anything.
  EXPECT_FALSE(MakeAssociator().AssociateCatalogue());
  EXPECT_FALSE(Value(u".xyz").has_value());
}

// A key name holds at most 255 characters, so ".<255 characters>" is refused.
TEST_F(RegistrationTest, FailedExtensionMakesTheResultFalseAndTheOthersAreStillHandled) {
  // With the leading dot, 254 characters make a 255-character key name, the most allowed, and 255
  // make one too many. The failure turns the result false, yet "abc" before it and "xyz" after it
  // are still written.
  const std::string longest(254, 'k');
  const std::string tooLong(255, 'l');
  WriteCatalogue("abc\n" + longest + "\n" + tooLong + "\nxyz\n");

  EXPECT_FALSE(MakeAssociator().AssociateCatalogue());

  for (const Text& key : {Text(u".abc"), u"." + WidenBytes(longest), Text(u".xyz")}) {
    EXPECT_EQ(Value(key), Sz(u"Orvanel")) << WideToUtf8(key);
    EXPECT_EQ(Value(key + u"\\OpenWithProgids", u"Orvanel"), Sz(u"")) << WideToUtf8(key);
  }
  EXPECT_FALSE(KeyExists(u"." + WidenBytes(tooLong)));
}

TEST_F(RegistrationTest, CatalogueOfTheLongestKeyNameSucceeds) {
  // A catalogue holding only the longest allowed name still returns true.
  WriteCatalogue(std::string(254, 'k') + "\n");
  EXPECT_TRUE(MakeAssociator().AssociateCatalogue());
}

// A downloaded line must not reach keys other than its own extension's.
TEST_F(RegistrationTest, LinesNamingOtherKeysWriteNothing) {
  SetText(u".x\\shell\\open\\command", u"", u"safe");
  // A line holding backslashes would name a subkey path, and "x\x01" holds a control character;
  // both are skipped without failing the run, and "abc" is still taken.
  WriteCatalogue("x\\shell\\open\\command\nx\x01\nabc\n");
  EXPECT_TRUE(MakeAssociator().AssociateCatalogue());
  EXPECT_EQ(Value(u".x\\shell\\open\\command"), Sz(u"safe"));
  EXPECT_FALSE(KeyExists(u".x\\shell\\open\\command\\OpenWithProgids"));
  EXPECT_FALSE(KeyExists(Text(u".x") + u'\x01'));
  EXPECT_EQ(Value(u".abc"), Sz(u"Orvanel"));
}

}  // namespace
}  // namespace orvanel::test
