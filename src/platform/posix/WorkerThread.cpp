#include "platform/WorkerThread.h"

#include <exception>
#include <thread>

namespace orvanel::platform {

struct WorkerThread::Running {
  std::thread thread;
};

WorkerThread::WorkerThread() = default;

WorkerThread::~WorkerThread() { Join(); }

bool WorkerThread::Start(std::function<void()> work) {
  if (running_ || !work) return false;
  try {
    auto running = std::make_unique<Running>();
    // std::thread ends the process when the work throws, as the Windows thread does.
    running->thread = std::thread(std::move(work));
    running_ = std::move(running);
    return true;
  } catch (const std::exception&) {
    return false;  // no memory or no thread left
  }
}

void WorkerThread::Join() {
  if (running_ && running_->thread.joinable()) running_->thread.join();
  running_.reset();
}

}  // namespace orvanel::platform
