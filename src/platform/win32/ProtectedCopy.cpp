// Copies that an elevated copy takes from its caller's data folder (which then loses the
// file), kept in a folder of this run's own, %ProgramData%\Orvanel-copy-<random>\, that
// only SYSTEM and Administrators can change.
// The copy is hashed as it is written, so what was hashed is what lies there; the user
// can neither change nor rename it, so what is started is what was checked.
// Users may make folders in %ProgramData%, so no fixed name there is safe: one made first
// by a user (a file, a junction, a folder the user keeps open or may write) would stop or
// redirect every update. A name nobody knows until the copy makes it cannot be taken
// first, and the folder is made with its access list, never given one afterwards.
#include "platform/ProtectedCopy.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "platform/DataFolder.h"
#include "platform/win32/AdministratorsOnly.h"
#include "platform/win32/NoReparse.h"
#include "platform/win32/NtFiles.h"
#include "platform/win32/OwnedHandle.h"
#include "platform/win32/RandomName.h"
#include "platform/win32/Sha256Stream.h"
#include "platform/win32/UsersOwnFolder.h"
#include "platform/win32/WideText.h"

namespace orvanel::platform {
namespace {

using win32::OwnedHandle;
using win32::Wide;

constexpr DWORD kCopyBlockBytes = 64 * 1024;
constexpr int kFolderNameAttempts = 8;

// The machine's common application-data folder (%ProgramData%); empty when unknown.
Text CommonApplicationData() {
  wchar_t path[MAX_PATH] = L"";
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
    return Text();
  return win32::FromWide(path);
}

// This run's folder of copies: made on first use and held open for the rest of the run.
// At the end of the run it is removed again when nothing was started from it; a started
// program may still be using its files, so then they go at the next restart.
class CopyFolder {
 public:
  static CopyFolder& OfThisRun() {
    static CopyFolder folder;
    return folder;
  }

  // The folder's path with its closing separator; empty when it cannot be had.
  const Text& Path() {
    if (!tried_) {
      tried_ = true;
      Make();
    }
    return path_;
  }

  // The folder's handle; invalid when it could not be had.
  HANDLE Handle() { return Path().empty() ? nullptr : folder_.get(); }

  void Remember(const Text& name) { names_.push_back(name); }
  bool Holds(const Text& path) const {
    return !path_.empty() && path.compare(0, path_.size(), path_) == 0 &&
           std::find(names_.begin(), names_.end(), path.substr(path_.size())) != names_.end();
  }
  void MarkStarted() { started_ = true; }

