// A thread that lives across many tasks. Tasks posted to it run on that one
// thread, one after another, in the order posted; the thread sleeps between
// them. Starting and joining a thread costs tens of microseconds, handing a
// task to a thread that waits for one costs a wake-up.
//
// A task that never returns must not hold up its owner: Abandon lets the
// thread go, it ends by itself once its task returns, and nothing waits
// for it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// How long a thread that hands work to another and waits for the answer
// keeps looking before it sleeps. Putting a thread to sleep and waking it
// costs tens of microseconds of system time on each side; a short piece of
// work is often back sooner.
inline constexpr std::chrono::microseconds kSpinBeforeSleep{100};

// Lets another thread that is ready to run on this processor run first;
// returns at once when there is none.
void YieldProcessor();

// Calls `done` until it returns true or `limit` has passed; true when it
// did. Between calls the processor is told the thread is spinning.
//
// Every few microseconds the looking thread offers its processor to another
// thread that is ready to run there (unless `offerProcessor` is false): the
// scheduler sometimes puts the two threads of a hand-over on one processor,
// and then the one that looks would only keep the one it waits for from
// running. A thread that must not lose its processor to other programs for
// a time slice, such as a user-interface thread between two frames, does
// not offer it.
template <typename Done>
bool SpinUntil(Done done, std::chrono::microseconds limit, bool offerProcessor = true) {
  if (done()) return true;
  const auto until = std::chrono::steady_clock::now() + limit;
  for (int i = 0;; ++i) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    if (done()) return true;
    if ((i & 63) == 63) {
      if (std::chrono::steady_clock::now() >= until) return false;
      if (offerProcessor) YieldProcessor();
    }
  }
}

// Looks at `ready` (an atomic flag or counter) until it is non-zero or
// `limit` has passed; true when it became non-zero. The caller then waits
// on its condition variable as usual.
template <typename T>
bool SpinUntilSet(const std::atomic<T>& ready, std::chrono::microseconds limit = kSpinBeforeSleep,
                  bool offerProcessor = true) {
  return SpinUntil([&] { return ready.load(std::memory_order_acquire) != T{}; }, limit,
                   offerProcessor);
}

// Takes `mutex` as std::unique_lock does, but while another thread holds it
// keeps trying for up to `limit` before it sleeps on it. The mutexes of a
// hand-over are held for a few instructions at a time, and the two threads
// take them at nearly the same moment: a thread that slept on the mutex
// would wait for a wake-up, which costs far longer than the holder's work.
std::unique_lock<std::mutex> LockSpinning(std::mutex& mutex,
                                          std::chrono::microseconds limit = kSpinBeforeSleep);

class WorkerThread {
 public:
  WorkerThread();
  // Lets the tasks posted so far run to their end, then ends the thread and
  // waits for it; an abandoned thread is not waited for.
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs `task` on the thread after the tasks posted before it. Never waits
  // for a task. Posts to an abandoned thread are dropped.
  void Post(std::function<void()> task);
  // Waits up to `timeoutMs` milliseconds (0: not at all) until no task is
  // under way or waiting. True when that came within the time.
  bool WaitIdle(int timeoutMs);
  // Lets the thread go: it ends once the task under way (if any) returns,
  // tasks that have not started are dropped, and it is never waited for.
  // What the task under way uses must be its own (shared with it), since
  // the owner may be gone when it returns.
  void Abandon();
  bool Abandoned() const { return !thread_.joinable(); }

 private:
  struct State;
  static void RunTasks(const std::shared_ptr<State>& state);
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace platform
