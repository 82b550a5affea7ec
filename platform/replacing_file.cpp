#include "platform/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kTemporarySuffixLength = 6;  // the XXXXXX of mkstemp

// The record of a commit of several files: "SET.saving", holding a header
// line and, for each file to be renamed, three fields each ended by a zero
// byte: the file, its temporary file and the temporary file's inode number
// in decimal; then "END" and a zero byte.
constexpr std::string_view kRecordSuffix = ".saving";
constexpr std::string_view kRecordHeader = "TAVO SAVING 1\n";
constexpr std::string_view kRecordEnd = "END";
constexpr std::size_t kLargestRecord = 1 << 20;

CommitStepHook commitStepHook = nullptr;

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

void ReplacingFileSink::Abandon(int error) {
  Fail(error);
  Discard();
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

void SetCommitStepHook(CommitStepHook hook) {
  commitStepHook = hook;
}

namespace {

// The record of the renames that `sinks` are about to make; empty when
// fewer than two files are renamed (one rename is a step of its own).
std::string MakeRecord(const std::vector<ReplacingFileSink*>& sinks) {
  std::string record(kRecordHeader);
  int entries = 0;
  for (ReplacingFileSink* sink : sinks) {
    struct stat status;
    if (sink->Temporary().empty() || ::stat(sink->Temporary().c_str(), &status) != 0) continue;
    for (const std::string& field :
         {sink->Target(), sink->Temporary(), std::to_string(status.st_ino)}) {
      record += field;
      record += '\0';
    }
    ++entries;
  }
  record += kRecordEnd;
  record += '\0';
  return entries >= 2 ? record : std::string();
}

// Writes `content` as the record `path` through a temporary file of its
// own, so that the record is either there whole or not at all. 0 or the
// errno value of the failure.
int WriteRecord(const std::string& path, const std::string& content) {
  ReplacingFileSink sink(path);
  if (sink.IsOpen() && sink.Write(content.data(), content.size()) && sink.Commit()) return 0;
  return sink.Error() != 0 ? sink.Error() : EIO;
}

void SyncDirectory(int dirFd) {
  if (dirFd >= 0) ::fsync(dirFd);
}

}  // namespace

bool CommitTogether(const std::vector<ReplacingFileSink*>& sinks, const std::string& set) {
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
  const std::string record =
      set.empty() ? std::string() : ResolveLinks(set) + std::string(kRecordSuffix);
  // Two stores of the same set at once must not interleave their renames,
  // and no one may complete a commit that is under way.
  const std::string directory = DirectoryOf(record.empty() ? sinks.front()->Target() : record);
  const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool locked = dirFd >= 0 && LockWithin(dirFd);
  bool replaced = true;
  bool recorded = false;
  if (!record.empty()) {
    const std::string content = MakeRecord(sinks);
    if (!content.empty()) {
      if (const int error = WriteRecord(record, content); error != 0) {
        // Without the record no rename is made: the old files stay.
        sinks.front()->Abandon(error);
        replaced = false;
      } else {
        recorded = true;
        SyncDirectory(dirFd);
        if (commitStepHook != nullptr) commitStepHook(0);
      }
    }
  }
  std::size_t renamed = 0;
  for (ReplacingFileSink* sink : sinks) {
    if (replaced) {
      replaced = sink->Replace();
      if (replaced && recorded && commitStepHook != nullptr) commitStepHook(++renamed);
    } else {
      sink->Discard();
    }
  }
  if (replaced) SyncDirectory(dirFd);  // the new names survive a power cut too
  if (recorded) {
    // The commit is over, done or failed: nothing is left to complete.
    ::unlink(record.c_str());
    SyncDirectory(dirFd);
  }
  if (dirFd >= 0) {
    if (locked) ::flock(dirFd, LOCK_UN);
    ::close(dirFd);
  }
  return replaced;
}

namespace {

struct RecordEntry {
  std::string target;
  std::string temporary;
  ino_t inode = 0;
};

// The entries of a record, or false when it is no record of CommitTogether
// or names a file outside `allowed` or a temporary file not of its file.
bool ParseRecord(const std::string& content, const std::vector<std::string>& allowed,
                 std::vector<RecordEntry>& entries) {
  if (!content.starts_with(kRecordHeader)) return false;
  std::vector<std::string> fields;
  std::size_t at = kRecordHeader.size();
  while (at < content.size()) {
    const std::size_t zero = content.find('\0', at);
    if (zero == std::string::npos) return false;
    fields.emplace_back(content, at, zero - at);
    at = zero + 1;
  }
  if (fields.empty() || fields.back() != kRecordEnd || (fields.size() - 1) % 3 != 0) return false;
  for (std::size_t i = 0; i + 1 < fields.size(); i += 3) {
    RecordEntry entry{fields[i], fields[i + 1], 0};
    const std::string prefix = entry.target + std::string(kTemporaryInfix);
    const bool known = std::find(allowed.begin(), allowed.end(), entry.target) != allowed.end();
    if (!known || entry.temporary.size() != prefix.size() + kTemporarySuffixLength ||
        !entry.temporary.starts_with(prefix) ||
        entry.temporary.find('/', prefix.size()) != std::string::npos) {
      return false;
    }
    const std::string& number = fields[i + 2];
    if (number.empty() || number.size() > 20 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    entry.inode = static_cast<ino_t>(std::stoull(number));
    entries.push_back(std::move(entry));
  }
  return !entries.empty();
}

bool ReadWhole(const std::string& path, std::string& content) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
            static_cast<std::size_t>(status.st_size) <= kLargestRecord;
  char buffer[4096];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    content.append(buffer, static_cast<std::size_t>(n));
    ok = content.size() <= kLargestRecord;
  }
  ::close(fd);
  return ok;
}

}  // namespace

