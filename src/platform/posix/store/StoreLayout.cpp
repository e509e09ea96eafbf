// How the store is laid out in its SQLite file, how a reader or writer checks it,
// and how a store of the earlier layout is brought to this one.
#include <sqlite3.h>

#include <string>

#include "platform/posix/store/RegistryNames.h"
#include "platform/posix/store/RegistryStore.h"

namespace orvanel::platform::posix {
namespace {

using Status = registry::Status;

// Marks the file as ours ("ORVN"), so that another program's database is never
// mistaken for an empty store and written into.
constexpr std::int64_t kApplicationId = 0x4F52564E;
constexpr std::int64_t kSchemaVersion = 2;
// Stores whose key ids SQLite handed out (AUTOINCREMENT) and whose names were
// UTF-16: brought to the current layout by the first process that may write them.
constexpr std::int64_t kEarlierSchemaVersion = 1;

// Keys form a tree below the root (id 0); names are kept as given and looked up
// by their folded form (see RegistryNames.h). Key ids are never reused, so a handle to a
// deleted key cannot reach a newer one: key_ids holds the highest id ever given,
// read once per write transaction and saved at its commit (AUTOINCREMENT would
// write its counter at every insert).
constexpr const char* kTablesSql =
    "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER,"
    " name BLOB NOT NULL, fold BLOB NOT NULL);"
    "CREATE UNIQUE INDEX keys_by_parent ON keys(parent, fold);"
    "CREATE TABLE vals(key INTEGER NOT NULL, fold BLOB NOT NULL, name BLOB NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, fold)) WITHOUT ROWID;"
    "CREATE TABLE key_ids(last INTEGER NOT NULL);";

std::string SchemaSql() {
  return "PRAGMA application_id = " + std::to_string(kApplicationId) + ";" +
         "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";" + kTablesSql +
         "INSERT INTO keys(id, parent, name, fold) VALUES(0, NULL, x'', x'');"
         "INSERT INTO key_ids VALUES(0);";
}

// From the earlier layout, in the writer's transaction: the tables are laid out
// anew and filled with the names re-encoded (by NameFromEarlierLayout); the highest
// key id ever given is SQLite's counter, or a larger id should the counter be behind.
std::string UpgradeSql() {
  return std::string(
             "ALTER TABLE keys RENAME TO earlier_keys;"
             "DROP INDEX keys_by_parent;"
             "ALTER TABLE vals RENAME TO earlier_vals;") +
         kTablesSql +
         "INSERT INTO key_ids SELECT max("
         "(SELECT ifnull(max(seq), 0) FROM sqlite_sequence WHERE name IN ('keys', 'earlier_keys')),"
         " (SELECT ifnull(max(id), 0) FROM earlier_keys));"
         "INSERT INTO keys SELECT id, parent, earlier_name(name, 0), earlier_name(fold, 1)"
         " FROM earlier_keys;"
         "INSERT INTO vals SELECT key, earlier_name(fold, 1), earlier_name(name, 0), type, data"
         " FROM earlier_vals;"
         "DROP TABLE earlier_keys; DROP TABLE earlier_vals;"
         "PRAGMA user_version = " +
         std::to_string(kSchemaVersion) + ";";
}

// earlier_name(bytes, folded): a name of the earlier layout, UTF-16LE as given or
// UTF-16BE when folded, in today's stored form.
void NameFromEarlierLayout(sqlite3_context* context, int, sqlite3_value** arguments) {
  const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(arguments[0]));
  const size_t size = static_cast<size_t>(sqlite3_value_bytes(arguments[0]));
  const bool bigEndian = sqlite3_value_int(arguments[1]) != 0;
  Text name(size / 2, u'\0');
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned first = bytes[2 * i], second = bytes[2 * i + 1];
    name[i] = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  const std::string stored = StoredName(name);
  sqlite3_result_blob64(context, stored.data(), stored.size(), SQLITE_TRANSIENT);
}

}  // namespace

Status RegistryStore::QueryNumber(const char* sql, std::int64_t& number) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      number = sqlite3_column_int64(statement, 0);
      rc = SQLITE_OK;
    }
  }
  const Status status = rc == SQLITE_OK ? Status::Ok : Fail(rc);
  sqlite3_finalize(statement);
  return status;
}

Status RegistryStore::CheckSchema() {
  std::int64_t tables = 0, applicationId = 0, version = 0;
  if (const Status status = QueryNumber("SELECT count(*) FROM sqlite_schema", tables);
      status != Status::Ok)
    return status;
  if (tables == 0) {
    schemaReady_ = false;  // an empty file: the first writer lays the store out
    return Status::Ok;
  }
  if (const Status status = QueryNumber("PRAGMA application_id", applicationId);
      status != Status::Ok)
    return status;
  if (const Status status = QueryNumber("PRAGMA user_version", version); status != Status::Ok)
    return status;
  if (applicationId != kApplicationId) {
    Report("not a registry store of Orvanel (another program's database)");
    return Status::Failed;
  }
  if (version != kSchemaVersion && version != kEarlierSchemaVersion) {
    Report("laid out by another version of Orvanel");
    return Status::Failed;
  }
  schemaReady_ = true;
  schemaCurrent_ = version == kSchemaVersion;
  return Status::Ok;
}

Status RegistryStore::SchemaReadyForReading() {
  if (schemaReady_ && schemaCurrent_) return Status::Ok;
  if (const Status status = CheckSchema(); status != Status::Ok) return status;
  if (!schemaReady_) return Status::NotFound;
  if (schemaCurrent_) return Status::Ok;
  if (readOnly_ || inTransaction()) {
    Report("laid out by an earlier version of Orvanel; an install as administrator updates it");
    return Status::Failed;
  }
  bool startedGroup = false;
  if (const Status upgraded = EndWrite(BeginWrite(false, startedGroup)); upgraded != Status::Ok)
    return upgraded;
  // The upgraded version is published: read it.
  if (const Status status = ConnectReader(); status != Status::Ok) return status;
  return schemaReady_ && schemaCurrent_ ? Status::Ok : Status::Failed;
}

// Inside the write transaction: another process may have laid the store out or
// upgraded it since this connection last looked.
Status RegistryStore::EnsureSchema() {
  if (schemaReady_ && schemaCurrent_) return Status::Ok;
  if (const Status status = CheckSchema(); status != Status::Ok) return status;
  if (schemaReady_ && schemaCurrent_) return Status::Ok;
  if (schemaReady_) {
    const int rc =
        sqlite3_create_function_v2(db_, "earlier_name", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, NameFromEarlierLayout, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(rc);
  }
  const std::string sql = schemaReady_ ? UpgradeSql() : SchemaSql();
  if (const int rc = Exec(sql.c_str()); rc != SQLITE_OK) return Fail(rc);
  schemaReady_ = schemaCurrent_ = true;
  return Status::Ok;
}

}  // namespace orvanel::platform::posix
