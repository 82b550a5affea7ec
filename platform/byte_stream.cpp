#include "platform/byte_stream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace platform {

std::size_t MemorySource::Read(void* buffer, std::size_t size) {
  std::size_t n = std::min(size, data_.size() - position_);
  if (n > 0) std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return n;
}

bool MemorySink::Write(const void* data, std::size_t size) {
  data_.append(static_cast<const char*>(data), size);
  return true;
}

FileSource::FileSource(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
  struct stat st {};
  if (file_ != nullptr && fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode)) {
    length_ = static_cast<std::size_t>(st.st_size);
  } else if (file_ != nullptr && !S_ISREG(st.st_mode)) {
    // Directories and other non-files are not sources.
    std::fclose(file_);
    file_ = nullptr;
  }
}

FileSource::~FileSource() {
  if (file_ != nullptr) std::fclose(file_);
}

std::size_t FileSource::Read(void* buffer, std::size_t size) {
  if (file_ == nullptr) return 0;
  return std::fread(buffer, 1, size, file_);
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}

FileSink::~FileSink() {
  Close();
}

bool FileSink::Write(const void* data, std::size_t size) {
  if (file_ == nullptr) return false;
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
  return !failed_;
}

bool FileSink::Close() {
  if (file_ == nullptr) return !failed_;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

bool ReadWholeFile(const std::string& path, std::string& contents) {
  FileSource source(path);
  if (!source.IsOpen()) return false;
  contents.resize(source.Length());
  std::size_t got = contents.empty() ? 0 : source.Read(contents.data(), contents.size());
  contents.resize(got);
  // A file that grew since its status was taken is read to its end.
  char chunk[65536];
  for (std::size_t n; (n = source.Read(chunk, sizeof chunk)) > 0;) contents.append(chunk, n);
  return !source.Failed();
}

}  // namespace platform
