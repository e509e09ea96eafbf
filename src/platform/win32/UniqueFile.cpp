// A new file of a download's own on Windows: a create that fails on any name that exists,
// a link or junction included. An elevated copy creates it relative to its held folder,
// which must be reached through real folders only.
#include <windows.h>

#include "platform/Files.h"
#include "platform/SystemSettings.h"
#include "platform/win32/NoReparse.h"
#include "platform/win32/RandomName.h"
#include "platform/win32/UsersOwnFolder.h"
#include "platform/win32/WideText.h"

namespace orvanel::platform {
namespace {

// Creates the new file `path`, relative to `folder` when one is held; whether it was made.
bool CreateNewFile(const win32::OwnedHandle& folder, const Text& path) {
  if (folder.valid())
    return win32::OpenRealFileIn(folder.get(), win32::NamePart(path), GENERIC_WRITE, 0, FILE_CREATE)
        .valid();
  const HANDLE file = CreateFileW(win32::Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace

Text CreateUniqueFile(const Text& pathPrefix) {
  win32::OwnedHandle folder;
  if (IsElevatedCopy()) {
    folder = win32::HoldFolderOfElevatedCopy(win32::FolderPart(pathPrefix));
    if (!folder.valid()) return Text();
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const Text suffix = win32::RandomHex(3);
    if (suffix.empty()) break;
    const Text path = pathPrefix + u'.' + suffix;
    if (CreateNewFile(folder, path)) return path;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return Text();
}

}  // namespace orvanel::platform
