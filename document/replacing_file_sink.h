// A byte sink that replaces a file as a whole: the bytes go to a temporary
// file in the same directory, which Commit() renames over the file. Until
// then the old file is untouched, so an interrupted save never leaves a
// half-written file; a sink destroyed without Commit() removes its temporary
// file.
#pragma once

#include <string>

#include "platform/byte_stream.h"

class ReplacingFileSink final : public platform::ByteSink {
 public:
  // Creates the temporary file beside `path` (a symbolic link is followed,
  // so the link stays and its target is replaced). IsOpen() tells whether
  // that worked; an existing file without write permission is refused, as
  // opening it for writing would be.
  explicit ReplacingFileSink(const std::string& path);
  ~ReplacingFileSink() override;
  ReplacingFileSink(const ReplacingFileSink&) = delete;
  ReplacingFileSink& operator=(const ReplacingFileSink&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  using platform::ByteSink::Write;
  bool Write(const void* data, std::size_t size) override;
  // Flushes the data to disk and renames the temporary file over the target,
  // with the old file's permissions (or those of a new file). False when any
  // write failed or the file could not be replaced; the old file then stays.
  bool Commit();

 private:
  void Discard();

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool failed_ = false;
};
