// Text that another program put on the clipboard, as a paste takes it: the
// first byte picks the clipboard coding, the rest are UTF-16LE units. The
// internal code made of it must hold no zero byte (it would cut the paste),
// and making plain text of that again, and decoding the Japanese character
// sets from raw bytes, must not fail.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "coding/code_tables.h"
#include "coding/unicode_text.h"
#include "fuzz/common/data_dir.h"
#include "platform/charset.h"
#include "platform/code_page.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseBuildDataDirectory();
  theCodeTables.LoadCodeTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::int32_t coding = data[0] % (kCodingCount + 1);  // and one id outside 0 to 6
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::u16string text = platform::Utf16FromBytes(bytes);

  const std::string internal = InternalOfUnicode(theCodeTables, text, coding);
  if (internal.find('\0') != std::string::npos) __builtin_trap();
  const std::u16string plain = UnicodeOfInternal(theCodeTables, internal, coding);
  if (plain.find(u'\0') != std::u16string::npos) __builtin_trap();

  for (const char* charset : {"EUC-JP", "CP932", "ISO-2022-JP"}) {
    const std::u16string decoded = platform::DecodeCharset(bytes, charset);
    // Every byte gives at least nothing and at most one character.
    if (decoded.size() > bytes.size()) __builtin_trap();
    platform::EncodeCharset(decoded, charset);
  }
  return 0;
}
