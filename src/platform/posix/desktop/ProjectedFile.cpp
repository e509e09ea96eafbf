/*
 * Writes or removes one of Orvanel's files in a desktop folder and reports whether anything
 * changed, so that the caller refreshes caches only when needed. PutFile skips the write when a
 * regular file that is not a link already holds exactly the text. Every failure is diagnosed
 * through Failure and returned as Failed.
 */
#include "platform/posix/desktop/ProjectedFile.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

#include "platform/Diagnostics.h"

namespace orvanel::platform::posix {
namespace {

FileChange Failure(const std::string& what, const std::string& detail) {
  Diagnose("the desktop cannot follow the registration: " + what + ": " + detail);
  return FileChange::Failed;
}

// Only a readable regular file that is not a symbolic link counts. g_file_test follows links when
// it tests for a regular file, hence the separate link test; anything else returns false, and the
// file is written again.
bool Holds(const std::string& path, const std::string& content) {
  gchar* held = nullptr;
  gsize length = 0;
  if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR) ||
      g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK) ||
      !g_file_get_contents(path.c_str(), &held, &length, nullptr))
    return false;
  const bool same = std::string(held, length) == content;
  g_free(held);
  return same;
}

}  // namespace

FileChange PutFile(const std::string& folder, const std::string& name, const std::string& content) {
  const std::string path = folder + "/" + name;
  if (Holds(path, content)) return FileChange::Unchanged;
  // Folders that exist already are no error; 0755 applies only to the folders made here.
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0)
    return Failure("cannot create " + folder, std::strerror(errno));
  GError* error = nullptr;
  // A link in the file's place is replaced, never followed.
  if (!g_file_set_contents_full(path.c_str(), content.data(), static_cast<gssize>(content.size()),
                                static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                   G_FILE_SET_CONTENTS_DURABLE),
                                0644, &error)) {
    // GLib may leave `error` null, and the detail is then empty.
    const FileChange failed = Failure("cannot write " + path, error ? error->message : "");
    if (error) g_error_free(error);
    return failed;
  }
  // Whatever the umask, every user's desktop reads it.
  if (g_chmod(path.c_str(), 0644) != 0)
    return Failure("cannot make " + path + " readable", std::strerror(errno));
  return FileChange::Changed;
}

FileChange RemoveFile(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  if (g_unlink(path.c_str()) == 0) return FileChange::Changed;
  // No file, or a part of the path that is no folder, both mean there is nothing to remove, so the
  // caller sees Unchanged, not a failure.
  if (errno == ENOENT || errno == ENOTDIR) return FileChange::Unchanged;
  return Failure("cannot remove " + path, std::strerror(errno));
}

}  // namespace orvanel::platform::posix
