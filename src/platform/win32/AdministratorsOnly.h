// Places that only administrators can change: telling one apart, and making one.
#pragma once

#include <windows.h>

#include <aclapi.h>

namespace orvanel::platform::win32 {

// Whether the object (a registry key or a file or folder, opened with READ_CONTROL) is
// owned by SYSTEM, Administrators or TrustedInstaller and its access list lets nobody
// else change it. False when its security cannot be read.
bool OnlyAdministratorsCanChange(HANDLE object, SE_OBJECT_TYPE type);

// Security attributes for a new folder that SYSTEM and Administrators alone may use,
// passed on to everything created in it, and closed to what its parent passes on.
class AdministratorsOnlySecurity {
 public:
  AdministratorsOnlySecurity();
  ~AdministratorsOnlySecurity();
  AdministratorsOnlySecurity(const AdministratorsOnlySecurity&) = delete;
  AdministratorsOnlySecurity& operator=(const AdministratorsOnlySecurity&) = delete;

  // Null when the descriptor could not be built: then nothing may be created with it.
  SECURITY_ATTRIBUTES* get() { return descriptor_ ? &attributes_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace orvanel::platform::win32
