// The SQL of every statement the store runs, each prepared once per connection.
#include "platform/posix/store/StoreStatement.h"

#include <iterator>

#include "platform/posix/store/RegistryNames.h"

namespace orvanel::platform::posix {
namespace {

// Indexed by RegistryStore::Query.
constexpr const char* kQueries[] = {
    "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2",
    "INSERT INTO keys(id, parent, name, fold) VALUES(?1, ?2, ?3, ?4)",
    "SELECT 1 FROM keys WHERE id = ?1",
    "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1",
    "DELETE FROM vals WHERE key = ?1",
    "DELETE FROM keys WHERE id = ?1",
    "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2",
    // A value is only written into a key that still exists (another process may
    // have deleted it since it was opened). A new spelling of an existing name
    // keeps the name as first written, as Windows does.
    "INSERT INTO vals(key, fold, name, type, data)"
    " SELECT ?1, ?2, ?3, ?4, ?5 WHERE EXISTS(SELECT 1 FROM keys WHERE id = ?1)"
    " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data",
    // The same for a key known to exist.
    "INSERT INTO vals(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM vals WHERE key = ?1 AND fold = ?2",
    "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY fold",
    "SELECT last FROM key_ids",
    "UPDATE key_ids SET last = ?1",
    "SELECT fold FROM keys WHERE parent = ?1",
};

}  // namespace

std::string ColumnBytes(sqlite3_stmt* statement, int column) {
  const void* bytes = sqlite3_column_blob(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size))
               : std::string();
}

Text ColumnName(sqlite3_stmt* statement, int column) {
  const void* bytes = sqlite3_column_blob(statement, column);
  return NameFromStored(bytes,
                        bytes ? static_cast<size_t>(sqlite3_column_bytes(statement, column)) : 0);
}

sqlite3_stmt* RegistryStore::Prepared(Query query) {
  static_assert(std::size(kQueries) == kQueryCount, "one statement for each query");
  if (!statements_[query]) {
    sqlite3_prepare_v3(db_, kQueries[query], -1, SQLITE_PREPARE_PERSISTENT, &statements_[query],
                       nullptr);
  }
  return statements_[query];
}

}  // namespace orvanel::platform::posix
