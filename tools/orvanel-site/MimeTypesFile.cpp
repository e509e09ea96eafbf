/*
 * Parses a mime.types-style file line by line into (type, extension) pairs, keeping only
 * extensions that IsSimpleExtension accepts.
 */
#include "MimeTypesFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "MimeDatabase.h"

namespace orvanel::site {

bool ReadMimeTypesFile(const std::string& path,
                       std::vector<std::pair<std::string, std::string>>& pairs,
                       std::string& error) {
  pairs.clear();
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  for (std::string line; std::getline(file, line);) {
    const size_t comment = line.find('#');
    // A "#" anywhere ends the line's content, not only at its start.
    if (comment != std::string::npos) line.erase(comment);
    std::istringstream fields(line);
    std::string type;
    // Lines whose first field contains no "/" are skipped.
    if (!(fields >> type) || type.find('/') == std::string::npos) continue;
    for (std::string extension; fields >> extension;) {
      for (char& c : extension) {
        // Lowered before the check, so "PDF" and "pdf" give the same pair.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      if (IsSimpleExtension(extension)) pairs.emplace_back(type, extension);
    }
  }
  // Reaching end of file sets eof and fail but not bad, so only a real read error lands here.
  if (file.bad()) {
    error = "cannot read " + path + " to its end";
    pairs.clear();
    return false;
  }
  return true;
}

}  // namespace orvanel::site
