// A piece of a line that a tool's message quotes: a bad script line may be a
// megabyte long or binary, and a message repeats only its start.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tools {

inline constexpr std::size_t kExcerptLength = 60;

// `text` when it is at most kExcerptLength bytes; otherwise its first
// kExcerptLength bytes (not cutting a UTF-8 sequence in two), then "...".
inline std::string Excerpt(std::string_view text) {
  if (text.size() <= kExcerptLength) return std::string(text);
  std::size_t cut = kExcerptLength;
  // The first byte left out continues a sequence: leave all of it out.
  for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++i) {
    --cut;
  }
  return std::string(text.substr(0, cut)) + "...";
}

}  // namespace tools
