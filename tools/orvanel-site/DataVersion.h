// The download site's data version: installed copies fetch the catalogue only when the
// site's number is above theirs, so it rises exactly when the catalogue's content changes.
#pragma once

#include <string>

namespace orvanel::site {

// The data version of `catalogue` (the bytes of extensions.txt) after the download site
// in `previousFolder` (its extensions.txt and data_version.txt): the same number when the
// catalogue is the same, one more when it differs. With no previous folder (empty): 1.
// False with `error` set when the previous folder's files cannot be read or its data
// version is not a whole number below 999,999,999.
bool NextDataVersion(const std::string& catalogue, const std::string& previousFolder,
                     long& version, std::string& error);

}  // namespace orvanel::site
