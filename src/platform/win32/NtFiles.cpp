/*
 * Looks up four ntdll entry points once, on first use, and keeps them in a shared static table. On
 * them it builds four calls: an open relative to a folder handle that never follows a reparse
 * point, one entry's attributes read from its folder's listing, marking a file to go on close, and
 * a rename through a file's handle. Each call first checks that the table is complete, and
 * otherwise fails without calling the kernel. A failed status becomes the Win32 error that
 * GetLastError then reports.
 */
#include "platform/win32/NtFiles.h"

#include <winternl.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace orvanel::platform::win32 {
namespace {

using CreateFileCall = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                        PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using QueryDirectoryCall = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK, PVOID,
                                            ULONG, FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING,
                                            BOOLEAN);
using SetInformationCall = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG,
                                            FILE_INFORMATION_CLASS);
using StatusToErrorCall = ULONG(NTAPI*)(NTSTATUS);

// The classes' numbers as the kernel has them since NT.
constexpr auto kFileDirectoryInformation = static_cast<FILE_INFORMATION_CLASS>(1);
constexpr auto kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
constexpr auto kFileDispositionInformation = static_cast<FILE_INFORMATION_CLASS>(13);

// A member stays null when ntdll's handle or that export cannot be found; complete() is checked
// before any of them is used.
struct NtCalls {
  CreateFileCall createFile = nullptr;
  QueryDirectoryCall queryDirectory = nullptr;
  SetInformationCall setInformation = nullptr;
  StatusToErrorCall statusToError = nullptr;

  // GetModuleHandleW takes no reference and loads nothing, so there is no FreeLibrary to pair with
  // it.
  NtCalls() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return;
    createFile = reinterpret_cast<CreateFileCall>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")));
    queryDirectory = reinterpret_cast<QueryDirectoryCall>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryDirectoryFile")));
    setInformation = reinterpret_cast<SetInformationCall>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetInformationFile")));
    statusToError = reinterpret_cast<StatusToErrorCall>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
  }

  bool complete() const { return createFile && queryDirectory && setInformation && statusToError; }
};

// A function-local static is built on the first call, only once even with several threads (C++11),
// and then shared read-only.
const NtCalls& Calls() {
  static const NtCalls calls;
  return calls;
}

// A status as the Win32 error GetLastError would give; true when it is a success.
bool Succeeded(NTSTATUS status) {
  // This is the NT_SUCCESS test: success and informational statuses are non-negative, while
  // warnings and errors have the top bit set, so a warning counts as a failure here.
  if (status >= 0) return true;
  // This is only reached after complete() was checked, so statusToError is set.
  SetLastError(Calls().statusToError(status));
  return false;
}

// A counted name over `name`'s characters; false when it is too long to count.
bool CountedName(const std::wstring& name, UNICODE_STRING& counted) {
  // Length is a USHORT count of bytes: 0x7FFF characters make 0xFFFE bytes, the most that fits,
  // while 0x8000 would make 0x10000 and wrap to 0.
  if (name.size() > 0x7FFF) return false;
  // No copy is made: the counted string is good only while `name` lives unchanged.
  counted.Buffer = const_cast<wchar_t*>(name.c_str());
  counted.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  counted.MaximumLength = counted.Length;
  return true;
}

}  // namespace

OwnedHandle OpenRelative(const RelativeOpen& request) {
  const NtCalls& calls = Calls();
  UNICODE_STRING name{};
  if (!calls.complete() || !CountedName(request.name, name)) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return OwnedHandle();
  }
  OBJECT_ATTRIBUTES attributes{};
  // With request.folder as the root, the name is looked up relative to that handle;
  // OBJ_CASE_INSENSITIVE matches it regardless of case, as Win32 paths are.
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, request.folder,
                             request.security);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  // FILE_SYNCHRONOUS_IO_NONALERT needs SYNCHRONIZE access, so SYNCHRONIZE is always added;
  // FILE_ATTRIBUTE_NORMAL only matters when this open creates a file.
  const NTSTATUS status = calls.createFile(
      &handle, request.access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
      request.share, request.disposition,
      request.options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (!Succeeded(status)) return OwnedHandle();
  return OwnedHandle(handle);
}

DWORD EntryAttributes(HANDLE folder, const std::wstring& name) {
  const NtCalls& calls = Calls();
  UNICODE_STRING counted{};
  if (!calls.complete() || !CountedName(name, counted)) return INVALID_FILE_ATTRIBUTES;
  // A listing of a handle of its own (the folder opened again through its handle, by an
  // empty name): a listing's name is fixed by its first call on a handle.
  RelativeOpen again;
  again.folder = folder;
  again.access = FILE_LIST_DIRECTORY;
  // Full sharing, so this second open is not refused over the access that other handles to the
  // folder already hold.
  again.share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  again.disposition = FILE_OPEN;
  again.options = FILE_DIRECTORY_FILE;
  const OwnedHandle listing = OpenRelative(again);
  if (!listing.valid()) return INVALID_FILE_ATTRIBUTES;
  // FILE_DIRECTORY_INFORMATION with room for the longest name.
  std::vector<ULONG_PTR> entry((sizeof(FILE_DIRECTORY_INFORMATION) + 1024) / sizeof(ULONG_PTR));
  IO_STATUS_BLOCK io{};
  // The name has no wildcard (the callers take plain names only), so it matches itself.
  const NTSTATUS status =
      calls.queryDirectory(listing.get(), nullptr, nullptr, nullptr, &io, entry.data(),
                           static_cast<ULONG>(entry.size() * sizeof(ULONG_PTR)),
                           kFileDirectoryInformation, TRUE, &counted, TRUE);
  if (!Succeeded(status)) return INVALID_FILE_ATTRIBUTES;
  return reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(entry.data())->FileAttributes;
}

bool DeleteOnClose(HANDLE object) {
  const NtCalls& calls = Calls();
  if (!calls.complete()) return false;
  FILE_DISPOSITION_INFORMATION disposition{};
  // The file goes only once every handle on it is closed; until then it stays, already marked.
  disposition.DoDeleteFile = TRUE;
  IO_STATUS_BLOCK io{};
  return Succeeded(calls.setInformation(object, &io, &disposition, sizeof disposition,
                                        kFileDispositionInformation));
}

bool RenameInto(HANDLE file, HANDLE folder, const std::wstring& name, bool replace) {
  const NtCalls& calls = Calls();
  if (!calls.complete() || name.empty() || name.size() > 0x7FFF) return false;
  const size_t nameBytes = name.size() * sizeof(wchar_t);
  const size_t bytes = offsetof(FILE_RENAME_INFORMATION, FileName) + nameBytes;
  // The structure with the whole name in its last member, kept aligned for the kernel.
  std::vector<ULONG_PTR> buffer(bytes / sizeof(ULONG_PTR) + 1);
  auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  rename->ReplaceIfExists = replace ? TRUE : FALSE;
  // The new name is taken relative to `folder`, not as a path looked up again.
  rename->RootDirectory = folder;
  rename->FileNameLength = static_cast<ULONG>(nameBytes);
  std::memcpy(rename->FileName, name.data(), nameBytes);
  IO_STATUS_BLOCK io{};
  return Succeeded(
      calls.setInformation(file, &io, rename, static_cast<ULONG>(bytes), kFileRenameInformation));
}

}  // namespace orvanel::platform::win32
