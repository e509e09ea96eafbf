// The process's side of the native registry: which store file is in use (it
// follows $ORVANEL_REGISTRY), the open keys, and the write group. Every call
// holds the session lock while it works.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/Registry.h"
#include "platform/posix/store/RegistryStore.h"

namespace orvanel::platform::posix {

// What a Key handle stands for: a key of one store, opened with some access.
struct OpenedKey {
  std::shared_ptr<RegistryStore> store;
  KeyId id = kRootKey;
  registry::Access access = registry::Access::Read;
};

std::unique_lock<std::mutex> LockRegistrySession();

// The store named by $ORVANEL_REGISTRY (default /var/lib/orvanel/registry.db),
// not necessarily open yet; inside a write group that writes it, the same store
// until the group ends.
std::shared_ptr<RegistryStore> CurrentStore();

// Null when the key is not open.
const OpenedKey* Opened(const registry::Key& key);
// The same for a call that needs the key: a key that is not open is a fault of the
// caller's, said through Diagnose (the call then answers Failed).
const OpenedKey* CheckedKey(const registry::Key& key);

// What a key's access lets a call do, whatever the store allows.
inline bool CanRead(registry::Access access) { return access != registry::Access::Write; }
inline bool CanWrite(registry::Access access) { return access != registry::Access::Read; }

// Every read through an open key starts here: the key checked (Failed when it is not
// open, AccessDenied when it was not opened for reading), the session locked, and the
// write group joined as JoinWriteGroupForReading says.
registry::Status StartKeyRead(const registry::Key& key, const OpenedKey*& opened,
                              std::unique_lock<std::mutex>& lock);
// NewKeyHandle is called with the session lock held; CloseKeyHandle takes it.
std::intptr_t NewKeyHandle(std::shared_ptr<RegistryStore> store, KeyId id, registry::Access access);
void CloseKeyHandle(std::intptr_t handle);

// Starts a write on the store: in its own transaction, or in the write group's
// when one is alive.
registry::Status BeginWrite(RegistryStore& store);

// Inside a write group, reads of a store this process may write join the group's
// transaction (taking the write lock up front, as writes do), so that the reads
// between grouped writes need no locking of their own. A store whose write cannot
// start is read as published instead: the store has said why, and the group's next
// write meets the same failure and answers it.
void JoinWriteGroupForReading(RegistryStore& store);

void EnterWriteGroup();
// Ok, or Failed when the outermost group's writes could not all be saved.
registry::Status LeaveWriteGroup();

}  // namespace orvanel::platform::posix
