// One connection to the native registry store: an SQLite file holding a tree of
// keys (the root has id 0) and their typed values. Readers never create the file
// and never lock it (it is never changed in place: see StoreVersions.h); a write
// takes the writers' lock in the work folder, writes the next version there and
// publishes it. Writers wait for each other instead of failing.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Text.h"
#include "platform/Registry.h"
#include "platform/posix/store/AbsentNameFilter.h"
#include "platform/posix/store/FoldedName.h"
#include "platform/posix/store/RegistryKeyCache.h"
#include "platform/posix/store/StoreWorkFolder.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orvanel::platform::posix {

using KeyId = std::int64_t;
constexpr KeyId kRootKey = 0;

// What the native layer tells the store: how long a writer waits for another (asked at
// each connection, so that a changed setting counts from the next write), and where the
// store's one-line reports go.
struct StoreOptions {
  std::function<int()> waitMs;
  std::function<void(const std::string&)> report;
};

struct StoredValue {
  Text name;
  std::uint32_t type = 0;
  std::string data;
};

class RegistryStore : public std::enable_shared_from_this<RegistryStore> {
 public:
  using Status = registry::Status;

  RegistryStore(std::string path, StoreOptions options);
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  const std::string& path() const { return path_; }

  // Makes ready to read the published store: a missing file is NotFound and nothing
  // is created. For writing, the store's folder is made as needed, and a store this
  // user may not write is AccessDenied; the write itself connects to its next version.
  Status Open(bool forWrite);
  bool readOnly() const { return readOnly_; }

  // A write runs between BeginWrite and EndWrite, in a transaction of its own or,
  // when `grouped`, in the group's transaction, which stays open until CommitGroup.
  // `startedGroup` tells whether this call opened the group's transaction.
  Status BeginWrite(bool grouped, bool& startedGroup);
  Status EndWrite(Status result);
  // Ok, or Failed (said once through the diagnostics) when the group's writes are lost.
  registry::Status CommitGroup();

  Status FindChild(KeyId parent, const Text& name, KeyId& child);
  Status AddChild(KeyId parent, const Text& name, KeyId& child);
  // Inside a write: follows the components down from `from`, adding the missing keys.
  Status FindOrAddPath(KeyId from, const std::vector<Text>& components, KeyId& key);
  Status KeyExists(KeyId key);
  Status HasChildren(KeyId key, bool& hasChildren);
  Status RemoveKey(KeyId key);  // with its values

  Status ReadValue(KeyId key, const Text& name, std::uint32_t& type, std::string& data);
  // NotFound when the key no longer exists.
  Status WriteValue(KeyId key, const Text& name, std::uint32_t type, const void* data,
                    std::uint32_t size);
  Status RemoveValue(KeyId key, const Text& name);

  // In case-insensitive order of their names.
  Status ListChildren(KeyId key, std::vector<Text>& names);
  Status ListValues(KeyId key, std::vector<StoredValue>& values);

 private:
  enum Query {
    kFindChild,
    kAddChild,
    kKeyExists,
    kHasChildren,
    kRemoveValues,
    kRemoveKey,
    kReadValue,
    kWriteValue,
    kWriteValueUnchecked,
    kRemoveValue,
    kListChildren,
    kListValues,
    kLastKeyId,
    kSaveLastKeyId,
    kListChildFolds,
    kQueryCount,
  };
  class Use;

  // What the connection reads or writes.
  enum class Version {
    Published,  // the store, which is never changed in place: opened immutable, without locks
    Earlier,    // the store with a journal beside it that an earlier version's writer left
    Recovered,  // a private copy of such a store, its journal undone
    Next,       // the next version, in the work folder, while a write holds the lock
  };

  // Before each read outside a write: connects to the published store, anew when
  // another version has been published since.
  Status ReadyForReading();
  bool ReadingPublishedVersion() const;
  // Reads are retried once in a recovered copy when a killed writer's journal is
  // found in the way and this user may not undo it.
  template <typename Read>
  Status Retrying(Read read);
  Status FindChildOnce(KeyId parent, const Text& name, KeyId& child);
  Status FindFoldedChild(KeyId parent, const FoldedName& fold, KeyId& child);
  Status AddFoldedChild(KeyId parent, const Text& name, const FoldedName& fold, KeyId& child);
  Status KeyExistsOnce(KeyId key);
  Status ReadValueOnce(KeyId key, const Text& name, std::uint32_t& type, std::string& data);
  Status ListChildrenOnce(KeyId key, std::vector<Text>& names);
  Status ListValuesOnce(KeyId key, std::vector<StoredValue>& values);
  // Whether the root certainly has no sub-key of this folded name, by the filter of
  // its names, filled at the first lookup of a write group.
  bool CertainlyNoRootChild(const FoldedName& fold);

  Status ConnectReader();
  Status Connect(const std::string& file, Version version);
  Status ConnectToRecoveredCopy();
  // Takes the writers' lock and connects to a new next version.
  Status StartNext();
  // After the commit: the next version takes the store's place.
  Status PublishNext();
  Status CheckSchema();
  Status EnsureSchema();
  Status SaveKeyIds();  // before the write transaction commits
  Status SchemaReadyForReading();
  Status QueryNumber(const char* sql, std::int64_t& number);
  int Exec(const char* sql);
  sqlite3_stmt* Prepared(Query query);
  Status Fail(int rc);
  void Report(const std::string& reason);
  void CloseConnection();
  // Closes the connection, drops an unpublished next version and releases the lock.
  void Close();

  std::string path_;
  StoreOptions options_;
  sqlite3* db_ = nullptr;
  Version version_ = Version::Published;
  // The published file the connection reads, to notice when another takes its place.
  dev_t readDevice_ = 0;
  ino_t readInode_ = 0;
  std::string next_;  // while a write is open
  WriterLock writerLock_;
  sqlite3_stmt* statements_[kQueryCount] = {};
  bool readOnly_ = false;
  bool schemaReady_ = false;
  bool schemaCurrent_ = false;  // not a store laid out by an earlier version, still to upgrade
  // The write the connection is in. A write group's lasts from the group's first write
  // (or read) to CommitGroup; a write that fails ends it early (Close), and the group's
  // later writes start another.
  enum class Transaction {
    None,    // no write: reads go to the published version
    Single,  // one call's write: committed and published as the call ends
    Group,   // a write group's: committed and published by CommitGroup
  };
  Transaction transaction_ = Transaction::None;
  bool inTransaction() const { return transaction_ != Transaction::None; }
  // A grouped write failed and took the group's writes with it: CommitGroup answers
  // Failed for the group, whatever its later writes did.
  bool groupLost_ = false;
  // sqlite3_total_changes at the start of the write, or kLaidOut when the write lays the
  // store out or upgrades its layout: a group that changed nothing is not published.
  static constexpr std::int64_t kLaidOut = -1;
  std::int64_t changesAtStart_ = kLaidOut;
  bool ChangedSinceStart() const;
  bool interrupted_ = false;  // a killed writer's journal is in the way of reading
  std::string lastReport_;
  KeyLookupCache lookups_;  // only while this connection holds the write lock
  // Only in a write group's transaction; kept when keys are removed.
  AbsentNameFilter rootNames_;
  // The highest key id given so far, read at the first key added in a write transaction.
  static constexpr KeyId kUnknownKeyId = -1;
  KeyId lastKeyId_ = kUnknownKeyId;
  bool keyIdsChanged_ = false;
};

}  // namespace orvanel::platform::posix
