/*
 * Runs the system's desktop cache tools over a data folder, so that the desktop sees what
 * registration wrote there. Each run waits for its tool, and a missing or failing tool is reported
 * through Diagnose.
 */
#include "platform/posix/desktop/DesktopCaches.h"

#include <glib.h>
#include <unistd.h>

#include <vector>

#include "platform/Diagnostics.h"

namespace orvanel::platform::posix {
namespace {

// Runs the system's tool (by its fixed path, never from PATH) with a plain environment
// and waits for it; its own output (warnings about other packages' files) is dropped.
bool RunTool(const char* tool, const char* package, const std::string& folder) {
  // A missing tool is reported on every call, not once a run.
  if (access(tool, X_OK) != 0) {
    Diagnose(std::string("the desktop cannot follow the registration: ") + tool +
                     " is missing (install " + package + ")");
    return false;
  }
  std::vector<char*> argv = {const_cast<char*>(tool), const_cast<char*>(folder.c_str()), nullptr};
  // This PATH is the tool's whole environment, so nothing of the caller's environment reaches it.
  char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
  char* envp[] = {path, nullptr};
  gint status = 0;
  GError* error = nullptr;
  bool done = g_spawn_sync(
      nullptr, argv.data(), envp,
      static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL |
                               G_SPAWN_STDIN_FROM_DEV_NULL),
      nullptr, nullptr, nullptr, nullptr, &status, &error);
  // g_spawn_sync succeeds whenever the tool ran; this call turns a nonzero exit or a signal into
  // failure and fills error.
  if (done) done = g_spawn_check_wait_status(status, &error);
  if (!done) {
    Diagnose(std::string("the desktop cannot follow the registration: ") + tool +
                     " " + folder + " failed: " + (error ? error->message : "unknown error"));
  }
  // Only one of the two steps can set error, because the check runs only after a successful spawn,
  // so one free covers both.
  if (error) g_error_free(error);
  return done;
}

}  // namespace

bool RefreshMimeDatabase(const std::string& dataFolder) {
  return RunTool("/usr/bin/update-mime-database", "shared-mime-info", dataFolder + "/mime");
}

bool RefreshDesktopDatabase(const std::string& dataFolder) {
  return RunTool("/usr/bin/update-desktop-database", "desktop-file-utils",
                 dataFolder + "/applications");
}

}  // namespace orvanel::platform::posix
