#include "platform/posix/SettingsFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

namespace orvanel::platform::posix {
namespace {

constexpr off_t kMaxSettingsFileBytes = 64 * 1024;

// Root owns it and nobody else may write it.
bool OnlyRootCanChange(const struct stat& info) {
  return info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::optional<std::string> ReadRootFile(const std::string& folder, const char* fileName) {
  const Descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (dir.get() < 0 || fstat(dir.get(), &info) != 0 || !OnlyRootCanChange(info))
    return std::nullopt;
  // Non-blocking, so that a FIFO in its place cannot hold the run.
  const Descriptor file(
      openat(dir.get(), fileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0 || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      !OnlyRootCanChange(info) || info.st_size > kMaxSettingsFileBytes)
    return std::nullopt;
  std::string text(static_cast<size_t>(kMaxSettingsFileBytes) + 1, '\0');
  size_t length = 0;
  while (length < text.size()) {
    const ssize_t n = read(file.get(), text.data() + length, text.size() - length);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    length += static_cast<size_t>(n);
  }
  if (length > static_cast<size_t>(kMaxSettingsFileBytes)) return std::nullopt;
  text.resize(length);
  return text;
}

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r";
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
    if (equals == std::string::npos || Trimmed(line.substr(0, equals)) != name) continue;
    const std::string value = Trimmed(line.substr(equals + 1));
    if (value.empty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace orvanel::platform::posix
