// The applications that declare the types they open: the .desktop files of a folder
// (such as /usr/share/applications) and its subfolders, read with GLib's key-file reader.
#pragma once

#include <map>
#include <set>
#include <string>

namespace orvanel::site {

// Type -> the names of the applications declaring it in MimeType=. Files that are not
// applications, or that are hidden (Hidden=true, NoDisplay=true), are left out, and so is
// Orvanel's own; a file that cannot be read as a key file is passed over. False with
// `error` set when the folder cannot be read.
bool ReadDesktopApplications(const std::string& folder,
                             std::map<std::string, std::set<std::string>>& applications,
                             std::string& error);

}  // namespace orvanel::site
