/*
 * Fills a map from Japanese sentences to Chinese ones out of TMX documents. ReadDirectory hands
 * files in name order to ReadTmxFile, which loads the bytes for ReadTmx; there expat drives the
 * callbacks of a TmxParser, which gathers pairs on the side. They move into pairs_ only once the
 * whole document has parsed. Keys are stored and looked up in the same normalised form, so both
 * sides must go through NormaliseSpaces.
 */
#include "engine/real/translation_memory.h"

#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tavo_engine {

std::string NormaliseSpaces(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  bool pendingSpace = false;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int len = 1;
    bool space = c <= 0x20 || c == 0x7F;
    // U+3000 is the bytes E3 80 80. The length test keeps a cut sequence at the end from being
    // read past; other characters that start with E3 are copied byte by byte.
    if (c == 0xE3 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        static_cast<unsigned char>(s[i + 2]) == 0x80) {
      space = true;  // U+3000
      len = 3;
    }
    if (space) {
      // A space is only noted here and written before the next visible byte, so one at the end is
      // never written, and an empty result drops those at the start: "  a  b " gives "a b".
      pendingSpace = !r.empty();
    } else {
      if (pendingSpace) r += ' ';
      pendingSpace = false;
      r += static_cast<char>(c);
    }
    i += len;
  }
  return r;
}

namespace {

bool IsJapanese(std::string lang) {
  std::transform(lang.begin(), lang.end(), lang.begin(), ::tolower);
  // The separator is part of the prefix, so another language code that merely starts with ja, such
  // as jav, does not match.
  return lang == "ja" || lang.rfind("ja-", 0) == 0 || lang.rfind("ja_", 0) == 0;
}

bool IsSimplifiedChinese(std::string lang) {
  std::transform(lang.begin(), lang.end(), lang.begin(), ::tolower);
  // With one separator and lower case, zh_CN becomes zh-cn and matches; zh-TW and zh-Hant do not.
  std::replace(lang.begin(), lang.end(), '_', '-');
  return lang == "zh" || lang == "zh-cn" || lang == "zh-sg" || lang.rfind("zh-hans", 0) == 0;
}

struct TmxParser {
  XML_Parser parser = nullptr;
  bool sawTmx = false;
  bool inTu = false;
  int segDepth = 0;   // > 0 inside <seg>
  int skipDepth = 0;  // > 0 inside native code (bpt, ept, it, ph, ut) within a seg
  std::string lang;   // of the current tuv
  std::string text;
  std::string japanese, chinese;
  std::vector<std::pair<std::string, std::string>> pairs;

  static std::string_view Local(const XML_Char* name) {
    // Expat reports a name in a namespace as the URI, the separator and the local name. Cutting at
    // the last separator lets elements match with or without a namespace.
    std::string_view n(name);
    std::size_t sep = n.rfind('|');  // namespace separator
    return sep == std::string_view::npos ? n : n.substr(sep + 1);
  }

  static void Start(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto* self = static_cast<TmxParser*>(data);
    std::string_view n = Local(name);
    if (self->segDepth > 0) {
      // Once skipping, every nested element counts, because End takes one off for each end tag.
      // For <bpt><sub>x</sub></bpt> the depth goes 1, 2, 1, 0 and x is left out, while <hi>
      // outside native code leaves it at 0.
      if (n == "bpt" || n == "ept" || n == "it" || n == "ph" || n == "ut" || self->skipDepth > 0)
        ++self->skipDepth;
      return;
    }
    if (n == "tmx") self->sawTmx = true;
    if (n == "tu") {
      self->inTu = true;
      self->japanese.clear();
      self->chinese.clear();
    } else if (n == "tuv") {
      self->lang.clear();
      // Expat passes attributes as name and value in turn, ended by a null name.
      for (int i = 0; attrs[i]; i += 2) {
        std::string_view a = attrs[i];
        if (a == "http://www.w3.org/XML/1998/namespace|lang" || a == "xml:lang" || a == "lang")
          self->lang = attrs[i + 1];
      }
    } else if (n == "seg") {
      self->segDepth = 1;
      self->text.clear();
    }
  }

