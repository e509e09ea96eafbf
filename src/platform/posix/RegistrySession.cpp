#include "platform/posix/RegistrySession.h"

#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/Diagnostics.h"
#include "platform/Settings.h"

namespace orvanel::platform::posix {
namespace {

constexpr const char* kDefaultStorePath = "/var/lib/orvanel/registry.db";

struct Session {
  std::mutex mutex;
  std::shared_ptr<RegistryStore> current;
  int groupDepth = 0;
  std::vector<std::shared_ptr<RegistryStore>> grouped;  // stores with an open group transaction
  // Handles of closed keys, kept for the next keys opened: a bulk of writes opens
  // and closes a few keys for each of many thousand extensions.
  std::vector<OpenedKey*> spareHandles;
};

constexpr size_t kMaxSpareHandles = 16;

Session& TheSession();

// A forked child must not use its parent's connections (SQLite's locks belong to
// the process): they are left alone, never closed in the child, which opens its
// own. Nor is the parent's write group the child's.
void ForgetParentsStores() {
  Session& session = TheSession();
  if (session.current) new std::shared_ptr<RegistryStore>(std::move(session.current));
  if (!session.grouped.empty())
    new std::vector<std::shared_ptr<RegistryStore>>(std::move(session.grouped));
  session.current.reset();
  session.grouped.clear();
  session.groupDepth = 0;
}

// Never destroyed: a Key may be closed during the process's static destruction.
Session& TheSession() {
  static Session* session = [] {
    pthread_atfork(nullptr, nullptr, ForgetParentsStores);
    return new Session;
  }();
  return *session;
}

// The system store, or the one an administrator named; a store named in the
// environment only where the build and the process take such settings.
// Compared in place on every call, so that a bulk of calls copies no path.
std::string_view StorePath() {
  static const std::string kSystemName = "registry";
  return SettingInPlace("ORVANEL_REGISTRY", kSystemName).value_or(kDefaultStorePath);
}

// Long enough for another process's bulk write to finish; a writer never fails
// for finding another at work, it waits. ORVANEL_REGISTRY_WAIT (seconds, 1 to 600)
// sets another wait, for tests and slow machines.
constexpr int kDefaultWaitMs = 120000;

int StoreWaitMs() {
  const std::optional<std::string> setting = Setting("ORVANEL_REGISTRY_WAIT", "registry_wait");
  if (!setting) return kDefaultWaitMs;
  char* end = nullptr;
  const long seconds = std::strtol(setting->c_str(), &end, 10);
  if (*end != '\0' || seconds < 1 || seconds > 600) return kDefaultWaitMs;
  return static_cast<int>(seconds * 1000);
}

void ReportForStore(const std::string& line) { Diagnose(line); }

}  // namespace

std::unique_lock<std::mutex> LockRegistrySession() {
  return std::unique_lock<std::mutex>(TheSession().mutex);
}

std::shared_ptr<RegistryStore> CurrentStore() {
  Session& session = TheSession();
  // A write group's writes are one transaction of one store: once the group writes
  // the current store, the setting is not read again until the group ends (reading
  // it is most of the cost of a bulk of short calls).
  for (const auto& grouped : session.grouped) {
    if (grouped == session.current) return session.current;
  }
  const std::string_view path = StorePath();
  if (!session.current || session.current->path() != path)
    session.current =
        std::make_shared<RegistryStore>(std::string(path), StoreOptions{StoreWaitMs, ReportForStore});
  return session.current;
}

const OpenedKey* Opened(const registry::Key& key) {
  return reinterpret_cast<const OpenedKey*>(key.handle());
}

std::intptr_t NewKeyHandle(std::shared_ptr<RegistryStore> store, KeyId id,
                           registry::Access access) {
  std::vector<OpenedKey*>& spare = TheSession().spareHandles;
  if (spare.empty()) {
    return reinterpret_cast<std::intptr_t>(new OpenedKey{std::move(store), id, access});
  }
  OpenedKey* opened = spare.back();
  spare.pop_back();
  *opened = OpenedKey{std::move(store), id, access};
  return reinterpret_cast<std::intptr_t>(opened);
}

void CloseKeyHandle(std::intptr_t handle) {
  if (!handle) return;
  auto lock = LockRegistrySession();
  auto* opened = reinterpret_cast<OpenedKey*>(handle);
  std::vector<OpenedKey*>& spare = TheSession().spareHandles;
  if (spare.size() == kMaxSpareHandles) {
    delete opened;
    return;
  }
  opened->store.reset();  // a closed key keeps no store open
  spare.push_back(opened);
}

registry::Status BeginWrite(RegistryStore& store) {
  Session& session = TheSession();
  bool startedGroup = false;
  const registry::Status status = store.BeginWrite(session.groupDepth > 0, startedGroup);
  if (startedGroup) {
    for (const auto& grouped : session.grouped) {
      if (grouped.get() == &store) return status;
    }
    session.grouped.push_back(store.shared_from_this());
  }
  return status;
}

void JoinWriteGroupForReading(RegistryStore& store) {
  if (TheSession().groupDepth == 0 || store.readOnly()) return;  // reads alone
  // Said and answered by the writes (see the header): the read goes on either way.
  static_cast<void>(BeginWrite(store));
}

const OpenedKey* CheckedKey(const registry::Key& key) {
  const OpenedKey* opened = Opened(key);
  if (!opened) Diagnose("registry: a key that is not open was used");
  return opened;
}

registry::Status StartKeyRead(const registry::Key& key, const OpenedKey*& opened,
                              std::unique_lock<std::mutex>& lock) {
  opened = CheckedKey(key);
  if (!opened) return registry::Status::Failed;
  if (!CanRead(opened->access)) return registry::Status::AccessDenied;
  lock = LockRegistrySession();
  JoinWriteGroupForReading(*opened->store);
  return registry::Status::Ok;
}

void EnterWriteGroup() {
  auto lock = LockRegistrySession();
  ++TheSession().groupDepth;
}

registry::Status LeaveWriteGroup() {
  auto lock = LockRegistrySession();
  Session& session = TheSession();
  if (session.groupDepth == 0 || --session.groupDepth > 0) return registry::Status::Ok;
  registry::Status result = registry::Status::Ok;
  for (const auto& store : session.grouped) {
    const registry::Status saved = store->CommitGroup();
    if (result == registry::Status::Ok) result = saved;
  }
  session.grouped.clear();
  return result;
}

}  // namespace orvanel::platform::posix
