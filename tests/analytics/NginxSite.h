// Debian's nginx serving the analytics endpoint from the publisher's two configuration
// files (publisher/nginx/), included by a minimal configuration of the test's own, as
// the test's own process on a loopback port. Fails the test loudly when nginx is not
// installed or does not start.
#pragma once

#include <sys/types.h>

#include <string>

namespace orvanel::test {

class NginxSite {
 public:
  // `prefix` is an empty folder for nginx's configuration, logs and temporary files.
  explicit NginxSite(const std::string& prefix);
  ~NginxSite();  // stops the server and waits for it
  NginxSite(const NginxSite&) = delete;
  NginxSite& operator=(const NginxSite&) = delete;

  bool Started() const { return pid_ > 0; }
  // "http://127.0.0.1:<port>", no trailing slash.
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string AnalyticsLog() const { return prefix_ + "/logs/analytics.log"; }
  std::string ErrorLog() const { return prefix_ + "/logs/error.log"; }

 private:
  bool Start();
  std::string prefix_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace orvanel::test
