/*
 * Both functions create the copy through MakeCopy: a new file opened exclusively, filled by a
 * callback, then closed. When anything fails, the partly made copy is unlinked and errno is left
 * holding the first cause.
 */
#include "platform/posix/CallerFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/HashedCopy.h"

namespace orvanel::platform::posix {
namespace {

// O_EXCL together with O_NOFOLLOW fails when anything is already at the path, a symlink included,
// so no file prepared in advance is ever written through.
int CreateCopy(const std::string& copy) {
  return open(copy.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

template <typename Fill>
std::optional<ReceivedFile> MakeCopy(const std::string& copy, Fill fill) {
  const int fd = CreateCopy(copy);
  if (fd < 0) return std::nullopt;
  std::optional<ReceivedFile> received = fill(fd);
  // errno is saved before close can overwrite it. A failed close turns a filled copy into a
  // failure, and the close error becomes the reason.
  int error = errno;
  if (close(fd) != 0 && received) {
    received.reset();
    error = errno;
  }
  if (!received) unlink(copy.c_str());
  errno = error;  // why nothing came
  return received;
}

}  // namespace

std::optional<ReceivedFile> FetchCallerFile(const std::string& name, uint64_t maxBytes,
                                            AfterHandOver after, const std::string& copy) {
  return MakeCopy(copy, [&](int fd) { return RequestCallerFile(name, maxBytes, after, fd); });
}

std::optional<ReceivedFile> CopyOwnFile(const std::string& source, uint64_t maxBytes,
                                        const std::string& copy) {
  // O_NONBLOCK stops a FIFO from blocking the open; the S_ISREG check below then refuses it.
  const int in = open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat info {};
  if (in < 0 || fstat(in, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<uint64_t>(info.st_size) > maxBytes) {
    if (in >= 0) close(in);
    return std::nullopt;
  }
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  auto received = MakeCopy(copy, [&](int fd) -> std::optional<ReceivedFile> {
    const auto sha256 = CopyHashed(in, fd, size);
    if (!sha256) return std::nullopt;
    return ReceivedFile{size, *sha256};
  });
  close(in);
  // The source is removed only once the whole copy has succeeded, so a failed copy leaves the
  // source in place.
  if (received) unlink(source.c_str());
  return received;
}

}  // namespace orvanel::platform::posix
