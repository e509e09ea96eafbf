#include "CatalogueCheck.h"

#include <utility>
#include <vector>

#include "associations/Catalogue.h"

namespace orvanel::tools {
namespace {

constexpr char kHeader[] = "extensions";

// The file's lines as the reader splits them: a CR right before a line feed belongs to
// the line end; a last line without one keeps all of its bytes.
std::vector<std::string> Lines(std::FILE* file, bool& readError) {
  std::string bytes;
  char chunk[8192];
  for (size_t count; (count = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    bytes.append(chunk, count);
  readError = std::ferror(file) != 0;
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  lines.push_back(bytes.substr(start));
  return lines;
}

bool HasUpperCase(const std::string& line) {
  for (const char c : line) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

CatalogueVerdict Refused(const std::string& problem) {
  CatalogueVerdict verdict;
  verdict.problem = problem;
  return verdict;
}

}  // namespace

CatalogueVerdict CheckCatalogue(std::FILE* file) {
  std::vector<Text> taken;
  ForEachCatalogueExtensionIn(file, [&](const Text& extension) { taken.push_back(extension); });
  if (std::ferror(file)) return Refused("it cannot be read to its end");

  std::rewind(file);
  bool readError = false;
  const std::vector<std::string> lines = Lines(file, readError);
  if (readError) return Refused("it cannot be read to its end");
  if (lines.front() != kHeader)
    return Refused("its first line is not \"extensions\": it is not an extension catalogue");

  // The reader hands on the lines that it takes in file order: the first line that is
  // not the next one it took is a line it passed over.
  size_t next = 0;
  for (size_t number = 1; number <= lines.size(); ++number) {
    const std::string& line = lines[number - 1];
    if (line.empty() || line == kHeader) continue;
    if (next >= taken.size() || taken[next] != WidenBytes(line))
      return Refused("line " + std::to_string(number) +
                     " is not an extension that the program reads (too long, a backslash or "
                     "a control character)");
    ++next;
    if (HasUpperCase(line))
      return Refused("line " + std::to_string(number) +
                     " has an upper-case letter: extensions are listed in lower case");
  }
  if (taken.empty()) return Refused("it lists no extension");

  CatalogueVerdict verdict;
  verdict.accepted = true;
  verdict.extensions = taken.size();
  return verdict;
}

}  // namespace orvanel::tools
