// The store's keys and values: lookups, additions, removals and listings, with
// the lookups remembered while this process holds the writers' lock.
#include "platform/posix/store/RegistryStore.h"

#include "platform/posix/store/RegistryNames.h"
#include "platform/posix/store/StoreStatement.h"

namespace orvanel::platform::posix {

using Status = registry::Status;

// Every public read goes through here. ReadyForReading connects, or reconnects after another
// version was published, and then the read runs. A second try comes only when the read failed on
// an Earlier connection and Fail marked a killed writer's journal. Then Close and Open(false)
// reconnect through ConnectReader, which falls back to a recovered copy, and the read runs once
// more; that result is returned as it is.
template <typename Read>
Status RegistryStore::Retrying(Read read) {
  if (const Status ready = ReadyForReading(); ready != Status::Ok) return ready;
  Status status = read();
  if (status == Status::Failed && interrupted_ && version_ == Version::Earlier) {
    Close();
    status = Open(false);
    if (status == Status::Ok) status = read();
  }
  return status;
}

Status RegistryStore::FindChild(KeyId parent, const Text& name, KeyId& child) {
  return Retrying([&] { return FindChildOnce(parent, name, child); });
}

Status RegistryStore::KeyExists(KeyId key) {
  return Retrying([&] { return KeyExistsOnce(key); });
}

Status RegistryStore::ReadValue(KeyId key, const Text& name, std::uint32_t& type,
                                std::string& data) {
  return Retrying([&] { return ReadValueOnce(key, name, type, data); });
}

Status RegistryStore::ListChildren(KeyId key, std::vector<Text>& names) {
  return Retrying([&] { return ListChildrenOnce(key, names); });
}

Status RegistryStore::ListValues(KeyId key, std::vector<StoredValue>& values) {
  return Retrying([&] { return ListValuesOnce(key, values); });
}

Status RegistryStore::FindChildOnce(KeyId parent, const Text& name, KeyId& child) {
  return FindFoldedChild(parent, FoldedName(FoldName(name)), child);
}

// Inside a write, each answer (found or absent) is remembered in lookups_, so asking again costs
// no query. A root name the filter rules out is remembered as absent without any query. Outside a
// write nothing is remembered, because each read may see a newly published version.
Status RegistryStore::FindFoldedChild(KeyId parent, const FoldedName& fold, KeyId& child) {
  if (const Status status = SchemaReadyForReading(); status != Status::Ok) return status;
  KeyId found = KeyLookupCache::kAbsent;
  if (inTransaction() && parent == kRootKey) rootNames_.Prefetch(fold.hash);
  if (inTransaction() && lookups_.Find(parent, fold, found)) {
    // remembered
  } else if (inTransaction() && parent == kRootKey && CertainlyNoRootChild(fold)) {
    lookups_.Remember(parent, fold, found);
  } else {
    Use use(*this, kFindChild);
    if (!use) return Fail(sqlite3_errcode(db_));
    use.Int(1, parent).Bytes(2, fold.bytes);
    const int rc = use.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail(rc);
    // Column 0 is the child's id; no row leaves found as kAbsent, which becomes NotFound.
    if (rc == SQLITE_ROW) found = sqlite3_column_int64(use.get(), 0);
    if (inTransaction()) lookups_.Remember(parent, fold, found);
  }
  if (found == KeyLookupCache::kAbsent) return Status::NotFound;
  child = found;
  return Status::Ok;
}

Status RegistryStore::AddChild(KeyId parent, const Text& name, KeyId& child) {
  return AddFoldedChild(parent, name, FoldedName(FoldName(name)), child);
}

Status RegistryStore::AddFoldedChild(KeyId parent, const Text& name, const FoldedName& fold,
                                     KeyId& child) {
  // The highest id is read from its record once, while it is unknown, and then counted up in
  // memory: with 41 recorded, the next two keys get 42 and 43. keyIdsChanged_ marks that the new
  // highest id must be saved.
  if (lastKeyId_ == kUnknownKeyId) {
    Use use(*this, kLastKeyId);
    if (!use) return Fail(sqlite3_errcode(db_));
    const int rc = use.Step();
    // No row means the record is missing, and the add fails rather than guessing where numbering
    // starts.
    if (rc == SQLITE_DONE) {
      Report("the record of the key numbers is missing");
      return Status::Failed;
    }
    if (rc != SQLITE_ROW) return Fail(rc);
    lastKeyId_ = sqlite3_column_int64(use.get(), 0);
  }
  const KeyId id = lastKeyId_ + 1;
  const std::string bytes = StoredName(name);
  Use use(*this, kAddChild);
  if (!use) return Fail(sqlite3_errcode(db_));
  use.Int(1, id).Int(2, parent).Bytes(3, bytes).Bytes(4, fold.bytes);
  if (const int rc = use.Step(); rc != SQLITE_DONE) return Fail(rc);
  // The id counts as used only after the insert succeeds, so a failed insert takes no number.
  lastKeyId_ = child = id;
  keyIdsChanged_ = true;
  // Later lookups of this name in the same write find the key without a query. The filter gets the
  // hash only once it is filled, because a filling that starts later reads this row from the
  // table.
  lookups_.RememberAdded(parent, fold, child);
  if (parent == kRootKey && rootNames_.state() == AbsentNameFilter::State::Filled)
    rootNames_.Add(fold.hash);
  return Status::Ok;
}

bool RegistryStore::CertainlyNoRootChild(const FoldedName& fold) {
  if (rootNames_.state() == AbsentNameFilter::State::Unknown &&
      transaction_ == Transaction::Group) {
    // Read once per write group; a root with many sub-keys is left to the lookups.
    rootNames_.StartFilling();
    Use use(*this, kListChildFolds);
    if (!use) {
      rootNames_.GiveUp();
      return false;
    }
    use.Int(1, kRootKey);
    size_t read = 0;
    int rc;
    // Step runs before the count is checked. With more than kMaxReadNames sub-keys, the loop stops
    // on a row, rc stays SQLITE_ROW and the filter gives up; a failed step also gives up.
    while ((rc = use.Step()) == SQLITE_ROW && ++read <= AbsentNameFilter::kMaxReadNames)
      rootNames_.Add(FoldedName(ColumnBytes(use.get(), 0)).hash);
    if (rc != SQLITE_DONE) rootNames_.GiveUp();
  }
  return rootNames_.CertainlyAbsent(fold.hash);
}

Status RegistryStore::FindOrAddPath(KeyId from, const std::vector<Text>& components, KeyId& key) {
  key = from;
  // Inside a write nothing is retried, and each name is folded once.
  for (const Text& name : components) {
    const FoldedName fold(FoldName(name));
    // key goes in as the parent by value and comes back as the child, so each step descends one
    // level; on failure it holds the deepest key reached. For A\B where only A exists, A is found
    // and B is added beneath it.
    Status status = FindFoldedChild(key, fold, key);
    if (status == Status::NotFound) status = AddFoldedChild(key, name, fold, key);
    if (status != Status::Ok) return status;
  }
  return Status::Ok;
}

Status RegistryStore::KeyExistsOnce(KeyId key) {
  // A key the lookups know from this write counts as existing without a query, even before the
  // schema check.
  if (inTransaction() && lookups_.IsKnownToExist(key)) return Status::Ok;
  if (const Status status = SchemaReadyForReading(); status != Status::Ok) return status;
  Use use(*this, kKeyExists);
  if (!use) return Fail(sqlite3_errcode(db_));
  use.Int(1, key);
  const int rc = use.Step();
  if (rc == SQLITE_ROW) return Status::Ok;
  return rc == SQLITE_DONE ? Status::NotFound : Fail(rc);
}

Status RegistryStore::HasChildren(KeyId key, bool& hasChildren) {
  Use use(*this, kHasChildren);
  if (!use) return Fail(sqlite3_errcode(db_));
  use.Int(1, key);
  const int rc = use.Step();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail(rc);
  // A row means at least one child; no row means none, which is still Ok.
  hasChildren = rc == SQLITE_ROW;
  return Status::Ok;
}

Status RegistryStore::RemoveKey(KeyId key) {
  // All remembered lookups are dropped, since the removed key may be among them. The root's filter
  // is kept, because a stale name in it only costs a query.
  lookups_.Clear();
  {
    Use use(*this, kRemoveValues);
    if (!use) return Fail(sqlite3_errcode(db_));
    if (const int rc = use.Int(1, key).Step(); rc != SQLITE_DONE) return Fail(rc);
  }
  Use use(*this, kRemoveKey);
  if (!use) return Fail(sqlite3_errcode(db_));
  if (const int rc = use.Int(1, key).Step(); rc != SQLITE_DONE) return Fail(rc);
  // Zero changed rows from the key's removal means there was no such key.
  return sqlite3_changes(db_) ? Status::Ok : Status::NotFound;
}

Status RegistryStore::ReadValueOnce(KeyId key, const Text& name, std::uint32_t& type,
                                    std::string& data) {
  if (const Status status = SchemaReadyForReading(); status != Status::Ok) return status;
  const std::string fold = FoldName(name);
  Use use(*this, kReadValue);
  if (!use) return Fail(sqlite3_errcode(db_));
  use.Int(1, key).Bytes(2, fold);
  const int rc = use.Step();
  if (rc == SQLITE_DONE) return Status::NotFound;
  if (rc != SQLITE_ROW) return Fail(rc);
  type = static_cast<std::uint32_t>(sqlite3_column_int64(use.get(), 0));
  data = ColumnBytes(use.get(), 1);
  return Status::Ok;
}

Status RegistryStore::WriteValue(KeyId key, const Text& name, std::uint32_t type, const void* data,
                                 std::uint32_t size) {
  const std::string bytes = StoredName(name);
  const std::string fold = FoldName(name);
  Use use(*this,
          inTransaction() && lookups_.IsKnownToExist(key) ? kWriteValueUnchecked : kWriteValue);
  if (!use) return Fail(sqlite3_errcode(db_));
  use.Int(1, key).Bytes(2, fold).Bytes(3, bytes).Int(4, type).Bytes(5, data, size);
  if (const int rc = use.Step(); rc != SQLITE_DONE) return Fail(rc);
  return sqlite3_changes(db_) ? Status::Ok : Status::NotFound;
}

Status RegistryStore::RemoveValue(KeyId key, const Text& name) {
  // Values are matched by folded name, so removing "run" removes a value stored as "RUN".
  const std::string fold = FoldName(name);
  Use use(*this, kRemoveValue);
  if (!use) return Fail(sqlite3_errcode(db_));
  use.Int(1, key).Bytes(2, fold);
  if (const int rc = use.Step(); rc != SQLITE_DONE) return Fail(rc);
  return sqlite3_changes(db_) ? Status::Ok : Status::NotFound;
}

Status RegistryStore::ListChildrenOnce(KeyId key, std::vector<Text>& names) {
  // The list is cleared first, so a retry never appends to an earlier attempt; a failed step
  // leaves the names read so far.
  names.clear();
  if (const Status status = SchemaReadyForReading(); status != Status::Ok) return status;
  Use use(*this, kListChildren);
  if (!use) return Fail(sqlite3_errcode(db_));
  use.Int(1, key);
  int rc;
  while ((rc = use.Step()) == SQLITE_ROW) names.push_back(ColumnName(use.get(), 0));
  return rc == SQLITE_DONE ? Status::Ok : Fail(rc);
}

Status RegistryStore::ListValuesOnce(KeyId key, std::vector<StoredValue>& values) {
  values.clear();
  if (const Status status = SchemaReadyForReading(); status != Status::Ok) return status;
  Use use(*this, kListValues);
  if (!use) return Fail(sqlite3_errcode(db_));
  use.Int(1, key);
  int rc;
  while ((rc = use.Step()) == SQLITE_ROW) {
    StoredValue value;
    value.name = ColumnName(use.get(), 0);
    value.type = static_cast<std::uint32_t>(sqlite3_column_int64(use.get(), 1));
    value.data = ColumnBytes(use.get(), 2);
    values.push_back(std::move(value));
  }
  return rc == SQLITE_DONE ? Status::Ok : Fail(rc);
}

}  // namespace orvanel::platform::posix
