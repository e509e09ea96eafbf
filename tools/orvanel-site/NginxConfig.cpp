/*
 * Checks ServerSettings and makes the server folder's logs/ and temp/. It then builds the language
 * map from the info site's i18n/ folders and fills the nginx template with it. The result goes to
 * nginx.conf.partial first and is then renamed over nginx.conf, so an existing configuration is
 * not left half written.
 */
#include "NginxConfig.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <vector>

#include "PageTemplate.h"
#include "SiteData.h"

namespace orvanel::site {
namespace {

namespace fs = std::filesystem;
using kainjow::mustache::list;
using kainjow::mustache::object;

// A path goes into the configuration as it is: no quote, space, ";", "$" or brace.
bool PlainPath(const std::string& path) {
  // Must be absolute; "/srv/info site" fails on its space.
  if (path.empty() || path[0] != '/') return false;
  return std::all_of(path.begin(), path.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '/' || c == '.' || c == '_' || c == '-' || c == '+';
  });
}

// The Accept-Language tag that asks for an xml:lang language, lower case: "pt_BR" is
// "pt-br", "sr@latin" is "sr-latn".
std::string AcceptTag(const std::string& language) {
  std::string tag;
  for (size_t i = 0; i < language.size(); ++i) {
    if (language.compare(i, 6, "@latin") == 0) {
      tag += "-latn";
      i += 5;
    } else if (language[i] == '_' || language[i] == '@') {
      tag += '-';
    } else {
      // Lowered through its unsigned value, so a byte above 0x7F does not reach tolower as a
      // negative.
      tag += static_cast<char>(std::tolower(static_cast<unsigned char>(language[i])));
    }
  }
  return tag;
}

// Lists the i18n/ folders whose names are usable languages. Any filesystem error, including a
// missing i18n/ folder, ends the listing quietly with what was found so far.
std::vector<std::string> Languages(const std::string& infoRoot) {
  std::vector<std::string> languages;
  std::error_code failure;
  for (fs::directory_iterator it(infoRoot + "/i18n", failure), end; !failure && it != end;
       it.increment(failure)) {
    const std::string name = it->path().filename().string();
    if (IsUsableLanguage(name) && it->is_directory(failure)) languages.push_back(name);
  }
  // The map tries its patterns in order: "pt-br" before "pt".
  std::sort(languages.begin(), languages.end(), [](const std::string& a, const std::string& b) {
    // Longer names first, ties in byte order: "pt_BR" (5 bytes) comes before "pt" (2).
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  return languages;
}

}  // namespace

bool WriteNginxConfig(const ServerSettings& settings, const std::string& templatePath,
                      std::string& error) {
  // Every path goes into the configuration unquoted, so each is checked first.
  for (const std::string* path : {&settings.infoRoot, &settings.downloadRoot,
                                  &settings.serverFolder, &settings.analyticsFolder}) {
    if (!PlainPath(*path)) {
      error = "'" + *path + "' must be an absolute path of letters, digits and \"/._-+\" only";
      return false;
    }
  }
  for (const int port : {settings.infoPort, settings.downloadPort}) {
    if (port < 1 || port > 65535) {
      error = "a port must be 1 to 65535";
      return false;
    }
  }
  std::error_code failure;
  for (const char* sub : {"logs", "temp"}) {
    // Made before rendering; an existing folder is not an error for create_directories.
    fs::create_directories(settings.serverFolder + "/" + sub, failure);
    if (failure) {
      error = "cannot make " + settings.serverFolder + "/" + sub + ": " + failure.message();
      return false;
    }
  }
  list languages;
  for (const auto& language : Languages(settings.infoRoot))
    languages.push_back(object{{"tag", AcceptTag(language)}, {"folder", language}});
  const object data{{"info_root", settings.infoRoot},
                    {"download_root", settings.downloadRoot},
                    {"server_folder", settings.serverFolder},
                    {"analytics_folder", settings.analyticsFolder},
                    {"info_port", std::to_string(settings.infoPort)},
                    {"download_port", std::to_string(settings.downloadPort)},
                    {"languages", languages}};
  PageTemplate config;
  std::string text;
  if (!config.Load(templatePath, error) || !config.Render(data, text, error)) return false;
  const std::string path = settings.serverFolder + "/nginx.conf";
  const std::string partial = path + ".partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (!(file << text) || !(file.flush())) {
      error = "cannot write " + partial;
      return false;
    }
  }
  // Replaces nginx.conf in one step; on failure the partial file is removed.
  fs::rename(partial, path, failure);
  if (failure) {
    error = "cannot write " + path + ": " + failure.message();
    fs::remove(partial, failure);
    return false;
  }
  return true;
}

}  // namespace orvanel::site
