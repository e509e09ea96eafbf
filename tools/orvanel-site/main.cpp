// orvanel-site: builds the download site and the info site as folders of static files
// from shared-mime-info's database, the system's type list and the applications'
// declarations, and writes the nginx configuration that serves them.
//
//   orvanel-site build --shared-mime-info <xml> --mime-types <file> --applications <folder>
//                      --out <folder> [--previous <download folder>] [--templates <folder>]
//     writes <out>/download/ (extensions.txt, data_version.txt) and <out>/info/ (the pages),
//     replacing <out> whole once everything is written;
//   orvanel-site nginx --sites <out of build> --server-folder <folder> --info-port <n>
//                      --download-port <n> [--download-root <folder>] [--template <file>]
//                      [--analytics <folder>]
//     writes <server-folder>/nginx.conf.
// Prints one line of what it did; a failure is one line on standard error and exit code
// 1 (2 for a wrong command line), with nothing written.
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DataVersion.h"
#include "DesktopApplications.h"
#include "InfoPages.h"
#include "MimeDatabase.h"
#include "MimeTypesFile.h"
#include "NginxConfig.h"
#include "SiteData.h"
#include "SiteFolder.h"
#include "associations/ExclusionList.h"

namespace {

namespace fs = std::filesystem;
using namespace orvanel::site;

constexpr char kUsage[] =
    "usage: orvanel-site build --shared-mime-info <xml> --mime-types <file> "
    "--applications <folder> --out <folder> [--previous <download folder>] "
    "[--templates <folder>]\n"
    "       orvanel-site nginx --sites <folder> --server-folder <folder> --info-port <n> "
    "--download-port <n> [--download-root <folder>] [--template <file>] "
    "[--analytics <folder>]\n";

// Returns 1 so callers can write "return Fail(...)" as the exit code.
int Fail(const std::string& message) {
  std::fprintf(stderr, "orvanel-site: %s\n", message.c_str());
  return 1;
}

// "--name value" pairs, each name once and one of `known`.
bool ParseOptions(int argc, char** argv, const std::set<std::string>& known,
                  std::map<std::string, std::string>& options) {
  // Starts at 2 because argv[1] is the command. An unknown name, a repeated name or a name with no
  // value fails the parse; "build --out" has argc 3, so i + 1 is 3 and it is rejected.
  for (int i = 2; i < argc; i += 2) {
    const std::string name = argv[i];
    if (!known.count(name) || i + 1 >= argc || options.count(name)) return false;
    options[name] = argv[i + 1];
  }
  return true;
}

bool HasAll(const std::map<std::string, std::string>& options,
            std::initializer_list<const char*> required) {
  for (const char* name : required)
    if (!options.count(name)) return false;
  return true;
}

std::string OptionOr(const std::map<std::string, std::string>& options, const char* name,
                     const std::string& otherwise) {
  const auto found = options.find(name);
  return found == options.end() ? otherwise : found->second;
}

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Falls back to the path as given when it cannot be made absolute.
std::string Absolute(const std::string& path) {
  std::error_code failure;
  const fs::path absolute = fs::absolute(path, failure);
  return failure ? path : absolute.lexically_normal().string();
}

std::string Catalogue(const orvanel::site::SiteData& data) {
  // A header line, then one extension per line, each ending in CRLF, in the order data.extensions
  // iterates.
  std::string text = "extensions\r\n";
  for (const auto& [extension, types] : data.extensions) text += extension + "\r\n";
  return text;
}

int Build(const std::map<std::string, std::string>& options) {
  if (!HasAll(options, {"--shared-mime-info", "--mime-types", "--applications", "--out"}))
    return Usage();
  const auto option = [&](const char* name, const std::string& otherwise = "") {
    return OptionOr(options, name, otherwise);
  };
  std::string error;
  std::vector<MimeType> described;
  std::vector<std::pair<std::string, std::string>> listed;
  std::map<std::string, std::set<std::string>> applications;
  if (!ReadMimeDatabase(option("--shared-mime-info"), described, error) ||
      !ReadMimeTypesFile(option("--mime-types"), listed, error) ||
      !ReadDesktopApplications(option("--applications"), applications, error))
    return Fail(error);
  // The exclusion list holds wide strings, so they are converted to UTF-8 to match the extension
  // keys.
  std::set<std::string> excluded;
  for (const auto& extension : orvanel::ExclusionList())
    excluded.insert(orvanel::WideToUtf8(extension));
  const SiteData data = BuildSiteData(std::move(described), listed, applications, excluded);
  // Stops before any writing rather than publish a catalogue with only its header line.
  if (data.extensions.empty()) return Fail("the data lists no extension: the catalogue would be empty");

  const std::string catalogue = Catalogue(data);
  long version = 0;
  // The version is settled before the folder is begun, so a failure here leaves <out> untouched.
  if (!NextDataVersion(catalogue, option("--previous"), version, error)) return Fail(error);

  SiteFolder folder;
  const std::string templates = option("--templates", ORVANEL_SITE_TEMPLATES);
  // The chain stops at the first failure, which has set error; the SiteFolder destructor then
  // deletes the staging folder, and <out> changes only if Commit succeeds.
  if (!folder.Begin(option("--out"), error) ||
      !folder.Write("download/extensions.txt", catalogue, error) ||
      !folder.Write("download/data_version.txt", std::to_string(version), error) ||
      !WriteInfoPages(data, templates, folder, error) || !folder.Commit(error))
    return Fail(error);
  std::printf("%s: %zu extensions of %zu types, data version %ld, pages in %zu languages\n",
              option("--out").c_str(), data.extensions.size(), data.typeExtensions.size(),
              version, data.languages.size());
  return 0;
}

bool Port(const std::string& text, int& port) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  // The five-digit limit keeps stoi in range: "65536" reaches the range check and fails, "0"
  // fails, and "080" gives 80.
  port = std::stoi(text);
  return port >= 1 && port <= 65535;
}

