/*
 * Holds the test helpers. TempDir and ScopedEnv tie a temporary folder and an environment variable
 * to a scope, and small functions read, write and find files and built programs. Run resolves the
 * program and builds the child's arguments and environment before forking. The child is optionally
 * put on a terminal, into a private mount namespace with bind mounts, and under another user. The
 * parent feeds standard input and collects standard output and error in a poll loop until both
 * outputs close or the deadline passes, then reaps the child. Exit codes 124 to 127 tell which
 * step of the child's setup failed.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// ChildEnvironment copies this process's whole environment through this.
extern char** environ;

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvanel::test {

TempDir::TempDir() {
  char pattern[] = "/tmp/orvanel-test-XXXXXX";
  // mkdtemp replaces the X's in place, so afterwards the pattern holds the created path.
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value) : name_(name) {
  // The old value is kept so the destructor can restore it, or unset the variable if it was not
  // set before.
  if (const char* old = getenv(name.c_str())) old_ = old;
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> TemporaryFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error overload, a folder that cannot be read gives an empty list instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename();
    if (name.rfind("tmp_file", 0) == 0) names.push_back(name);
  }
  return names;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // One check after writing catches both a failed open and a failed write.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string BuildDir() {
  const char* dir = getenv("ORVANEL_BUILD_DIR");
  if (!dir) throw std::runtime_error("ORVANEL_BUILD_DIR is not set (run the tests through ctest)");
  return dir;
}

std::string ProgramPath(const std::string& name) {
  const std::string direct = BuildDir() + "/" + name;
  // The empty entry tries the build folder itself first. The first executable candidate wins; if
  // none is executable, the build-folder path is returned anyway.
  for (const char* sub : {"", "/src/app", "/tools", "/src/printer_tool"}) {
    const std::string candidate = BuildDir() + sub + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return direct;
}

namespace {

void DrainInto(int fd, std::string& sink, bool& open) {
  char buffer[65536];
  // Each call does one read. End of file, or any error other than EINTR or EAGAIN, marks the
  // stream closed, and the poll loop then stops watching it.
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0)
    sink.append(buffer, static_cast<size_t>(n));
  else if (n == 0 || (errno != EINTR && errno != EAGAIN))
    open = false;
}

// Everything the child needs is prepared before the fork: a test process may run
// server threads, and after a fork only async-signal-safe calls are sound.
std::vector<std::string> ChildEnvironment(const RunOptions& options) {
  // A map keeps one entry per name and sorts the result. unsetEnv is applied before env, so a name
  // listed in both ends up set.
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string setting = *entry;
    const size_t equals = setting.find('=');
    if (equals != std::string::npos) variables[setting.substr(0, equals)] = setting.substr(equals + 1);
  }
  for (const auto& name : options.unsetEnv) variables.erase(name);
  for (const auto& [name, value] : options.env) variables[name] = value;
  std::vector<std::string> settings;
  for (const auto& [name, value] : variables) settings.push_back(name + "=" + value);
  return settings;
}

std::string ResolveProgram(const std::string& program) {
  // A name with a slash is used as given. Otherwise it is searched in this process's PATH, not the
  // child's. A name that is not found is returned unchanged, so execve fails and the child exits
  // 127.
  if (program.find('/') != std::string::npos) return program;
  const char* path = getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return program;
}

}  // namespace

RunResult Run(const std::vector<std::string>& argv, const RunOptions& options) {
  const std::string program = ResolveProgram(argv.at(0));
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::vector<std::string> settings = ChildEnvironment(options);
  std::vector<char*> environment;
  for (const auto& s : settings) environment.push_back(const_cast<char*>(s.c_str()));
  environment.push_back(nullptr);

  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (options.terminal) {
      // The first terminal a session leader opens becomes its controlling terminal.
      const int terminal = setsid() < 0 ? -1 : open(options.terminal->c_str(), O_RDWR);
      // Exit 124 means the session or the terminal could not be set up.
      if (terminal < 0) _exit(124);
      for (int fd : {0, 1, 2}) dup2(terminal, fd);
      if (terminal > 2) close(terminal);
    } else {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      // Its own process group lets the deadline's kill(-pid) reach the child and whatever it
      // starts in that group.
      setpgid(0, 0);
    }
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (!options.bindMounts.empty()) {
      // Private propagation keeps the bind mounts inside the child's new namespace. Any mount
      // failure exits 125.
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        _exit(125);
      for (const auto& [source, target] : options.bindMounts) {
        if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(125);
      }
    }
    if (options.runAsUser) {
      // Supplementary groups and the group are changed before the user, because after setuid the
      // process may no longer change them. The one id serves as both uid and gid.
      if (setgroups(0, nullptr) != 0 || setgid(*options.runAsUser) != 0 ||
          setuid(*options.runAsUser) != 0)
        _exit(126);
    }
    execve(program.c_str(), args.data(), environment.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A write to a child that closed its input then fails with an error instead of killing the test
  // process, and that error closes the pipe.
  signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  // With no input, closing at once gives the child end of file. Otherwise the pipe is
  // non-blocking, so a full pipe never stalls the loop.
  if (options.input.empty()) {
    close(in[1]);
    in[1] = -1;
  } else {
    fcntl(in[1], F_SETFL, O_NONBLOCK);
  }
  RunResult result;
  bool outOpen = true, errOpen = true;
  // killAfter replaces timeoutSeconds, and poll then wakes every 5 ms instead of 200, so the kill
  // lands close to its time.
  const auto deadline = std::chrono::steady_clock::now() +
                        (options.killAfter ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 *options.killAfter)
                                           : std::chrono::seconds(options.timeoutSeconds));
  while (outOpen || errOpen) {
    // poll ignores negative descriptors, so closed streams drop out without reshaping the array.
    pollfd fds[3] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0},
                     {in[1], POLLOUT, 0}};
    poll(fds, 3, options.killAfter ? 5 : 200);
    if (fds[0].revents) DrainInto(out[0], result.out, outOpen);
    if (fds[1].revents) DrainInto(err[0], result.err, errOpen);
    // onOutput receives all the text gathered so far each time, not only the new bytes.
    if ((fds[0].revents || fds[1].revents) && options.onOutput)
      options.onOutput(result.out, result.err);
    if (in[1] >= 0 && fds[2].revents) {
      const ssize_t n = write(in[1], options.input.data() + written, options.input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n < 0 || written == options.input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // The whole process group is killed, then the loop ends and the child is reaped.
      kill(-pid, SIGKILL);
      break;
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal, such as the deadline's SIGKILL, reports -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace orvanel::test
