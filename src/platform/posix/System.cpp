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
#include "platform/posix/Folders.h"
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

}  // namespace

Text ExecutablePath() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return Text();
  path.resize(static_cast<size_t>(n));
  return Utf8ToWide(path);
}

// A root copy started for a user works in its own protected folder; what it needs of
// the user's data folder comes over the channel from the user's process.
Text ApplicationDataFolder() {
  if (IsElevatedCopy()) return Utf8ToWide(posix::ProtectedRunFolder());
  return Utf8ToWide(DataHome());
}

char16_t PathSeparator() { return u'/'; }

bool EnsureFolder(const Text& path) {
  // The data folder holds the user's ignore list and downloads: the user's alone.
  return posix::MakeFolders(WideToUtf8(path), 0700, [](const std::string&) {}) == 0;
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
    arguments.push_back(Utf8ToWide(all.substr(start, end - start)));
    start = end + 1;
  }
  return arguments;
}

// pkexec starts the copy as root with a clean environment, after the administrator
// approved our own action for this program. The copy takes nothing else from here: it
// asks for what it needs over the channel, and this process shows its messages.
void StartElevated(const Text& program, const Text& parameters) {
  std::vector<std::string> argv = {kPkexec, WideToUtf8(program)};
  if (!parameters.empty()) argv.push_back(WideToUtf8(parameters));
  posix::RunElevatedCopy(argv, WideToUtf8(ProcessDataFolder()));
}

// The browser opener runs as the user, so the user's own PATH may choose it; only its
// absolute folders count.
bool OpenUrlInBrowser(const Text& url) {
  const auto opener = posix::FindOnPath("xdg-open");
  return opener && posix::StartDetached({*opener, WideToUtf8(url)}, posix::ChildInput::Detach);
}

}  // namespace orvanel::platform
