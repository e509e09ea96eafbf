// A second thread that runs one piece of work while the caller goes on, and that the
// caller waits for (CreateThread on Windows, a POSIX thread natively).
#pragma once

#include <functional>
#include <memory>

namespace orvanel::platform {

class WorkerThread {
 public:
  WorkerThread();
  ~WorkerThread();  // waits for the work, as Join does
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs `work` on a new thread at once. False, and `work` is not run, when no thread
  // could be made or one was started already. Work that throws ends the process.
  bool Start(std::function<void()> work);

  // Returns once the work has ended; at once when none was started.
  void Join();

 private:
  struct Running;  // what the backend keeps of the running thread
  std::unique_ptr<Running> running_;
};

}  // namespace orvanel::platform
