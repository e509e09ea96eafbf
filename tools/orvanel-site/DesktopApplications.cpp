/*
 * Gathers, for each MIME type, the names of the applications that declare it. The folder is walked
 * recursively, and every regular .desktop file except Orvanel's own is collected, sorted and read
 * as a GLib key file. Only visible entries of Type Application with a non-empty, valid UTF-8 Name
 * contribute, and files that fail to load are passed over.
 */
#include "DesktopApplications.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace orvanel::site {
namespace {

constexpr char kGroup[] = "Desktop Entry";
// Orvanel's own desktop file: it declares what Orvanel took, not what opens a type.
constexpr char kOwnDesktopFile[] = "org.orvanel.Orvanel.desktop";

struct KeyFileFree {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

bool Flag(GKeyFile* file, const char* key) {
  return g_key_file_get_boolean(file, kGroup, key, nullptr) != FALSE;
}

void ReadOne(const std::string& path, std::map<std::string, std::set<std::string>>& applications) {
  std::unique_ptr<GKeyFile, KeyFileFree> file(g_key_file_new());
  if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) return;
  gchar* type = g_key_file_get_string(file.get(), kGroup, "Type", nullptr);
  const bool application = type && std::string(type) == "Application";
  g_free(type);
  if (!application || Flag(file.get(), "Hidden") || Flag(file.get(), "NoDisplay")) return;
  gchar* name = g_key_file_get_string(file.get(), kGroup, "Name", nullptr);
  gsize count = 0;
  gchar** types = g_key_file_get_string_list(file.get(), kGroup, "MimeType", &count, nullptr);
  // Names go into a set, so two entries with the same Name count once for a type, and empty MIME
  // strings are skipped. With no MimeType key, count stays 0 and types is null, which g_strfreev
  // accepts.
  if (name && *name && g_utf8_validate(name, -1, nullptr)) {
    for (gsize i = 0; i < count; ++i) {
      if (types[i][0] != '\0') applications[types[i]].insert(name);
    }
  }
  g_strfreev(types);
  g_free(name);
}

}  // namespace

bool ReadDesktopApplications(const std::string& folder,
                             std::map<std::string, std::set<std::string>>& applications,
                             std::string& error) {
  // Cleared first, so the map holds only this folder's entries, and cleared again on failure so
  // that no partial walk is returned.
  applications.clear();
  namespace fs = std::filesystem;
  std::error_code failure;
  fs::recursive_directory_iterator entries(folder, failure);
  if (failure) {
    error = "cannot read the applications folder " + folder + ": " + failure.message();
    return false;
  }
  // Sorted, so that the same folder gives the same pages whatever order it lists in.
  std::vector<fs::path> files;
  for (const auto end = fs::recursive_directory_iterator(); entries != end;
       entries.increment(failure)) {
    // An error while advancing the walk stops it, and the whole read then fails.
    if (failure) break;
    const fs::path& path = entries->path();
    if (path.extension() == ".desktop" && path.filename() != kOwnDesktopFile &&
        entries->is_regular_file(failure))
      files.push_back(path);
  }
  if (failure) {
    error = "cannot read the applications folder " + folder + ": " + failure.message();
    applications.clear();
    return false;
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) ReadOne(path.string(), applications);
  return true;
}

}  // namespace orvanel::site
