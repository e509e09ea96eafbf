// System libraries loaded on first use: dlopen of a full path in one of the system's
// library folders, which are fixed when the program is built. A full path keeps the
// loader's own search (LD_LIBRARY_PATH, the program's run path) out of the choice of
// this library, so that a copy planted where the caller can write is never the one run;
// an elevated copy, started with a clean environment, finds the same file.
#include "platform/SystemLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace orvanel::platform {
namespace {

// Where the system's package manager puts shared libraries, most specific first.
std::vector<std::string> SystemLibraryFolders() {
  std::vector<std::string> folders;
  const std::string architecture = ORVANEL_LIBRARY_ARCHITECTURE;
  if (!architecture.empty()) {
    folders.push_back("/usr/lib/" + architecture + "/");
    folders.push_back("/lib/" + architecture + "/");
  }
  for (const char* folder : {"/usr/lib64/", "/lib64/", "/usr/lib/", "/lib/"})
    folders.push_back(folder);
  return folders;
}

bool IsBareFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

LibraryHandle LoadSystemLibrary(const char* fileName, std::string& whyNot) {
  const std::string name = fileName ? fileName : "";
  if (!IsBareFileName(name)) {
    whyNot = "\"" + name + "\" is not the bare file name of a library";
    return nullptr;
  }
  for (const std::string& folder : SystemLibraryFolders()) {
    const std::string path = folder + name;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) continue;
    // The first file of that name is the one the system would take; it is not passed
    // over for a later one, whatever is wrong with it.
    if (!S_ISREG(info.st_mode)) {
      whyNot = path + " is not a regular file";
      return nullptr;
    }
    if (info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
      whyNot = path + " may be changed by someone other than root";
      return nullptr;
    }
    // Every symbol resolved now: a library that lacks one fails here, not mid-transfer.
    if (LibraryHandle library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
    const char* error = dlerror();
    whyNot = error ? error : path + " could not be loaded";
    return nullptr;
  }
  whyNot = name + " is not in the system's library folders";
  return nullptr;
}

}  // namespace orvanel::platform
