/*
 * Turns an operation's exit code into -1 whenever any store failure was recorded, with a
 * diagnostic naming the operation only when access was denied.
 */
#include "app/StoreOutcome.h"

#include <string>

#include "associations/StoreFailures.h"
#include "platform/Diagnostics.h"

namespace orvanel {

int WithStoreOutcome(const char* operation, int exitCode) {
  const auto failure = FirstStoreFailure();
  if (!failure) return exitCode;
  if (*failure == platform::registry::Status::AccessDenied) {
    platform::Diagnose(std::string(operation) +
                       " failed: the registry cannot be written (access denied)");
  }
  return -1;
}

}  // namespace orvanel