  ~CopyFolder() {
    if (path_.empty()) return;
    if (started_) {
      // Only SYSTEM and Administrators may rename anything on this path, so the names
      // still lead here when the system removes them at its next start.
      for (const Text& name : names_)
        MoveFileExW(Wide(path_ + name), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
      MoveFileExW(Wide(path_.substr(0, path_.size() - 1)), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
      return;
    }
    for (const Text& name : names_) win32::RemoveRealFileIn(folder_.get(), name);
    // The held handle has no delete access, so that the run's other opens of the folder may
    // share it; one that may delete is opened once it is closed, relative to %ProgramData%,
    // where no ordinary user can rename what is ours, and the folder goes when it closes.
    folder_.Close();
    const OwnedHandle emptied = win32::OpenRealFolderIn(parent_.get(), folderName_, DELETE);
    if (emptied.valid()) win32::DeleteOnClose(emptied.get());
  }

 private:
  CopyFolder() = default;

  void Make() {
    const Text common = CommonApplicationData();
    win32::AdministratorsOnlySecurity security;
    if (common.empty() || !security.get()) return;
    parent_ = win32::HoldRealFolder(common);
    if (!parent_.valid()) return;
    for (int attempt = 0; attempt < kFolderNameAttempts; ++attempt) {
      const Text name = win32::RandomHex(8);
      if (name.empty()) return;
      folderName_ = u"Orvanel-copy-" + name;
      folder_ = win32::CreateRealFolderIn(parent_.get(), folderName_,
                                          security.get()->lpSecurityDescriptor);
      if (folder_.valid()) {
        path_ = common + u'\\' + folderName_ + u'\\';
        return;
      }
      // A name already taken is tried again; any other failure ends the attempts.
      if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return;
    }
  }

  bool tried_ = false;
  bool started_ = false;
  OwnedHandle parent_;
  OwnedHandle folder_;
  Text folderName_;
  Text path_;
  std::vector<Text> names_;
};

// Copies everything from `source` to `target` (at most maxBytes) and hashes it on the
// way; the digest and length, or nothing.
std::optional<ProtectedFile> CopyAndHash(HANDLE source, HANDLE target, uint64_t maxBytes) {
  win32::Sha256Stream hash;
  std::vector<BYTE> block(kCopyBlockBytes);
  ProtectedFile copy;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(source, block.data(), kCopyBlockBytes, &read, nullptr)) return std::nullopt;
    if (read == 0) break;
    if (read > maxBytes - copy.size) return std::nullopt;
    DWORD written = 0;
    if (!hash.Add(block.data(), read) ||
        !WriteFile(target, block.data(), read, &written, nullptr) || written != read)
      return std::nullopt;
    copy.size += read;
  }
  std::optional<std::string> digest = hash.Finish();
  if (!digest) return std::nullopt;
  copy.sha256 = *digest;
  return copy;
}

}  // namespace

std::optional<ProtectedFile> TakeFromCaller(const Text& name, uint64_t maxBytes) {
  if (!win32::IsPlainFileName(name)) return std::nullopt;
  const OwnedHandle callerFolder = win32::HoldUsersOwnFolder(DataFolderPath());
  if (!callerFolder.valid()) return std::nullopt;
  // Shared for reading only: nobody can write the file while it is copied. Opened to be
  // deleted too, so that what goes afterwards is this file, whatever its name leads to then.
  OwnedHandle source = win32::OpenRealFileIn(callerFolder.get(), name, GENERIC_READ | DELETE,
                                             FILE_SHARE_READ, FILE_OPEN);
  LARGE_INTEGER size{};
  if (!source.valid() || !GetFileSizeEx(source.get(), &size) || size.QuadPart < 0 ||
      static_cast<uint64_t>(size.QuadPart) > maxBytes)
    return std::nullopt;

  CopyFolder& folder = CopyFolder::OfThisRun();
  if (!folder.Handle()) return std::nullopt;
  // Everything created in the folder takes its administrators-only security.
  OwnedHandle copy =
      win32::OpenRealFileIn(folder.Handle(), name, GENERIC_WRITE | DELETE, 0, FILE_CREATE);
  if (!copy.valid()) return std::nullopt;
  std::optional<ProtectedFile> result = CopyAndHash(source.get(), copy.get(), maxBytes);
  if (!result) {
    win32::DeleteOnClose(copy.get());  // no partial copy stays
    return std::nullopt;
  }
  copy.Close();
  folder.Remember(name);
  result->path = folder.Path() + name;
  // Handed over, the caller's file goes when its handle closes. Should the system refuse,
  // the copy is still the one that was checked; the caller merely keeps its file.
  win32::DeleteOnClose(source.get());
  return result;
}

bool StartProtected(const Text& path) {
  CopyFolder& folder = CopyFolder::OfThisRun();
  // Only what this run copied and hashed is started.
  if (folder.Path().empty() || !folder.Holds(path)) return false;
  std::u16string commandLine = u"\"" + path + u"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Started in its own folder, so that it finds no library planted where this copy runs.
  if (!CreateProcessW(Wide(path), reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr,
                      FALSE, 0, nullptr, Wide(folder.Path()), &startup, &process))
    return false;
  folder.MarkStarted();
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace orvanel::platform
