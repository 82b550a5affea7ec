// Arbitrary bytes through the engine's translate functions. The first byte
// picks the output block size (1..256, or the usual 2 × length but at least
// 1024); the rest, up to its first zero byte, is the source. Checks what the
// system relies on: a zero-terminated output inside the block, no lead byte
// without its trail, and units in source order inside both texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tavo/tavo_libraries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
  source.resize(std::strlen(source.c_str()));
  int32_t outputSize = data[0] < 128
                           ? data[0] + 1
                           : static_cast<int32_t>(std::max<std::size_t>(1024, 2 * source.size()));
  std::vector<char> out(outputSize);
  unit* units = nullptr;
  tavo_translate(source.c_str(), out.data(), outputSize, &units);
  std::size_t length = strnlen(out.data(), out.size());
  if (length >= out.size()) __builtin_trap();
  std::size_t i = 0;
  while (i < length) i += static_cast<unsigned char>(out[i]) >= 0x80 ? 2 : 1;
  if (i != length) __builtin_trap();
  if (!units) __builtin_trap();
  int n = 0, lastEnd = 0;
  for (unit* u = units; u->src_offset != -1; ++u, ++n) {
    // In source order, each source stretch once.
    if (u->src_offset < lastEnd) __builtin_trap();
    lastEnd = u->src_offset + u->src_length;
    if (n > 255 || u->src_offset < 0 || u->src_length <= 0 ||
        u->src_offset + u->src_length > static_cast<int>(source.size()) || u->dst_offset < 0 ||
        u->dst_length <= 0 || u->dst_offset + u->dst_length > static_cast<int>(length) ||
        u->dst2_offset < 0 || u->dst2_length < 0 ||
        u->dst2_offset + u->dst2_length > static_cast<int>(length))
      __builtin_trap();
  }
  std::vector<char> para(outputSize);
  tavo_translate_para(source.c_str(), para.data(), outputSize);
  if (strnlen(para.data(), para.size()) >= para.size()) __builtin_trap();
  return 0;
}
