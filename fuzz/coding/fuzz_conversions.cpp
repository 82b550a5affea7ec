// Converts arbitrary bytes from and to every coding. The first byte picks the
// coding and a piece length; the rest is the text. Besides not crashing, the
// conversions must agree with themselves: what comes in is well-formed
// internal code, pieces join to the whole, the one-pass UTF-8 conversions
// give what the step-by-step conversion gives, and converting straight from
// one coding into another gives what the two steps through the internal
// code give.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "coding/code_tables.h"
#include "fuzz/common/data_dir.h"
#include "platform/code_page.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseBuildDataDirectory();
  theCodeTables.LoadCodeTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::int32_t coding = data[0] % kCodingCount;
  const std::size_t pieceLimit = data[0] / kCodingCount;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string internal = theCodeTables.ToInternal(text, coding);
  if (internal.find('\0') != std::string::npos) __builtin_trap();

  // Pieces of the text up to its end (its first zero character).
  std::string_view whole = text;
  if (coding == kCodingUnicode) {
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
      if (text[i] == 0 && text[i + 1] == 0) {
        whole = text.substr(0, i);
        break;
      }
    }
  } else {
    whole = text.substr(0, text.find('\0'));
  }
  std::string joined;
  for (std::string_view rest = whole; !rest.empty();) {
    std::size_t consumed = 0;
    joined += theCodeTables.ToInternalPiece(rest, coding, pieceLimit, consumed);
    if (consumed == 0 || consumed > rest.size()) __builtin_trap();
    rest.remove_prefix(consumed);
  }
  if (joined != internal) __builtin_trap();

  for (std::int32_t out = 0; out < kCodingCount; ++out) {
    std::string external = theCodeTables.ToExternal(internal, out);
    (void)external;
  }

  // Straight into every other coding, piece by piece: the pieces and the
  // bytes of the two steps through the internal code.
  for (std::int32_t to = 0; to < kCodingCount; ++to) {
    std::string twoSteps;
    std::string onePass;
    std::string_view rest = text;
    while (!rest.empty()) {
      std::size_t consumed = 0;
      twoSteps += theCodeTables.ToExternal(
          theCodeTables.ToInternalPiece(rest, coding, pieceLimit, consumed), to);
      if (theCodeTables.ConvertPiece(rest, coding, to, pieceLimit, onePass) != consumed) {
        __builtin_trap();
      }
      if (consumed == 0) break;
      rest.remove_prefix(consumed);
    }
    if (onePass != twoSteps) __builtin_trap();
  }
  if (theCodeTables.loaded) {
    const std::string viaGbk = theCodeTables.ToInternal(
        platform::Utf16ToGbk(platform::Utf8ToUtf16(text.substr(0, text.find('\0')))), kCodingGbk);
    if (theCodeTables.ToInternal(text, kCodingUtf8) != viaGbk) __builtin_trap();
    const std::string utf8 =
        platform::Utf16ToUtf8(platform::GbkToUtf16(theCodeTables.ToExternal(text, kCodingGbk)));
    if (theCodeTables.ToExternal(text, kCodingUtf8) != utf8) __builtin_trap();
  }
  return 0;
}
