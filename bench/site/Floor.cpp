// The least a site generator must do: read the database with GMarkup and empty callbacks,
// then write the tree of files that the generator wrote, each of its size.
// Usage: site_bench_floor <database.xml> <listing> <out folder>
//   listing: lines "<size> <relative path>", as the bench took them from the generator's
//   output.
#include <glib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: site_bench_floor <database.xml> <listing> <out folder>\n");
    return 2;
  }
  static const GMarkupParser kEmpty = {nullptr, nullptr, nullptr, nullptr, nullptr};
  GMarkupParseContext* context = g_markup_parse_context_new(&kEmpty, G_MARKUP_TREAT_CDATA_AS_TEXT,
                                                            nullptr, nullptr);
  std::FILE* database = std::fopen(argv[1], "rb");
  if (!database) return 1;
  char chunk[65536];
  bool parsed = true;
  for (size_t count; parsed && (count = std::fread(chunk, 1, sizeof chunk, database)) > 0;)
    parsed = g_markup_parse_context_parse(context, chunk, static_cast<gssize>(count), nullptr);
  parsed = parsed && g_markup_parse_context_end_parse(context, nullptr);
  std::fclose(database);
  g_markup_parse_context_free(context);
  if (!parsed) return 1;

  std::ifstream listing(argv[2]);
  const std::filesystem::path out = argv[3];
  std::string content;
  size_t size = 0;
  std::string relative;
  while (listing >> size && listing.get() && std::getline(listing, relative)) {
    const std::filesystem::path path = out / relative;
    std::filesystem::create_directories(path.parent_path());
    content.assign(size, 'x');
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(content.data(), 1, size, file) != size || std::fclose(file) != 0)
      return 1;
  }
  return 0;
}
