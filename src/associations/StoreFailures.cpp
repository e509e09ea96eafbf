/*
 * Keeps the run's first store failure in one function-local static. NoteStoreStatus records a
 * status only when IsStoreFailure accepts it and nothing was recorded yet, and FirstStoreFailure
 * reads that status back.
 */
#include "associations/StoreFailures.h"

namespace orvanel {
namespace {

using platform::registry::Status;

std::optional<Status>& StoredFailure() {
  static std::optional<Status> failure;
  return failure;
}

}  // namespace

bool IsStoreFailure(Status status) {
  if (!platform::registry::FailuresSpeakForWholeStore()) return false;
  return status == Status::AccessDenied || status == Status::Failed;
}

Status NoteStoreStatus(Status status) {
  if (IsStoreFailure(status) && !StoredFailure()) StoredFailure() = status;
  return status;
}

std::optional<Status> FirstStoreFailure() { return StoredFailure(); }

}  // namespace orvanel
