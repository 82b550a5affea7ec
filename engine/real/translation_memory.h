// The translation memory: Japanese → Chinese sentence pairs read from TMX 1.4
// files, looked up by exact match after normalising spaces.
//
// A TMX file is XML: <tmx><body><tu><tuv xml:lang="ja"><seg>…</seg></tuv>
// <tuv xml:lang="zh-CN"><seg>…</seg></tuv></tu>…</body></tmx>. A <tu> gives
// a pair when it has a Japanese variant (ja, ja-JP) and a simplified Chinese
// one (zh-CN, zh-Hans, zh-SG or plain zh); the text of a <seg> is its
// character data and that of <hi> and <sub> inside it, without the native
// codes of <bpt>, <ept>, <it>, <ph> and <ut>.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavo_engine {

class CTranslationMemory {
 public:
  // Reads one TMX file into the memory; on malformed XML or a file that is
  // not TMX, adds nothing and returns false with the reason in *error.
  bool ReadTmx(std::string_view bytes, std::string* error);
  bool ReadTmxFile(const std::string& path, std::string* error);

  // Reads every *.tmx file of `directory` (sorted by name); broken files are
  // skipped with a message on stderr. A missing directory is no error.
  void ReadDirectory(const std::string& directory);

  // The Chinese of a Japanese sentence (UTF-8), or null.
  const std::string* Find(std::string_view japanese) const;

  std::size_t size() const { return pairs_.size(); }

 private:
  std::unordered_map<std::string, std::string> pairs_;
};

// Spaces normalised: ASCII white space, control bytes and the ideographic
// space U+3000 become one ASCII space per run, none at either end.
std::string NormaliseSpaces(std::string_view utf8);

}  // namespace tavo_engine
