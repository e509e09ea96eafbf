// Copies of files made by the root copy in its protected folder: created exclusively
// (mode 0600, never through a link), and hashed as they are made.
#pragma once

#include <optional>
#include <string>

#include "platform/posix/ElevationChannel.h"

namespace orvanel::platform::posix {

// The caller's data-folder file `name`, fetched over the channel into `copy`.
std::optional<ReceivedFile> FetchCallerFile(const std::string& name, uint64_t maxBytes,
                                            AfterHandOver after, const std::string& copy);

// The file at `source` (this process's own), copied into `copy` and then removed.
std::optional<ReceivedFile> CopyOwnFile(const std::string& source, uint64_t maxBytes,
                                        const std::string& copy);

}  // namespace orvanel::platform::posix
