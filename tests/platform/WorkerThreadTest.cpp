// The worker thread of the update download: it runs beside its starter, and Join
// returns only once the work is done.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/WorkerThread.h"

namespace orvanel::test {
namespace {

TEST(WorkerThreadTest, RunsTheWorkOnAnotherThreadAndJoinWaitsForIt) {
  std::atomic<bool> release{false};
  bool releasedWhileRunning = false;
  std::thread::id ranOn;
  platform::WorkerThread worker;
  ASSERT_TRUE(worker.Start([&] {
    ranOn = std::this_thread::get_id();
    // Work run by Start itself would wait here in vain: the starter releases it only
    // after Start has returned.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!release && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    releasedWhileRunning = release;
  }));
  release = true;
  worker.Join();
  EXPECT_TRUE(releasedWhileRunning);
  EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(WorkerThreadTest, StartsOnlyOnceAndOnlyWithWork) {
  platform::WorkerThread worker;
  EXPECT_FALSE(worker.Start(nullptr));
  int runs = 0;
  ASSERT_TRUE(worker.Start([&runs] { ++runs; }));
  EXPECT_FALSE(worker.Start([&runs] { runs += 10; }));
  worker.Join();
  worker.Join();  // a second wait returns at once
  EXPECT_EQ(runs, 1);
}

TEST(WorkerThreadTest, DestructionWaitsForTheWork) {
  std::atomic<bool> done{false};
  {
    platform::WorkerThread worker;
    ASSERT_TRUE(worker.Start([&done] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      done = true;
    }));
  }
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace orvanel::test
