// The registry's part for Orvanel projected onto the desktop's own data, in the first
// desktop data folder: a desktop file that declares the types of the extensions whose
// default value is the class, and a MIME package for those of them that the MIME
// database does not know; then the caches of what changed. Without the class, both
// files go. The projection depends on nothing but the registry, so an install run
// again, or an uninstall after an install cut short, ends in the same files.
#include <set>
#include <string>
#include <vector>

#include "platform/DesktopRegistration.h"
#include "platform/Diagnostics.h"
#include "platform/System.h"
#include "platform/posix/desktop/DesktopCaches.h"
#include "platform/posix/desktop/DesktopEntryText.h"
#include "platform/posix/desktop/DesktopFolders.h"
#include "platform/posix/desktop/DesktopNames.h"
#include "platform/posix/desktop/ExtensionTypes.h"
#include "platform/posix/desktop/MimePackageText.h"
#include "platform/posix/desktop/ProjectedFile.h"
#include "platform/posix/desktop/RegisteredExtensions.h"

namespace orvanel::platform::desktop {
namespace {

using posix::FileChange;

// The desktop's names for the registered extensions: each one's type, and the
// extensions that need Orvanel's own type, each once and in order.
struct DesktopTypes {
  std::set<std::string> types;
  std::set<std::string> ownExtensions;
  size_t unnamed = 0;  // extensions that cannot be told to the desktop
};

DesktopTypes TypesOf(const std::vector<Text>& extensions) {
  DesktopTypes result;
  for (const Text& extension : extensions) {
    const std::optional<std::string> name = posix::DesktopExtension(extension);
    if (!name) {
      ++result.unnamed;
      continue;
    }
    const std::string type = posix::ContentTypeOfExtension(extension);
    if (posix::IsOwnType(type, *name)) {
      result.ownExtensions.insert(*name);
      result.types.insert(posix::OwnTypeOf(*name));
    } else if (posix::IsPlainTypeName(type)) {
      result.types.insert(type);
    } else {
      ++result.unnamed;
    }
  }
  return result;
}

// What became of Orvanel's two files. A file of Orvanel's that is there, or that was
// just removed, has its cache refreshed: also when it was there already, since a run
// that failed to refresh it may have left the cache behind it.
struct Changes {
  FileChange desktopFile = FileChange::Unchanged;
  FileChange mimePackage = FileChange::Unchanged;
  bool desktopFileThere = false;
  bool mimePackageThere = false;
};

Changes Project(const std::string& folder, const posix::OrvanelRegistration& registration) {
  const std::string applications = folder + "/applications";
  const std::string packages = folder + "/mime/packages";
  Changes changes;
  if (!registration.classRegistered) {
    changes.desktopFile = posix::RemoveFile(applications, posix::kDesktopFileId);
    changes.mimePackage = posix::RemoveFile(packages, posix::kMimePackageName);
    return changes;
  }
  const DesktopTypes types = TypesOf(registration.extensions);
  if (types.unnamed != 0) {
    Diagnose(std::to_string(types.unnamed) +
             " registered extension(s) have names the desktop cannot carry; "
             "files of them open with Orvanel only where the registry is read");
  }
  const std::string program = PathBytes(ExecutablePath());
  const std::optional<std::string> entry = posix::DesktopEntryText(
      program, std::vector<std::string>(types.types.begin(), types.types.end()));
  if (!entry) {
    Diagnose("the desktop cannot follow the registration: the program's path " + program +
             " cannot stand in a desktop file");
    changes.desktopFile = FileChange::Failed;
    return changes;
  }
  changes.mimePackageThere = !types.ownExtensions.empty();
  changes.desktopFileThere = true;
  changes.mimePackage =
      types.ownExtensions.empty()
          ? posix::RemoveFile(packages, posix::kMimePackageName)
          : posix::PutFile(packages, posix::kMimePackageName,
                           posix::MimePackageText(std::vector<std::string>(
                               types.ownExtensions.begin(), types.ownExtensions.end())));
  changes.desktopFile = posix::PutFile(applications, posix::kDesktopFileId, *entry);
  return changes;
}

}  // namespace

bool FollowRegistry() {
  if (posix::DesktopTurnedOff()) return true;
  const std::vector<std::string>& folders = posix::DesktopDataFolders();
  const std::optional<posix::OrvanelRegistration> registration = posix::ReadOrvanelRegistration();
  if (!registration) {
    Diagnose("the desktop cannot follow the registration: the registry cannot be read");
    return false;
  }
  const std::string& folder = folders.front();
  const Changes changes = Project(folder, *registration);
  bool followed =
      changes.desktopFile != FileChange::Failed && changes.mimePackage != FileChange::Failed;
  if ((changes.mimePackageThere || changes.mimePackage == FileChange::Changed) &&
      !posix::RefreshMimeDatabase(folder))
    followed = false;
  if ((changes.desktopFileThere || changes.desktopFile == FileChange::Changed) &&
      !posix::RefreshDesktopDatabase(folder))
    followed = false;
  return followed;
}

}  // namespace orvanel::platform::desktop
