// Files and folders opened as themselves. A junction or symbolic link (a reparse point)
// would send the opener somewhere its creator chose, and a file with a second name (a
// hard link) is also a file elsewhere; a process with more rights than the owner of the
// folder refuses both.
#pragma once

#include <windows.h>

#include "common/Text.h"
#include "platform/win32/OwnedHandle.h"

namespace orvanel::platform::win32 {

// Everything before the last separator of `path`; empty when it has none.
Text FolderPart(const Text& path);

// Whether `path` itself (not what it may point to) is a reparse point. A path that
// cannot be queried counts as one: nothing about it is known.
bool IsReparsePointPath(const Text& path);

// The folder, held open until the handle goes (to list it and read its security, and
// with `extraAccess`): it cannot be renamed or removed meanwhile, so every path below
// it stays inside it. Invalid when it is a reparse point or no folder.
OwnedHandle HoldRealFolder(const Text& folder, DWORD extraAccess = 0);

// Opens the file itself with CreateFileW's `access`, `share` and `disposition`. Invalid
// (and nothing changed at a link's target) when it is a reparse point, a folder or has
// more than one name.
OwnedHandle OpenRealFile(const Text& path, DWORD access, DWORD share, DWORD disposition);

}  // namespace orvanel::platform::win32
