// Connecting to the store: readers to the published file, checked before SQLite
// sees it and opened immutable, or recovered into a private copy when an earlier
// version's killed writer left its journal beside it; a write to a next version of
// its own, under the writers' lock.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/folders/Folders.h"
#include "platform/posix/store/RegistryRecovery.h"
#include "platform/posix/store/RegistryStore.h"
#include "platform/posix/store/StoreVersions.h"

namespace orvanel::platform::posix {
namespace {

using Status = registry::Status;

bool IsPermissionError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Creates the folder and the missing folders above it, readable by every user.
int MakeStoreFolders(const std::string& folder) {
  // Whatever the umask: every user reads the store.
  return MakeFolders(folder, 0755, [](const std::string& made) { chmod(made.c_str(), 0755); });
}

// SQLite counts every allocation under a global mutex for statistics that the
// store never reads; without them a bulk registration costs a tenth less. This
// only takes effect before SQLite's first use in the process, else it is ignored.
void TurnOffMemoryStatistics() {
  static const int once = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  static_cast<void>(once);
}

// A URI that opens the file immutable: SQLite then takes no lock and keeps no
// journal for it, which holds because a published store is never changed in place.
std::string ImmutableUri(const std::string& path) {
  std::string uri = path.rfind('/', 0) == 0 ? "file://" : "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static const char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[c & 0xF];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

RegistryStore::RegistryStore(std::string path, StoreOptions options)
    : path_(std::move(path)), options_(std::move(options)) {}

RegistryStore::~RegistryStore() { Close(); }

void RegistryStore::CloseConnection() {
  for (auto& statement : statements_) {
    sqlite3_finalize(statement);
    statement = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  schemaReady_ = schemaCurrent_ = false;
  lookups_.Clear();
  rootNames_.Forget();
}

void RegistryStore::Close() {
  CloseConnection();
  transaction_ = Transaction::None;
  if (!next_.empty()) DiscardNextVersion(next_);
  next_.clear();
  writerLock_.Release();
}

void RegistryStore::Report(const std::string& reason) {
  // One line per distinct problem: a bulk of writes to a broken store must not
  // flood the diagnostics.
  if (reason == lastReport_) return;
  lastReport_ = reason;
  options_.report("registry store " + path_ + ": " + reason);
}

Status RegistryStore::Fail(int rc) {
  if (rc == SQLITE_READONLY_ROLLBACK) {
    interrupted_ = true;  // the read is retried in a recovered copy
    return Status::Failed;
  }
  if ((rc & 0xFF) == SQLITE_READONLY) return Status::AccessDenied;
  std::string reason;
  if ((rc & 0xFF) == SQLITE_CANTOPEN && db_ && sqlite3_system_errno(db_) != 0) {
    reason = std::strerror(sqlite3_system_errno(db_));
  } else {
    reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  }
  if (transaction_ == Transaction::Group && sqlite3_get_autocommit(db_)) {
    // SQLite gave up the group's transaction: one line says what went and why.
    Report("the writes grouped so far were lost: " + reason);
    groupLost_ = true;
    return Status::Failed;
  }
  Report(reason);
  return Status::Failed;
}

int RegistryStore::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

Status RegistryStore::Open(bool forWrite) {
  if (db_ && !inTransaction() && !ReadingPublishedVersion()) Close();
  if (db_) return forWrite && readOnly_ ? Status::AccessDenied : Status::Ok;
  struct stat info;
  if (stat(path_.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT && !forWrite) return Status::NotFound;
    if (forWrite && IsPermissionError(error)) return Status::AccessDenied;
    if (error != ENOENT) {
      Report(std::strerror(error));
      return Status::Failed;
    }
    // No store yet: the first write lays it out, in a folder made for it.
    if (const int made = MakeStoreFolders(ParentFolder(path_))) {
      if (IsPermissionError(made)) return Status::AccessDenied;
      Report(std::strerror(made));
      return Status::Failed;
    }
    readOnly_ = !MayWriteStore(path_);
    return readOnly_ ? Status::AccessDenied : Status::Ok;
  }
  if (S_ISDIR(info.st_mode)) {
    Report("is a folder, not a file");
    return Status::Failed;
  }
  // Checked here so that the message names the cause rather than SQLite's
  // "unable to open database file".
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Report(std::strerror(errno));
    return Status::Failed;
  }
  close(fd);
  readOnly_ = !MayWriteStore(path_);
  if (forWrite) return readOnly_ ? Status::AccessDenied : Status::Ok;
  return ConnectReader();
}

bool RegistryStore::ReadingPublishedVersion() const {
  struct stat info;
  return stat(path_.c_str(), &info) == 0 && info.st_dev == readDevice_ && info.st_ino == readInode_;
}

Status RegistryStore::ReadyForReading() {
  if (inTransaction() || (db_ && ReadingPublishedVersion())) return Status::Ok;
  Close();
  return ConnectReader();
}

Status RegistryStore::ConnectReader() {
  // The file is noted before it is opened: should another version take its place
  // in between, the next read finds it changed and connects again.
  struct stat info;
  if (stat(path_.c_str(), &info) != 0) {
    if (errno == ENOENT) return Status::NotFound;
    Report(std::strerror(errno));
    return Status::Failed;
  }
  readDevice_ = info.st_dev;
  readInode_ = info.st_ino;
  interrupted_ = false;
  if (access((path_ + "-journal").c_str(), F_OK) != 0) return Connect(path_, Version::Published);
  // Only a writer of an earlier version leaves a journal beside the store: it is
  // read with locks, so that SQLite sees whether the journal must be undone.
  Status status = Connect(path_, Version::Earlier);
  if (status != Status::Ok && interrupted_) status = ConnectToRecoveredCopy();
  return status;
}

Status RegistryStore::Connect(const std::string& file, Version version) {
  TurnOffMemoryStatistics();
  const bool writable = version == Version::Next || version == Version::Recovered;
  int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
  std::string name = file;
  if (version == Version::Published) {
    name = ImmutableUri(file);
    flags |= SQLITE_OPEN_URI;
  }
  version_ = version;
  if (const int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr); rc != SQLITE_OK) {
    const Status status = Fail(rc);
    CloseConnection();
    return status;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, options_.waitMs());
  // The cache is small so that memory stays flat however large a write group grows;
  // a group that outgrows it spills into the next version's file (its journal still
  // undoes a failed statement). The next version is not synced by SQLite: it is
  // synced once, whole, before it is published, and a crash before then leaves the
  // store as it was. A store laid out by this connection gets pages of 16 KiB: a
  // bulk registration then writes a quarter as many pages and splits a quarter as
  // many as it grows (an existing file keeps the page size it has). The cache is
  // counted in bytes, so it stays the same size.
  // A connection that cannot be set up so is refused: it would write the store
  // otherwise than every other writer does, or fill memory.
  const char* setup = version == Version::Next
                          ? "PRAGMA page_size = 16384; PRAGMA synchronous = OFF; "
                            "PRAGMA cache_size = -4096"
                          : "PRAGMA cache_size = -4096";
  if (const int rc = Exec(setup); rc != SQLITE_OK) {
    const Status status = Fail(rc);
    CloseConnection();
    return status;
  }
  const Status status = CheckSchema();
  if (status != Status::Ok) CloseConnection();
  return status;
}

Status RegistryStore::StartNext() {
  Close();  // a reader's connection to the published version
  const std::string work = WorkFolderOf(path_);
  std::string error;
  if (!PrepareWorkFolder(work, error)) {
    Report(error);
    return Status::Failed;
  }
  switch (writerLock_.Take(work, options_.waitMs(), error)) {
    case WriterLock::Outcome::Taken:
      break;
    case WriterLock::Outcome::TimedOut:
      Report("locked by another writer for longer than the wait; nothing was written");
      return Status::Failed;
    case WriterLock::Outcome::Failed:
      Report(error);
      return Status::Failed;
  }
  RemoveLeftovers(work);
  if (!StartNextVersion(path_, work, next_, error)) {
    next_.clear();
    Close();
    Report(error);
    return Status::Failed;
  }
  const Status status = Connect(next_, Version::Next);
  if (status != Status::Ok) Close();
  return status;
}

// An earlier version's writer was killed mid-write and left its journal; only a
// user who may write the store can undo that, by the next write. Until one does,
// this reader undoes it in a private copy and reads that: the store stays readable
// for every user.
Status RegistryStore::ConnectToRecoveredCopy() {
  std::string copy, error;
  if (!CopyForRecovery(path_, copy, error)) {
    Report("a write was interrupted and cannot be undone here: " + error);
    return Status::Failed;
  }
  interrupted_ = false;
  const Status status = Connect(copy, Version::Recovered);
  RemoveRecoveryCopy(copy);  // the connection keeps the file open
  if (status == Status::Ok && interrupted_) {
    Report("a write was interrupted and cannot be undone here");
    CloseConnection();
    return Status::Failed;
  }
  return status;
}

}  // namespace orvanel::platform::posix
