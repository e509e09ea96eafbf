/*
 * Reads the administrator's settings from a folder whose owner and write bits are checked before
 * any file in it counts. ReadSettingIn picks the file by setting name, and ReadRootFile opens the
 * folder, then the file through that open folder, checks both and reads at most 64 KiB. SayRefused
 * reports each refused path at most once a run; its record is shared by every thread under one
 * mutex.
 */
#include "platform/posix/SettingsFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/Diagnostics.h"
#include "platform/posix/OwnedDescriptor.h"

namespace orvanel::platform::posix {
namespace {

// This cap is applied twice: to the size that fstat reports and to the bytes that read actually
// returns.
constexpr off_t kMaxSettingsFileBytes = 64 * 1024;

// Root owns it and nobody else may write it.
bool OnlyRootCanChange(const struct stat& info) {
  return info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// An administrator who finds a setting ignored learns why, once a run: a folder or file
// that is there but does not count says so; one that is not there is no setting at all.
void SayRefused(const std::string& path, const std::string& why) {
  // Both statics are shared by every caller and thread, and the lock makes the check-and-insert on
  // the set one step.
  static std::mutex mutex;
  static std::set<std::string> told;
  const std::lock_guard<std::mutex> lock(mutex);
  // insert's second is false for a path already told, so a later refusal of the same path stays
  // silent.
  if (told.insert(path).second) Diagnose(path + " is not used: " + why);
}

const char kNotRootsAlone[] = "someone other than root may change it (make it root's, writable by root alone)";

// Why an open that failed refused something that is there; empty when nothing is.
std::string OpenRefusal(int error) {
  if (error == ENOENT) return std::string();
  if (error == ELOOP) return "it is a symbolic link (put the file itself there)";
  return std::strerror(error);
}

std::optional<std::string> ReadRootFile(const std::string& folder, const char* fileName) {
  // O_NOFOLLOW makes a symbolic link at the folder's own path fail with ELOOP, and O_DIRECTORY
  // makes a plain file there fail too.
  const OwnedDescriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!dir.valid()) {
    if (const std::string why = OpenRefusal(errno); !why.empty()) SayRefused(folder, why);
    return std::nullopt;
  }
  // A failed fstat is reported the same way as a folder that someone else may change.
  if (fstat(dir.get(), &info) != 0 || !OnlyRootCanChange(info)) {
    SayRefused(folder, kNotRootsAlone);
    return std::nullopt;
  }
  // path is only used in messages; the open below goes through dir, the folder just checked, not
  // through this string.
  const std::string path = folder + "/" + fileName;
  // Non-blocking, so that a FIFO cannot hold the run.
  const OwnedDescriptor file(
      openat(dir.get(), fileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.valid()) {
    if (const std::string why = OpenRefusal(errno); !why.empty()) SayRefused(path, why);
    return std::nullopt;
  }
  std::string why;
  if (fstat(file.get(), &info) != 0) why = std::strerror(errno);
  else if (!S_ISREG(info.st_mode)) why = "it is not a regular file";
  else if (!OnlyRootCanChange(info)) why = kNotRootsAlone;
  else if (info.st_size > kMaxSettingsFileBytes) why = "it is larger than 64 KiB";
  if (!why.empty()) {
    SayRefused(path, why);
    return std::nullopt;
  }
  // The buffer is one byte past the cap. A file that grew after fstat shows as 65537 bytes read
  // and is refused below, rather than being cut to 64 KiB.
  std::string text(static_cast<size_t>(kMaxSettingsFileBytes) + 1, '\0');
  size_t length = 0;
  while (length < text.size()) {
    const ssize_t n = read(file.get(), text.data() + length, text.size() - length);
    if (n < 0) {
      SayRefused(path, std::strerror(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    length += static_cast<size_t>(n);
  }
  if (length > static_cast<size_t>(kMaxSettingsFileBytes)) {
    SayRefused(path, "it is larger than 64 KiB");
    return std::nullopt;
  }
  text.resize(length);
  return text;
}

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r";
  // The blanks are space, tab and carriage return, so a CRLF line's '\r' goes too: "  fast \r"
  // gives "fast".
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::optional<std::string> ReadSettingIn(const std::string& folder, const std::string& name) {
  if (name == "update_key") return ReadRootFile(folder, "update-key.pem");
  const std::optional<std::string> conf = ReadRootFile(folder, "orvanel.conf");
  if (!conf) return std::nullopt;
  std::istringstream lines(*conf);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    // Only the text left of the first '=' is the key, and lines without '=' are skipped, so "mode
    // = a=b" gives key "mode" and value "a=b".
    if (equals == std::string::npos || Trimmed(line.substr(0, equals)) != name) continue;
    const std::string value = Trimmed(line.substr(equals + 1));
    // The first matching line decides, so an empty value there means unset even when a later line
    // has one.
    if (value.empty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace orvanel::platform::posix
