// The Japanese region of the internal code: JIS X 0208 row r, cell c (1..94)
// has the index n = (r - 1) * 94 + (c - 1) and the pair lead 0xA1 + n / 87,
// trail 0x28 + n % 87 (see coding/code_tables.h).
#pragma once

#include <cstdint>
#include <string>

// The JIS X 0208 index n of a Japanese-region pair, and its inverse.
inline constexpr int JisIndex(std::uint8_t lead, std::uint8_t trail) {
  return (lead - 0xA1) * 87 + (trail - 0x28);
}

// The lead and trail byte of JIS index n. An index outside the region gives
// bytes outside it too (n = -95 gives A0 20): callers that need a character
// check the range first.
struct JisPair {
  int lead;
  int trail;
};
inline constexpr JisPair JisPairOf(int n) {
  return {0xA1 + n / 87, 0x28 + n % 87};
}
// The pair as the 16-bit code lead << 8 | trail.
inline constexpr std::uint16_t JisPairCode(int n) {
  return static_cast<std::uint16_t>(JisPairOf(n).lead << 8 | JisPairOf(n).trail);
}
// The pair as two bytes of internal-code text.
inline std::string JisPairText(int n) {
  const JisPair pair = JisPairOf(n);
  return {static_cast<char>(pair.lead), static_cast<char>(pair.trail)};
}
