/*
 * Forks a child that runs a test body, optionally as another user id, and reports its exit status,
 * or -1 when a signal ended it.
 */
#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace orvanel::test {

pid_t StartChild(const std::function<int()>& body, std::optional<uid_t> user) {
  // Flushed first so output still buffered is not written again by the child.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The group goes first: once the user id is dropped, the process may no longer change it.
    if (user && (setgid(*user) != 0 || setuid(*user) != 0)) _exit(126);
    const int status = body();
    std::fflush(nullptr);
    _exit(status);
  }
  return child;
}

int WaitChild(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace orvanel::test
