// The folded names of the root's sub-keys while this process holds the write lock
// for a bulk of writes, kept as a Bloom filter: a name it does not hold is certainly
// not a sub-key, so an install that adds thousands of new keys below the root need
// not look each one up first. A name it holds may still be absent (the filter only
// ever gains names; removing a key leaves its name in), which costs one lookup. Its
// size is fixed, so memory stays the same however many keys a write group adds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvanel::platform::posix {

class AbsentNameFilter {
 public:
  // Unknown until filled from the store; Unusable when the root had too many
  // sub-keys to be worth reading (the store is then searched as before).
  enum class State { Unknown, Filled, Unusable };

  // At most this many sub-keys are read to fill the filter.
  static constexpr size_t kMaxReadNames = 4096;

  State state() const { return state_; }

  // Forgotten when the write lock is released: another process may add keys then.
  void Forget() { state_ = State::Unknown; }
  void GiveUp() { state_ = State::Unusable; }

  void StartFilling() {
    if (bits_.empty()) bits_.resize(kBits / 64);
    std::fill(bits_.begin(), bits_.end(), 0);
    state_ = State::Filled;
  }

  void Add(const std::string& fold) {
    const Probes probes(fold);
    for (int i = 0; i < kProbes; ++i) {
      const std::uint64_t bit = probes.Bit(i);
      bits_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  }

  bool CertainlyAbsent(const std::string& fold) const {
    if (state_ != State::Filled) return false;
    const Probes probes(fold);
    for (int i = 0; i < kProbes; ++i) {
      const std::uint64_t bit = probes.Bit(i);
      if (!(bits_[bit / 64] & std::uint64_t{1} << (bit % 64))) return true;
    }
    return false;
  }

 private:
  // 256 KiB: for 100,000 names about one lookup in 400 is not spared.
  static constexpr std::uint64_t kBits = std::uint64_t{1} << 21;
  static constexpr int kProbes = 3;

  // Double hashing: probe i is first + i * step, from one hash of the name.
  struct Probes {
    explicit Probes(const std::string& fold) {
      const std::uint64_t hash = std::hash<std::string>()(fold);
      first = hash;
      step = (hash >> 32 | hash << 32) | 1;
    }
    std::uint64_t Bit(int i) const {
      return (first + static_cast<std::uint64_t>(i) * step) % kBits;
    }
    std::uint64_t first, step;
  };

  State state_ = State::Unknown;
  std::vector<std::uint64_t> bits_;
};

}  // namespace orvanel::platform::posix
