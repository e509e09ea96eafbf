// A write makes the store's next version in the work folder, from a copy of the
// published store, and publishes it by renaming it over the store: readers who
// have the store open keep the version they opened, whole, and the next reader
// opens the new one. A writer that stops before the rename leaves the store as it
// was.
#pragma once

#include <string>

namespace orvanel::platform::posix {

// A new file in the work folder holding a copy of the store (empty when there is
// no store yet); a journal that a killed writer of an earlier version left beside
// the store is copied with it, so that opening the copy undoes that write.
bool StartNextVersion(const std::string& store, const std::string& work, std::string& next,
                      std::string& error);

// Syncs the next version to disk, makes it readable by every user and renames it
// over the store, then syncs the store's folder. Once it is in place, an earlier
// version's journal beside the store belongs to nothing and is removed.
bool PublishNextVersion(const std::string& next, const std::string& store, std::string& error);

// Removes an unpublished next version and its journal.
void DiscardNextVersion(const std::string& next);

}  // namespace orvanel::platform::posix