  static void End(void* data, const XML_Char* name) {
    auto* self = static_cast<TmxParser*>(data);
    std::string_view n = Local(name);
    if (self->segDepth > 0) {
      if (self->skipDepth > 0) {
        --self->skipDepth;
        return;
      }
      if (n != "seg") return;
      self->segDepth = 0;
      if (!self->inTu) return;
      // The first non-empty segment of each language wins; later variants in the same unit are
      // ignored.
      if (IsJapanese(self->lang) && self->japanese.empty())
        self->japanese = self->text;
      else if (IsSimplifiedChinese(self->lang) && self->chinese.empty())
        self->chinese = self->text;
      return;
    }
    if (n == "tu") {
      self->inTu = false;
      std::string key = NormaliseSpaces(self->japanese);
      std::string value = NormaliseSpaces(self->chinese);
      if (!key.empty() && !value.empty()) self->pairs.emplace_back(key, value);
    }
  }

  static void Text(void* data, const XML_Char* s, int len) {
    auto* self = static_cast<TmxParser*>(data);
    // Expat may deliver one stretch of text in several calls, so it is appended.
    if (self->segDepth > 0 && self->skipDepth == 0) self->text.append(s, len);
  }
};

}  // namespace

bool CTranslationMemory::ReadTmx(std::string_view bytes, std::string* error) {
  TmxParser p;
  p.parser = XML_ParserCreateNS(nullptr, '|');
  if (!p.parser) {
    *error = "out of memory";
    return false;
  }
  XML_SetUserData(p.parser, &p);
  XML_SetElementHandler(p.parser, TmxParser::Start, TmxParser::End);
  XML_SetCharacterDataHandler(p.parser, TmxParser::Text);
  bool ok = true;
  // Fed in pieces: XML_Parse takes an int length.
  std::size_t at = 0;
  do {
    // Pieces hold at most 1,048,576 bytes: an input of 2.5 times that size goes in as two full
    // pieces and a half one, which carries the last flag. The loop body runs at least once, so
    // empty input also reaches expat as a final piece and is reported as an error.
    std::size_t n = std::min<std::size_t>(bytes.size() - at, 1 << 20);
    bool last = at + n == bytes.size();
    if (XML_Parse(p.parser, bytes.data() + at, static_cast<int>(n), last) == XML_STATUS_ERROR) {
      *error = std::string("line ") + std::to_string(XML_GetCurrentLineNumber(p.parser)) + ": " +
               XML_ErrorString(XML_GetErrorCode(p.parser));
      ok = false;
      break;
    }
    at += n;
  } while (at < bytes.size());
  // The parser is freed only after the error text is built, since line number and error code are
  // read from it.
  XML_ParserFree(p.parser);
  if (ok && !p.sawTmx) {
    *error = "not a TMX document (no <tmx> element)";
    ok = false;
  }
  if (!ok) return false;
  // A key that is already present gets the new value, within a document as well as across files.
  for (auto& [key, value] : p.pairs) pairs_.insert_or_assign(std::move(key), std::move(value));
  return true;
}

bool CTranslationMemory::ReadTmxFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read the file";
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadTmx(bytes, error);
}

void CTranslationMemory::ReadDirectory(const std::string& directory) {
  std::error_code ec;
  std::vector<std::string> files;
  // The error_code forms keep the iteration from throwing; for a missing directory the loop does
  // not run at all.
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
       it.increment(ec)) {
    const auto& path = it->path();
    if (path.extension() == ".tmx" && it->is_regular_file(ec)) files.push_back(path.string());
  }
  // Directory order is unspecified, and a later file replaces equal keys, so sorting makes the
  // winner predictable. Names compare as strings: 10.tmx is read before 9.tmx.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    std::string error;
    if (!ReadTmxFile(file, &error))
      std::fprintf(stderr, "tavo_engine: skipping translation memory %s: %s\n", file.c_str(),
                   error.c_str());
  }
}

const std::string* CTranslationMemory::Find(std::string_view japanese) const {
  // The pointer leads into the map. It survives later insertions, but its text changes when a
  // later read replaces the same key.
  auto it = pairs_.find(NormaliseSpaces(japanese));
  return it == pairs_.end() ? nullptr : &it->second;
}

}  // namespace tavo_engine
