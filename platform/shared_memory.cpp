#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace platform {
namespace {

constexpr std::uint32_t kMagic = 0x4F564154;  // "TAVO"
constexpr std::size_t kHeaderSize = 64;

struct Header {
  std::uint32_t magic;
  std::atomic<std::uint32_t> ready;
  std::uint64_t size;
};
static_assert(sizeof(Header) <= kHeaderSize);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

// The objects this process holds, for RemoveHeldObjects, which may run in a
// signal handler: only atomics, fixed buffers and async-signal-safe calls.
struct HeldObject {
  std::atomic<int> fd{-1};
  char path[256];
};
constexpr int kHeldSlots = 32;
HeldObject held[kHeldSlots];

void Hold(int fd, const std::string& object) {
  const std::string path = "/dev/shm" + object;
  if (path.size() >= sizeof held[0].path) return;
  for (HeldObject& slot : held) {
    int expected = -1;
    // -2 marks a slot being filled, so a handler never reads half a path.
    if (slot.fd.compare_exchange_strong(expected, -2)) {
      std::memcpy(slot.path, path.c_str(), path.size() + 1);
      slot.fd.store(fd);
      return;
    }
  }
}

void Release(int fd) {
  for (HeldObject& slot : held) {
    int expected = fd;
    if (slot.fd.compare_exchange_strong(expected, -1)) return;
  }
}

bool OwnedByUs(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  return st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string SharedMemory::ObjectName(const std::string& name, const std::string& scope) {
  // FNV-1a of the scope: stable across processes and runs.
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : scope) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return "/" + name + "." + std::to_string(geteuid()) + "." + hex;
}

SharedMemory::~SharedMemory() {
  Close();
}

bool SharedMemory::MapDescriptor(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    struct stat st {};
    // Until its creator has sized it, the object is shorter than a header.
    if (fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) >= kHeaderSize) {
      const auto length = static_cast<std::size_t>(st.st_size);
      void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (base == MAP_FAILED) return false;
      auto* header = static_cast<Header*>(base);
      if (header->ready.load(std::memory_order_acquire) == 1 && header->magic == kMagic &&
          header->size <= length - kHeaderSize) {
        base_ = base;
        mappedLength_ = length;
        data_ = static_cast<std::uint8_t*>(base) + kHeaderSize;
        size_ = static_cast<std::size_t>(header->size);
        return true;
      }
      munmap(base, length);
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool SharedMemory::OpenExisting(const std::string& name, const std::string& scope) {
  return Find(name, scope) == Found::kOpened;
}

SharedMemory::Found SharedMemory::Find(const std::string& name, const std::string& scope,
                                       std::chrono::steady_clock::time_point deadline) {
  Close();
  if (deadline == std::chrono::steady_clock::time_point{}) {
    deadline = std::chrono::steady_clock::now() + kLongestWait;
  }
  const std::string object = ObjectName(name, scope);
  int fd = shm_open(object.c_str(), O_RDWR | O_NOFOLLOW, 0600);
  if (fd < 0) return errno == ENOENT ? Found::kNone : Found::kUnusable;
  if (!OwnedByUs(fd)) {
    close(fd);
    return Found::kUnusable;
  }
  // A holder's lock is shared; an exclusive lock held by anyone else (only a
  // closing last holder takes one, for a moment) is waited for, not forever.
  while (flock(fd, LOCK_SH | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      close(fd);
      return Found::kUnusable;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      close(fd);
      return Found::kUnusable;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!MapDescriptor(fd, deadline)) {
    // Not ready in time. When nobody else holds it, its creator died while
    // filling it: remove the leftover so that a fresh one can be made.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) shm_unlink(object.c_str());
    close(fd);
    return Found::kUnusable;
  }
  fd_ = fd;
  objectName_ = object;
  Hold(fd_, objectName_);
  return Found::kOpened;
}

bool SharedMemory::CreatePrivate(std::size_t size) {
  Close();
  void* base =
      mmap(nullptr, kHeaderSize + size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return false;
  base_ = base;
  mappedLength_ = kHeaderSize + size;
  data_ = static_cast<std::uint8_t*>(base) + kHeaderSize;
  size_ = size;
  return true;
}

SharedMemory::Opened SharedMemory::Create(const std::string& name, const std::string& scope,
                                          std::size_t size) {
  Close();
  const std::string object = ObjectName(name, scope);
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      if (flock(fd, LOCK_SH | LOCK_NB) == 0 &&
          ftruncate(fd, static_cast<off_t>(kHeaderSize + size)) == 0) {
        void* base = mmap(nullptr, kHeaderSize + size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (base != MAP_FAILED) {
          auto* header = static_cast<Header*>(base);
          header->magic = kMagic;
          header->size = size;
          fd_ = fd;
          objectName_ = object;
          Hold(fd_, objectName_);
          base_ = base;
          mappedLength_ = kHeaderSize + size;
          data_ = static_cast<std::uint8_t*>(base) + kHeaderSize;
          size_ = size;
          return Opened::kCreated;
        }
      }
      shm_unlink(object.c_str());
      close(fd);
      break;
    }
    if (errno != EEXIST) break;
    // Someone else made it first: use theirs once it is ready. One that
    // cannot be used is done without.
    switch (Find(name, scope)) {
      case Found::kOpened:
        return Opened::kExisting;
      case Found::kUnusable:
        attempt = 2;
        break;
      case Found::kNone:
        break;  // gone meanwhile: try to make it again
    }
  }
  // Private memory in place of a shared object.
  return CreatePrivate(size) ? Opened::kCreated : Opened::kFailed;
}

void SharedMemory::MarkReady() {
  if (base_ == nullptr) return;
  static_cast<Header*>(base_)->ready.store(1, std::memory_order_release);
}

void SharedMemory::Close() {
  if (base_ != nullptr) munmap(base_, mappedLength_);
  base_ = nullptr;
  data_ = nullptr;
  size_ = 0;
  mappedLength_ = 0;
  if (fd_ >= 0) {
    Release(fd_);
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      // Last holder. Remove the name only if it still names our object: a
      // newer generation may have been created since ours was removed.
      int current = shm_open(objectName_.c_str(), O_RDONLY, 0);
      if (current >= 0) {
        struct stat ours {
        }, theirs{};
        if (fstat(fd_, &ours) == 0 && fstat(current, &theirs) == 0 &&
            ours.st_ino == theirs.st_ino && ours.st_dev == theirs.st_dev) {
          shm_unlink(objectName_.c_str());
        }
        close(current);
      }
    }
    close(fd_);
    fd_ = -1;
  }
  objectName_.clear();
}

void SharedMemory::RemoveHeldObjects() {
  for (HeldObject& slot : held) {
    const int fd = slot.fd.load();
    if (fd < 0) continue;
    // As Close does: only the last holder removes the name, and only while
    // it still names this object.
    struct stat ours {
    }, theirs{};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &ours) == 0 &&
        stat(slot.path, &theirs) == 0 && ours.st_ino == theirs.st_ino &&
        ours.st_dev == theirs.st_dev) {
      unlink(slot.path);
    }
  }
}

}  // namespace platform
