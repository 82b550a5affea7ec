#include "platform/byte_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

std::size_t MemorySource::Read(void* buffer, std::size_t size) {
  // position_ never passes data_.size(), so the subtraction cannot wrap.
  std::size_t n = std::min(size, data_.size() - position_);
  if (n > 0) std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return n;
}

bool MemorySink::Write(const void* data, std::size_t size) {
  data_.append(static_cast<const char*>(data), size);
  return true;
}

std::size_t BufferedSource::Read(void* buffer, std::size_t size) {
  if (begin_ == end_) {
    // A large read needs no copy.
    if (size >= buffer_.size()) return source_.Read(buffer, size);
    begin_ = 0;
    end_ = source_.Read(buffer_.data(), buffer_.size());
  }
  // Leftovers are not topped up: with 40 bytes left, a request for 100 returns 40, so callers must
  // loop.
  const std::size_t n = std::min(size, end_ - begin_);
  if (n > 0) std::memcpy(buffer, buffer_.data() + begin_, n);
  begin_ += n;
  return n;
}

FileSource::FileSource(const std::string& path) {
  // Opened without blocking, so that a FIFO without a writer is refused at
  // once instead of holding the open; only regular files are sources.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    // close may change errno, so the saved reason is put back for callers that read errno.
    errno = error_;
    return;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file_ = ::fdopen(fd, "rb");
  if (file_ == nullptr) {
    error_ = errno;
    ::close(fd);
    errno = error_;
    return;
  }
  length_ = static_cast<std::size_t>(st.st_size);
}

FileSource::~FileSource() {
  if (file_ != nullptr) std::fclose(file_);
}

std::size_t FileSource::Read(void* buffer, std::size_t size) {
  if (file_ == nullptr) return 0;
  return std::fread(buffer, 1, size, file_);
}

void DropCachedPages(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}

FileSink::~FileSink() {
  // The result is lost here; call Close first to learn of a failure.
  Close();
}

bool FileSink::Write(const void* data, std::size_t size) {
  if (file_ == nullptr) return false;
  // failed_ is never reset, so one short write makes later writes and Close report false.
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
  return !failed_;
}

bool FileSink::Close() {
  if (file_ == nullptr) return !failed_;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

bool ReadWholeFile(const std::string& path, std::string& contents, std::size_t maxBytes) {
  FileSource source(path);
  if (!source.IsOpen()) return false;
  if (source.Length() > maxBytes) {
    errno = EFBIG;
    return false;
  }
  contents.resize(source.Length());
  std::size_t got = contents.empty() ? 0 : source.Read(contents.data(), contents.size());
  contents.resize(got);
  // A file that grew since its status was taken is read to its end.
  char chunk[65536];
  // With maxBytes 10, a file that grew from 8 to 12 bytes passes the length check but fails here,
  // leaving 8 bytes in contents.
  for (std::size_t n; (n = source.Read(chunk, sizeof chunk)) > 0;) {
    if (contents.size() + n > maxBytes) {
      errno = EFBIG;
      return false;
    }
    contents.append(chunk, n);
  }
  if (source.Failed()) {
    errno = EIO;
    return false;
  }
  return true;
}

}  // namespace platform
