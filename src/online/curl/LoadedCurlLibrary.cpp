// libcurl loaded by its soname from the system's library folders on the first transfer
// (the native build), once for the whole run.
#include <string>

#include "online/CurlLibrary.h"
#include "platform/SystemLibrary.h"

namespace orvanel {
namespace {

// The major version that these declarations describe; a libcurl of another major
// version may differ in any of them.
constexpr char kCurlSoname[] = "libcurl.so.4";

struct LoadedCurl {
  CurlLibrary functions{};
  std::string whyNot;
  bool complete = false;
};

// Each entry point by name into its field; false, with the missing name in `whyNot`,
// when one is not there.
template <typename Function>
bool Resolve(platform::LibraryHandle library, const char* name, Function& field,
             std::string& whyNot) {
  field = reinterpret_cast<Function>(platform::FindEntryPoint(library, name));
  if (!field) whyNot = std::string(kCurlSoname) + " has no " + name;
  return field != nullptr;
}

LoadedCurl Load() {
  LoadedCurl curl;
  const platform::LibraryHandle library = platform::LoadSystemLibrary(kCurlSoname, curl.whyNot);
  if (!library) return curl;
  CurlLibrary& f = curl.functions;
  std::string& why = curl.whyNot;
  curl.complete = Resolve(library, "curl_easy_init", f.easyInit, why) &&
                  Resolve(library, "curl_easy_setopt", f.easySetopt, why) &&
                  Resolve(library, "curl_easy_perform", f.easyPerform, why) &&
                  Resolve(library, "curl_easy_getinfo", f.easyGetinfo, why) &&
                  Resolve(library, "curl_easy_cleanup", f.easyCleanup, why) &&
                  Resolve(library, "curl_easy_strerror", f.easyStrerror, why) &&
                  Resolve(library, "curl_global_cleanup", f.globalCleanup, why);
  return curl;
}

}  // namespace

const CurlLibrary* LoadCurlLibrary(std::string& whyNot) {
  // Loaded once, by whichever thread transfers first; a failure is final for the run.
  static const LoadedCurl curl = Load();
  if (curl.complete) return &curl.functions;
  whyNot = "libcurl cannot be used: " + curl.whyNot;
  return nullptr;
}

}  // namespace orvanel
