// HKEY_CLASSES_ROOT natively: the operations of the registry seam over the SQLite
// store, with the Windows registry's answers (missing keys and values, buffers too
// small, keys with sub-keys, access that the key was not opened with).
#include "platform/Registry.h"

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/Utf16Le.h"
#include "platform/CodePage.h"
#include "platform/Diagnostics.h"
#include "platform/posix/store/RegistryNames.h"
#include "platform/posix/RegistrySession.h"

// REG_SZ data is kept as UTF-16LE, which is how char16_t text lies in memory here.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the registry expects a little-endian host");

namespace orvanel::platform::registry {
namespace {

using posix::KeyId;
using posix::OpenedKey;
using posix::RegistryStore;

// Follows the path down from `from`; NotFound at the first missing component.
Status Resolve(RegistryStore& store, KeyId from, const std::vector<Text>& components, KeyId& key) {
  key = from;
  for (const Text& name : components) {
    if (const Status status = store.FindChild(key, name, key); status != Status::Ok) return status;
  }
  return Status::Ok;
}

// The answer of a query into a caller's buffer, RegQueryValueEx's way: without a
// buffer only the size; with one too small, MoreData and the size needed.
Status CopyOut(const std::string& data, uint32_t storedType, void* buffer, uint32_t& size,
               Type* type) {
  if (type) *type = static_cast<Type>(storedType);
  const uint32_t capacity = size;
  size = static_cast<uint32_t>(data.size());
  if (!buffer) return Status::Ok;
  if (capacity < data.size()) return Status::MoreData;
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  return Status::Ok;
}

bool IsText(uint32_t type) {
  return type == static_cast<uint32_t>(Type::Sz) || type == static_cast<uint32_t>(Type::ExpandSz) ||
         type == static_cast<uint32_t>(Type::MultiSz);
}

// The components of the path a call works on, kept for the thread, so that a bulk of
// calls splits its paths without allocating. A call splits one path at most.
std::vector<Text>& PathComponents() {
  thread_local std::vector<Text> components;
  return components;
}

// A call below an open parent: the session locked for it, the parent's store and id,
// and the sub-path's components.
struct Below {
  std::unique_lock<std::mutex> lock;
  std::shared_ptr<RegistryStore> store;
  KeyId parentId = posix::kRootKey;
  std::vector<Text>& components = PathComponents();
};

// Takes the parent's place before closing `key`, which may be `parent` itself (closing
// takes the session lock, so the call locks it only afterwards).
Status OpenBelow(const Key& parent, const Text& subPath, Key& key, Below& below) {
  const OpenedKey* opened = posix::CheckedKey(parent);
  if (!opened) return Status::Failed;
  below.store = opened->store;
  below.parentId = opened->id;
  key.Reset();
  if (!posix::SplitKeyPath(subPath, below.components)) return Status::InvalidName;
  below.lock = posix::LockRegistrySession();
  return Status::Ok;
}

// A call on a path from the root: the session locked for it, the current store made
// ready (for writing or reading) and the path's components.
struct FromRoot {
  std::unique_lock<std::mutex> lock;
  std::shared_ptr<RegistryStore> store;
  std::vector<Text>& components = PathComponents();
};

Status OpenFromRoot(const Text& path, bool forWrite, FromRoot& call) {
  if (!posix::SplitKeyPath(path, call.components)) return Status::InvalidName;
  call.lock = posix::LockRegistrySession();
  call.store = posix::CurrentStore();
  return call.store->Open(forWrite);
}

// Starts a write, the session locked: AccessDenied for a store this user may only read.
Status StartWrite(RegistryStore& store) {
  if (store.readOnly()) return Status::AccessDenied;
  return posix::BeginWrite(store);
}

// A write to the values of an open key: the key checked for writing, the session
// locked and the write started.
Status StartValueWrite(const Key& key, const OpenedKey*& opened,
                       std::unique_lock<std::mutex>& lock) {
  opened = posix::CheckedKey(key);
  if (!opened) return Status::Failed;
  if (!posix::CanWrite(opened->access)) return Status::AccessDenied;
  lock = posix::LockRegistrySession();
  return StartWrite(*opened->store);
}

}  // namespace

Key::~Key() { posix::CloseKeyHandle(handle_); }

void Key::Reset(std::intptr_t handle) {
  if (handle_ == handle) return;
  posix::CloseKeyHandle(handle_);
  handle_ = handle;
}

Status CreateKey(const Text& path, Key& key) {
  key.Reset();
  FromRoot call;
  if (const Status status = OpenFromRoot(path, true, call); status != Status::Ok) return status;
  RegistryStore& store = *call.store;
  if (const Status status = StartWrite(store); status != Status::Ok) return status;
  KeyId id;
  const Status status = store.EndWrite(store.FindOrAddPath(posix::kRootKey, call.components, id));
  if (status == Status::Ok)
    key.Reset(posix::NewKeyHandle(std::move(call.store), id, Access::ReadWrite));
  return status;
}

Status CreateKey(const Key& parent, const Text& subPath, Key& key) {
  Below below;
  if (const Status status = OpenBelow(parent, subPath, key, below); status != Status::Ok)
    return status;
  RegistryStore& store = *below.store;
  // Creating sub-keys is checked against the store, not the parent's access.
  if (const Status status = StartWrite(store); status != Status::Ok) return status;
  // Another process may have deleted the parent since it was opened.
  Status status = store.KeyExists(below.parentId);
  KeyId id;
  if (status == Status::Ok) status = store.FindOrAddPath(below.parentId, below.components, id);
  status = store.EndWrite(status);
  if (status == Status::Ok)
    key.Reset(posix::NewKeyHandle(std::move(below.store), id, Access::ReadWrite));
  return status;
}

Status OpenKey(const Text& path, Access access, Key& key) {
  key.Reset();
  FromRoot call;
  if (const Status status = OpenFromRoot(path, false, call); status != Status::Ok) return status;
  RegistryStore& store = *call.store;
  posix::JoinWriteGroupForReading(store);
  KeyId id;
  if (const Status status = Resolve(store, posix::kRootKey, call.components, id);
      status != Status::Ok)
    return status;
  // Like a key whose access list lets this user read but not write.
  if (posix::CanWrite(access) && store.readOnly()) return Status::AccessDenied;
  key.Reset(posix::NewKeyHandle(std::move(call.store), id, access));
  return Status::Ok;
}

Status OpenKey(const Key& parent, const Text& subPath, Access access, Key& key) {
  Below below;
  if (const Status status = OpenBelow(parent, subPath, key, below); status != Status::Ok)
    return status;
  RegistryStore& store = *below.store;
  posix::JoinWriteGroupForReading(store);
  // A deleted key has no sub-keys left, so only the key itself needs checking.
  KeyId id;
  Status status = Resolve(store, below.parentId, below.components, id);
  if (status == Status::Ok && below.components.empty()) status = store.KeyExists(below.parentId);
  if (status != Status::Ok) return status;
  if (posix::CanWrite(access) && store.readOnly()) return Status::AccessDenied;
  key.Reset(posix::NewKeyHandle(std::move(below.store), id, access));
  return Status::Ok;
}

// A value's type and bytes as stored, for the wide and the narrow read alike.
static Status ReadStoredValue(const Key& key, const Text& name, uint32_t& storedType,
                              std::string& data) {
  const OpenedKey* opened = nullptr;
  std::unique_lock<std::mutex> lock;
  if (const Status status = posix::StartKeyRead(key, opened, lock); status != Status::Ok)
    return status;
  return opened->store->ReadValue(opened->id, name, storedType, data);
}

Status QueryValue(const Key& key, const Text& name, void* buffer, uint32_t& size, Type* type) {
  uint32_t storedType = 0;
  std::string data;
  if (const Status status = ReadStoredValue(key, name, storedType, data); status != Status::Ok)
    return status;
  return CopyOut(data, storedType, buffer, size, type);
}

Status QueryValueNarrow(const Key& key, const std::string& name, void* buffer, uint32_t& size,
                        Type* type) {
  uint32_t storedType = 0;
  std::string data;
  if (const Status status = ReadStoredValue(key, Utf8ToWide(name), storedType, data);
      status != Status::Ok)
    return status;
  // Text types come back in the narrow charset, nulls included; others as stored.
  if (IsText(storedType)) data = WideToAnsi(FromUtf16Le(data));
  return CopyOut(data, storedType, buffer, size, type);
}

Status SetValue(const Key& key, const Text& name, Type type, const void* data, uint32_t size) {
  if (!data && size != 0) {
    Diagnose("registry: a value of " + std::to_string(size) + " bytes came without its data");
    return Status::Failed;
  }
  const OpenedKey* opened = nullptr;
  std::unique_lock<std::mutex> lock;
  if (const Status status = StartValueWrite(key, opened, lock); status != Status::Ok)
    return status;
  RegistryStore& store = *opened->store;
  return store.EndWrite(
      store.WriteValue(opened->id, name, static_cast<uint32_t>(type), data, size));
}

Status SetTextValue(const Key& key, const Text& name, const Text& text) {
  return SetValue(key, name, Type::Sz, text.c_str(),
                  static_cast<uint32_t>((text.size() + 1) * sizeof(char16_t)));
}

Status DeleteKey(const Text& path) {
  // The root is no key of its own that could go.
  if (path.empty()) return Status::InvalidName;
  FromRoot call;
  if (const Status status = OpenFromRoot(path, false, call); status != Status::Ok) return status;
  RegistryStore& store = *call.store;
  KeyId id;
  // A key that is not there is NotFound, whoever asks: only one that is is refused.
  if (store.readOnly()) {
    const Status status = Resolve(store, posix::kRootKey, call.components, id);
    return status == Status::Ok ? Status::AccessDenied : status;
  }
  if (const Status status = StartWrite(store); status != Status::Ok) return status;
  Status status = Resolve(store, posix::kRootKey, call.components, id);
  bool hasChildren = false;
  if (status == Status::Ok) status = store.HasChildren(id, hasChildren);
  if (status == Status::Ok) status = hasChildren ? Status::HasSubkeys : store.RemoveKey(id);
  return store.EndWrite(status);
}

Status DeleteValue(const Key& key, const Text& name) {
  const OpenedKey* opened = nullptr;
  std::unique_lock<std::mutex> lock;
  if (const Status status = StartValueWrite(key, opened, lock); status != Status::Ok)
    return status;
  return opened->store->EndWrite(opened->store->RemoveValue(opened->id, name));
}

WriteGroup::WriteGroup() { posix::EnterWriteGroup(); }

WriteGroup::~WriteGroup() { Close(); }

Status WriteGroup::Close() {
  if (!open_) return Status::Ok;
  open_ = false;
  return posix::LeaveWriteGroup();
}

}  // namespace orvanel::platform::registry
