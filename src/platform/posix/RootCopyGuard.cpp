#include "platform/posix/RootCopyGuard.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "platform/posix/ProtectedFolder.h"

namespace orvanel::platform::posix {
namespace {

sigset_t EndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGALRM}) sigaddset(&signals, signal);
  return signals;
}

}  // namespace

void GuardRootCopy() {
  // pkexec started the copy in the caller's process group: its own session has no
  // controlling terminal, and the caller's keys and hang-ups reach it no more.
  setsid();
  // Should it still share the caller's terminal (a caller that made it a process group
  // leader first), the terminal's stop keys stop it no more.
  for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) signal(stop, SIG_IGN);
  const sigset_t signals = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  try {
    std::thread([signals] {
      int signal = 0;
      while (sigwait(&signals, &signal) != 0) {
      }
      // The folder is renamed out of the run's way and removed; the run ends here.
      RemoveProtectedRunFolder();
      _exit(128 + signal);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the signals end the copy as they would have, and the next
    // root copy removes its folder.
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  }
}

}  // namespace orvanel::platform::posix
