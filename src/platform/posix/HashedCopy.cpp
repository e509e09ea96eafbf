#include "platform/posix/HashedCopy.h"

#include <openssl/evp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace orvanel::platform::posix {
namespace {

// Copied and then hashed in pieces of this size, while the piece is still in the cache.
constexpr uint64_t kPieceBytes = 8 << 20;

size_t PieceLength(uint64_t size, uint64_t offset) {
  return static_cast<size_t>(size - offset < kPieceBytes ? size - offset : kPieceBytes);
}

struct DigestFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Copies [offset, offset + length) of `in` to the same place in `out` through a
// buffer, where the kernel cannot copy between the two files itself.
bool CopyThroughBuffer(int in, int out, off_t offset, size_t length) {
  std::vector<char> block(length < (1 << 20) ? length : (1 << 20));
  while (length > 0) {
    const size_t want = length < block.size() ? length : block.size();
    const ssize_t n = pread(in, block.data(), want, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w =
          pwrite(out, block.data() + done, static_cast<size_t>(n - done), offset + done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
    offset += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Copies [offset, offset + length) of `in` to the same place in `out` inside the kernel
// where it can: no pass through this process's memory.
bool CopyPiece(int in, int out, off_t offset, size_t length) {
  off_t from = offset, to = offset;
  while (length > 0) {
    const ssize_t n = copy_file_range(in, &from, out, &to, length, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                  errno == EBADF || errno == EPERM))
      return CopyThroughBuffer(in, out, from, length);
    if (n <= 0) return false;  // the file ended early, or the copy could not be written
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Hashes [offset, offset + length) of this process's own copy, mapped from the cache.
bool HashPiece(EVP_MD_CTX* digest, int out, off_t offset, size_t length) {
  void* piece = mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, out, offset);
  if (piece == MAP_FAILED) return false;
  const bool hashed = EVP_DigestUpdate(digest, piece, length) == 1;
  munmap(piece, length);
  return hashed;
}

// How far the copy has come, for the thread that hashes behind it.
class CopyProgress {
 public:
  void Advance(uint64_t copied) {
    std::lock_guard<std::mutex> lock(mutex_);
    copied_ = copied;
    changed_.notify_one();
  }
  void Fail() {
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
    changed_.notify_one();
  }
  // False when the copy failed before it reached `end`.
  bool WaitFor(uint64_t end) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || copied_ >= end; });
    return copied_ >= end;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t copied_ = 0;
  bool failed_ = false;
};

bool CopyAll(int in, int out, uint64_t size, CopyProgress* progress) {
  for (uint64_t offset = 0; offset < size; offset += kPieceBytes) {
    if (!CopyPiece(in, out, static_cast<off_t>(offset), PieceLength(size, offset))) {
      if (progress) progress->Fail();
      return false;
    }
    if (progress) progress->Advance(offset + PieceLength(size, offset));
  }
  return true;
}

bool HashAll(EVP_MD_CTX* digest, int out, uint64_t size, CopyProgress* progress) {
  for (uint64_t offset = 0; offset < size; offset += kPieceBytes) {
    const size_t length = PieceLength(size, offset);
    if (progress && !progress->WaitFor(offset + length)) return false;
    if (!HashPiece(digest, out, static_cast<off_t>(offset), length)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> CopyHashed(int in, int out, uint64_t size) {
  std::unique_ptr<EVP_MD_CTX, DigestFree> digest(EVP_MD_CTX_new());
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  // The copy and the hash take about as long each: the hash follows the copy a piece
  // behind on a thread of its own; without one, the whole copy is hashed after it.
  // A file of one piece is copied and hashed on this thread.
  bool copied = false, hashed = false;
  CopyProgress progress;
  std::thread hasher;
  try {
    if (size > kPieceBytes)
      hasher = std::thread([&] { hashed = HashAll(digest.get(), out, size, &progress); });
  } catch (const std::system_error&) {
  }
  if (hasher.joinable()) {
    copied = CopyAll(in, out, size, &progress);
    hasher.join();
  } else {
    copied =
        CopyAll(in, out, size, nullptr) && (hashed = HashAll(digest.get(), out, size, nullptr));
  }
  if (!copied || !hashed) return std::nullopt;
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(digest.get(), sum, &length) != 1) return std::nullopt;
  return std::string(reinterpret_cast<char*>(sum), length);
}

}  // namespace orvanel::platform::posix
