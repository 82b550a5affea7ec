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
  // Records `error` as the sink's failure and discards it.
  void Abandon(int error);
  // The temporary file while it is there (empty when writing through or
  // spent).
  const std::string& Temporary() const { return temporary_; }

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
//
// With a `set` name (the main file of a document), the renames are written
// ahead to the record "SET.saving" beside it (flushed and put in place by
// rename before the first of them, removed after the last), in the
// directory of `set`, which is the one locked. A process killed between two
// renames leaves the record, and CompleteInterruptedCommit finishes the
// renames from it: the set's files are then all new, never some new beside
// some old, once anyone opens or saves the set again.
bool CommitTogether(const std::vector<ReplacingFileSink*>& sinks, const std::string& set = "");

// What CompleteInterruptedCommit found.
enum class InterruptedCommit {
  kNone,       // no record: the last commit of the set ended
  kCompleted,  // a record, and its remaining renames were made
  kFailed,     // a record whose files could not all be put in place: the
               // set's files may be of different commits
};
// Finishes the commit of set `set` that a record "SET.saving" tells of:
// renames each temporary file still there over its file, in order, then
// removes the record. Only a record of CommitTogether is followed, only
// for files named in `files` (the set's file names), and only for the
// temporary files it names by their inode; a record that is damaged or
// names other files is left alone and kFailed returned. A file of that
// name that is no such record is no record (kNone).
InterruptedCommit CompleteInterruptedCommit(const std::string& set,
                                            const std::vector<std::string>& files);

// Test hook: called by CommitTogether with a set name once its record is in
// place (with 0) and after each rename (with the number of files renamed so
// far), before the record is removed. Null turns it off.
using CommitStepHook = void (*)(std::size_t renamed);
void SetCommitStepHook(CommitStepHook hook);

// Removes the temporary files that interrupted writes of `path` left beside
// it ("NAME.tmp-XXXXXX"), except those that a living writer still holds.
void RemoveStaleTemporaries(const std::string& path);

// Replaces the file `path` by `data` (SpecialFile::kWriteThrough). False,
// with errno set, when it could not be written whole; the old file stays.
bool ReplaceFileContents(const std::string& path, std::string_view data);

}  // namespace platform
