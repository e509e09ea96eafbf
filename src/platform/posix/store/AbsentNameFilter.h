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
    if (bits_.empty()) bits_.resize(kWords);
    std::fill(bits_.begin(), bits_.end(), 0);
    state_ = State::Filled;
  }

  // Each name by the hash of its folded form (FoldedName::hash).
  void Add(std::uint64_t hash) {
    const Probe probe(hash);
    bits_[probe.word] |= probe.mask;
  }

  bool CertainlyAbsent(std::uint64_t hash) const {
    if (state_ != State::Filled) return false;
    const Probe probe(hash);
    return (bits_[probe.word] & probe.mask) != probe.mask;
  }

  // Asks for the name's word ahead of CertainlyAbsent: a bulk of writes finds it
  // out of the processor's caches nearly every time.
  void Prefetch(std::uint64_t hash) const {
    if (state_ == State::Filled) __builtin_prefetch(&bits_[Probe(hash).word]);
  }

 private:
  // 256 KiB: for 100,000 names about one lookup in 300 is not spared.
  static constexpr std::uint64_t kWords = std::uint64_t{1} << 15;

  // A blocked filter: a name's three bits lie in one word, chosen with the rest of
  // one hash of the name, so that each name costs one memory access.
  struct Probe {
    explicit Probe(std::uint64_t hash) {
      word = hash % kWords;
      mask = std::uint64_t{1} << (hash >> 15 & 63) | std::uint64_t{1} << (hash >> 21 & 63) |
             std::uint64_t{1} << (hash >> 27 & 63);
    }
    std::uint64_t word, mask;
  };

  State state_ = State::Unknown;
  std::vector<std::uint64_t> bits_;
};

}  // namespace orvanel::platform::posix
