#include "platform/posix/HashedCopy.h"

#include <openssl/evp.h>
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

// The copy goes through a ring of blocks in this process's memory: each block is read
// from the source once, hashed while it is still in the processor's cache, and written
// to the copy from the same memory. What is hashed is therefore exactly what is kept.
constexpr size_t kBlockBytes = 1 << 20;
constexpr size_t kRingBlocks = 4;

struct DigestFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

size_t BlockLength(uint64_t size, uint64_t block) {
  const uint64_t offset = block * kBlockBytes;
  return static_cast<size_t>(size - offset < kBlockBytes ? size - offset : kBlockBytes);
}

bool ReadFully(int in, char* into, size_t length, off_t offset) {
  while (length > 0) {
    const ssize_t n = pread(in, into, length, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the source ended early, or could not be read
    into += n;
    offset += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteFully(int out, const char* from, size_t length, off_t offset) {
  while (length > 0) {
    const ssize_t n = pwrite(out, from, length, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    from += n;
    offset += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Which blocks the copying thread has filled and the hashing thread has hashed. A slot
// of the ring is filled again only once its earlier block has been hashed.
class RingProgress {
 public:
  void Filled(uint64_t count) { Set(&filled_, count); }
  void Hashed(uint64_t count) { Set(&hashed_, count); }
  void Fail() {
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
    changed_.notify_all();
  }
  // False when the other side failed first.
  bool WaitFilled(uint64_t count) { return WaitFor(&filled_, count); }
  bool WaitHashed(uint64_t count) { return WaitFor(&hashed_, count); }

 private:
  void Set(uint64_t* counter, uint64_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    *counter = count;
    changed_.notify_all();
  }
  bool WaitFor(const uint64_t* counter, uint64_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || *counter >= count; });
    return !failed_;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t filled_ = 0;
  uint64_t hashed_ = 0;
  bool failed_ = false;
};

class HashedCopier {
 public:
  HashedCopier(int in, int out, uint64_t size, EVP_MD_CTX* digest)
      : in_(in),
        out_(out),
        size_(size),
        blocks_((size + kBlockBytes - 1) / kBlockBytes),
        digest_(digest),
        ring_(kRingBlocks * kBlockBytes) {}

  // Copies on this thread and hashes on another; on this one alone when there is no
  // other thread to be had.
  bool Run() {
    bool hashed = false;
    std::thread hasher;
    try {
      if (blocks_ > 1) hasher = std::thread([&] { hashed = HashBlocks(); });
    } catch (const std::system_error&) {
    }
    if (!hasher.joinable()) return CopyAndHashAlone();
    const bool copied = CopyBlocks();
    hasher.join();
    return copied && hashed;
  }

 private:
  char* Slot(uint64_t block) { return ring_.data() + (block % kRingBlocks) * kBlockBytes; }
  off_t Offset(uint64_t block) const { return static_cast<off_t>(block * kBlockBytes); }

  bool CopyBlocks() {
    for (uint64_t block = 0; block < blocks_; ++block) {
      const size_t length = BlockLength(size_, block);
      if (block >= kRingBlocks && !progress_.WaitHashed(block - kRingBlocks + 1)) return false;
      if (!ReadFully(in_, Slot(block), length, Offset(block))) return Failed();
      progress_.Filled(block + 1);
      // The hashing thread only reads the slot meanwhile.
      if (!WriteFully(out_, Slot(block), length, Offset(block))) return Failed();
    }
    return true;
  }

  bool HashBlocks() {
    for (uint64_t block = 0; block < blocks_; ++block) {
      if (!progress_.WaitFilled(block + 1)) return false;
      if (EVP_DigestUpdate(digest_, Slot(block), BlockLength(size_, block)) != 1) return Failed();
      progress_.Hashed(block + 1);
    }
    return true;
  }

  bool CopyAndHashAlone() {
    for (uint64_t block = 0; block < blocks_; ++block) {
      const size_t length = BlockLength(size_, block);
      if (!ReadFully(in_, Slot(block), length, Offset(block)) ||
          EVP_DigestUpdate(digest_, Slot(block), length) != 1 ||
          !WriteFully(out_, Slot(block), length, Offset(block)))
        return false;
    }
    return true;
  }

  bool Failed() {
    progress_.Fail();
    return false;
  }

  const int in_, out_;
  const uint64_t size_, blocks_;
  EVP_MD_CTX* const digest_;
  std::vector<char> ring_;
  RingProgress progress_;
};

}  // namespace

std::optional<std::string> CopyHashed(int in, int out, uint64_t size) {
  std::unique_ptr<EVP_MD_CTX, DigestFree> digest(EVP_MD_CTX_new());
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  if (!HashedCopier(in, out, size, digest.get()).Run()) return std::nullopt;
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(digest.get(), sum, &length) != 1) return std::nullopt;
  return std::string(reinterpret_cast<char*>(sum), length);
}

}  // namespace orvanel::platform::posix
