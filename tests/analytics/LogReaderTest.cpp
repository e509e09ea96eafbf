// Reading a log in pieces: lines that cross a piece's end, a last line without its end,
// and lines too long to hold, which are passed over whole without being kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LogReader.h"

namespace orvanel::report {
namespace {

struct Read {
  std::vector<std::string> lines;
  std::vector<size_t> overlongAfter;  // how many lines had been read when each came
};

Read ReadAll(const std::string& bytes, size_t maxLineBytes) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  Read read;
  EXPECT_TRUE(ReadLines(
      file, maxLineBytes, [&](std::string_view line) { read.lines.emplace_back(line); },
      [&] { read.overlongAfter.push_back(read.lines.size()); }));
  std::fclose(file);
  return read;
}

TEST(LogReaderTest, SplitsLinesWhereverThePiecesEnd) {
  // Lines of many lengths, so that some cross the reader's 1 MiB pieces at each offset.
  std::string bytes;
  std::vector<std::string> expected;
  for (size_t i = 0; bytes.size() < 3 * (1 << 20); ++i) {
    expected.push_back(std::string(i % 997, static_cast<char>('a' + i % 26)));
    bytes += expected.back() + "\n";
  }
  const Read read = ReadAll(bytes, 4096);
  EXPECT_EQ(read.lines, expected);
  EXPECT_TRUE(read.overlongAfter.empty());
}

TEST(LogReaderTest, KeepsALastLineWithoutItsEndAndEmptyLines) {
  const Read read = ReadAll("one\n\nthree", 100);
  EXPECT_EQ(read.lines, (std::vector<std::string>{"one", "", "three"}));
  EXPECT_TRUE(ReadAll("", 100).lines.empty());
}

TEST(LogReaderTest, PassesOverLinesTooLongOnceEach) {
  const std::string huge(3 * (1 << 20) + 5, 'x');  // longer than a piece
  const Read read = ReadAll("a\n" + std::string(11, 'y') + "\nb\n" + huge + "\nc\n" + huge, 10);
  EXPECT_EQ(read.lines, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(read.overlongAfter, (std::vector<size_t>{1, 2, 3}));
  // A line of exactly the bound is a line.
  EXPECT_EQ(ReadAll(std::string(10, 'z'), 10).lines, std::vector<std::string>{std::string(10, 'z')});
}

}  // namespace
}  // namespace orvanel::report
