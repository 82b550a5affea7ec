#include "platform/worker_thread.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {

void YieldProcessor() {
  ::sched_yield();
}

std::unique_lock<std::mutex> LockSpinning(std::mutex& mutex, std::chrono::microseconds limit) {
  // The holder may be waiting for this processor: the spin offers it.
  if (SpinUntil([&] { return mutex.try_lock(); }, limit)) {
    return std::unique_lock<std::mutex>(mutex, std::adopt_lock);
  }
  return std::unique_lock<std::mutex>(mutex);
}

// Shared by the owner and the thread, so that an abandoned thread still has
// it after the owner has gone.
struct WorkerThread::State {
  std::mutex mutex;
  std::condition_variable posted;  // a task came, or the thread is to end
  std::condition_variable idle;    // the last task waiting has ended
  std::deque<std::function<void()>> tasks;
  std::atomic<std::size_t> waiting{0};  // tasks.size(), for looking without the lock
  bool running = false;                 // a task is under way
  bool ending = false;                  // end once no task is left
  bool abandoned = false;               // end after the task under way

  bool Idle() const { return !running && tasks.empty(); }
};

WorkerThread::WorkerThread() : state_(std::make_shared<State>()) {
  thread_ = std::thread([state = state_] { RunTasks(state); });
}

WorkerThread::~WorkerThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->ending = true;
  }
  state_->posted.notify_all();
  thread_.join();
}

void WorkerThread::Post(std::function<void()> task) {
  if (Abandoned()) return;
  {
    // The thread takes the lock again right after each task.
    std::unique_lock lock = LockSpinning(state_->mutex);
    state_->tasks.push_back(std::move(task));
    state_->waiting.store(state_->tasks.size(), std::memory_order_release);
  }
  state_->posted.notify_one();
}

bool WorkerThread::WaitIdle(int timeoutMs) {
  std::unique_lock lock(state_->mutex);
  return state_->idle.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                               [&] { return state_->Idle(); });
}

void WorkerThread::Abandon() {
  if (Abandoned()) return;
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->abandoned = true;
    dropped.swap(state_->tasks);
    state_->waiting.store(0, std::memory_order_release);
  }
  state_->posted.notify_all();
  thread_.detach();
}

void WorkerThread::RunTasks(const std::shared_ptr<State>& state) {
  std::unique_lock lock(state->mutex);
  auto wake = [&] { return state->abandoned || state->ending || !state->tasks.empty(); };
  for (;;) {
    if (!wake()) {
      // The next task often comes a moment after the last one ended.
      lock.unlock();
      SpinUntilSet(state->waiting);
      lock = LockSpinning(state->mutex);
      state->posted.wait(lock, wake);
    }
    if (state->abandoned || state->tasks.empty()) return;
    std::function<void()> task = std::move(state->tasks.front());
    state->tasks.pop_front();
    state->waiting.store(state->tasks.size(), std::memory_order_release);
    state->running = true;
    lock.unlock();
    task();
    task = nullptr;  // what it holds goes before the owner hears it ended
    lock = LockSpinning(state->mutex);
    state->running = false;
    if (state->tasks.empty()) state->idle.notify_all();
  }
}

}  // namespace platform
