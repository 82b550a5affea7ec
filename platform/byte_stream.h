// Byte sources and sinks: what the text buffer and the document read from and
// write to. A source knows its total length before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Total length in bytes of the underlying data, whatever has been read.
  virtual std::size_t Length() const = 0;
  // Reads up to `size` bytes; returns how many were read (0 at the end).
  virtual std::size_t Read(void* buffer, std::size_t size) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `size` bytes; false when the data could not be written.
  virtual bool Write(const void* data, std::size_t size) = 0;
  bool Write(std::string_view data) { return Write(data.data(), data.size()); }
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view data) : data_(data) {}
  std::size_t Length() const override { return data_.size(); }
  std::size_t Read(void* buffer, std::size_t size) override;

 private:
  std::string_view data_;  // not owned
  std::size_t position_ = 0;
};

class MemorySink final : public ByteSink {
 public:
  using ByteSink::Write;
  bool Write(const void* data, std::size_t size) override;
  const std::string& Data() const { return data_; }

 private:
  std::string data_;
};

// Hands out the bytes of another source in the sizes asked for, reading it in
// large pieces: for readers that take a few bytes at a time from a file.
// Reading goes ahead of what was handed out, so once the underlying source
// has been given to it, it must be read only through this.
class BufferedSource final : public ByteSource {
 public:
  explicit BufferedSource(ByteSource& source, std::size_t piece = std::size_t{1} << 16)
      : source_(source), buffer_(piece) {}
  std::size_t Length() const override { return source_.Length(); }
  std::size_t Read(void* buffer, std::size_t size) override;

 private:
  ByteSource& source_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // what is left to hand out: buffer_[begin_, end_)
  std::size_t end_ = 0;
};

// A regular file opened for reading; Length() is the file's size from its
// status. Anything else (a directory, a FIFO, a device) is not opened, and a
// FIFO is refused without waiting for a writer.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  bool IsOpen() const { return file_ != nullptr; }
  // Why the file did not open (an errno value: EISDIR for a directory,
  // EINVAL for another non-file); 0 when it is open.
  int Error() const { return error_; }
  std::size_t Length() const override { return length_; }
  std::size_t Read(void* buffer, std::size_t size) override;
  // True once a read has failed (Read then returned fewer bytes than were
  // there, as at the end of the file).
  bool Failed() const { return file_ != nullptr && std::ferror(file_) != 0; }

 private:
  std::FILE* file_ = nullptr;
  std::size_t length_ = 0;
  int error_ = 0;
};

// A file opened for writing (truncated). Close() reports whether every byte
// reached the file.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(const std::string& path);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  bool IsOpen() const { return file_ != nullptr; }
  using ByteSink::Write;
  bool Write(const void* data, std::size_t size) override;
  bool Close();

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// Tells the system that the cached pages of file `path` are not wanted
// again, for a file about to be replaced: they are dropped now (which takes
// a while for a large file) rather than when the replacement removes the old
// file, with whoever replaces it waiting. Nothing when it does not open.
void DropCachedPages(const std::string& path);

// Reads a whole regular file of at most `maxBytes` bytes; false, with errno
// set (EFBIG when it is larger), when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& contents,
                   std::size_t maxBytes = static_cast<std::size_t>(-1));

}  // namespace platform
