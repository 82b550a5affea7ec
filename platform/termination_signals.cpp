#include "platform/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/shared_memory.h"

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> pipeWrite{-1};
std::atomic<bool> pending{false};

void EndNow(int signal) {
  SharedMemory::RemoveHeldObjects();
  // The default action: the process ends by the signal, as its parent expects.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

void OnSignalEnd(int signal) {
  EndNow(signal);
}

void OnSignalTell(int signal) {
  const int fd = pipeWrite.load();
  if (fd < 0 || pending.exchange(true)) {
    EndNow(signal);  // nobody listens, or the first one was not taken in time
    return;
  }
  const int saved = errno;
  const char byte = static_cast<char>(signal);
  if (write(fd, &byte, 1) != 1) EndNow(signal);
  errno = saved;
}

void Install(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) {
    struct sigaction previous {};
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void EndCleanlyOnSignals() {
  Install(OnSignalEnd);
}

int TerminationSignalPipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    EndCleanlyOnSignals();
    return -1;
  }
  pipeWrite.store(fds[1]);
  Install(OnSignalTell);
  return fds[0];
}

}  // namespace platform
