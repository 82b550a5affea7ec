// A whole file's bytes for reading: mapped when it is a regular file, read
// into memory otherwise (pipes, standard input).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Opens `path` (a regular file, mapped whole), or standard input for ""
  // or "-" (read into memory when it is not a regular file, at most
  // `maxStreamBytes` of it). False, with errno set, when it cannot be read:
  // EISDIR, EINVAL for a named file that is not a regular file (a FIFO is
  // refused without waiting for a writer), EFBIG for a stream that is larger.
  bool Open(const std::string& path, std::size_t maxStreamBytes = static_cast<std::size_t>(-1));
  std::string_view Bytes() const { return bytes_; }

 private:
  void* map_ = nullptr;
  std::size_t mapLength_ = 0;
  std::string copy_;
  std::string_view bytes_;
};

}  // namespace platform
