// The caller's data folder as an elevated copy may use it. The folder's path comes from
// the user's "User Shell Folders", which the user's unelevated processes can change: it
// could name a folder that only administrators can write (C:\Program Files), and the
// elevated copy would then make and write its fixed-name files there for the user. So
// the copy works only in a folder that the user already controls.
#pragma once

#include <windows.h>

#include "common/Text.h"
#include "platform/win32/OwnedHandle.h"

namespace orvanel::platform::win32 {

// Whether the held `folder` (opened with READ_CONTROL) is owned by this process's user
// (or by the owner its token gives what it makes, as an administrator's folders have on
// Windows XP and those an elevated copy made), and that user, without the Administrators
// group, may add files and folders to it. False when any of that cannot be read.
bool IsUsersOwnFolder(HANDLE folder);

// HoldRealFolder for the caller's data folder: invalid also when the folder, or the
// first folder above it that exists when `createMissing` is to make it, is not the
// user's own.
OwnedHandle HoldUsersOwnFolder(const Text& folder, DWORD extraAccess = 0,
                               bool createMissing = false);

// HoldRealFolder for an elevated copy: the caller's data folder as HoldUsersOwnFolder
// holds it, any other folder (the copy's own, of administrators) as it is.
OwnedHandle HoldFolderOfElevatedCopy(const Text& folder, bool createMissing = false);

}  // namespace orvanel::platform::win32
