/*
 * Runs a program in a forked child and waits for it with wait4, so the wall time spans fork to
 * reaping and the peak resident size is read from the child's own resource usage.
 */
#include "MeasuredRun.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace orvanel::bench {

MeasuredRun RunMeasured(const std::vector<std::string>& argv,
                        const std::function<void()>& prepareChild) {
  // The child would otherwise write again what this process has not yet written.
  std::fflush(stdout);
  std::fflush(stderr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (prepareChild) prepareChild();
    std::vector<char*> args;
    for (const auto& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  MeasuredRun run;
  int status = 0;
  rusage usage{};
  // If fork fails or wait4 does not return this child, the run keeps its defaults: zero seconds,
  // zero peak and exit code -1.
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKilobytes = usage.ru_maxrss;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace orvanel::bench
