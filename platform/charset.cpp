#include "platform/charset.h"

#include <errno.h>
#include <iconv.h>

#include <memory>

namespace platform {
namespace {

// One iconv descriptor, closed with its owner.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of [in, in + inLeft) as it can into `out`; returns the
  // errno that stopped it, or 0 when all of the input was converted.
  int Run(const char*& in, size_t& inLeft, std::string& out) {
    char buffer[4096];
    while (inLeft > 0) {
      char* inPtr = const_cast<char*>(in);
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      const size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      const int error = result == static_cast<size_t>(-1) ? errno : 0;
      in = inPtr;
      out.append(buffer, sizeof buffer - outLeft);
      if (error != 0 && error != E2BIG) return error;
    }
    return 0;
  }
  // Writes what a stateful set needs to end its text (ISO-2022-JP's return
  // to ASCII).
  void Finish(std::string& out) {
    char buffer[64];
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
  }

 private:
  iconv_t cd_;
};

bool IsHighSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}

}  // namespace

std::string EncodeCharset(std::u16string_view utf16, const char* charset) {
  Converter converter(charset, "UTF-16LE");
  std::string out;
  if (!converter.ok()) return out;
  std::string bytes;
  bytes.reserve(utf16.size() * 2);
  for (char16_t u : utf16) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  out.reserve(utf16.size() * 2);
  const char* in = bytes.data();
  size_t inLeft = bytes.size();
  while (converter.Run(in, inLeft, out) != 0) {
    // A character the set lacks (or half a surrogate pair): one "?" for it.
    const size_t at = static_cast<size_t>(in - bytes.data()) / 2;
    size_t skip = 2;
    if (IsHighSurrogate(utf16[at]) && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 &&
        utf16[at + 1] <= 0xDFFF) {
      skip = 4;
    }
    if (skip > inLeft) skip = inLeft;
    // The set's own "?" (a stateful set must return to ASCII first).
    const char16_t question[] = {u'?'};
    const char* q = reinterpret_cast<const char*>(question);
    size_t qLeft = 2;
    converter.Run(q, qLeft, out);
    in += skip;
    inLeft -= skip;
  }
  converter.Finish(out);
  return out;
}

std::u16string DecodeCharset(std::string_view bytes, const char* charset) {
  Converter converter("UTF-16LE", charset);
  std::u16string result;
  if (!converter.ok()) return result;
  std::string out;
  out.reserve(bytes.size() * 2);
  const char* in = bytes.data();
  size_t inLeft = bytes.size();
  while (converter.Run(in, inLeft, out) != 0) {
    // A byte that does not follow the set, or an incomplete character at
    // the end: U+FFFD for the byte, and on with the next one.
    out.push_back(static_cast<char>(0xFD));
    out.push_back(static_cast<char>(0xFF));
    ++in;
    --inLeft;
  }
  result.resize(out.size() / 2);
  for (size_t i = 0; i < result.size(); ++i) {
    result[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                      static_cast<unsigned char>(out[2 * i + 1]) << 8);
  }
  return result;
}

}  // namespace platform
