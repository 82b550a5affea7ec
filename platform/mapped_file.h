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

  // Opens `path`, or standard input for "" or "-". False (with errno set)
  // when it cannot be read.
  bool Open(const std::string& path);
  std::string_view Bytes() const { return bytes_; }

 private:
  void* map_ = nullptr;
  std::size_t mapLength_ = 0;
  std::string copy_;
  std::string_view bytes_;
};

}  // namespace platform
