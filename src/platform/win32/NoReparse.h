// Files and folders opened as themselves. A junction or symbolic link (a reparse point)
// would send the opener somewhere its creator chose, and a file with a second name (a
// hard link) is also a file elsewhere; a process with more rights than the owner of the
// folder refuses both. A folder is reached from its volume's root one folder at a time,
// each opened relative to the handle of the one before, and everything in it is opened,
// removed or renamed relative to its handle or through the file's own: no path is looked
// up twice, so nothing can be swapped between a check and its use.
#pragma once

#include <windows.h>

#include "common/Text.h"
#include "platform/win32/OwnedHandle.h"

namespace orvanel::platform::win32 {

// Everything before the last separator of `path`; empty when it has none.
Text FolderPart(const Text& path);

// Everything after the last separator of `path`.
Text NamePart(const Text& path);

// Whether `name` names an entry of a folder and nothing more: no separator, stream,
// wildcard, control character, "." or "..".
bool IsPlainFileName(const Text& name);

// The folder (a full path: "X:\..." or "\\server\share\..."), held open until the handle
// goes, to list it and read its security, and with `extraAccess`. Every folder on the
// way from the root is opened relative to the one before and must be a real folder, no
// reparse point; with `createMissing` a missing one is made (with its parent's inherited
// security). The folder itself cannot be renamed or removed while it is held. Invalid
// when any of that fails.
OwnedHandle HoldRealFolder(const Text& folder, DWORD extraAccess = 0, bool createMissing = false);

// A new folder `name` in the held `folder`, made with `security` and held as
// HoldRealFolder holds one; invalid (GetLastError ERROR_ALREADY_EXISTS when the name was
// taken, by anything) when it cannot be made.
OwnedHandle CreateRealFolderIn(HANDLE folder, const Text& name, PSECURITY_DESCRIPTOR security);

// The real folder `name` of the held `folder`, opened with `access` (DELETE, to remove it)
// beside a handle that holds it; invalid when it is no real folder.
OwnedHandle OpenRealFolderIn(HANDLE folder, const Text& name, DWORD access);

// Opens the file `name` of the held `folder` itself with `access` (GENERIC_*, DELETE, ...),
// `share` and the kernel's `disposition` (FILE_OPEN, FILE_CREATE, FILE_OPEN_IF). Invalid
// (and nothing changed at a link's target) when it is a reparse point, a folder, no file
// on a disk, or has more than one name.
OwnedHandle OpenRealFileIn(HANDLE folder, const Text& name, DWORD access, DWORD share,
                           DWORD disposition);

// Removes the real file `name` of the held `folder` through its own handle.
bool RemoveRealFileIn(HANDLE folder, const Text& name);

// Puts the real file `source` of the held `folder` in place of `target` (absent, or a
// real file) through the source's own handle, in one step.
bool ReplaceRealFileIn(HANDLE folder, const Text& source, const Text& target);

}  // namespace orvanel::platform::win32
