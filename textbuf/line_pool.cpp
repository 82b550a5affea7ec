#include "textbuf/line_pool.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define TAVO_LINES_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVO_LINES_FROM_HEAP 1
#endif
#endif

namespace textbuf {

#ifdef TAVO_LINES_FROM_HEAP

void* AllocateLineBlock(std::size_t size) {
  return std::calloc(1, size);
}
void FreeLineBlock(void* block) {
  std::free(block);
}

#else

namespace {

constexpr std::size_t kSlabSize = std::size_t{2} << 20;  // 2 MB, and aligned to it
constexpr std::size_t kStride = kLinePoolBlockSize;

// The head of a slab; its blocks follow.
struct Slab {
  Slab* prev;  // in the list of slabs with room
  Slab* next;
  void* freeList;  // freed blocks, linked through their first bytes
  int used;        // blocks handed out
  int bumped;      // blocks ever handed out from the fresh part
};

constexpr std::size_t kFirstBlock = (sizeof(Slab) + 63) / 64 * 64;
constexpr int kCapacity = static_cast<int>((kSlabSize - kFirstBlock) / kStride);

std::mutex poolMutex;
Slab* withRoom = nullptr;  // slabs that can hand out a block
Slab* spare = nullptr;     // one wholly free slab kept for the next block

bool Full(const Slab* s) {
  return s->freeList == nullptr && s->bumped == kCapacity;
}

void Unlink(Slab* s) {
  if (s->prev != nullptr) s->prev->next = s->next;
  if (s->next != nullptr) s->next->prev = s->prev;
  if (withRoom == s) withRoom = s->next;
  s->prev = s->next = nullptr;
}

void PushFront(Slab* s) {
  s->prev = nullptr;
  s->next = withRoom;
  if (withRoom != nullptr) withRoom->prev = s;
  withRoom = s;
}

Slab* NewSlab() {
  // Twice the size, trimmed to an aligned slab, so that a block finds its
  // slab by rounding its address down.
  void* raw =
      mmap(nullptr, 2 * kSlabSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kSlabSize - 1) & ~(kSlabSize - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = start + 2 * kSlabSize;
  if (end > aligned + kSlabSize) {
    munmap(reinterpret_cast<void*>(aligned + kSlabSize), end - aligned - kSlabSize);
  }
  void* slab = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(slab, kSlabSize, MADV_HUGEPAGE);
#endif
  auto* s = static_cast<Slab*>(slab);  // fresh memory is zero: every field 0
  return s;
}

}  // namespace

void* AllocateLineBlock(std::size_t size) {
  if (size > kStride) return nullptr;
  void* block = nullptr;
  bool fresh = false;
  {
    std::lock_guard lock(poolMutex);
    Slab* s = withRoom;
    if (s == nullptr) {
      s = spare != nullptr ? spare : NewSlab();
      spare = nullptr;
      if (s == nullptr) return nullptr;
      PushFront(s);
    }
    if (s->freeList != nullptr) {
      block = s->freeList;
      std::memcpy(&s->freeList, block, sizeof(void*));
    } else {
      block =
          reinterpret_cast<char*>(s) + kFirstBlock + static_cast<std::size_t>(s->bumped) * kStride;
      ++s->bumped;
      fresh = true;
    }
    ++s->used;
    if (Full(s)) Unlink(s);
  }
  if (!fresh) std::memset(block, 0, kStride);
  return block;
}

void FreeLineBlock(void* block) {
  if (block == nullptr) return;
  std::lock_guard lock(poolMutex);
  auto* s = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabSize - 1));
  const bool wasFull = Full(s);
  std::memcpy(block, &s->freeList, sizeof(void*));
  s->freeList = block;
  --s->used;
  if (wasFull) PushFront(s);
  if (s->used == 0) {
    Unlink(s);
    if (spare == nullptr) {
      spare = s;  // kept; its used blocks are on its free list, zeroed on reuse
    } else {
      munmap(s, kSlabSize);
    }
  }
}

#endif

}  // namespace textbuf
