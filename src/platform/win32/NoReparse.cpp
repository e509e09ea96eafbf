#include "platform/win32/NoReparse.h"

#include <winternl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/NtFiles.h"
#include "platform/win32/WideText.h"

namespace orvanel::platform::win32 {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::wstring WideOf(const Text& text) { return std::wstring(Wide(text), text.size()); }

// The kernel's name of the root that `path` starts from (a drive's root folder or a
// share's), and the names of the folders below it; false for any other kind of path.
bool SplitFolderPath(const Text& path, std::wstring& root, std::vector<Text>& names) {
  std::vector<Text> parts;
  Text part;
  for (char16_t c : path) {
    if (IsSeparator(c)) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  size_t first = 0;
  const bool drive = path.size() >= 2 && path[1] == u':' &&
                     ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
  if (drive && parts[0].size() == 2) {
    root = L"\\??\\" + WideOf(parts[0]) + L"\\";
    first = 1;
  } else if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]) && parts.size() >= 4 &&
             IsPlainFileName(parts[2]) && IsPlainFileName(parts[3])) {
    root = L"\\??\\UNC\\" + WideOf(parts[2]) + L"\\" + WideOf(parts[3]) + L"\\";
    first = 4;
  } else {
    return false;
  }
  names.clear();
  for (size_t i = first; i < parts.size(); ++i) {
    // Doubled and closing separators add nothing; anything else must be a plain name.
    if (parts[i].empty()) continue;
    if (!IsPlainFileName(parts[i])) return false;
    names.push_back(parts[i]);
  }
  return true;
}

// What the opened handle says of itself, and what its folder's entry says (where Wine
// shows its links): both a real folder, or (`folder` false) both a real file of one name
// on a disk.
bool IsRealEntry(HANDLE parent, const Text& name, HANDLE opened, bool folder) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(opened, &info)) return false;
  const DWORD entry = EntryAttributes(parent, WideOf(name));
  if (entry == INVALID_FILE_ATTRIBUTES) return false;
  const DWORD both = info.dwFileAttributes | entry;
  if ((both & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
  if (folder) return (info.dwFileAttributes & entry & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return (both & FILE_ATTRIBUTE_DIRECTORY) == 0 && info.nNumberOfLinks == 1 &&
         GetFileType(opened) == FILE_TYPE_DISK;
}

// Listing access, and no delete sharing for the folder that is held: while the handle is
// open nobody can rename or remove it to put a link in its place. A folder only passed
// through shares everything, so that a handle of another program does not stop the way.
constexpr DWORD kHeldFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL;
constexpr DWORD kHeldFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kPassedFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

Text FolderPart(const Text& path) {
  const size_t separator = path.find_last_of(u"\\/");
  return separator == Text::npos ? Text() : path.substr(0, separator);
}

Text NamePart(const Text& path) {
  const size_t separator = path.find_last_of(u"\\/");
  return separator == Text::npos ? path : path.substr(separator + 1);
}

bool IsPlainFileName(const Text& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return std::none_of(name.begin(), name.end(), [](char16_t c) {
    return c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' ||
           c == u'"' || c == u'<' || c == u'>' || c == u'|';
  });
}

OwnedHandle HoldRealFolder(const Text& folder, DWORD extraAccess, bool createMissing) {
  std::wstring rootName;
  std::vector<Text> names;
  if (!SplitFolderPath(folder, rootName, names)) return OwnedHandle();
  RelativeOpen open;
  open.name = rootName;
  open.access = kHeldFolderAccess | (names.empty() ? extraAccess : 0);
  open.share = names.empty() ? kHeldFolderShare : kPassedFolderShare;
  open.disposition = FILE_OPEN;
  open.options = FILE_DIRECTORY_FILE;
  OwnedHandle current = OpenRelative(open);
  for (size_t i = 0; i < names.size() && current.valid(); ++i) {
    const bool last = i + 1 == names.size();
    open.folder = current.get();
    open.name = WideOf(names[i]);
    open.access = kHeldFolderAccess | (last ? extraAccess : 0);
    open.share = last ? kHeldFolderShare : kPassedFolderShare;
    open.disposition = createMissing ? FILE_OPEN_IF : FILE_OPEN;
    OwnedHandle next = OpenRelative(open);
    if (!next.valid() || !IsRealEntry(current.get(), names[i], next.get(), true))
      return OwnedHandle();
    current = std::move(next);
  }
  return current;
}

OwnedHandle CreateRealFolderIn(HANDLE folder, const Text& name, PSECURITY_DESCRIPTOR security) {
  if (!IsPlainFileName(name)) {
    SetLastError(ERROR_INVALID_NAME);
    return OwnedHandle();
  }
  RelativeOpen open;
  open.folder = folder;
  open.name = WideOf(name);
  open.access = kHeldFolderAccess | FILE_ADD_FILE;
  open.share = kHeldFolderShare;
  open.disposition = FILE_CREATE;  // never anything that is there already
  open.options = FILE_DIRECTORY_FILE;
  open.security = security;
  return OpenRelative(open);
}

OwnedHandle OpenRealFolderIn(HANDLE folder, const Text& name, DWORD access) {
  if (!IsPlainFileName(name)) return OwnedHandle();
  RelativeOpen open;
  open.folder = folder;
  open.name = WideOf(name);
  open.access = access | FILE_READ_ATTRIBUTES;
  open.share = kPassedFolderShare;
  open.disposition = FILE_OPEN;
  open.options = FILE_DIRECTORY_FILE;
  OwnedHandle opened = OpenRelative(open);
  if (!opened.valid() || !IsRealEntry(folder, name, opened.get(), true)) return OwnedHandle();
  return opened;
}

OwnedHandle OpenRealFileIn(HANDLE folder, const Text& name, DWORD access, DWORD share,
                           DWORD disposition) {
  if (!IsPlainFileName(name)) {
    SetLastError(ERROR_INVALID_NAME);
    return OwnedHandle();
  }
  RelativeOpen open;
  open.folder = folder;
  open.name = WideOf(name);
  open.access = access | FILE_READ_ATTRIBUTES;
  open.share = share;
  open.disposition = disposition;
  open.options = FILE_NON_DIRECTORY_FILE;
  OwnedHandle file = OpenRelative(open);
  if (!file.valid()) return file;
  if (!IsRealEntry(folder, name, file.get(), false)) {
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return OwnedHandle();
  }
  return file;
}

bool RemoveRealFileIn(HANDLE folder, const Text& name) {
  const OwnedHandle file = OpenRealFileIn(
      folder, name, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN);
  // Gone when its handle closes, below.
  return file.valid() && DeleteOnClose(file.get());
}

bool ReplaceRealFileIn(HANDLE folder, const Text& source, const Text& target) {
  constexpr DWORD kAnyShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const OwnedHandle file = OpenRealFileIn(folder, source, DELETE, kAnyShare, FILE_OPEN);
  if (!file.valid()) return false;
  // What is replaced is a real file or nothing; a link or a second name of a file
  // elsewhere stays as it is.
  if (!OpenRealFileIn(folder, target, 0, kAnyShare, FILE_OPEN).valid()) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
  }
  return RenameInto(file.get(), folder, WideOf(target), true);
}

}  // namespace orvanel::platform::win32
