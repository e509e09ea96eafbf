// orvanel-catalogue check <file>: whether a catalogue can be released. Prints the number
// of extensions it lists and ends with exit code 0, or says in one line on standard
// error why not and ends with 1 (2 for a wrong command line).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "CatalogueCheck.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "check") != 0) {
    std::fprintf(stderr, "usage: orvanel-catalogue check <catalogue file>\n");
    return 2;
  }
  const std::string path = argv[2];
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    std::fprintf(stderr, "orvanel-catalogue: cannot read %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return 1;
  }
  // A catalogue is a file of its own: not a device, a pipe or a folder.
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fprintf(stderr, "orvanel-catalogue: %s is not a regular file\n", path.c_str());
    return 1;
  }
  const orvanel::tools::CatalogueVerdict verdict = orvanel::tools::CheckCatalogue(file.get());
  if (!verdict.accepted) {
    std::fprintf(stderr, "orvanel-catalogue: %s: %s\n", path.c_str(), verdict.problem.c_str());
    return 1;
  }
  std::printf("%s: %zu extensions\n", path.c_str(), verdict.extensions);
  return 0;
}
