/*
 * Checks the platform's file calls against real files in a temporary folder, turning each UTF-8
 * path into Text with Utf8ToWide first. OpenFile is expected to return null for folders and FIFOs
 * and to open non-ASCII names. Folders made by EnsureFolder and files made by OpenFile must carry
 * owner-only modes. CreateUniqueFile must make a new empty file beside an existing name, and
 * ReplaceFile must move one file over another.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/System.h"

namespace orvanel::platform {
namespace {

TEST(OpenFileTest, AFolderCannotBeOpenedAsAFile) {
  test::TempDir dir;
  mkdir((dir / "extensions.txt").c_str(), 0755);
  // A folder at the path gives null rather than a handle that would fail on its first read.
  EXPECT_EQ(OpenFile(Utf8ToWide(dir / "extensions.txt"), "rb"), nullptr);
}

TEST(OpenFileTest, OpensNamesWithNonAsciiCharacters) {
  test::TempDir dir;
  // The name holds a two-byte UTF-8 sequence, so the conversion to Text and back must keep it
  // intact.
  test::WriteFile(dir / "\xC3\xA4.txt", "x");
  std::FILE* file = OpenFile(Utf8ToWide(dir / "\xC3\xA4.txt"), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fgetc(file), 'x');
  std::fclose(file);
}

// The data folder holds the user's ignore list and downloads: nobody else reads them.
TEST(OpenFileTest, NewFilesAndFoldersAreTheUsersAlone) {
  test::TempDir dir;
  ASSERT_TRUE(EnsureFolder(Utf8ToWide(dir / "data/Orvanel/")));
  std::FILE* file = OpenFile(Utf8ToWide(dir / "data/Orvanel/ignore.txt"), "ab");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  struct stat info {};
  ASSERT_EQ(stat((dir / "data/Orvanel").c_str(), &info), 0);
  // Masking with 07777 keeps the setuid, setgid and sticky bits too, so any of those would also
  // fail the check.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(stat((dir / "data/Orvanel/ignore.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Opening must never wait: a FIFO in a file's place would hold the run forever.
TEST(OpenFileTest, AFifoIsRefusedWithoutWaiting) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "update-key.pem").c_str(), 0600), 0);
  // Each of the three modes must fail, because opening a FIFO with no peer blocks for writers as
  // well as readers.
  for (const char* mode : {"rb", "wb", "ab"})
    EXPECT_EQ(OpenFile(Utf8ToWide(dir / "update-key.pem"), mode), nullptr) << mode;
}

TEST(CreateUniqueFileTest, EachCallMakesANewFileBesideWhatIsThere) {
  test::TempDir dir;
  test::WriteFile(dir / "tmp_file", "someone else's");
  const Text first = CreateUniqueFile(Utf8ToWide(dir / "tmp_file"));
  const Text second = CreateUniqueFile(Utf8ToWide(dir / "tmp_file"));
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  // The new name is the given path plus a dot and a suffix, so it lies in the same folder.
  EXPECT_EQ(WideToUtf8(first).rfind(dir / "tmp_file.", 0), 0u);
  EXPECT_EQ(test::ReadFile(WideToUtf8(first)), "");
  EXPECT_EQ(test::ReadFile(dir / "tmp_file"), "someone else's");
  // A missing parent folder gives an empty name instead of creating the folder.
  EXPECT_TRUE(CreateUniqueFile(Utf8ToWide(dir / "missing/tmp_file")).empty());
}

TEST(ReplaceFileTest, PutsTheNewFileInPlaceOfTheOldOne) {
  test::TempDir dir;
  test::WriteFile(dir / "tmp_file", "new");
  test::WriteFile(dir / "target", "old");
  EXPECT_TRUE(ReplaceFile(Utf8ToWide(dir / "tmp_file"), Utf8ToWide(dir / "target")));
  EXPECT_EQ(test::ReadFile(dir / "target"), "new");
  EXPECT_FALSE(test::FileExists(dir / "tmp_file"));
  // With a missing source the call fails and the target keeps its contents.
  EXPECT_FALSE(ReplaceFile(Utf8ToWide(dir / "missing"), Utf8ToWide(dir / "target")));
  EXPECT_EQ(test::ReadFile(dir / "target"), "new");
}

}  // namespace
}  // namespace orvanel::platform
