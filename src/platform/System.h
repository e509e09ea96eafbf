// Process and user facts: where the program lies, where per-user data goes,
// administrator rights, the command line and starting an elevated program.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "common/Text.h"

namespace orvanel::platform {

// The failure of a system call, carrying the system's error code.
class SystemError : public std::runtime_error {
 public:
  SystemError(const std::string& what, uint32_t code) : std::runtime_error(what), code_(code) {}
  uint32_t code() const { return code_; }

 private:
  uint32_t code_;
};

// Full path of the running executable; empty when the system cannot tell.
Text ExecutablePath();

// The current user's roaming application-data folder, without a trailing separator.
Text RoamingApplicationDataFolder();

// The separator of file paths: '\' on Windows, '/' natively.
char16_t PathSeparator();

// Creates the folder when it is missing (its parents too); true when it exists afterwards.
bool EnsureFolder(const Text& path);

// True when the process runs with administrator rights; throws SystemError when
// the test itself fails.
bool IsAdministrator();

// The process's arguments, argv[0] first.
std::vector<Text> CommandLineArguments();

// Why an elevated copy did not do its work.
enum class ElevationFailure {
  Unavailable,    // the system's way of asking for rights is missing or would not start
  Dismissed,      // whoever was asked dismissed the request
  NotAuthorized,  // the request was refused, could not be authenticated or is unknown
  CopyFailed,     // the elevated copy ran and failed (status())
};

class ElevationError : public std::runtime_error {
 public:
  ElevationError(ElevationFailure failure, int status, bool copyToldTheUser = false)
      : std::runtime_error("the elevated copy did not do its work"), failure_(failure),
        status_(status), copyToldTheUser_(copyToldTheUser) {}
  ElevationFailure failure() const { return failure_; }
  // The exit status of what was started; -1 when nothing was.
  int status() const { return status_; }
  // Whether the elevated copy itself showed the user an error message about its failure.
  bool copyToldTheUser() const { return copyToldTheUser_; }

 private:
  ElevationFailure failure_;
  int status_;
  bool copyToldTheUser_;
};

// Has `program` run with administrator rights (the system asks the user), with
// `parameters` as its only argument when not empty. Throws ElevationError when this
// process learns that the elevated copy did not do its work, and returns otherwise.
// What it can learn differs by system: natively the copy asks this process for the
// user's files and messages, so this serves it to its end and knows its outcome; on
// Windows the copy is a process of its own that needs nothing from here and reports
// its own failures, so this returns once the request is handed to the system and
// never throws.
void StartElevated(const Text& program, const Text& parameters);

// Opens a web address with the user's default browser; true when the start was accepted.
bool OpenUrlInBrowser(const Text& url);

}  // namespace orvanel::platform
