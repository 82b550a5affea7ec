// Where the blocks of text lines come from.
//
// A buffer of a large file holds a million lines or more of 1049 bytes each.
// Outside sanitizer builds the blocks are cut from 2 MB slabs of fresh,
// zero-filled memory (with transparent huge pages where the system offers
// them), so that reading a file neither clears memory twice nor takes a
// page fault per line; a slab goes back to the system when its last line is
// freed. Sanitizer builds take every block from the C heap, so that each line
// is checked on its own.
#pragma once

#include <cstddef>

namespace textbuf {

// A zero-filled block of `size` bytes (at most kLinePoolBlockSize), or null
// when memory is exhausted.
void* AllocateLineBlock(std::size_t size);
// Gives back a block from AllocateLineBlock.
void FreeLineBlock(void* block);

inline constexpr std::size_t kLinePoolBlockSize = 1056;

}  // namespace textbuf
