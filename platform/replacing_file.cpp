#include "platform/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kTemporarySuffixLength = 6;  // the XXXXXX of mkstemp

// The file that writing to `path` should replace: the target of a symbolic
// link, else the path itself.
std::string ResolveLinks(const std::string& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// The permissions of a file made now: 0666 less the process's umask. The
// umask is read from the process status, never by setting it and putting it
// back: for that moment every file that another thread creates would get no
// umask at all.
mode_t NewFileMode() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (status != nullptr) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
    if (found) return 0666 & ~static_cast<mode_t>(mask);
  }
  // No process status to read: the only other way.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Takes the lock on `fd`, waiting at most about two seconds: a lock that a
// stuck process holds never stops a store for good.
bool LockWithin(int fd) {
  for (int i = 0; i < 200; ++i) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    const timespec pause{0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
  return false;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

ReplacingFileSink::ReplacingFileSink(const std::string& path, SpecialFile special)
    : target_(ResolveLinks(path)) {
  struct stat status;
  const bool exists = ::stat(target_.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) {
    if (special == SpecialFile::kRefuse || S_ISDIR(status.st_mode)) {
      Fail(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
      return;
    }
    // Written directly; without O_NONBLOCK a FIFO that nobody reads would
    // block the open for ever.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      Fail(errno);
      return;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    return;
  }
  // A file that could not be opened for writing is not replaced either.
  if (exists && ::access(target_.c_str(), W_OK) != 0) {
    Fail(errno);
    return;
  }
  const std::string pattern = target_ + std::string(kTemporaryInfix) + "XXXXXX";
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      Fail(errno);
      return;
    }
    // Locked while this sink lives. A cleaner that took the file between its
    // creation and the lock has removed it: then the name no longer leads to
    // this file, and another name is tried.
    struct stat mine, named;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &mine) == 0 &&
        ::stat(name.data(), &named) == 0 && SameFile(mine, named)) {
      fd_ = fd;
      temporary_ = name.data();
      return;
    }
    ::close(fd);
  }
  Fail(EAGAIN);
}

ReplacingFileSink::~ReplacingFileSink() {
  Discard();
}

bool ReplacingFileSink::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  return false;
}

void ReplacingFileSink::Discard() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  finished_ = false;
}

bool ReplacingFileSink::Write(const void* data, std::size_t size) {
  if (fd_ < 0 || error_ != 0 || finished_) return Fail(EBADF);
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : ENOSPC);
    p += n;
    size -= static_cast<std::size_t>(n);
    unwritten_ += static_cast<std::size_t>(n);
  }
  // A large file goes to disk while the rest is still being made.
  if (unwritten_ >= kWritebackEvery) StartWriteback();
  return true;
}

void ReplacingFileSink::StartWriteback() {
  unwritten_ = 0;
  // Only a hint: Finish() flushes whatever this did not start.
  if (fd_ >= 0 && !temporary_.empty() && error_ == 0) {
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
}

bool ReplacingFileSink::Finish() {
  if (fd_ < 0 || error_ != 0) {
    Fail(EBADF);
    Discard();
    return false;
  }
  if (finished_) return true;
  if (temporary_.empty()) {
    // Written through: nothing to rename; a device need not sync.
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
      Fail(errno);
      return false;
    }
    finished_ = true;
    return true;
  }
  struct stat old;
  const mode_t mode = ::stat(target_.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
  if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) {
    Fail(errno);
    Discard();
    return false;
  }
  finished_ = true;
  return true;
}

bool ReplacingFileSink::Replace() {
  if (!finished_) return Fail(EBADF);
  if (temporary_.empty()) {
    finished_ = false;
    replaced_ = true;
    return true;
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Fail(errno);
    Discard();
    return false;
  }
  temporary_.clear();
  // The lock goes with the descriptor, once the name is the target's.
  ::close(fd_);
  fd_ = -1;
  finished_ = false;
  replaced_ = true;
  return true;
}

bool CommitTogether(const std::vector<ReplacingFileSink*>& sinks) {
  // Every file's data starts on its way to disk at once, before the first
  // flush waits for its own.
  for (ReplacingFileSink* sink : sinks) sink->StartWriteback();
  bool finished = true;
  for (ReplacingFileSink* sink : sinks) finished = sink->Finish() && finished;
  if (!finished) {
    for (ReplacingFileSink* sink : sinks) sink->Discard();
    return false;
  }
  if (sinks.empty()) return true;
  // Two stores of the same set at once must not interleave their renames.
  const std::string directory = DirectoryOf(sinks.front()->Target());
  const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool locked = dirFd >= 0 && LockWithin(dirFd);
  bool replaced = true;
  for (ReplacingFileSink* sink : sinks) {
    if (replaced) {
      replaced = sink->Replace();
    } else {
      sink->Discard();
    }
  }
  if (dirFd >= 0) {
    if (replaced) ::fsync(dirFd);  // the new names survive a power cut too
    if (locked) ::flock(dirFd, LOCK_UN);
    ::close(dirFd);
  }
  return replaced;
}

void RemoveStaleTemporaries(const std::string& path) {
  const std::string target = ResolveLinks(path);
  const std::string directory = DirectoryOf(target);
  const std::size_t slash = target.rfind('/');
  const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) +
                             std::string(kTemporaryInfix);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kTemporarySuffixLength || !name.starts_with(prefix))
      continue;
    const std::string full = directory + "/" + std::string(name);
    const int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened, named;
    // Only a regular file that no living writer holds, and still under its
    // name, goes.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(full.c_str(), &named) == 0 &&
        SameFile(opened, named)) {
      ::unlink(full.c_str());
    }
    ::close(fd);
  }
  ::closedir(dir);
}

bool ReplaceFileContents(const std::string& path, std::string_view data) {
  ReplacingFileSink sink(path, SpecialFile::kWriteThrough);
  if (sink.IsOpen() && sink.Write(data) && sink.Commit()) return true;
  errno = sink.Error();
  return false;
}

}  // namespace platform
