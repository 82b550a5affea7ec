// How failing tests print the values they compare: a caret as "(1, 4)", a
// delivery of the input methods as "user 0x41" or "char 0xB0", rather than
// the raw bytes of the object.
#pragma once

#include <cstdio>
#include <ostream>

#include "input/input_poster.h"
#include "textbuf/text_buffer.h"

inline std::ostream& operator<<(std::ostream& os, const CaretPair& caret) {
  return os << "(" << caret.line << ", " << caret.column << ")";
}

inline std::ostream& operator<<(std::ostream& os, const RecordingPoster::Delivery& delivery) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(delivery.value));
  return os << (delivery.kind == RecordingPoster::Kind::kUser ? "user " : "char ") << hex;
}
