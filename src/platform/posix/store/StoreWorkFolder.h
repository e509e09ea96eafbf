// The store's work folder: a folder beside the store that only its writers can
// enter (mode 0700), holding their lock and the next version of the store while it
// is written. Nothing a reader can open is ever locked by a writer, so no reader,
// whatever locks it takes, can hold a writer off.
#pragma once

#include <string>

namespace orvanel::platform::posix {

// "<store>.work".
std::string WorkFolderOf(const std::string& store);

// Whether this process is the work folder's owner and may write there; without a
// work folder yet, whether it may make one beside the store.
bool MayWriteStore(const std::string& store);

// Makes the work folder if it is missing, then checks that it is this user's own
// and closed to everyone else; false with the reason otherwise.
bool PrepareWorkFolder(const std::string& work, std::string& error);

// The writers' lock: an open file description lock on "<work>/lock", so that two
// connections of one process exclude each other as two processes do, and a child
// forked meanwhile takes nothing of it. Waits up to `waitMs` for another writer.
class WriterLock {
 public:
  enum class Outcome { Taken, TimedOut, Failed };
  WriterLock() = default;
  ~WriterLock() { Release(); }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

  Outcome Take(const std::string& work, int waitMs, std::string& error);
  // Unlocked before the file is closed: a forked child may still hold the same open file.
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Removes what a writer killed mid-write left in the work folder (every entry but
// the lock); called with the lock held, when no other writer can be at work there.
void RemoveLeftovers(const std::string& work);

}  // namespace orvanel::platform::posix
