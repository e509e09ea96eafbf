// Whether the desktop opens an extension with an application of its own: any
// application that GIO finds for the type of a file of that name (the machine's default,
// the applications its cache lists for the type or a type it derives from) or that
// declares such a type without being in the cache yet. Orvanel's own desktop file is no
// such application.
#include <gio/gio.h>

#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/DesktopRegistration.h"
#include "platform/posix/InstalledApplications.h"
#include "platform/posix/desktop/DesktopFolders.h"
#include "platform/posix/desktop/DesktopNames.h"
#include "platform/posix/desktop/ExtensionTypes.h"

namespace orvanel::platform::desktop {
namespace {

bool IsOrvanel(GAppInfo* application) {
  const char* id = g_app_info_get_id(application);
  return id && std::strcmp(id, posix::kDesktopFileId) == 0;
}

bool OpensType(const std::string& type) {
  const posix::ApplicationList applications(type);
  for (GAppInfo* application : applications.applications()) {
    if (!IsOrvanel(application)) return true;
  }
  return false;
}

}  // namespace

bool OpensExtension(const Text& extension) {
  if (posix::DesktopTurnedOff()) return false;
  posix::DesktopDataFolders();  // before GIO reads its folders
  // Many extensions share a type (every unknown one is application/octet-stream), and
  // the desktop's applications do not change during a run.
  static std::unordered_map<std::string, bool> answers;
  const std::string type = posix::ContentTypeOfExtension(extension);
  auto known = answers.find(type);
  if (known == answers.end()) known = answers.emplace(type, OpensType(type)).first;
  return known->second;
}

}  // namespace orvanel::platform::desktop
