// The file types that shared-mime-info describes (its packages' XML, such as
// /usr/share/mime/packages/freedesktop.org.xml), as the sites need them.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace orvanel::site {

struct MimeType {
  std::string name;                                // "application/pdf"
  std::string comment;                             // its name in English
  std::map<std::string, std::string> translations;  // xml:lang -> its name in that language
  std::string acronym;
  std::string expandedAcronym;
  std::vector<std::string> extensions;  // of its simple "*.ext" globs, lower case, in file order
  std::vector<std::string> parents;     // sub-class-of
  std::vector<std::string> aliases;
  bool recognisedByContent = false;  // magic, root-XML or treemagic rules
};

// Reads the file in pieces, so that memory follows the types, not the file. False with
// `error` set when the file cannot be read or is not well-formed XML; `types` then holds
// nothing.
bool ReadMimeDatabase(const std::string& path, std::vector<MimeType>& types, std::string& error);

// The extension of a glob such as "*.pdf": what follows "*.", lower-cased (ASCII), when it
// holds no dot, wildcard, bracket, path separator, backslash, white space or control
// character and is not too long (see IsSimpleExtension); else empty.
std::string SimpleGlobExtension(const std::string& pattern);

// The longest extension that the sites carry: a file name's limit.
inline constexpr size_t kMaxExtensionBytes = 255;

// Whether `extension` is one such extension (1 to kMaxExtensionBytes bytes of valid UTF-8,
// free of those characters).
bool IsSimpleExtension(const std::string& extension);

}  // namespace orvanel::site
