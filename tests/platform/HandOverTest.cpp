// Handing a file from the user's process to its root copy: the open file travels over
// the channel's socket, and the root copy copies it and hashes only its own copy. The
// caller is played here as a hostile one would play it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <openssl/sha.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "TestSupport.h"
#include "platform/posix/DescriptorPassing.h"
#include "platform/posix/ElevationChannel.h"
#include "platform/posix/HashedCopy.h"

namespace orvanel::platform::posix {
namespace {

std::string Sha256(const std::string& bytes) {
  unsigned char sum[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sum);
  return std::string(reinterpret_cast<char*>(sum), sizeof sum);
}

// Bytes that differ from piece to piece, so that a piece copied twice or left out shows.
std::string Pattern(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4096) % 251);
  return bytes;
}

int OpenCopy(const std::string& path) {
  return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

// --- The copy and its hash --------------------------------------------------------

struct CopyCase {
  const char* name;
  size_t length;       // of the source file
  size_t asked;        // bytes the copy is asked for
  const char* folder;  // where the source lies; elsewhere than the copy when set
  bool copied;
};

class CopyHashedTest : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyHashedTest, HashesWhatItCopied) {
  const CopyCase& param = GetParam();
  test::TempDir dir;
  std::string sourceFolder = dir.path();
  if (param.folder) {
    sourceFolder = std::string(param.folder) + "/orvanel-hand-over-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(sourceFolder.c_str(), 0700), 0) << sourceFolder;
  }
  const std::string source = sourceFolder + "/source";
  const std::string bytes = Pattern(param.length);
  test::WriteFile(source, bytes);
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = OpenCopy(dir / "copy");
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);

  const auto sha256 = CopyHashed(in, out, param.asked);

  close(in);
  close(out);
  unlink(source.c_str());
  if (param.folder) rmdir(sourceFolder.c_str());
  if (!param.copied) {
    EXPECT_FALSE(sha256.has_value());
    return;
  }
  ASSERT_TRUE(sha256.has_value());
  const std::string copy = test::ReadFile(dir / "copy");
  EXPECT_EQ(copy, bytes.substr(0, param.asked));
  EXPECT_EQ(*sha256, Sha256(copy));
}

// Larger than the copier's ring of blocks, so that its slots are reused.
constexpr size_t kPiece = 8 << 20;

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyHashedTest,
    testing::Values(CopyCase{"Empty", 0, 0, nullptr, true},
                    CopyCase{"Small", 118, 118, nullptr, true},
                    CopyCase{"PiecesAndATail", 2 * kPiece + 4099, 2 * kPiece + 4099, nullptr, true},
                    CopyCase{"OnlyTheBytesAskedFor", kPiece + 10, kPiece + 3, nullptr, true},
                    CopyCase{"SourceShorterThanAsked", kPiece + 10, kPiece + 11, nullptr, false},
                    // The source on another file system than the copy.
                    CopyCase{"FromAnotherFileSystem", kPiece + 77, kPiece + 77, "/dev/shm", true},
                    CopyCase{"ShorterOnAnotherFileSystem", 500, 501, "/dev/shm", false}),
    test::CaseName());

TEST(CopyHashedFailureTest, ASourceThatCannotBeReadGivesNothing) {
  test::TempDir dir;
  test::WriteFile(dir / "source", "bytes");
  int fifo[2];
  ASSERT_EQ(pipe(fifo), 0);
  ASSERT_EQ(write(fifo[1], "bytes", 5), 5);
  const int writeOnly = open((dir / "source").c_str(), O_WRONLY | O_CLOEXEC);
  for (const int in : {writeOnly, fifo[0]}) {
    const std::string copy = dir / ("copy" + std::to_string(in));
    const int out = OpenCopy(copy);
    EXPECT_FALSE(CopyHashed(in, out, 5).has_value()) << in;
    close(out);
  }
  close(writeOnly);
  close(fifo[0]);
  close(fifo[1]);
}

