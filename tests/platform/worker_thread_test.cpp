// The long-lived worker thread: order, waiting, ending, abandonment.
#include "platform/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A gate that tasks wait at until it opens.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int waiting = 0;

  void Pass() {
    std::unique_lock lock(mutex);
    ++waiting;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
    --waiting;
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  void WaitForOne() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return waiting > 0; });
  }
};

TEST(WorkerThreadTest, RunsEveryTaskInOrderOnOneThreadOfItsOwn) {
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  {
    platform::WorkerThread worker;
    for (int i = 0; i < 200; ++i) {
      worker.Post([&, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
      // Some tasks come to a waiting thread, some queue behind others.
      if (i % 50 == 0) {
        ASSERT_TRUE(worker.WaitIdle(10000));
      }
    }
  }  // the destructor lets the tasks posted so far run
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  for (const std::thread::id& id : threads) EXPECT_EQ(id, threads.front());
  EXPECT_NE(threads.front(), std::this_thread::get_id());
}

TEST(WorkerThreadTest, WaitIdleWaitsForTheTaskUnderWayAndTheQueuedOnes) {
  platform::WorkerThread worker;
  EXPECT_TRUE(worker.WaitIdle(0));  // nothing posted
  Gate gate;
  std::atomic<int> ran{0};
  worker.Post([&] {
    gate.Pass();
    ++ran;
  });
  worker.Post([&] { ++ran; });
  gate.WaitForOne();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(worker.WaitIdle(30));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  EXPECT_FALSE(worker.WaitIdle(0));
  gate.Open();
  EXPECT_TRUE(worker.WaitIdle(10000));
  EXPECT_EQ(ran, 2);
}

// A task that does not return must not hold up its owner: the owner goes,
// the task keeps what it shares, later tasks are dropped, and the thread
// ends by itself once the task returns.
TEST(WorkerThreadTest, AnAbandonedThreadEndsAfterItsTaskAndRunsNoOther) {
  auto gate = std::make_shared<Gate>();
  auto ran = std::make_shared<std::atomic<int>>(0);
  std::weak_ptr<Gate> gateSeen = gate;
  {
    platform::WorkerThread worker;
    worker.Post([gate, ran] {
      gate->Pass();
      ++*ran;
    });
    worker.Post([ran] { *ran += 100; });  // queued: dropped by the abandonment
    gate->WaitForOne();
    worker.Abandon();
    EXPECT_TRUE(worker.Abandoned());
    worker.Post([ran] { *ran += 1000; });  // dropped
  }                                        // no wait here
  gate->Open();
  gate.reset();
  // The task's share of the gate goes when the task is over.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!gateSeen.expired() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(gateSeen.expired());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(*ran, 1);
}

}  // namespace
