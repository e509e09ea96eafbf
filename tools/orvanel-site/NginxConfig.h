// The nginx configuration that serves the two sites from loopback ports, as an
// unprivileged user, with its pid file, logs and temporary files all in one folder.
#pragma once

#include <string>

namespace orvanel::site {

struct ServerSettings {
  std::string infoRoot;      // the info site's folder
  std::string downloadRoot;  // the download site's folder (the release's, for a release)
  std::string serverFolder;  // nginx's prefix: nginx.conf, nginx.pid, logs/, temp/
  std::string analyticsFolder;  // analytics-http.conf and analytics-server.conf
  int infoPort = 0;
  int downloadPort = 0;
};

// Fills `templatePath` into serverFolder/nginx.conf, making the folder's logs/ and temp/.
// The language map comes from the info site's i18n/ folders. False with `error` set when
// a path holds characters the configuration cannot carry, a port is not 1 to 65535, or
// a file cannot be written.
bool WriteNginxConfig(const ServerSettings& settings, const std::string& templatePath,
                      std::string& error);

}  // namespace orvanel::site
