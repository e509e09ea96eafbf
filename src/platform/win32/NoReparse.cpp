#include "platform/win32/NoReparse.h"

#include "platform/win32/WideText.h"

namespace orvanel::platform::win32 {
namespace {

// A trailing separator would make the system look through a link to the folder it
// names; the link itself is what is asked about.
Text WithoutTrailingSeparators(Text path) {
  while (path.size() > 1 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  return path;
}

bool IsAbsent(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

Text FolderPart(const Text& path) {
  const size_t separator = path.find_last_of(u"\\/");
  return separator == Text::npos ? Text() : path.substr(0, separator);
}

bool IsReparsePointPath(const Text& path) {
  // GetFileAttributesW reports the last part of the path itself, never its target.
  const DWORD attributes = GetFileAttributesW(Wide(WithoutTrailingSeparators(path)));
  if (attributes == INVALID_FILE_ATTRIBUTES) return !IsAbsent(GetLastError());
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

OwnedHandle HoldRealFolder(const Text& folder, DWORD extraAccess) {
  const Text path = WithoutTrailingSeparators(folder);
  if (path.empty() || IsReparsePointPath(path)) return OwnedHandle();
  // Listing access with no delete sharing: while the handle is open, nobody can rename
  // or remove the folder to put a link in its place.
  OwnedHandle handle(CreateFileW(
      Wide(path),
      FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE | extraAccess,
      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.valid() || !GetFileInformationByHandle(handle.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return OwnedHandle();
  return handle;
}

OwnedHandle OpenRealFile(const Text& path, DWORD access, DWORD share, DWORD disposition) {
  if (IsReparsePointPath(path)) return OwnedHandle();
  // With FILE_FLAG_OPEN_REPARSE_POINT a link is opened as itself, so even opening (or
  // creating at) its target never happens.
  OwnedHandle handle(CreateFileW(Wide(path), access | FILE_READ_ATTRIBUTES, share, nullptr,
                                 disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                 nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.valid() || GetFileType(handle.get()) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handle.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      info.nNumberOfLinks != 1)
    return OwnedHandle();
  return handle;
}

}  // namespace orvanel::platform::win32
