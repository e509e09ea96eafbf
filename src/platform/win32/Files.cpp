// Files by wide path. The user's own process uses the C runtime's wide fopen and the
// kernel's file calls as they are. An elevated copy works in a folder that its caller
// owns, so there it holds the folder open (reached through real folders only) and opens,
// replaces and removes only real files in it, each relative to the folder's handle or
// through the file's own: a junction or symbolic link (for the folder, a folder above it
// or the file) or a second name of a file elsewhere could otherwise make it read, write
// or remove a place that the caller may not.
#include "platform/Files.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/SystemSettings.h"
#include "platform/win32/NoReparse.h"
#include "platform/win32/UsersOwnFolder.h"
#include "platform/win32/WideText.h"

// windows.h maps ReplaceFile to the system's ReplaceFileW; ours is the seam's.
#undef ReplaceFile

namespace orvanel::platform {
namespace {

using win32::FolderPart;
using win32::HoldFolderOfElevatedCopy;
using win32::NamePart;
using win32::OwnedHandle;

// What a fopen mode asks of the kernel and of the C runtime's descriptor.
struct ModeRequest {
  DWORD access = 0;
  DWORD disposition = 0;
  bool truncate = false;
  int descriptorFlags = _O_BINARY;
};

// The modes the callers use: "r", "w" or "a", with "b" and "+". Others are refused.
bool ParseMode(const char* mode, ModeRequest& request) {
  const bool update = std::strchr(mode, '+') != nullptr;
  if (std::strspn(mode + 1, "b+") != std::strlen(mode + 1)) return false;
  switch (mode[0]) {
    case 'r':
      request.access = GENERIC_READ | (update ? GENERIC_WRITE : 0);
      request.disposition = FILE_OPEN;
      request.descriptorFlags |= update ? _O_RDWR : _O_RDONLY;
      return true;
    case 'w':
      // Opened without truncation and emptied only once it is known to be a real file.
      request.access = GENERIC_WRITE | (update ? GENERIC_READ : 0);
      request.disposition = FILE_OPEN_IF;
      request.truncate = true;
      request.descriptorFlags |= update ? _O_RDWR : _O_WRONLY;
      return true;
    case 'a':
      request.access = GENERIC_WRITE | (update ? GENERIC_READ : 0);
      request.disposition = FILE_OPEN_IF;
      request.descriptorFlags |= (update ? _O_RDWR : _O_WRONLY) | _O_APPEND;
      return true;
    default:
      return false;
  }
}

std::FILE* OpenRealFileAsStream(const Text& path, const char* mode) {
  ModeRequest request;
  if (!ParseMode(mode, request)) return nullptr;
  const OwnedHandle folder = HoldFolderOfElevatedCopy(FolderPart(path));
  if (!folder.valid()) return nullptr;
  OwnedHandle file = win32::OpenRealFileIn(folder.get(), NamePart(path), request.access,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, request.disposition);
  if (!file.valid()) return nullptr;
  if (request.truncate && !SetEndOfFile(file.get())) return nullptr;
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), request.descriptorFlags);
  if (descriptor == -1) return nullptr;
  file.Release();  // the descriptor owns it now
  std::FILE* stream = _fdopen(descriptor, mode);
  if (!stream) _close(descriptor);
  return stream;
}

}  // namespace

std::FILE* OpenFile(const Text& path, const char* mode) {
  if (!mode || !*mode) return nullptr;
  if (IsElevatedCopy()) return OpenRealFileAsStream(path, mode);
  // The mode is ASCII ("rb", "wb", "ab", ...); widened as it is.
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(win32::Wide(path), wideMode.c_str());
}

bool ReplaceFile(const Text& source, const Text& target) {
  if (IsElevatedCopy()) {
    // Both names in one real folder, held until the rename through the source's handle.
    const Text folderPath = FolderPart(target);
    if (FolderPart(source) != folderPath) return false;
    const OwnedHandle folder = HoldFolderOfElevatedCopy(folderPath);
    return folder.valid() &&
           win32::ReplaceRealFileIn(folder.get(), NamePart(source), NamePart(target));
  }
  // One rename that replaces the target: afterwards either file is there, never neither.
  return MoveFileExW(win32::Wide(source), win32::Wide(target), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool RemoveFile(const Text& path) {
  if (IsElevatedCopy()) {
    const OwnedHandle folder = HoldFolderOfElevatedCopy(FolderPart(path));
    return folder.valid() && win32::RemoveRealFileIn(folder.get(), NamePart(path));
  }
  return DeleteFileW(win32::Wide(path)) != 0;
}

}  // namespace orvanel::platform
