// Write groups: a bulk of writes saved at once, what other processes see meanwhile,
// and the lookups the group spares.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "RegistryFixture.h"
#include "platform/Registry.h"

namespace orvanel::test {
namespace {

using registry::Access;

using StoreTest = RegistryFixture;

// What another process sees of the store while this one holds a write group.
bool SeenFromAnotherProcess(const Text& path) {
  return RunInChild([&] {
           registry::Key key;
           return registry::OpenKey(path, Access::Read, key) == Status::Ok ? 1 : 0;
         }) == 1;
}

TEST_F(StoreTest, AWriteGroupIsWrittenAtOnceWhenTheOutermostGroupEnds) {
  ASSERT_EQ(Put(u"before", u"", u""), Status::Ok);
  {
    registry::WriteGroup outer;
    {
      registry::WriteGroup inner;
      ASSERT_EQ(Put(u".a", u"", u"Orvanel"), Status::Ok);
      EXPECT_TRUE(KeyExists(u".a"));  // this process sees its own writes at once
    }
    ASSERT_EQ(Put(u".b", u"", u"Orvanel"), Status::Ok);
    EXPECT_TRUE(SeenFromAnotherProcess(u"before"));
    EXPECT_FALSE(SeenFromAnotherProcess(u".a"));
    EXPECT_FALSE(SeenFromAnotherProcess(u".b"));
  }
  EXPECT_TRUE(SeenFromAnotherProcess(u".a"));
  EXPECT_TRUE(SeenFromAnotherProcess(u".b"));
}

TEST_F(StoreTest, InsideAWriteGroupKeysDeletedAndCreatedAgainAreSeenAsTheyAre) {
  registry::WriteGroup group;
  registry::Key missing;
  EXPECT_EQ(registry::OpenKey(u".e1", Access::ReadWrite, missing), Status::NotFound);
  registry::Key first;
  ASSERT_EQ(registry::CreateKey(u".e1\\OpenWithProgids", first), Status::Ok);
  ASSERT_EQ(registry::SetTextValue(first, u"Orvanel", u""), Status::Ok);
  EXPECT_TRUE(KeyExists(u".E1"));

  ASSERT_EQ(registry::DeleteKey(u".e1\\OpenWithProgids"), Status::Ok);
  EXPECT_FALSE(KeyExists(u".e1\\OpenWithProgids"));
  EXPECT_EQ(registry::SetTextValue(first, u"Orvanel", u""), Status::NotFound);  // deleted

  registry::Key second;
  ASSERT_EQ(registry::CreateKey(u".e1\\openwithprogids", second), Status::Ok);
  EXPECT_EQ(registry::SetTextValue(first, u"Orvanel", u""), Status::NotFound);
  ASSERT_EQ(registry::SetTextValue(second, u"Orvanel", u"again"), Status::Ok);
  EXPECT_EQ(Get(u".e1\\OpenWithProgids", u"orvanel"), SzBytes(u"again"));
  ASSERT_EQ(registry::DeleteKey(u".e1\\OpenWithProgids"), Status::Ok);
  ASSERT_EQ(registry::DeleteKey(u".e1"), Status::Ok);
  EXPECT_EQ(registry::OpenKey(u".e1", Access::Read, missing), Status::NotFound);
}

TEST_F(StoreTest, AWriteGroupThatWritesNothingCreatesNothing) {
  {
    registry::WriteGroup group;
    EXPECT_FALSE(KeyExists(u"x"));
  }
  EXPECT_FALSE(FileExists(storePath));
}

// The store file's identity: a published version is a new file in the store's place.
ino_t StoreInode(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

// A group that only read, or whose writes found nothing to change, publishes no version:
// the store stays the very file it was, and no unfinished version is left behind.
TEST_F(StoreTest, AWriteGroupThatChangesNothingLeavesTheStoreFileAsItWas) {
  ASSERT_EQ(Put(u".a", u"", u"Orvanel"), Status::Ok);
  const ino_t published = StoreInode(storePath);
  {
    registry::WriteGroup group;
    EXPECT_TRUE(KeyExists(u".a"));
    EXPECT_EQ(registry::DeleteKey(u".missing"), Status::NotFound);
    registry::Key key;
    ASSERT_EQ(registry::OpenKey(u".a", Access::ReadWrite, key), Status::Ok);
    EXPECT_EQ(registry::DeleteValue(key, u"none"), Status::NotFound);
    EXPECT_EQ(group.Close(), Status::Ok);
  }
  EXPECT_EQ(StoreInode(storePath), published);
  EXPECT_EQ(Get(u".a", u""), SzBytes(u"Orvanel"));
  std::vector<std::string> work;
  for (const auto& entry : std::filesystem::directory_iterator(storePath + ".work"))
    work.push_back(entry.path().filename().string());
  EXPECT_EQ(work, std::vector<std::string>{"lock"});

  {
    registry::WriteGroup group;
    ASSERT_EQ(Put(u".b", u"", u"Orvanel"), Status::Ok);
    EXPECT_EQ(group.Close(), Status::Ok);
  }
  EXPECT_NE(StoreInode(storePath), published);
  EXPECT_TRUE(SeenFromAnotherProcess(u".b"));
}

// A group adds keys below the root without looking each up first, from what it read
// of the root's sub-keys: a root of a few keys and one of thousands, any spelling of
// a name, and a key deleted and created again are all still found.
TEST_F(StoreTest, InsideAWriteGroupKeysBelowTheRootAreFoundHoweverManyThereAre) {
  for (const int existing : {3, 5000}) {
    SCOPED_TRACE(existing);
    const auto name = [&](const char16_t* prefix, int i) {
      return prefix + AsciiText(std::to_string(existing).c_str()) + u"-" +
             AsciiText(std::to_string(i).c_str());
    };
    {
      registry::WriteGroup group;
      for (int i = 0; i < existing; ++i) ASSERT_EQ(Put(name(u".n", i), u"", u"old"), Status::Ok);
    }
    {
      registry::WriteGroup group;
      registry::Key key;
      EXPECT_EQ(registry::OpenKey(name(u".n", existing), Access::ReadWrite, key), Status::NotFound);
      for (int i = 0; i < existing; ++i)
        ASSERT_EQ(registry::OpenKey(name(u".N", i), Access::ReadWrite, key), Status::Ok) << i;
      ASSERT_EQ(Put(name(u".n", existing), u"", u"new"), Status::Ok);
      ASSERT_EQ(registry::DeleteKey(name(u".n", 0)), Status::Ok);
      EXPECT_FALSE(KeyExists(name(u".n", 0)));
      EXPECT_TRUE(KeyExists(name(u".N", existing)));  // added in this group, looked up anew
      ASSERT_EQ(Put(name(u".N", 0), u"", u"again"), Status::Ok);
      ASSERT_EQ(registry::CreateKey(name(u".N", 1), key), Status::Ok);  // opened, as it exists
    }
    EXPECT_EQ(Get(name(u".n", 0), u""), SzBytes(u"again"));
    EXPECT_EQ(Get(name(u".n", 1), u""), SzBytes(u"old"));
    EXPECT_EQ(Get(name(u".n", existing), u""), SzBytes(u"new"));
  }
}

// What a group read of the root holds only while it holds the write lock: a key
// another process added between two groups is found by the second.
TEST_F(StoreTest, AWriteGroupFindsRootKeysAnotherProcessAddedSinceTheLastGroup) {
  {
    registry::WriteGroup group;
    registry::Key key;
    EXPECT_EQ(registry::OpenKey(u".later", Access::ReadWrite, key), Status::NotFound);
    ASSERT_EQ(Put(u".first", u"", u""), Status::Ok);
  }
  ASSERT_EQ(RunInChild([] { return Put(u".later", u"", u"theirs") == Status::Ok ? 0 : 1; }), 0);
  {
    registry::WriteGroup group;
    registry::Key key;
    ASSERT_EQ(registry::CreateKey(u".later", key), Status::Ok);
    EXPECT_EQ(registry::OpenKey(u".LATER", Access::ReadWrite, key), Status::Ok);
  }
  EXPECT_EQ(Get(u".later", u""), SzBytes(u"theirs"));
}

// A group is one transaction of one store: a setting naming another store while
// the group writes takes effect when the group has ended, and the group's writes all
// land in the store it began with.
TEST_F(StoreTest, AWriteGroupKeepsWritingTheStoreItBeganWith) {
  const std::string other = dir / "other.db";
  {
    registry::WriteGroup group;
    ASSERT_EQ(Put(u".first", u"", u"1"), Status::Ok);
    ScopedEnv otherStore("ORVANEL_REGISTRY", other);
    ASSERT_EQ(Put(u".second", u"", u"2"), Status::Ok);
    EXPECT_TRUE(KeyExists(u".first"));
  }
  EXPECT_EQ(Get(u".second", u""), SzBytes(u"2"));
  ScopedEnv otherStore("ORVANEL_REGISTRY", other);
  EXPECT_FALSE(KeyExists(u".first"));
  EXPECT_FALSE(KeyExists(u".second"));
  ASSERT_EQ(Put(u".third", u"", u"3"), Status::Ok);
  EXPECT_TRUE(KeyExists(u".third"));
}

}  // namespace
}  // namespace orvanel::test
