#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "associations/Associator.h"

namespace orvanel {
namespace {

// The types that run code or change the system when opened, written out here
// independently of the program's own list.
const std::vector<Text> kDangerousTypes = {
    u"ade", u"adp", u"bat",        u"chm", u"cmd", u"com", u"cpl", u"exe", u"hta", u"ins", u"isp",
    u"jse", u"lib", u"library-ms", u"lnk", u"mde", u"msi", u"msc", u"msp", u"mst", u"pif", u"rdp",
    u"scr", u"sct", u"shb",        u"sys", u"vb",  u"vbe", u"vbs", u"vxd", u"wsc", u"wsf", u"wsh"};

TEST(AssociatorTest, ExcludesEveryDangerousType) {
  platform::InstanceHandle instance = nullptr;
  const Associator associator(u"", instance, u"");
  for (const Text& entry : kDangerousTypes) {
    EXPECT_TRUE(associator.IsExcluded(entry)) << WideToUtf8(entry);
  }
}

// Every extension of one to four lower-case letters is asked: the ones excluded are
// the dangerous types of that shape, no more, so an entry that slipped into the list
// (or out of it) shows here.
TEST(AssociatorTest, ExcludesNoOtherShortExtension) {
  platform::InstanceHandle instance = nullptr;
  const Associator associator(u"", instance, u"");
  std::vector<Text> excluded;
  Text extension;
  const auto visit = [&](auto& self, size_t length) -> void {
    if (!extension.empty() && associator.IsExcluded(extension)) excluded.push_back(extension);
    if (length == 4) return;
    for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
      extension.push_back(letter);
      self(self, length + 1);
      extension.pop_back();
    }
  };
  visit(visit, 0);

  std::vector<Text> expected;
  for (const Text& entry : kDangerousTypes) {
    if (entry != u"library-ms") expected.push_back(entry);
  }
  std::sort(expected.begin(), expected.end());
  std::sort(excluded.begin(), excluded.end());
  EXPECT_EQ(excluded, expected);
}

// Registry names ignore letter case, so every spelling of an entry names its key.
TEST(AssociatorTest, ExclusionIgnoresLetterCaseAsRegistryNamesDo) {
  platform::InstanceHandle instance = nullptr;
  const Associator associator(u"", instance, u"");
  for (const char16_t* spelling : {u"EXE", u"Exe", u"JsE", u"ScR", u"Scr", u"MSI", u"MsI", u"LnK",
                                   u"VB", u"Library-MS", u"\u017Fcr", u"l\u0131b"}) {
    EXPECT_TRUE(associator.IsExcluded(spelling)) << WideToUtf8(spelling);
  }
}

TEST(AssociatorTest, ExclusionIsOtherwiseExact) {
  platform::InstanceHandle instance = nullptr;
  const Associator associator(u"", instance, u"");
  for (const char16_t* other : {u".exe", u"exe ", u" exe", u"ex", u"exee", u"vbx", u"v",
                                u"library", u"", u"xyz", u"\u00E9xe", u"\uFF45xe"}) {
    EXPECT_FALSE(associator.IsExcluded(other)) << WideToUtf8(other);
  }
}

// Strings are loaded through the caller's handle variable as it is when they are
// loaded, not as it was when the Associator was made (Windows loads them from the
// module it names).
TEST(AssociatorTest, SeesTheCallersInstanceHandleAsItIsNow) {
  int firstModule = 0;
  int laterModule = 0;
  platform::InstanceHandle instance = &firstModule;
  const Associator associator(u"/opt/orvanel/orvanel", instance, u"/data/Orvanel/");
  instance = &laterModule;
  EXPECT_EQ(associator.instanceHandle, &laterModule);
}

}  // namespace
}  // namespace orvanel