int Nginx(const std::map<std::string, std::string>& options) {
  if (!HasAll(options, {"--sites", "--server-folder", "--info-port", "--download-port"}))
    return Usage();
  const auto option = [&](const char* name, const std::string& otherwise = "") {
    return OptionOr(options, name, otherwise);
  };
  ServerSettings settings;
  const std::string sites = Absolute(option("--sites"));
  // Only info is fixed under sites; the download root can point elsewhere and defaults to sites +
  // "/download", which is then made absolute like the other folders.
  settings.infoRoot = sites + "/info";
  settings.downloadRoot = Absolute(option("--download-root", sites + "/download"));
  settings.serverFolder = Absolute(option("--server-folder"));
  settings.analyticsFolder = Absolute(option("--analytics", ORVANEL_ANALYTICS_CONFIG));
  if (!Port(option("--info-port"), settings.infoPort) ||
      !Port(option("--download-port"), settings.downloadPort))
    return Fail("a port must be a number from 1 to 65535");
  // Both roots are checked so a configuration is never written for a site that has not been built.
  if (!fs::is_directory(settings.infoRoot) || !fs::is_directory(settings.downloadRoot))
    return Fail("no site to serve: " + settings.infoRoot + " and " + settings.downloadRoot +
                " must be folders (orvanel-site build writes them)");
  std::string error;
  if (!WriteNginxConfig(settings, option("--template", ORVANEL_NGINX_TEMPLATE), error))
    return Fail(error);
  std::printf("%s/nginx.conf: info site on 127.0.0.1:%d, download site on 127.0.0.1:%d\n",
              settings.serverFolder.c_str(), settings.infoPort, settings.downloadPort);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A missing command becomes empty and matches neither branch.
  const std::string command = argc > 1 ? argv[1] : "";
  std::map<std::string, std::string> options;
  if (command == "build" &&
      ParseOptions(argc, argv,
                   {"--shared-mime-info", "--mime-types", "--applications", "--out",
                    "--previous", "--templates"},
                   options))
    return Build(options);
  if (command == "nginx" &&
      ParseOptions(argc, argv,
                   {"--sites", "--server-folder", "--info-port", "--download-port",
                    "--download-root", "--template", "--analytics"},
                   options))
    return Nginx(options);
  // Reached for an unknown command or for options that failed to parse, giving exit code 2.
  return Usage();
}
