// The store's write transactions: one per write, or one for a whole write group,
// each in a next version of the store under the writers' lock, saving the key
// numbers before the commit and publishing the version after it.
#include <sqlite3.h>
#include <unistd.h>

#include "platform/posix/store/RegistryStore.h"
#include "platform/posix/store/StoreStatement.h"
#include "platform/posix/store/StoreVersions.h"

namespace orvanel::platform::posix {

using Status = registry::Status;

Status RegistryStore::SaveKeyIds() {
  if (!keyIdsChanged_) return Status::Ok;
  Use use(*this, kSaveLastKeyId);
  if (!use) return Fail(sqlite3_errcode(db_));
  if (const int rc = use.Int(1, lastKeyId_).Step(); rc != SQLITE_DONE) return Fail(rc);
  keyIdsChanged_ = false;
  return Status::Ok;
}

bool RegistryStore::ChangedSinceStart() const {
  // The next version also undoes an earlier version's interrupted write, whose journal
  // it copied: publishing it is what removes that journal beside the store.
  return changesAtStart_ == kLaidOut || sqlite3_total_changes64(db_) != changesAtStart_ ||
         access((path_ + "-journal").c_str(), F_OK) == 0;
}

Status RegistryStore::BeginWrite(bool grouped, bool& startedGroup) {
  startedGroup = false;
  if (inTransaction()) return Status::Ok;  // the group's transaction is open
  if (const Status status = StartNext(); status != Status::Ok) return status;
  if (const int rc = Exec("BEGIN IMMEDIATE"); rc != SQLITE_OK) {
    const Status status = Fail(rc);
    Close();
    return status;
  }
  transaction_ = grouped ? Transaction::Group : Transaction::Single;
  lookups_.Clear();
  rootNames_.Forget();
  lastKeyId_ = kUnknownKeyId;  // another process may have added keys since
  keyIdsChanged_ = false;
  // Counted before the layout, whose own statements SQLite does not count.
  changesAtStart_ = schemaReady_ && schemaCurrent_ ? sqlite3_total_changes64(db_) : kLaidOut;
  if (const Status status = EnsureSchema(); status != Status::Ok) {
    Close();
    return status;
  }
  startedGroup = grouped;
  return Status::Ok;
}

Status RegistryStore::EndWrite(Status result) {
  if (!inTransaction()) return result;
  if (result != Status::Ok) lookups_.Clear();  // a failed step may have changed less than it says
  const bool grouped = transaction_ == Transaction::Group;
  if (sqlite3_get_autocommit(db_)) {
    // SQLite has already rolled the transaction back after an error.
    if (grouped && !groupLost_) Report("the writes grouped so far were lost");
    if (grouped) groupLost_ = true;
    Close();
    return result == Status::Ok ? Status::Failed : result;
  }
  if (grouped) return result;
  transaction_ = Transaction::None;
  lookups_.Clear();
  if (result == Status::Ok) result = SaveKeyIds();
  if (result != Status::Ok) {
    Close();  // the next version goes; the store is as it was
    return result;
  }
  if (const int rc = Exec("COMMIT"); rc != SQLITE_OK) {
    const Status status = Fail(rc);
    Close();
    return status;
  }
  return PublishNext();
}

Status RegistryStore::CommitGroup() {
  const bool lost = groupLost_;
  groupLost_ = false;
  if (transaction_ != Transaction::Group) return lost ? Status::Failed : Status::Ok;
  transaction_ = Transaction::None;
  lookups_.Clear();
  if (sqlite3_get_autocommit(db_)) {
    Report("the grouped writes were lost");
    Close();
    return Status::Failed;
  }
  // A group that only read, or whose writes changed nothing, leaves the store as it
  // is: its next version goes unpublished, and readers keep the file they have open.
  if (!ChangedSinceStart()) {
    Close();
    return lost ? Status::Failed : Status::Ok;
  }
  if (SaveKeyIds() != Status::Ok) {
    Report("the grouped writes were not saved");
    Close();
    return Status::Failed;
  }
  if (const int rc = Exec("COMMIT"); rc != SQLITE_OK) {
    // One line that says what was lost and why.
    Report(std::string("the grouped writes were not saved: ") + sqlite3_errmsg(db_));
    Close();
    return Status::Failed;
  }
  const Status published = PublishNext();
  return lost ? Status::Failed : published;
}

Status RegistryStore::PublishNext() {
  CloseConnection();  // SQLite has written the whole version into its file
  std::string error;
  const bool published = PublishNextVersion(next_, path_, error);
  Close();  // releases the lock; a version that was not published goes
  if (published) return Status::Ok;
  Report("the writes were not saved: " + error);
  return Status::Failed;
}

}  // namespace orvanel::platform::posix