InterruptedCommit CompleteInterruptedCommit(const std::string& set,
                                            const std::vector<std::string>& files) {
  const std::string record = ResolveLinks(set) + std::string(kRecordSuffix);
  // A record that was being written when its writer was killed.
  RemoveStaleTemporaries(record);
  struct stat status;
  if (::lstat(record.c_str(), &status) != 0) return InterruptedCommit::kNone;
  const int dirFd = ::open(DirectoryOf(record).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool locked = dirFd >= 0 && LockWithin(dirFd);
  InterruptedCommit result = InterruptedCommit::kFailed;
  std::string content;
  std::vector<std::string> allowed;
  for (const std::string& file : files) allowed.push_back(ResolveLinks(file));
  std::vector<RecordEntry> entries;
  if (!locked) {
    // Someone holds the directory for longer than a commit takes.
  } else if (::lstat(record.c_str(), &status) != 0) {
    result = InterruptedCommit::kNone;  // its commit ended meanwhile
  } else if (ReadWhole(record, content) && !content.starts_with(kRecordHeader)) {
    result = InterruptedCommit::kNone;  // a file of that name, but no record of ours
  } else if (ParseRecord(content, allowed, entries)) {
    // Each file is renamed already (it is the temporary file of the record)
    // or still to be renamed; anything else and the set cannot be made whole.
    std::vector<const RecordEntry*> pending;
    bool whole = true;
    for (const RecordEntry& entry : entries) {
      struct stat file;
      if (::lstat(entry.temporary.c_str(), &file) == 0 && S_ISREG(file.st_mode) &&
          file.st_ino == entry.inode) {
        pending.push_back(&entry);
      } else if (::stat(entry.target.c_str(), &file) != 0 || file.st_ino != entry.inode) {
        whole = false;
      }
    }
    for (std::size_t i = 0; whole && i < pending.size(); ++i) {
      whole = ::rename(pending[i]->temporary.c_str(), pending[i]->target.c_str()) == 0;
    }
    if (whole) {
      SyncDirectory(dirFd);
      ::unlink(record.c_str());
      SyncDirectory(dirFd);
      result = InterruptedCommit::kCompleted;
    }
  }
  if (dirFd >= 0) {
    if (locked) ::flock(dirFd, LOCK_UN);
    ::close(dirFd);
  }
  return result;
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
