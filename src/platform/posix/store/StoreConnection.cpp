// Opening the store's file: created for the first writer, checked before SQLite
// sees it, connected with the store's durability, or recovered into a private copy
// for a reader when a killed writer left its journal.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/Diagnostics.h"
#include "platform/Settings.h"
#include "platform/posix/Folders.h"
#include "platform/posix/store/RegistryRecovery.h"
#include "platform/posix/store/RegistryStore.h"

namespace orvanel::platform::posix {
namespace {

using Status = registry::Status;

// Long enough for another process's bulk write to finish; a writer never fails
// for finding the store busy, it waits. ORVANEL_REGISTRY_WAIT (seconds, 1 to 600)
// sets another wait, for tests and slow machines.
constexpr int kBusyTimeoutMs = 120000;

int BusyTimeoutMs() {
  const std::optional<std::string> setting = Setting("ORVANEL_REGISTRY_WAIT", "registry_wait");
  if (!setting) return kBusyTimeoutMs;
  char* end = nullptr;
  const long seconds = std::strtol(setting->c_str(), &end, 10);
  if (*end != '\0' || seconds < 1 || seconds > 600) return kBusyTimeoutMs;
  return static_cast<int>(seconds * 1000);
}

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

}  // namespace

RegistryStore::RegistryStore(std::string path) : path_(std::move(path)) {}

RegistryStore::~RegistryStore() { Close(); }

void RegistryStore::Close() {
  for (auto& statement : statements_) {
    sqlite3_finalize(statement);
    statement = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  schemaReady_ = schemaCurrent_ = false;
  inTransaction_ = false;
  grouped_ = false;
  lookups_.Clear();
  rootNames_.Forget();
}

void RegistryStore::Report(const std::string& reason) {
  // One line per distinct problem: a bulk of writes to a broken store must not
  // flood the diagnostics.
  if (reason == lastReport_) return;
  lastReport_ = reason;
  ReportDiagnostic("orvanel: registry store " + path_ + ": " + reason);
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
  if (inTransaction_ && grouped_ && sqlite3_get_autocommit(db_)) {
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

Status RegistryStore::CreateFile() {
  if (const int error = MakeStoreFolders(ParentFolder(path_))) {
    if (IsPermissionError(error)) return Status::AccessDenied;
    Report(std::strerror(error));
    return Status::Failed;
  }
  const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return Status::Ok;  // another process was quicker
    if (IsPermissionError(errno)) return Status::AccessDenied;
    Report(std::strerror(errno));
    return Status::Failed;
  }
  fchmod(fd, 0644);  // whatever the umask: every user reads the store
  close(fd);
  return Status::Ok;
}

Status RegistryStore::Open(bool forWrite) {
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
    if (const Status created = CreateFile(); created != Status::Ok) return created;
    if (stat(path_.c_str(), &info) != 0) {
      Report(std::strerror(errno));
      return Status::Failed;
    }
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
  // The journal is created beside the file, so writing needs the folder too.
  const bool writable =
      faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) == 0 &&
      faccessat(AT_FDCWD, ParentFolder(path_).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  if (forWrite && !writable) return Status::AccessDenied;

  readOnly_ = !writable;
  interrupted_ = false;
  Status status = Connect(path_, writable);
  if (status != Status::Ok && interrupted_) status = ConnectToRecoveredCopy();
  return status;
}

Status RegistryStore::Connect(const std::string& file, bool writable) {
  TurnOffMemoryStatistics();
  const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
  if (const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr); rc != SQLITE_OK) {
    const Status status = Fail(rc);
    Close();
    return status;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, BusyTimeoutMs());
  // A rollback journal (never WAL: readers may not be able to write anything) and
  // a full sync at each commit, so that a crash leaves the store whole. The cache is
  // small so that memory stays flat however large a write group grows; a group that
  // outgrows it spills into the file (the journal still undoes it whole), and from
  // then on readers wait for its commit instead of reading the state before it.
  // A store file laid out by this connection gets pages of 16 KiB: a bulk registration
  // then writes a quarter as many pages at its commit and splits a quarter as many
  // as it grows (an existing file keeps the page size it has). The cache is counted
  // in bytes, so it stays the same size.
  if (writable) Exec("PRAGMA page_size = 16384");
  Exec("PRAGMA synchronous = FULL; PRAGMA cache_size = -4096");
  const Status status = CheckSchema();
  if (status != Status::Ok) Close();
  return status;
}

// A writer was killed mid-write and left its journal; only a user who may write
// the store can undo that in place. Until one does, this reader undoes it in a
// private copy and reads that: the store stays readable for every user.
Status RegistryStore::ConnectToRecoveredCopy() {
  std::string copy, error;
  if (!CopyForRecovery(path_, copy, error)) {
    Report("a write was interrupted and cannot be undone here: " + error);
    return Status::Failed;
  }
  interrupted_ = false;
  const Status status = Connect(copy, true);
  RemoveRecoveryCopy(copy);  // the connection keeps the file open
  if (status == Status::Ok && interrupted_) {
    Report("a write was interrupted and cannot be undone here");
    Close();
    return Status::Failed;
  }
  return status;
}

}  // namespace orvanel::platform::posix
