// Helpers of the engine tests: Japanese text into the internal code (JIS
// X 0208 characters under their Japanese codes, as the program's converters
// write a Japanese source) and the engine's output back to UTF-8.
#pragma once

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/real/kjdd_codec.h"
#include "tavo/tavo_libraries.h"

namespace engine_test {

inline std::string Internal(const std::string& utf8) {
  std::string out;
  iconv_t cd = iconv_open("EUC-JP", "UTF-8");
  std::size_t i = 0;
  while (i < utf8.size()) {
    int len;
    tavo_engine::NextCodePoint(utf8, i, &len);
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i];
    } else {
      char in[4], euc[8];
      utf8.copy(in, len, i);
      char* ip = in;
      char* op = euc;
      std::size_t il = len, ol = sizeof(euc);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && op - euc == 2) {
        int row = static_cast<unsigned char>(euc[0]) - 0xA0;
        int cell = static_cast<unsigned char>(euc[1]) - 0xA0;
        int n = (row - 1) * 94 + (cell - 1);
        out += static_cast<char>(0xA1 + n / 87);
        out += static_cast<char>(0x28 + n % 87);
      } else {
        out += "\xA2\x3C";  // the geta mark
      }
    }
    i += len;
  }
  iconv_close(cd);
  return out;
}

inline std::string Utf8(const std::string& internal) {
  return tavo_engine::Decode(internal).utf8;
}

struct Result {
  std::string text;  // internal code
  std::vector<unit> units;
};

inline Result Translate(const std::string& source, int outputSize = 0) {
  if (outputSize == 0) outputSize = std::max<int>(1024, 2 * source.size());
  std::vector<char> out(outputSize, '\x55');
  unit* units = nullptr;
  tavo_translate(source.c_str(), out.data(), outputSize, &units);
  Result r;
  r.text.assign(out.data(), strnlen(out.data(), out.size()));
  for (unit* u = units; u && u->src_offset != -1; ++u) r.units.push_back(*u);
  return r;
}

}  // namespace engine_test