TEST(CopyHashedFailureTest, ACopyThatCannotBeWrittenGivesNothing) {
  test::TempDir dir;
  test::WriteFile(dir / "source", Pattern(kPiece + 5));
  test::WriteFile(dir / "copy", "");
  const int in = open((dir / "source").c_str(), O_RDONLY | O_CLOEXEC);
  const int readOnly = open((dir / "copy").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(in, 0);
  ASSERT_GE(readOnly, 0);
  EXPECT_FALSE(CopyHashed(in, readOnly, kPiece + 5).has_value());
  close(in);
  close(readOnly);
}

// --- The open file on the socket ----------------------------------------------------

class DescriptorPassingTest : public testing::Test {
 protected:
  DescriptorPassingTest() {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_), 0);
  }
  ~DescriptorPassingTest() override {
    close(ends_[0]);
    close(ends_[1]);
  }
  int ends_[2];
};

TEST_F(DescriptorPassingTest, TheLineComesWithTheFileAndNothingAfterItIsTaken) {
  test::TempDir dir;
  test::WriteFile(dir / "file", "contents");
  const int fd = open((dir / "file").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_TRUE(SendLineWithDescriptor(ends_[0], "OPEN\n", fd));
  close(fd);
  ASSERT_EQ(write(ends_[0], "next\n", 5), 5);

  const auto received = ReceiveLineWithDescriptor(ends_[1], 1000, 100);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->line, "OPEN");
  ASSERT_GE(received->fd, 0);
  char bytes[16] = {};
  EXPECT_EQ(pread(received->fd, bytes, sizeof bytes, 0), 8);
  EXPECT_STREQ(bytes, "contents");
  EXPECT_NE(fcntl(received->fd, F_GETFD) & FD_CLOEXEC, 0) << "a started installer inherits nothing";
  close(received->fd);

  const auto next = ReceiveLineWithDescriptor(ends_[1], 1000, 100);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->line, "next");
  EXPECT_EQ(next->fd, -1);
}

TEST_F(DescriptorPassingTest, TwoFilesWithOneLineAreRefused) {
  int extra[2];
  ASSERT_EQ(pipe(extra), 0);
  // Two descriptors in one message.
  union {
    char buffer[CMSG_SPACE(2 * sizeof(int))];
    cmsghdr align;
  } control{};
  char line[] = "OPEN\n";
  iovec data{line, 5};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control.buffer;
  message.msg_controllen = sizeof control.buffer;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(2 * sizeof(int));
  std::memcpy(CMSG_DATA(header), extra, sizeof extra);
  ASSERT_EQ(sendmsg(ends_[0], &message, 0), 5);
  close(extra[0]);

  EXPECT_FALSE(ReceiveLineWithDescriptor(ends_[1], 1000, 100).has_value());
  // Every copy of the pipe's read end is closed again: its writer sees no reader.
  signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(write(extra[1], "x", 1), -1);
  close(extra[1]);
}

TEST_F(DescriptorPassingTest, ALineTooLongSilenceOrNoSocketGivesNothing) {
  ASSERT_EQ(write(ends_[0], std::string(200, 'a').c_str(), 200), 200);
  EXPECT_FALSE(ReceiveLineWithDescriptor(ends_[1], 1000, 100).has_value()) << "too long";
  int other[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, other), 0);
  EXPECT_FALSE(ReceiveLineWithDescriptor(other[1], 50, 100).has_value()) << "silence";
  close(other[0]);
  close(other[1]);
  int plain[2];
  ASSERT_EQ(pipe(plain), 0);
  ASSERT_EQ(write(plain[1], "OPEN\n", 5), 5);
  EXPECT_FALSE(ReceiveLineWithDescriptor(plain[0], 1000, 100).has_value()) << "a pipe";
  close(plain[0]);
  close(plain[1]);
}

// --- The root copy's request, answered by a hostile caller --------------------------

constexpr uint64_t kLimit = 1 << 20;

