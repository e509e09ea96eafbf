// Copying a whole file into a new one, in the kernel where it can.
#pragma once

#include <string>

namespace orvanel::platform::posix {

// Copies `from` into `to`, which must not exist yet (it is made with mode 0600). A
// missing `from` is no error when `mayBeMissing`; `copied` tells whether a copy was
// made. On failure `error` is the path that failed and why.
bool CopyWholeFile(const std::string& from, const std::string& to, bool mayBeMissing, bool& copied,
                   std::string& error);

// The same, with the error number alone.
bool CopyWholeFile(const std::string& from, const std::string& to, bool mayBeMissing, bool& copied,
                   int& error);

}  // namespace orvanel::platform::posix
