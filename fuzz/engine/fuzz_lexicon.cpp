// Arbitrary bytes as a lexicon file (the induced lexicon of the data tree is
// read this way): every key of a well-formed line must be found again, and
// the phrase test must hold for any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/real/lexicon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  tavo_engine::CLexicon lexicon(text);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == 0 || tab == std::string_view::npos) continue;
    std::string_view rest = line.substr(tab + 1);
    if (rest.empty() || rest[0] == '\t') continue;
    if (!lexicon.Find(line.substr(0, tab))) __builtin_trap();
    lexicon.MayStartPhrase(line);
  }
  lexicon.MayStartPhrase(text);
  return 0;
}
