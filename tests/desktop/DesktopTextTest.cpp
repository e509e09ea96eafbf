// What Orvanel tells the desktop, read back by the desktop's own parsers where it has
// them: the Exec line of the desktop file through GIO, the extensions and folders it
// accepts from outside input.
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CaseName.h"
#include "platform/posix/desktop/DesktopEntryText.h"
#include "platform/posix/desktop/DesktopFolders.h"
#include "platform/posix/desktop/ExtensionTypes.h"

namespace orvanel::test {
namespace {

using platform::posix::AbsoluteFolders;
using platform::posix::DesktopEntryText;
using platform::posix::DesktopExtension;

// The program and arguments of the desktop file's Exec line as GIO reads them (the key
// file's value, then split as GIO splits it); empty when it cannot be read.
std::vector<std::string> ExecArguments(const std::string& text) {
  // The key file is freed on every path; arguments stays empty when the text does not load as a
  // key file or the Exec value does not split.
  GKeyFile* file = g_key_file_new();
  std::vector<std::string> arguments;
  if (g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) {
    // Every entry read through here must also set NoDisplay to true, which keeps it out of
    // application menus.
    EXPECT_TRUE(g_key_file_get_boolean(file, "Desktop Entry", "NoDisplay", nullptr));
    gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
    gchar** argv = nullptr;
    // g_shell_parse_argv fails on unbalanced quotes, so a badly quoted path gives an empty vector,
    // which never equals the two-element expectation.
    if (exec && g_shell_parse_argv(exec, nullptr, &argv, nullptr)) {
      // argv ends with a null pointer; each string is copied into the vector before g_strfreev
      // releases them.
      for (gchar** a = argv; *a; ++a) arguments.push_back(*a);
      g_strfreev(argv);
    }
    g_free(exec);
  }
  g_key_file_free(file);
  return arguments;
}

// One program path and the first argument GIO should hand back for it.
struct ExecCase {
  const char* name;
  const char* program;
  const char* quotedArgument;  // what the shell-like split gives before %-codes expand
};

class ExecLineTest : public testing::TestWithParam<ExecCase> {};

TEST_P(ExecLineTest, GioSplitsTheExecLineIntoTheProgramAndTheFile) {
  // The Exec line must read back as exactly the program and the field code "%f", which the split
  // leaves as a literal argument; for "/opt/100%/orvanel" that is "/opt/100%%/orvanel" then "%f".
  const std::optional<std::string> text = DesktopEntryText(GetParam().program, {"text/x-a"});
  ASSERT_TRUE(text);
  EXPECT_EQ(ExecArguments(*text), (std::vector<std::string>{GetParam().quotedArgument, "%f"}))
      << *text;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExecLineTest,
    testing::Values(
        ExecCase{"Plain", "/usr/bin/orvanel", "/usr/bin/orvanel"},
        ExecCase{"Spaces", "/opt/my apps/orvanel", "/opt/my apps/orvanel"},
        ExecCase{"ShellCharacters", "/opt/a\"b`c$d\\e;f&g/orvanel", "/opt/a\"b`c$d\\e;f&g/orvanel"},
        // Doubled, so that GIO's launch turns it back into one '%'.
        ExecCase{"Percent", "/opt/100%/orvanel", "/opt/100%%/orvanel"},
        ExecCase{"Utf8", "/opt/\xc3\xa9t\xc3\xa9/orvanel", "/opt/\xc3\xa9t\xc3\xa9/orvanel"}),
    CaseName());

TEST(DesktopEntryTextTest, DeclaresTheTypesAndRefusesPathsNoExecLineCanHold) {
  // Each type is followed by ';', so two types give "a/b;c/d;"; the newlines on both sides make
  // the match a whole line.
  const std::optional<std::string> text = DesktopEntryText("/usr/bin/orvanel", {"a/b", "c/d"});
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\nMimeType=a/b;c/d;\n"), std::string::npos) << *text;
  // A newline, a tab or a byte that is not valid UTF-8 (0xff) in the path each make the function
  // return nothing rather than an entry.
  EXPECT_FALSE(DesktopEntryText("/opt/new\nline/orvanel", {}));
  EXPECT_FALSE(DesktopEntryText("/opt/tab\t/orvanel", {}));
  EXPECT_FALSE(DesktopEntryText("/opt/\xff/orvanel", {}));
}

struct ExtensionCase {
  const char* name;
  const char16_t* extension;
  const char* expected;  // null: refused
};

class DesktopExtensionTest : public testing::TestWithParam<ExtensionCase> {};

TEST_P(DesktopExtensionTest, TakesOnlyNamesThatAGlobAndATypeNameCarryAsThemselves) {
  const std::optional<std::string> name = DesktopExtension(GetParam().extension);
  if (GetParam().expected) {
    EXPECT_EQ(name, std::optional<std::string>(GetParam().expected));
  } else {
    // The streamed *name is evaluated only when the assertion fails, that is, only when name holds
    // a value.
    EXPECT_FALSE(name) << *name;
  }
}

// Upper case folds to lower; inner dots, '+', '_', '-' and digits pass; glob, XML, path or
// type-list characters, a leading dot, an empty name and non-ASCII are refused.
INSTANTIATE_TEST_SUITE_P(Names, DesktopExtensionTest,
                         testing::Values(ExtensionCase{"Lower", u"xyz", "xyz"},
                                         ExtensionCase{"Upper", u"XyZ", "xyz"},
                                         ExtensionCase{"Compound", u"tar.gz", "tar.gz"},
                                         ExtensionCase{"Signs", u"c++_-1", "c++_-1"},
                                         ExtensionCase{"Empty", u"", nullptr},
                                         ExtensionCase{"LeadingDot", u".x", nullptr},
                                         ExtensionCase{"Space", u"a b", nullptr},
                                         ExtensionCase{"GlobCharacters", u"a*[b]?", nullptr},
                                         ExtensionCase{"XmlCharacters", u"a<b>&\"", nullptr},
                                         ExtensionCase{"Separator", u"a/b", nullptr},
                                         ExtensionCase{"TypeListSeparator", u"a;b", nullptr},
                                         ExtensionCase{"NotAscii", u"\u00e9", nullptr}),
                         CaseName());

TEST(DesktopExtensionLengthTest, AcceptsAHundredCharactersAndNoMore) {
  // The boundary: 100 characters are accepted, 101 refused.
  EXPECT_TRUE(DesktopExtension(std::u16string(100, u'a')));
  EXPECT_FALSE(DesktopExtension(std::u16string(101, u'a')));
}

TEST(AbsoluteFoldersTest, KeepsAbsoluteFoldersInOrderOnce) {
  // A trailing slash is dropped, so "/b/" comes back as "/b".
  EXPECT_EQ(AbsoluteFolders("/a:/b/"), (std::vector<std::string>{"/a", "/b"}));
  // The relative entry, the empty one between "::" and "./b" are dropped; "/a/" becomes "/a",
  // matches the earlier entry and is not added again.
  EXPECT_EQ(AbsoluteFolders("relative::/a:/a/:./b"), (std::vector<std::string>{"/a"}));
  // Empty input gives an empty list, not a list holding one empty folder.
  EXPECT_EQ(AbsoluteFolders(""), std::vector<std::string>());
}

}  // namespace
}  // namespace orvanel::test
