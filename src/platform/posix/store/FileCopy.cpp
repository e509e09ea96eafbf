#include "platform/posix/store/FileCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvanel::platform::posix {
namespace {

// The rest of the file by read and write, where the kernel cannot copy between the two.
bool CopyByReading(int in, int out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t written = write(out, buffer + done, static_cast<size_t>(n - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      done += written;
    }
  }
}

bool CopyContent(int in, int out) {
  for (;;) {
    const ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
      return CopyByReading(in, out);  // both descriptors' offsets stand where the copy stopped
    return false;
  }
}

}  // namespace

bool CopyWholeFile(const std::string& from, const std::string& to, bool mayBeMissing, bool& copied,
                   int& error) {
  copied = false;
  error = 0;
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    if (mayBeMissing && errno == ENOENT) return true;
    error = errno;
    return false;
  }
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool ok = out >= 0 && CopyContent(in, out);
  if (!ok) error = errno;
  close(in);
  if (out >= 0 && close(out) != 0 && ok) {
    error = errno;
    ok = false;
  }
  if (!ok && out >= 0) unlink(to.c_str());
  copied = ok;
  return ok;
}

bool CopyWholeFile(const std::string& from, const std::string& to, bool mayBeMissing, bool& copied,
                   std::string& error) {
  int number = 0;
  if (CopyWholeFile(from, to, mayBeMissing, copied, number)) return true;
  // Which of the two failed: the source when it cannot be opened or read.
  const bool sourceFailed = access(from.c_str(), R_OK) != 0;
  error = (sourceFailed ? from : to) + ": " + std::strerror(number);
  return false;
}

}  // namespace orvanel::platform::posix
