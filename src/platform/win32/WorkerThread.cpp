// The worker is a thread of CreateThread's own: default security and stack size,
// running at once. libstdc++'s std::thread would need the POSIX threads runtime,
// whose calls Windows XP does not have.
#include "platform/WorkerThread.h"

#include <windows.h>

#include <exception>

namespace orvanel::platform {

struct WorkerThread::Running {
  std::function<void()> work;
  HANDLE thread = nullptr;

  // The thread's body. Nothing may unwind through the system's frames: work that
  // throws ends the process here, as std::thread would.
  static DWORD WINAPI Main(LPVOID parameter) noexcept {
    static_cast<Running*>(parameter)->work();
    return 0;
  }
};

WorkerThread::WorkerThread() = default;

WorkerThread::~WorkerThread() { Join(); }

bool WorkerThread::Start(std::function<void()> work) {
  if (running_ || !work) return false;
  try {
    auto running = std::make_unique<Running>();
    running->work = std::move(work);
    running->thread = CreateThread(nullptr, 0, &Running::Main, running.get(), 0, nullptr);
    if (!running->thread) return false;
    running_ = std::move(running);
    return true;
  } catch (const std::exception&) {
    return false;  // no memory for the work
  }
}

void WorkerThread::Join() {
  if (!running_) return;
  WaitForSingleObject(running_->thread, INFINITE);
  CloseHandle(running_->thread);
  running_.reset();
}

}  // namespace orvanel::platform
