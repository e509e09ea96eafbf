// A caller of the root copy as a hostile user writes one: it starts
// `/usr/bin/pkexec <program> <switch>` itself with a local socket on the root copy's
// standard input and output, and answers the root copy's requests its own way: every
// file asked for is handed over from <folder> whatever its size, and before each answer
// it says "hostile-caller: asked <request>" on its terminal (standard error) and waits
// for a line there. The test at the other end of the terminal answers, or strikes
// (^C, ^\, a hang-up). With "first" it ends right after its first answer. The root
// copy's messages it prints as "hostile-caller: message <line>". It ends when the
// channel does, with 0, without waiting for the root copy to end.
//
//   hostile-caller pause|first <folder> <program> <switch>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/posix/DescriptorPassing.h"

namespace {

bool ReadLine(int fd, std::string& line) {
  line.clear();
  char c;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n') return true;
    line.push_back(c);
  }
  return false;
}

void Say(const std::string& text) {
  const std::string line = "hostile-caller: " + text + "\n";
  (void)!write(2, line.data(), line.size());
}

// "FILE <max> <name>" or "TAKE <max> <name>": the name, whatever the limit.
std::string RequestedName(const std::string& request) {
  const size_t space = request.find(' ', 5);
  return space == std::string::npos ? "" : request.substr(space + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string mode = argv[1];
  const std::string folder = argv[2];
  int channel[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return 2;
  const pid_t child = fork();
  if (child == 0) {
    dup2(channel[1], 0);
    dup2(channel[1], 1);
    execl("/usr/bin/pkexec", "pkexec", argv[3], argv[4], static_cast<char*>(nullptr));
    _exit(127);
  }
  close(channel[1]);
  signal(SIGPIPE, SIG_IGN);
  std::string request;
  while (ReadLine(channel[0], request)) {
    if (request.rfind("MSG ", 0) == 0) {
      Say("message " + request.substr(4));
      continue;
    }
    Say("asked " + request);
    std::string go;
    if (!ReadLine(0, go)) return 3;
    const int fd = open((folder + "/" + RequestedName(request)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      (void)!write(channel[0], "-\n", 2);
    } else {
      orvanel::platform::posix::SendLineWithDescriptor(channel[0], "OPEN\n", fd);
      close(fd);
    }
    if (mode == "first") return 0;
  }
  Say("channel closed");
  return 0;
}
