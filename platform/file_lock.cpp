/*
 * Holds an exclusive flock on a companion lock file for the lifetime of the object. The
 * constructor does all the work, polling without blocking until a deadline. Only success sets fd_;
 * every failure leaves it at -1 with the reason in error_.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/user_data.h"

namespace platform {

FileLock::FileLock(const std::string& path, int waitMilliseconds) {
  const std::string lockPath = path + ".lock";
  // A bare name lies in the current directory and "/name" in the root, so neither has a folder to
  // create.
  if (const std::size_t slash = lockPath.rfind('/'); slash != std::string::npos && slash > 0) {
    if (!MakeDirectories(lockPath.substr(0, slash), error_)) return;
  }
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = lockPath + ": " + std::strerror(errno);
    return;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  // The deadline is tested after the attempt, so a wait of 0 still tries once. With 50 ms the
  // tries come at about 0, 20, 40 and 60 ms, and the last one gives up.
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      error_ = lockPath + ": " + std::strerror(errno);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      error_ = lockPath + ": held by another program";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(fd);
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

}  // namespace platform
