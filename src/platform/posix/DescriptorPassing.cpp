#include "platform/posix/DescriptorPassing.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvanel::platform::posix {
namespace {

// Room for one descriptor: a sender that attaches more has the rest closed by the
// kernel, and the answer counts as broken (MSG_CTRUNC).
union OneDescriptor {
  char buffer[CMSG_SPACE(sizeof(int))];
  cmsghdr align;
};

bool WaitReadable(int fd, int waitMs) {
  pollfd ready{fd, POLLIN, 0};
  int polled;
  while ((polled = poll(&ready, 1, waitMs)) < 0 && errno == EINTR) {
  }
  return polled > 0;
}

// The descriptors a message carried, each closed unless it is the only one.
bool TakeDescriptors(msghdr& message, int& kept) {
  bool single = (message.msg_flags & MSG_CTRUNC) == 0;
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
    const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
      if (kept < 0 && single) {
        kept = fd;
      } else {
        close(fd);
        single = false;
      }
    }
  }
  return single;
}

}  // namespace

bool SendLineWithDescriptor(int socket, const std::string& line, int fd) {
  OneDescriptor control{};
  iovec data{const_cast<char*>(line.data()), line.size()};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control.buffer;
  message.msg_controllen = sizeof control.buffer;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
  ssize_t sent;
  while ((sent = sendmsg(socket, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
  }
  return sent == static_cast<ssize_t>(line.size());
}

std::optional<LineWithDescriptor> ReceiveLineWithDescriptor(int socket, int waitMs,
                                                            size_t maxBytes) {
  LineWithDescriptor received;
  bool single = true;
  // A byte at a time, so that nothing after the line is taken from the socket.
  while (received.line.size() <= maxBytes) {
    if (!WaitReadable(socket, waitMs)) break;
    char c;
    OneDescriptor control{};
    iovec data{&c, 1};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control.buffer;
    message.msg_controllen = sizeof control.buffer;
    ssize_t n;
    while ((n = recvmsg(socket, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (n != 1) break;
    single = TakeDescriptors(message, received.fd) && single;
    if (c == '\n') {
      if (single) return received;
      break;
    }
    received.line.push_back(c);
  }
  if (received.fd >= 0) close(received.fd);
  return std::nullopt;
}

}  // namespace orvanel::platform::posix
