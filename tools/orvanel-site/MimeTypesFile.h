// The system's list of types and their extensions (/etc/mime.types: "type ext ext ..."
// lines, "#" comments).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvanel::site {

// (type, extension) pairs in file order, extensions lower-cased; an extension that is not
// simple (see IsSimpleExtension) is left out. False with `error` set when the file cannot
// be read.
bool ReadMimeTypesFile(const std::string& path,
                       std::vector<std::pair<std::string, std::string>>& pairs,
                       std::string& error);

}  // namespace orvanel::site