// Runs RequestCallerFile in a child that has the channel as its standard input and
// output, as a root copy has; `answer` plays the caller on the other end. True when the
// child received a file; its copy is written to `copy`.
bool RequestAnsweredBy(const std::function<void(int channel)>& answer, const std::string& copy) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], 0);
    dup2(ends[1], 1);
    OpenCallerChannel();
    const int out = OpenCopy(copy);
    const auto received = RequestCallerFile("installer.exe", kLimit, AfterHandOver::Keep, out);
    _exit(received && received->size == static_cast<uint64_t>(lseek(out, 0, SEEK_END)) ? 0 : 1);
  }
  close(ends[1]);
  char request[64] = {};
  const ssize_t n = read(ends[0], request, sizeof request - 1);
  EXPECT_EQ(std::string(request, n > 0 ? static_cast<size_t>(n) : 0),
            "FILE " + std::to_string(kLimit) + " installer.exe\n");
  answer(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  close(ends[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class CallerAnswerTest : public testing::Test {
 protected:
  // Hands `path` over, opened with `flags`, after `prepare` had it.
  std::function<void(int)> HandOver(const std::string& path, int flags,
                                    const std::function<void(int)>& prepare = {}) {
    return [path, flags, prepare](int channel) {
      const int fd = open(path.c_str(), flags | O_CLOEXEC);
      ASSERT_GE(fd, 0) << path;
      if (prepare) prepare(fd);
      SendLineWithDescriptor(channel, "OPEN\n", fd);
      close(fd);
    };
  }
  test::TempDir dir_;
};

TEST_F(CallerAnswerTest, AFileHandedOverIsCopiedWhereverTheCallerMovedItsPosition) {
  const std::string bytes = Pattern(300000);
  test::WriteFile(dir_ / "installer.exe", bytes);
  const auto moveToTheMiddle = [](int fd) { lseek(fd, 150000, SEEK_SET); };
  EXPECT_TRUE(RequestAnsweredBy(HandOver(dir_ / "installer.exe", O_RDONLY, moveToTheMiddle),
                                dir_ / "copy"));
  EXPECT_EQ(test::ReadFile(dir_ / "copy"), bytes);
}

TEST_F(CallerAnswerTest, WhatIsNoRegularFileWithinTheLimitIsRefusedWithoutWaiting) {
  test::WriteFile(dir_ / "large", Pattern(kLimit + 1));
  test::WriteFile(dir_ / "small", "bytes");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  mkdir((dir_ / "folder").c_str(), 0700);
  const std::vector<std::pair<std::string, std::function<void(int)>>> answers = {
      {"over the limit", HandOver(dir_ / "large", O_RDONLY)},
      {"a FIFO", HandOver(dir_ / "fifo", O_RDONLY | O_NONBLOCK)},
      {"a folder", HandOver(dir_ / "folder", O_RDONLY | O_DIRECTORY)},
      {"a path only", HandOver(dir_ / "small", O_PATH)},
      {"no file attached", [](int channel) { ASSERT_EQ(write(channel, "OPEN\n", 5), 5); }},
      {"a refusal", [](int channel) { ASSERT_EQ(write(channel, "-\n", 2), 2); }},
      {"bytes instead of a file", [](int channel) { ASSERT_EQ(write(channel, "5\nbytes", 7), 7); }},
  };
  for (size_t i = 0; i < answers.size(); ++i) {
    const std::string copy = dir_ / ("copy" + std::to_string(i));
    EXPECT_FALSE(RequestAnsweredBy(answers[i].second, copy)) << answers[i].first;
  }
}

// --- The root copy's messages once the caller is gone ------------------------------

// The caller hung up: a message the root copy still has for the user goes to standard
// error (the user's, through pkexec) instead of nowhere, and the run counts as broken
// off, since it could not tell the user what it did.
TEST(CallerMessageTest, AMessageForAGoneCallerGoesToStandardErrorAndBreaksTheRun) {
  test::TempDir dir;
  const std::string errors = dir / "errors";
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  close(ends[0]);  // the caller is gone before the copy speaks
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGPIPE, SIG_IGN);
    const int error = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(error, 2);
    dup2(ends[1], 0);
    dup2(ends[1], 1);
    OpenCallerChannel();
    const bool brokenBefore = CallerChannelBroken();
    SendCallerMessage(u"Orvanel was registered.", u"Orvanel", ui::MessageIcon::Information);
    SendCallerMessage(u"Nothing was changed.\n\nWhy.", u"Orvanel", ui::MessageIcon::Error);
    _exit(!brokenBefore && CallerChannelBroken() ? 0 : 1);
  }
  close(ends[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run is not broken off";
  EXPECT_EQ(test::ReadFile(errors),
            "orvanel: Orvanel: Orvanel was registered.\n"
            "orvanel: Orvanel: Nothing was changed. Why.\n");
}

}  // namespace
}  // namespace orvanel::platform::posix
