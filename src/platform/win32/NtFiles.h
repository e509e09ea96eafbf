// The kernel's own file calls (ntdll), found at run time: they open a name relative to a
// folder handle, so no path is looked up again, and they delete or rename a file through
// a handle of it. Every Windows since NT has them; ntdll is in every process, and nothing
// is imported from it at load time.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/OwnedHandle.h"

namespace orvanel::platform::win32 {

// What NtCreateFile is asked for; `folder` null means `name` is a full kernel path.
struct RelativeOpen {
  HANDLE folder = nullptr;
  std::wstring name;
  ACCESS_MASK access = 0;
  ULONG share = 0;
  ULONG disposition = 0;                    // FILE_OPEN, FILE_CREATE, FILE_OPEN_IF
  ULONG options = 0;                        // FILE_DIRECTORY_FILE or FILE_NON_DIRECTORY_FILE
  PSECURITY_DESCRIPTOR security = nullptr;  // for what this open creates
};

// Opens (or creates) the name itself, never what a reparse point there leads to:
// FILE_OPEN_REPARSE_POINT is always added, with synchronous access. An invalid handle
// when it fails, with the Win32 error set as GetLastError reports it.
OwnedHandle OpenRelative(const RelativeOpen& request);

// The attributes of the entry `name` in `folder`'s listing, where a link shows as itself
// (Wine shows its Unix links to folders there, never on an open handle); `name` is a plain
// name, no wildcard. INVALID_FILE_ATTRIBUTES when there is no such entry or it cannot be
// read.
DWORD EntryAttributes(HANDLE folder, const std::wstring& name);

// Marks the file or empty folder, opened with DELETE, to go when its last handle closes.
bool DeleteOnClose(HANDLE object);

// Gives the file, opened with DELETE, the name `name` in `folder`, replacing a file there
// when `replace`.
bool RenameInto(HANDLE file, HANDLE folder, const std::wstring& name, bool replace);

}  // namespace orvanel::platform::win32
