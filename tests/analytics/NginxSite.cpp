/*
 * Runs Debian's nginx for a test under its own prefix folder, on a loopback port found free just
 * before. It writes a configuration here that includes the publisher's analytics configuration.
 * The constructor makes the prefix's folders and calls Start up to three times. Start writes the
 * configuration, forks nginx in the foreground and polls until the port accepts connections, and
 * only then sets pid_. The destructor stops that process, first with QUIT and then by force.
 */
#include "NginxSite.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestSupport.h"

namespace orvanel::test {
namespace {

constexpr char kNginx[] = "/usr/sbin/nginx";

// A loopback port that nothing listens on right now.
int FreePort() {
  // Binding to port zero lets the kernel pick an unused port, which getsockname then reads back; 0
  // is returned when any step fails.
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  // Closing frees the port for nginx to bind, which leaves the race that the constructor retries.
  if (probe >= 0) close(probe);
  return port;
}

// A connection accepted on loopback means something is listening on that port, which Start takes
// as nginx being up.
bool Accepts(int port) {
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool accepted =
      client >= 0 && connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (client >= 0) close(client);
  return accepted;
}

}  // namespace

NginxSite::NginxSite(const std::string& prefix) : prefix_(prefix) {
  if (access(kNginx, X_OK) != 0) {
    ADD_FAILURE() << kNginx << " is missing: install Debian's nginx (scripts/install-deps.sh)";
    return;
  }
  mkdir(prefix_.c_str(), 0755);
  mkdir((prefix_ + "/logs").c_str(), 0755);
  mkdir((prefix_ + "/temp").c_str(), 0755);
  // Another process may take the port between the probe and nginx's bind: try again then.
  for (int attempt = 0; attempt < 3 && !Started(); ++attempt) {
    if (Start()) return;
  }
  ADD_FAILURE() << "nginx did not start:\n" << ReadFile(ErrorLog());
}

bool NginxSite::Start() {
  port_ = FreePort();
  const std::string publisher = std::string(ORVANEL_SOURCE_DIR) + "/publisher/nginx";
  const std::string temp = prefix_ + "/temp";
  // With daemon off, nginx stays in the forked process, so pid is its master process; the pid file
  // and every temp path stay under the prefix.
  WriteFile(prefix_ + "/nginx.conf",
            "daemon off;\n"
            "worker_processes 1;\n"
            "pid " + prefix_ + "/nginx.pid;\n"
            "error_log " + ErrorLog() + " info;\n"
            "events { worker_connections 64; }\n"
            "http {\n"
            "  access_log off;\n"
            "  client_body_temp_path " + temp + "; proxy_temp_path " + temp + ";\n"
            "  fastcgi_temp_path " + temp + "; uwsgi_temp_path " + temp + "; scgi_temp_path " + temp + ";\n"
            "  include " + publisher + "/analytics-http.conf;\n"
            "  server {\n"
            "    listen 127.0.0.1:" + std::to_string(port_) + ";\n"
            "    include " + publisher + "/analytics-server.conf;\n"
            "  }\n"
            "}\n");
  const pid_t pid = fork();
  if (pid == 0) {
    // -e sends what nginx logs before it has read its configuration to the same error log.
    execl(kNginx, kNginx, "-p", prefix_.c_str(), "-c", (prefix_ + "/nginx.conf").c_str(), "-e",
          ErrorLog().c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails; the parent's waitpid then sees the exit, and Start returns
    // false.
    _exit(127);
  }
  if (pid < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;  // it gave up, e.g. port taken
    if (Accepts(port_)) {
      pid_ = pid;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // After ten seconds without a listener, the child is killed and reaped so that no process is
  // left running.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return false;
}

NginxSite::~NginxSite() {
  if (pid_ <= 0) return;
  // QUIT lets the workers finish their requests and write their log lines.
  kill(pid_, SIGQUIT);
  int status = 0;
  // Polls up to 250 times at 20 ms, five seconds in all, for the master to exit after QUIT.
  for (int i = 0; i < 250 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Once the process has been reaped, waitpid returns -1 rather than 0, so only a process still
  // running is killed.
  if (waitpid(pid_, &status, WNOHANG) == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
}

}  // namespace orvanel::test
