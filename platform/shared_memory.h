// Named shared memory for tables that several processes read: created and
// filled by the first process, reused by later ones, gone when the last
// holder closes it.
//
// Each object is a POSIX shared memory object named after the table, the user
// and a scope (the tables' directory, so that two installations never share
// tables), created with mode 0600 and used only when it belongs to this user. A header in front of
// the data holds a ready mark that the creator sets once the data is complete; a process that finds
// the object waits for the mark. Holders are counted by shared locks on the object, which the
// kernel drops when a holder dies: the holder that can take the lock exclusively on closing is the
// last and removes the name.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class SharedMemory {
 public:
  enum class Opened {
    kFailed,    // nothing is mapped
    kExisting,  // a complete table made by another holder; do not write it
    kCreated,   // new, zero-filled memory of the asked size: fill it, then MarkReady()
  };

  SharedMemory() = default;
  ~SharedMemory();
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  // How long a process waits at most for an object that another process is
  // filling, or that another holder has locked, before it does without it.
  static constexpr std::chrono::milliseconds kLongestWait{500};

  enum class Found {
    kNone,      // no object of that name
    kUnusable,  // one exists but cannot be used: another user's, not ready or
                // locked in time, or not a table object
    kOpened,    // mapped: a complete table made by another holder
  };

  // Maps the existing object `name` if there is one and it becomes ready by
  // `deadline` (kLongestWait from now when not given). Every wait is bounded.
  Found Find(const std::string& name, const std::string& scope,
             std::chrono::steady_clock::time_point deadline = {});
  // Find() == Found::kOpened.
  bool OpenExisting(const std::string& name, const std::string& scope);

  // Private, zero-filled memory of `size` data bytes in place of a shared
  // object, for a table that this process reads on its own. False when there
  // is no memory.
  bool CreatePrivate(std::size_t size);

  // Creates the object `name` with `size` data bytes. When another process
  // creates it at the same moment, its table is mapped instead (kExisting).
  // When no shared object can be made, private memory stands in (kCreated):
  // sharing is an optimisation and a private copy behaves the same.
  Opened Create(const std::string& name, const std::string& scope, std::size_t size);

  // Publishes the filled data to other processes.
  void MarkReady();

  // Unmaps; the last holder removes the name.
  void Close();

  // Removes the name of every object that this process holds and is the
  // last holder of, leaving the mappings in place: for a process that is
  // about to end on a signal. Safe to call from a signal handler.
  static void RemoveHeldObjects();

  std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  bool IsShared() const { return fd_ >= 0; }

  // The system-wide name of table `name` in `scope`: "/NAME.UID.HASH".
  static std::string ObjectName(const std::string& name, const std::string& scope);

 private:
  bool MapDescriptor(int fd, std::chrono::steady_clock::time_point deadline);

  int fd_ = -1;
  void* base_ = nullptr;
  std::size_t mappedLength_ = 0;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::string objectName_;
};

}  // namespace platform
