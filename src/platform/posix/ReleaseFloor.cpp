// Natively the record is a root-owned file of one line, "<major>.<minor>", in the state
// folder that only root writes; it is replaced whole (written beside it, then renamed).
#include "platform/ReleaseFloor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace orvanel::platform {
namespace {

constexpr char kStateFolder[] = "/var/lib/orvanel";
constexpr char kRecord[] = "/var/lib/orvanel/highest-release";
// The read buffer is one byte longer, so a record longer than this is noticed and refused rather
// than cut short.
constexpr size_t kMaxRecordBytes = 32;

// Root's, and nobody else may write it.
bool RootsAlone(const struct stat& info) {
  return info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool StateFolderIsRootsAlone() {
  struct stat info {};
  // lstat, so a symbolic link standing in for the folder fails the S_ISDIR test.
  return lstat(kStateFolder, &info) == 0 && S_ISDIR(info.st_mode) && RootsAlone(info);
}

// Digits only, no sign or blank, at most nine of them.
std::optional<int32_t> ParseNumber(const std::string& digits) {
  // Nine digits keep the value at most 999,999,999, below the int32_t limit, so the loop cannot
  // overflow.
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  int32_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<ReleaseNumber> ParseRecord(std::string text) {
  // Only one trailing newline is dropped: "4.12\n" gives 4 and 12, while "4.12.1" fails because
  // "12.1" holds a dot.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const size_t dot = text.find('.');
  if (dot == std::string::npos) return std::nullopt;
  const auto major = ParseNumber(text.substr(0, dot));
  const auto minor = ParseNumber(text.substr(dot + 1));
  if (!major || !minor) return std::nullopt;
  return ReleaseNumber{*major, *minor};
}

// Major decides first: 5.0 is above 4.99.
bool IsAbove(ReleaseNumber a, ReleaseNumber b) {
  return a.major > b.major || (a.major == b.major && a.minor > b.minor);
}

}  // namespace

std::optional<ReleaseNumber> HighestSeenRelease() {
  if (!StateFolderIsRootsAlone()) return std::nullopt;
  // O_NOFOLLOW refuses a link, and O_NONBLOCK keeps a FIFO from blocking the open before S_ISREG
  // rejects it.
  const int fd = open(kRecord, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::string text(kMaxRecordBytes + 1, '\0');
  ssize_t n = -1;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && RootsAlone(info)) {
    // One read, repeated only on EINTR; n stays -1 when the file fails the checks.
    while ((n = read(fd, text.data(), text.size())) < 0 && errno == EINTR) {
    }
  }
  close(fd);
  // A read of 33 bytes means the file exceeds the limit.
  if (n < 0 || static_cast<size_t>(n) > kMaxRecordBytes) return std::nullopt;
  text.resize(static_cast<size_t>(n));
  return ParseRecord(text);
}

bool RecordSeenRelease(ReleaseNumber release) {
  if (geteuid() != 0) return false;
  if (mkdir(kStateFolder, 0755) != 0 && errno != EEXIST) return false;
  if (!StateFolderIsRootsAlone()) return false;
  // An equal or lower release leaves the file untouched and still counts as recorded.
  if (const auto recorded = HighestSeenRelease(); recorded && !IsAbove(release, *recorded))
    return true;
  const std::string text =
      std::to_string(release.major) + "." + std::to_string(release.minor) + "\n";
  std::string temporary = std::string(kRecord) + ".XXXXXX";
  // The temporary is in the same folder, so the rename replaces the record whole.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = fchmod(fd, 0644) == 0 &&
                       write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       fsync(fd) == 0;
  if (close(fd) != 0 || !written || rename(temporary.c_str(), kRecord) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace orvanel::platform
