// A stand-in for pkexec that fails where pkexec fails and grants what a test lets it.
// Installed setuid root in place of /usr/bin/pkexec for a test's runs. It records each
// request (one line of its arguments); unless the test's folder holds "grant" it then
// refuses as pkexec does, with pkexec's words on standard error: dismissed (exit 126), or
// with the status the folder's "refuse" file holds (127: not authorized). Granted, it first runs the
// folder's "tamper" script as the calling user (what that user could do while the
// administrator reads the dialog), then does what pkexec does: root in full, a clean
// environment with PKEXEC_UID, no descriptors but the standard three, and the program
// by its absolute path, which must be executable.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void Record(const std::string& folder, int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  line += "\n";
  const int fd = open((folder + "/pkexec.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd >= 0) {
    (void)!write(fd, line.data(), line.size());
    close(fd);
  }
}

// The tamper script runs with the caller's own rights only.
void Tamper(const std::string& folder, uid_t uid, gid_t gid) {
  const std::string script = folder + "/tamper";
  if (!Exists(script)) return;
  const pid_t child = fork();
  if (child == 0) {
    if (setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) _exit(1);
    execl("/bin/sh", "sh", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const char* setting = std::getenv("ORVANEL_TEST_PKEXEC_DIR");
  if (!setting || argc < 2) return 127;
  const std::string folder = setting;
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  Record(folder, argc, argv);
  if (!Exists(folder + "/grant")) {
    int status = 126;
    if (FILE* refuse = std::fopen((folder + "/refuse").c_str(), "r")) {
      if (std::fscanf(refuse, "%d", &status) != 1) status = 126;
      std::fclose(refuse);
    }
    if (status == 126)
      std::fprintf(stderr, "Error executing command as another user: Request dismissed\n");
    else if (status == 127)
      std::fprintf(stderr, "Error executing command as another user: Not authorized\n\n"
                           "This incident has been reported.\n");
    return status;
  }
  Tamper(folder, uid, gid);

  if (setresgid(0, 0, 0) != 0 || setresuid(0, 0, 0) != 0) {
    std::fprintf(stderr, "pkexec stand-in: cannot become root\n");
    return 127;
  }
  const std::string program = argv[1];
  if (program.empty() || program[0] != '/') return 127;
  clearenv();
  setenv("PATH", "/usr/sbin:/usr/bin:/sbin:/bin", 1);
  setenv("HOME", "/root", 1);
  setenv("USER", "root", 1);
  setenv("LOGNAME", "root", 1);
  setenv("SHELL", "/bin/sh", 1);
  setenv("PKEXEC_UID", std::to_string(uid).c_str(), 1);
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  execv(program.c_str(), argv + 1);
  std::fprintf(stderr, "Error executing command as another user: %s\n", program.c_str());
  return 127;
}
