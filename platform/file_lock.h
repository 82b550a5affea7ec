// An advisory lock that programs sharing a file take around reading,
// merging and writing it back, so that two writers never both start from
// the same old content. The lock is on a file of its own beside the shared
// file ("NAME.lock"): the shared file is replaced by a rename at each write,
// and a lock on it would stay with the old file.
#pragma once

#include <string>

namespace platform {

class FileLock {
 public:
  // Takes the exclusive lock of `path` + ".lock", creating the lock file and
  // its folder when missing, and waits up to `waitMilliseconds` for another
  // holder to let go. Locked() tells whether it was taken; Error() why not.
  explicit FileLock(const std::string& path, int waitMilliseconds = 5000);
  ~FileLock();  // lets go
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Locked() const { return fd_ >= 0; }
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace platform
