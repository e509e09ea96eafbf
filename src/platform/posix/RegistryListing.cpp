// The listing operations of the registry seam over the native store: key and access
// checked as every other read through an open key is.
#include "platform/Registry.h"

#include <mutex>

#include "platform/posix/RegistrySession.h"

namespace orvanel::platform::registry {

Status ListSubkeys(const Key& key, std::vector<Text>& names) {
  names.clear();
  const posix::OpenedKey* opened = nullptr;
  std::unique_lock<std::mutex> lock;
  if (const Status status = posix::StartKeyRead(key, opened, lock); status != Status::Ok)
    return status;
  if (const Status status = opened->store->KeyExists(opened->id); status != Status::Ok) return status;
  return opened->store->ListChildren(opened->id, names);
}

Status ListValues(const Key& key, std::vector<NamedValue>& values) {
  values.clear();
  const posix::OpenedKey* opened = nullptr;
  std::unique_lock<std::mutex> lock;
  if (const Status status = posix::StartKeyRead(key, opened, lock); status != Status::Ok)
    return status;
  std::vector<posix::StoredValue> stored;
  if (const Status status = opened->store->ListValues(opened->id, stored); status != Status::Ok)
    return status;
  for (auto& value : stored)
    values.push_back({std::move(value.name), static_cast<Type>(value.type), std::move(value.data)});
  return Status::Ok;
}

}  // namespace orvanel::platform::registry
