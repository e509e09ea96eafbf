// Copies that an elevated copy takes from its caller's data folder (which then loses the
// file), kept in a folder of its own under %ProgramData%\Orvanel\ that only SYSTEM and
// Administrators can change.
// The copy is hashed as it is written, so what was hashed is what lies there; the user
// can neither change nor rename it, so what is started is what was checked.
#include "platform/ProtectedCopy.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "platform/DataFolder.h"
#include "platform/win32/AdministratorsOnly.h"
#include "platform/win32/NoReparse.h"
#include "platform/win32/OwnedHandle.h"
#include "platform/win32/Sha256Stream.h"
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

// Sixteen hex digits from the system's random generator; empty when it has none.
Text RandomName() {
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
    return Text();
  BYTE bytes[8];
  const bool ok = CryptGenRandom(provider, sizeof bytes, bytes) != FALSE;
  CryptReleaseContext(provider, 0);
  if (!ok) return Text();
  Text name;
  for (BYTE b : bytes) {
    name += u"0123456789abcdef"[b >> 4];
    name += u"0123456789abcdef"[b & 15];
  }
  return name;
}

// The folder, held open, with the administrators-only security: given when this call
// creates it; an existing one (which someone else may have made first) gets it in place
// of its own. Invalid when it is a link, or with `mustBeNew` when it existed.
OwnedHandle HoldAdministratorsFolder(const Text& path, bool mustBeNew) {
  win32::AdministratorsOnlySecurity security;
  if (!security.get()) return OwnedHandle();
  if (CreateDirectoryW(Wide(path), security.get())) return win32::HoldRealFolder(path);
  if (mustBeNew || GetLastError() != ERROR_ALREADY_EXISTS) return OwnedHandle();
  OwnedHandle folder = win32::HoldRealFolder(path, WRITE_DAC | WRITE_OWNER);
  if (!folder.valid()) return OwnedHandle();
  if (win32::OnlyAdministratorsCanChange(folder.get(), SE_FILE_OBJECT) ||
      security.ApplyTo(folder.get()))
    return folder;
  return OwnedHandle();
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

  void Remember(const Text& file) { files_.push_back(file); }
  bool Holds(const Text& file) const {
    return std::find(files_.begin(), files_.end(), file) != files_.end();
  }
  void MarkStarted() { started_ = true; }

  ~CopyFolder() {
    if (path_.empty()) return;
    folder_.Close();  // a held folder cannot be removed
    for (const Text& file : files_) {
      if (started_)
        MoveFileExW(Wide(file), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
      else
        DeleteFileW(Wide(file));
    }
    const Text folder = path_.substr(0, path_.size() - 1);
    if (started_)
      MoveFileExW(Wide(folder), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    else
      RemoveDirectoryW(Wide(folder));
  }

 private:
  CopyFolder() = default;

  void Make() {
    const Text common = CommonApplicationData();
    if (common.empty()) return;
    const Text base = common + u"\\Orvanel";
    base_ = HoldAdministratorsFolder(base, false);
    if (!base_.valid()) return;
    for (int attempt = 0; attempt < kFolderNameAttempts; ++attempt) {
      const Text name = RandomName();
      if (name.empty()) return;
      const Text path = base + u"\\copy-" + name;
      folder_ = HoldAdministratorsFolder(path, true);
      if (folder_.valid()) {
        path_ = path + u'\\';
        return;
      }
      // A name already taken is tried again; any other failure ends the attempts.
      if (GetFileAttributesW(Wide(path)) == INVALID_FILE_ATTRIBUTES) return;
    }
  }

  bool tried_ = false;
  bool started_ = false;
  OwnedHandle base_;
  OwnedHandle folder_;
  Text path_;
  std::vector<Text> files_;
};

bool IsPlainFileName(const Text& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return std::none_of(name.begin(), name.end(), [](char16_t c) {
    return c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' ||
           c == u'"' || c == u'<' || c == u'>' || c == u'|';
  });
}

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
  if (!IsPlainFileName(name)) return std::nullopt;
  const Text dataFolder = DataFolderPath();
  const OwnedHandle callerFolder = win32::HoldRealFolder(dataFolder);
  if (!callerFolder.valid()) return std::nullopt;
  // Shared for reading only: nobody can write the file while it is copied.
  OwnedHandle source =
      win32::OpenRealFile(dataFolder + name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  LARGE_INTEGER size{};
  if (!source.valid() || !GetFileSizeEx(source.get(), &size) || size.QuadPart < 0 ||
      static_cast<uint64_t>(size.QuadPart) > maxBytes)
    return std::nullopt;

  CopyFolder& folder = CopyFolder::OfThisRun();
  if (folder.Path().empty()) return std::nullopt;
  const Text target = folder.Path() + name;
  // Everything created in the folder takes its administrators-only security.
  OwnedHandle copy(CreateFileW(Wide(target), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!copy.valid()) return std::nullopt;
  std::optional<ProtectedFile> result = CopyAndHash(source.get(), copy.get(), maxBytes);
  copy.Close();
  if (!result) {
    DeleteFileW(Wide(target));
    return std::nullopt;
  }
  folder.Remember(target);
  result->path = target;
  // Handed over: the caller's file goes. Its folder is still held, so the name cannot lead
  // anywhere else, and removing a name never touches what a link there points to.
  source.Close();
  DeleteFileW(Wide(dataFolder + name));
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
