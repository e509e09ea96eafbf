// Libraries of the system that the native build loads only when it first needs them, so
// that a run which never uses them does not pay for mapping them at start. The Windows
// builds link such libraries into the program instead and have no use for this.
#pragma once

#include <string>

#include "platform/Library.h"

namespace orvanel::platform {

// Loads the library of that bare file name (a soname such as "libcurl.so.4") from the
// system's own library folders, and from nowhere else: neither the program's folder nor
// any place the environment names. A file there that root does not own, or that others
// may write, is refused. Null when it cannot be loaded, with the reason in `whyNot`.
// Never unloaded.
LibraryHandle LoadSystemLibrary(const char* fileName, std::string& whyNot);

}  // namespace orvanel::platform
