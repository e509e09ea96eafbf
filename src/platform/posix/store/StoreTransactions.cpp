// The store's write transactions: one per write, or one for a whole write group,
// taking the write lock up front and saving the key numbers before each commit.
#include "platform/posix/store/RegistryStore.h"
#include "platform/posix/store/StoreStatement.h"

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

Status RegistryStore::BeginWrite(bool grouped, bool& startedGroup) {
  startedGroup = false;
  if (inTransaction_) return Status::Ok;  // the group's transaction is open
  // IMMEDIATE takes the write lock now: a transaction that began as a reader could
  // not become a writer while another process writes, and would fail as "locked".
  if (const int rc = Exec("BEGIN IMMEDIATE"); rc != SQLITE_OK) return Fail(rc);
  inTransaction_ = true;
  lookups_.Clear();
  rootNames_.Forget();
  lastKeyId_ = kUnknownKeyId;  // another process may have added keys since
  keyIdsChanged_ = false;
  grouped_ = grouped;
  if (const Status status = EnsureSchema(); status != Status::Ok) {
    Exec("ROLLBACK");
    inTransaction_ = grouped_ = false;
    return status;
  }
  startedGroup = grouped;
  return Status::Ok;
}

Status RegistryStore::EndWrite(Status result) {
  if (!inTransaction_) return result;
  if (result != Status::Ok) lookups_.Clear();  // a failed step may have changed less than it says
  if (sqlite3_get_autocommit(db_)) {
    // SQLite has already rolled the transaction back after an error.
    if (grouped_ && !groupLost_) Report("the writes grouped so far were lost");
    if (grouped_) groupLost_ = true;
    inTransaction_ = grouped_ = false;
    lookups_.Clear();
    return result == Status::Ok ? Status::Failed : result;
  }
  if (grouped_) return result;
  inTransaction_ = false;
  lookups_.Clear();
  if (result == Status::Ok) result = SaveKeyIds();
  if (result != Status::Ok) {
    Exec("ROLLBACK");
    return result;
  }
  if (const int rc = Exec("COMMIT"); rc != SQLITE_OK) {
    const Status status = Fail(rc);
    Exec("ROLLBACK");
    return status;
  }
  return Status::Ok;
}

Status RegistryStore::CommitGroup() {
  const bool lost = groupLost_;
  groupLost_ = false;
  if (!inTransaction_ || !grouped_) return lost ? Status::Failed : Status::Ok;
  inTransaction_ = grouped_ = false;
  lookups_.Clear();
  if (sqlite3_get_autocommit(db_)) {
    Report("the grouped writes were lost");
    return Status::Failed;
  }
  if (SaveKeyIds() != Status::Ok) {
    Report("the grouped writes were not saved");
    Exec("ROLLBACK");
    return Status::Failed;
  }
  if (const int rc = Exec("COMMIT"); rc != SQLITE_OK) {
    // One line that says what was lost and why.
    Report(std::string("the grouped writes were not saved: ") + sqlite3_errmsg(db_));
    Exec("ROLLBACK");
    return Status::Failed;
  }
  return lost ? Status::Failed : Status::Ok;
}

}  // namespace orvanel::platform::posix
