// Process and user facts natively: /proc for the program and its arguments,
// the XDG data folder, effective user 0 as administrator, pkexec for elevation.
// pkexec is started by its fixed path, never looked up on PATH.
#include "platform/System.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/DataFolder.h"
#include "platform/SystemSettings.h"
#include "platform/posix/ElevationChannel.h"
#include "platform/posix/folders/Folders.h"
#include "platform/posix/ProtectedFolder.h"
#include "platform/posix/Spawn.h"

namespace orvanel::platform {
namespace {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "/";
}

std::string DataHome() {
  if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && dataHome[0] == '/')
    return dataHome;
  return HomeFolder() + "/.local/share";
}

constexpr char kPkexec[] = "/usr/bin/pkexec";
// What pkexec ends with when the request was dismissed, and when it was refused or could
// not be authenticated (also when polkit does not know the action).
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;

}  // namespace

Text ExecutablePath() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return Text();
  path.resize(static_cast<size_t>(n));
  return PathFromBytes(path);
}

// A root copy started for a user works in its own protected folder; what it needs of
// the user's data folder comes over the channel from the user's process.
Text RoamingApplicationDataFolder() {
  if (IsElevatedCopy()) return PathFromBytes(posix::ProtectedRunFolder());
  return PathFromBytes(DataHome());
}

char16_t PathSeparator() { return u'/'; }

bool EnsureFolder(const Text& path) {
  // The data folder holds the user's ignore list and downloads: the user's alone.
  return posix::MakeFolders(PathBytes(path), 0700, [](const std::string&) {}) == 0;
}

bool IsAdministrator() { return geteuid() == 0; }

std::vector<Text> CommandLineArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<Text> arguments;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(PathFromBytes(all.substr(start, end - start)));
    start = end + 1;
  }
  return arguments;
}

// pkexec starts the copy as root with a clean environment, after the administrator
// approved our own action for this program. The copy takes nothing else from here: it
// asks for what it needs over the channel, and this process shows its messages. pkexec's
// own words stay on standard error; its status decides what the caller is told.
void StartElevated(const Text& program, const Text& parameters) {
  if (access(kPkexec, X_OK) != 0) throw ElevationError(ElevationFailure::Unavailable, -1);
  std::vector<std::string> argv = {kPkexec, PathBytes(program)};
  if (!parameters.empty()) argv.push_back(PathBytes(parameters));
  const auto end = posix::RunElevatedCopy(argv, PathBytes(StoredDataFolderPath()));
  const int status = end.status;
  if (status == 0) return;
  if (status < 0) throw ElevationError(ElevationFailure::Unavailable, status);
  // A copy that explained its own failure needs no second word from here.
  if (end.showedError) throw ElevationError(ElevationFailure::CopyFailed, status, true);
  if (status == kPkexecDismissed) throw ElevationError(ElevationFailure::Dismissed, status);
  if (status == kPkexecNotAuthorized) throw ElevationError(ElevationFailure::NotAuthorized, status);
  throw ElevationError(ElevationFailure::CopyFailed, status);
}

// The browser opener runs as the user, so the user's own PATH may choose it; only its
// absolute folders count.
bool OpenUrlInBrowser(const Text& url) {
  const auto opener = posix::FindOnPath("xdg-open");
  return opener && posix::StartDetached({*opener, WideToUtf8(url)}, posix::ChildInput::Detach);
}

}  // namespace orvanel::platform
