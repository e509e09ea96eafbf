// A prompt run of orvanel maps neither libcurl nor libcrypto before its window: libcurl
// comes with the first transfer (here the version check after the prompt), from the
// system's library folders, even when the environment points the loader elsewhere.
// The loader itself tells which files it maps (LD_DEBUG=files, on standard error).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "LoopbackSite.h"
#include "ProgramFixture.h"

namespace orvanel::test {
namespace {

// What the terminal prompt writes last before it waits for an answer.
constexpr char kPromptWaits[] = "1, 2, 3 or 4 and Enter for OK";

class LibraryLoadingProcessTest : public ProgramFixture {
 protected:
  LibraryLoadingProcessTest() {
    CreateDataFolder();
    site.Serve("/software_version.txt", "0.1");
    UseSites(site.Base(), site.Base());
    // A copy of the system's libcurl where the loader's own search would look first.
    std::filesystem::create_directory(planted);
    std::filesystem::copy_file(SystemLibcurl(), planted / "libcurl.so.4");
  }

  static std::string SystemLibcurl() {
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu/", "/lib/x86_64-linux-gnu/"}) {
      const std::string path = std::string(folder) + "libcurl.so.4";
      if (FileExists(path)) return path;
    }
    throw std::runtime_error("libcurl4 is not installed (scripts/install-deps.sh installs it)");
  }

  LoopbackSite site;
  TempDir folders;
  const std::filesystem::path planted = std::filesystem::path(folders.path()) / "planted";
};

TEST_F(LibraryLoadingProcessTest, LibcurlComesWithTheFirstTransferFromTheSystemsFolders) {
  RunOptions options;
  options.input = "q\n";  // closes the prompt; the version check follows
  options.env["LD_DEBUG"] = "files";
  options.env["LD_LIBRARY_PATH"] = planted.string();
  const RunResult result = RunOrvanel({"report.xyz"}, options);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string& err = result.err;

  const size_t prompt = err.find(kPromptWaits);
  ASSERT_NE(prompt, std::string::npos) << err;
  for (const char* library : {"libcurl.so", "libcrypto.so"})
    EXPECT_GT(err.find(library), prompt) << library << " was mapped before the prompt:\n" << err;

  EXPECT_NE(err.find("file=/usr/lib/x86_64-linux-gnu/libcurl.so.4 [0];  dynamically loaded"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("file=" + (planted / "libcurl.so.4").string()), std::string::npos)
      << "the copy that LD_LIBRARY_PATH offers was taken:\n" << err;
  // The transfer went through the libcurl that was loaded.
  const std::vector<std::string> requests = site.Requests();
  EXPECT_NE(std::find(requests.begin(), requests.end(), "/software_version.txt"), requests.end())
      << err;
}

}  // namespace
}  // namespace orvanel::test
