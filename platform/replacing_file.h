// Replacing a file as a whole. The bytes go to a temporary file beside the
// file ("NAME.tmp-XXXXXX" in the same directory), which is flushed to disk
// and then renamed over the file. Until the rename the old file is untouched,
// so an interrupted or failed write never leaves a half-written file; a sink
// destroyed before its rename removes its temporary file.
//
// A temporary file is locked while its writer lives, so that the leftovers
// of a killed writer can be told from files that another process is still
// writing (RemoveStaleTemporaries).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_stream.h"

namespace platform {

// What a sink does when the name it is given exists and is not a regular file
// (a device, a FIFO, a directory).
enum class SpecialFile {
  kRefuse,        // not opened (a document's companions are regular files)
  kWriteThrough,  // written directly, as a tool writes to /dev/null or a pipe;
                  // a FIFO without a reader is refused, never waited for
};

class ReplacingFileSink final : public ByteSink {
 public:
  // Creates the temporary file beside `path` (a symbolic link is followed,
  // so the link stays and its target is replaced). IsOpen() tells whether
  // that worked; Error() then gives the reason. An existing file without
  // write permission is refused, as opening it for writing would be.
  explicit ReplacingFileSink(const std::string& path, SpecialFile special = SpecialFile::kRefuse);
  ~ReplacingFileSink() override;
  ReplacingFileSink(const ReplacingFileSink&) = delete;
  ReplacingFileSink& operator=(const ReplacingFileSink&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The errno value of the first failure; 0 while nothing failed.
  int Error() const { return error_; }
  const std::string& Target() const { return target_; }
  // True once Replace() has put the new file in place.
  bool Replaced() const { return replaced_; }

  using ByteSink::Write;
  bool Write(const void* data, std::size_t size) override;
  // Flushes the data to disk and gives the temporary file the old file's
  // permissions (or those of a new file). False when any write failed; the
  // sink is then spent and its temporary file removed.
  bool Finish();
  // Renames the finished temporary file over the target. False when it is
  // not finished or the rename failed; the old file then stays.
  bool Replace();
  // Finish() and Replace().
  bool Commit() { return Finish() && Replace(); }
  // Lets the system start writing what has been written so far to disk,
  // without waiting for it: Finish() then has less to wait for. Write()
  // does this by itself every kWritebackEvery bytes.
  void StartWriteback();
  // Removes the temporary file; the old file stays.
  void Discard();

 private:
  bool Fail(int error);
  static constexpr std::size_t kWritebackEvery = std::size_t{1} << 20;

  std::string target_;
  std::string temporary_;  // empty when writing through or spent
  int fd_ = -1;
  int error_ = 0;
  bool finished_ = false;
  bool replaced_ = false;
  std::size_t unwritten_ = 0;  // bytes written since the last StartWriteback
};

// Replaces several files as one step: every sink is finished (written
// completely and flushed) before the first rename; then, with the directory
// of the first locked against other such commits, they are renamed in the
// given order in quick succession. When any sink cannot be finished, none
// is renamed and every temporary file goes. False when any file was not
// replaced; a rename that fails after an earlier one succeeded leaves the
// earlier file new (the failure is still reported).
bool CommitTogether(const std::vector<ReplacingFileSink*>& sinks);

// Removes the temporary files that interrupted writes of `path` left beside
// it ("NAME.tmp-XXXXXX"), except those that a living writer still holds.
void RemoveStaleTemporaries(const std::string& path);

// Replaces the file `path` by `data` (SpecialFile::kWriteThrough). False,
// with errno set, when it could not be written whole; the old file stays.
bool ReplaceFileContents(const std::string& path, std::string_view data);

}  // namespace platform
