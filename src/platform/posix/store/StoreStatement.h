// The store's prepared statements in use: each use binds, steps and resets one
// statement of the connection, and reads its columns.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "common/Text.h"
#include "platform/posix/store/RegistryStore.h"

namespace orvanel::platform::posix {

// One use of a prepared statement: bound, stepped, and reset when it ends.
// Bound bytes are not copied, so they must outlive the Use. Every use binds all of
// its statement's parameters, so the bindings are not cleared afterwards (a
// tenth of a microsecond per statement in a bulk of writes).
class RegistryStore::Use {
 public:
  Use(RegistryStore& store, Query query) : statement_(store.Prepared(query)) {}
  ~Use() {
    if (statement_) sqlite3_reset(statement_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

  explicit operator bool() const { return statement_ != nullptr; }
  sqlite3_stmt* get() const { return statement_; }

  Use& Int(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  // Never binds NULL: an empty name or value is an empty blob.
  Use& Bytes(int index, const void* data, size_t size) {
    static const char kEmpty = 0;
    sqlite3_bind_blob64(statement_, index, size ? data : &kEmpty, size, SQLITE_STATIC);
    return *this;
  }
  Use& Bytes(int index, const std::string& bytes) {
    return Bytes(index, bytes.data(), bytes.size());
  }
  int Step() { return sqlite3_step(statement_); }

 private:
  sqlite3_stmt* statement_;
};

// A column's bytes (an empty string for NULL), and a stored name read back.
std::string ColumnBytes(sqlite3_stmt* statement, int column);
Text ColumnName(sqlite3_stmt* statement, int column);

}  // namespace orvanel::platform::posix
