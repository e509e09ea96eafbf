#include "associations/Unregistration.h"

#include "associations/Catalogue.h"
#include "associations/DefaultValue.h"
#include "associations/RegistryLayout.h"
#include "associations/StoreFailures.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/Ui.h"
#include "resources/ResourceIds.h"

namespace orvanel {
namespace {

namespace registry = platform::registry;
using registry::Status;

// Every removal's outcome is noted, so that a store that cannot be written or cannot
// save fails the uninstall; a key that is missing or still in use is passed over.
bool StoreTook(Status status) { return !IsStoreFailure(NoteStoreStatus(status)); }

// Takes the class back from one extension; extensions that lack a key are skipped. Keys
// open with whatever access they grant: one that may only be read is still looked at,
// and what it refuses is passed over.
void UnassociateExtension(const Text& extension) {
  const Text extensionKey = u"." + extension;
  registry::Key key;
  if (NoteStoreStatus(registry::OpenKey(extensionKey, registry::Access::Granted, key)) !=
      Status::Ok) {
    return;
  }

  const DefaultValue value = ReadDefaultValue(key);
  // Only an exact match is ours: a value differing in case was set by someone else.
  if (value.kind == DefaultValue::Kind::Text && value.text == layout::kClassName) {
    NoteStoreStatus(registry::SetTextValue(key, layout::kDefaultValue, Text()));
  }

  // Made once: the name is too long to be held without an allocation.
  static const Text kOpenWithProgidsName = layout::kOpenWithProgidsName;
  registry::Key progids;
  if (NoteStoreStatus(registry::OpenKey(key, kOpenWithProgidsName, registry::Access::Granted,
                                        progids)) == Status::Ok) {
    NoteStoreStatus(registry::DeleteValue(progids, layout::kClassName));
  }
}

}  // namespace

bool UnassociateAll(const Text& dataFolder) {
  if (!RemoveOpenWithVerb()) return false;
  if (!RemoveProgId()) return false;
  const bool unassociated = UnassociateCatalogue(dataFolder);
  // A store that failed is the uninstall's failure, not the catalogue's.
  if (FirstStoreFailure()) return false;
  if (!unassociated) {
    const platform::InstanceHandle program = platform::ProgramInstance();
    platform::ui::ShowMessageBox(platform::LoadStringResource(program, IDS_UNASSOCIATIONS_FAILED),
                                 platform::LoadStringResource(program, IDS_ERROR_CAPTION),
                                 platform::ui::MessageButtons::Ok,
                                 platform::ui::MessageIcon::Error);
  }
  return true;
}

bool RemoveOpenWithVerb() {
  const Text verbKey = Text(layout::kAllFilesShell) + layout::kOpenWithVerb;
  registry::WriteGroup group;
  bool took = StoreTook(registry::DeleteKey(verbKey + layout::kCommand));
  // Refused while another sub-key lives under the verb: then it is not only ours.
  took = StoreTook(registry::DeleteKey(verbKey)) && took;
  took = StoreTook(registry::DeleteKey(Text(layout::kAllFilesShell) + layout::kClassName)) && took;
  return StoreTook(group.Close()) && took;
}

bool RemoveProgId() {
  const Text className = layout::kClassName;
  const Text applicationKey = layout::kApplications + className;
  const Text deepestFirst[] = {
      className + layout::kShellOpenCommand,
      className + layout::kShellOpen,
      className + layout::kShell,
      className + layout::kDefaultIcon,
      className,
      applicationKey + layout::kShellOpenCommand,
      applicationKey + layout::kShellOpen,
      applicationKey + layout::kShell,
      applicationKey,
  };
  registry::WriteGroup group;
  bool took = true;
  for (const Text& path : deepestFirst) took = StoreTook(registry::DeleteKey(path)) && took;
  return StoreTook(group.Close()) && took;
}

bool UnassociateCatalogue(const Text& dataFolder) {
  registry::WriteGroup group;
  const bool read = ForEachCatalogueExtension(dataFolder, UnassociateExtension);
  return StoreTook(group.Close()) && read && !FirstStoreFailure();
}

}  // namespace orvanel
