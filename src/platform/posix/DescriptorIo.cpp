/*
 * Retries write, poll and read whenever a signal interrupts them (EINTR), so callers see only real
 * outcomes; ReadSome can first wait on poll for input.
 */
#include "platform/posix/DescriptorIo.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace orvanel::platform::posix {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes also fails, so the loop cannot spin without progress.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

ssize_t ReadSome(int fd, char* data, size_t size, int waitMs) {
  if (waitMs >= 0) {
    pollfd ready{fd, POLLIN, 0};
    int polled;
    while ((polled = poll(&ready, 1, waitMs)) < 0 && errno == EINTR) {
    }
    if (polled <= 0) return -1;
  }
  ssize_t n;
  while ((n = read(fd, data, size)) < 0 && errno == EINTR) {
  }
  return n;
}

}  // namespace orvanel::platform::posix
