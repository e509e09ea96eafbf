// The few libcurl functions that the transfers call, as a table. The Windows builds link
// libcurl into the program and fill the table from it; the native build loads libcurl
// only when the first transfer starts, so that a run which shows a window and transfers
// nothing before the user answers does not spend its start mapping libcurl and the
// libraries it brings.
#pragma once

#include <curl/curl.h>

#include <string>

namespace orvanel {

struct CurlLibrary {
  CURL* (*easyInit)();
  CURLcode (*easySetopt)(CURL*, CURLoption, ...);
  CURLcode (*easyPerform)(CURL*);
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
  void (*easyCleanup)(CURL*);
  const char* (*easyStrerror)(CURLcode);
  void (*globalCleanup)();
};

// The table, the same one on every call and from any thread; null when libcurl cannot be
// had, with the reason in `whyNot`.
const CurlLibrary* LoadCurlLibrary(std::string& whyNot);

}  // namespace orvanel
