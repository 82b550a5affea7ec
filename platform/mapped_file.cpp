/*
 * Gives a file's contents as one string_view, backed either by a private read-only mapping or by a
 * string filled from read(). Open picks the backing: a non-empty regular file is mapped, and
 * anything else it accepts, or a failed mapping, goes through the read loop. The view from Bytes()
 * is valid only while the object lives.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

MappedFile::~MappedFile() {
  if (map_ != nullptr) munmap(map_, mapLength_);
}

bool MappedFile::Open(const std::string& path, std::size_t maxStreamBytes) {
  const bool standardInput = path.empty() || path == "-";
  // Without blocking: a FIFO without a writer must not hold the open.
  int fd = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    // close may overwrite errno, so the cause is saved across it. Standard input belongs to the
    // process and is never closed here.
    int saved = errno;
    if (!standardInput) close(fd);
    errno = saved;
    return false;
  }
  if (S_ISDIR(st.st_mode) || (!standardInput && !S_ISREG(st.st_mode))) {
    if (!standardInput) close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  // mmap rejects a length of 0. Files under /proc report size 0 yet hold text, so the read loop
  // handles that size too.
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    void* map = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      madvise(map, static_cast<std::size_t>(st.st_size), MADV_SEQUENTIAL);
      map_ = map;
      mapLength_ = static_cast<std::size_t>(st.st_size);
      bytes_ = std::string_view(static_cast<const char*>(map), mapLength_);
      // The mapping stays valid after its descriptor is closed.
      if (!standardInput) close(fd);
      return true;
    }
  }
  // Not mappable: read it all.
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int saved = errno;
      if (!standardInput) close(fd);
      errno = saved;
      return false;
    }
    if (n == 0) break;
    // Tested before appending, so copy_ never grows past the limit; exactly maxStreamBytes is
    // still accepted.
    if (copy_.size() + static_cast<std::size_t>(n) > maxStreamBytes) {
      if (!standardInput) close(fd);
      copy_.clear();
      errno = EFBIG;
      return false;
    }
    copy_.append(chunk, static_cast<std::size_t>(n));
  }
  if (!standardInput) close(fd);
  bytes_ = copy_;
  return true;
}

}  // namespace platform
