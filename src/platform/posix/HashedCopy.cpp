#include "platform/posix/HashedCopy.h"

#include <openssl/evp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace orvanel::platform::posix {
namespace {

constexpr size_t kBlockBytes = 256 * 1024;

struct DigestFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

ssize_t ReadSome(int fd, char* data, size_t size, int waitMs) {
  if (waitMs >= 0) {
    pollfd ready{fd, POLLIN, 0};
    int polled;
    while ((polled = poll(&ready, 1, waitMs)) < 0 && errno == EINTR) {
    }
    if (polled <= 0) return -1;
  }
  ssize_t n;
  while ((n = read(fd, data, size)) < 0 && errno == EINTR) {
  }
  return n;
}

}  // namespace

std::optional<std::string> CopyHashed(int in, int out, uint64_t size, int waitMs) {
  std::unique_ptr<EVP_MD_CTX, DigestFree> digest(EVP_MD_CTX_new());
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::vector<char> block(kBlockBytes);
  for (uint64_t left = size; left > 0;) {
    const size_t want = left < kBlockBytes ? static_cast<size_t>(left) : kBlockBytes;
    const ssize_t n = ReadSome(in, block.data(), want, waitMs);
    if (n <= 0) return std::nullopt;
    if (EVP_DigestUpdate(digest.get(), block.data(), static_cast<size_t>(n)) != 1 ||
        !WriteAll(out, block.data(), static_cast<size_t>(n)))
      return std::nullopt;
    left -= static_cast<uint64_t>(n);
  }
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(digest.get(), sum, &length) != 1) return std::nullopt;
  return std::string(reinterpret_cast<char*>(sum), length);
}

}  // namespace orvanel::platform::posix
