// Libraries loaded on first use come from the system's library folders by their bare
// file name, and from nowhere else.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <string>

#include "platform/SystemLibrary.h"

namespace orvanel::platform {
namespace {

// The file the loader mapped for `library`.
std::string LoadedFile(LibraryHandle library) {
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map) return std::string();
  return map->l_name;
}

TEST(LoadSystemLibraryTest, LoadsTheSystemsCopyByItsSoname) {
  for (const char* soname : {"libcurl.so.4", "libcrypto.so.3"}) {
    std::string whyNot;
    const LibraryHandle library = LoadSystemLibrary(soname, whyNot);
    ASSERT_NE(library, nullptr) << soname << ": " << whyNot;
    const std::string file = LoadedFile(library);
    EXPECT_TRUE(file.rfind("/usr/lib/", 0) == 0 || file.rfind("/lib/", 0) == 0) << file;
    EXPECT_EQ(file.substr(file.rfind('/') + 1), soname);
  }
  std::string whyNot;
  EXPECT_NE(FindEntryPoint(LoadSystemLibrary("libcurl.so.4", whyNot), "curl_easy_init"), nullptr);
}

// Anything but a bare file name could reach outside the system's folders.
TEST(LoadSystemLibraryTest, RefusesWhatIsNotABareFileName) {
  for (const char* name : {"", ".", "..", "../libcurl.so.4", "x86_64-linux-gnu/libcurl.so.4",
                           "/usr/lib/x86_64-linux-gnu/libcurl.so.4", "./libcurl.so.4"}) {
    std::string whyNot;
    EXPECT_EQ(LoadSystemLibrary(name, whyNot), nullptr) << name;
    EXPECT_NE(whyNot.find("not the bare file name"), std::string::npos) << name << ": " << whyNot;
  }
  std::string whyNot;
  EXPECT_EQ(LoadSystemLibrary(nullptr, whyNot), nullptr);
  EXPECT_FALSE(whyNot.empty());
}

TEST(LoadSystemLibraryTest, ALibraryThatNoSystemFolderHoldsIsNotLoaded) {
  std::string whyNot;
  EXPECT_EQ(LoadSystemLibrary("liborvanel-nowhere.so.1", whyNot), nullptr);
  EXPECT_EQ(whyNot, "liborvanel-nowhere.so.1 is not in the system's library folders");
}

}  // namespace
}  // namespace orvanel::platform
