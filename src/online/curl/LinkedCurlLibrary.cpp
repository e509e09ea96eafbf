// libcurl linked into the program (the Windows builds): always there.
#include <string>

#include "online/CurlLibrary.h"

namespace orvanel {

const CurlLibrary* LoadCurlLibrary(std::string&) {
  static const CurlLibrary linked{curl_easy_init,    curl_easy_setopt,   curl_easy_perform,
                                  curl_easy_getinfo, curl_easy_cleanup,  curl_easy_strerror,
                                  curl_global_cleanup};
  return &linked;
}

}  // namespace orvanel
