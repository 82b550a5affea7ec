#include "coding/unicode_text.h"

#include <algorithm>
#include <bit>

#include "coding/code_tables.h"
#include "platform/charset.h"
#include "platform/code_page.h"

namespace {

// The character set of the Japanese codings as iconv names it. Shift JIS is
// the Windows form (code page 932), whose bytes below 0x80 are ASCII, as the
// system's own conversion treats them.
const char* JapaneseCharset(std::int32_t coding) {
  switch (coding) {
    case kCodingEuc:
      return "EUC-JP";
    case kCodingShiftJis:
      return "CP932";
    case kCodingJis:
      return "ISO-2022-JP";
    default:
      return nullptr;
  }
}

}  // namespace

std::u16string UnicodeOfInternal(const CCodeTables& tables, std::string_view text,
                                 std::int32_t coding) {
  switch (coding) {
    case kCodingEuc:
    case kCodingShiftJis:
    case kCodingJis:
      return platform::DecodeCharset(tables.ToExternal(text, coding), JapaneseCharset(coding));
    case kCodingGbk:
      return platform::GbkToUtf16(tables.ToExternal(text, kCodingGbk));
    case kCodingUnicode:
      return platform::Utf16FromBytes(tables.ToExternal(text, kCodingUnicode));
    default:  // UTF-8, and the internal code read through the code tables
      return platform::Utf8ToUtf16(tables.ToExternal(text, kCodingUtf8));
  }
}

std::string InternalOfUnicode(const CCodeTables& tables, std::u16string_view text,
                              std::int32_t coding) {
  // Zero characters would end the internal text early: leave them out (a
  // copy only when there are any).
  std::u16string withoutZeros;
  std::u16string_view units = text;
  const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  if (ZeroUnitOffset(bytes) != bytes.size()) {
    withoutZeros.assign(text);
    withoutZeros.erase(std::remove(withoutZeros.begin(), withoutZeros.end(), u'\0'),
                       withoutZeros.end());
    units = withoutZeros;
  }
  switch (coding) {
    case kCodingEuc:
    case kCodingShiftJis:
    case kCodingJis:
      return tables.ToInternal(platform::EncodeCharset(units, JapaneseCharset(coding)), coding);
    case kCodingGbk:
    case kCodingUnicode:
      // Reading UTF-16 into the internal code encodes it into GBK ("?" for
      // what GBK lacks) and reads that: the GBK step in one pass, straight
      // from the units (a 5 MB paste comes this way). Without the tables
      // each coding's bytes are taken as they stand.
      if (tables.loaded && std::endian::native == std::endian::little) {
        return tables.ToInternal(
            std::string_view(reinterpret_cast<const char*>(units.data()), units.size() * 2),
            kCodingUnicode);
      }
      return coding == kCodingGbk
                 ? tables.ToInternal(platform::Utf16ToGbk(units), kCodingGbk)
                 : tables.ToInternal(platform::BytesFromUtf16(units), kCodingUnicode);
    default:  // UTF-8, and the internal code: what the text means through the tables
      return tables.ToInternal(platform::Utf16ToUtf8(units), kCodingUtf8);
  }
}
