/*
 * Derives the next data version from the previous site's files: both are read whole, the old
 * number is parsed, and one is added only when the catalogue bytes differ.
 */
#include "DataVersion.h"

#include <fstream>
#include <sstream>

namespace orvanel::site {
namespace {

bool ReadWhole(const std::string& path, std::string& content) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  // An empty file also fails here, because inserting a stream buffer that yields no characters
  // sets failbit.
  if (!file || !(text << file.rdbuf())) return false;
  content = text.str();
  return true;
}

}  // namespace

bool NextDataVersion(const std::string& catalogue, const std::string& previousFolder,
                     long& version, std::string& error) {
  if (previousFolder.empty()) {
    version = 1;
    return true;
  }
  std::string previousVersion, previousCatalogue;
  if (!ReadWhole(previousFolder + "/data_version.txt", previousVersion) ||
      !ReadWhole(previousFolder + "/extensions.txt", previousCatalogue)) {
    error = "the previous download site " + previousFolder +
            " has no readable data_version.txt and extensions.txt";
    return false;
  }
  while (!previousVersion.empty() &&
         (previousVersion.back() == '\n' || previousVersion.back() == '\r'))
    previousVersion.pop_back();
  // At most nine digits keeps stol within long, and staying below 999999999 keeps the result at
  // most 999999999. For example, "41\n" with a changed catalogue gives 42.
  const bool number = !previousVersion.empty() && previousVersion.size() <= 9 &&
                      previousVersion.find_first_not_of("0123456789") == std::string::npos;
  if (!number || std::stol(previousVersion) >= 999999999) {
    error = "the previous download site's data version is not a whole number below "
            "999999999: '" + previousVersion.substr(0, 40) + "'";
    return false;
  }
  version = std::stol(previousVersion) + (catalogue == previousCatalogue ? 0 : 1);
  return true;
}

}  // namespace orvanel::site
