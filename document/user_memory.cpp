/*
 * Keeps Japanese and Chinese text pairs in a TMX file that can be added to again and again. Pairs
 * come from two buffers matched line by line, or from TMX bytes that expat feeds to a small state
 * machine. Adding reads the whole file, merges the new pairs in memory by their normalised source
 * text and writes everything back. A read or parse failure ends the call before anything is
 * written, with false returned and the reason in `error`.
 */
#include "document/user_memory.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "coding/code_tables.h"
#include "platform/byte_stream.h"
#include "platform/replacing_file.h"
#include "platform/user_data.h"

namespace user_memory {

namespace {

// The key a pair is replaced by: ASCII white space, control bytes and the
// ideographic space U+3000 as one space a run, none at either end.
std::string Key(std::string_view s) {
  std::string key;
  bool space = false;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t length = 1;
    bool blank = c <= 0x20 || c == 0x7F;
    // In valid UTF-8 the byte E3 only starts a character, so stepping byte by byte cannot match in
    // the middle of one.
    if (s.substr(i, 3) == "\xE3\x80\x80") {
      blank = true;
      length = 3;
    }
    if (blank) {
      // A blank run is only noted here and written before the next text byte, so leading and
      // trailing runs vanish: "  a \t b " gives "a b".
      space = !key.empty();
    } else {
      if (space) key += ' ';
      space = false;
      key += static_cast<char>(c);
    }
    i += length;
  }
  return key;
}

bool HasText(const char* line) {
  for (; *line != 0; ++line) {
    if (*line != ' ') return true;
  }
  return false;
}

// Escapes for element content, not for attribute values: quotes pass unchanged.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        // XML 1.0 has no place for the other control characters.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
          out += ' ';
        } else {
          out += c;
        }
    }
  }
}

bool IsJapanese(std::string lang) {
  std::transform(lang.begin(), lang.end(), lang.begin(), ::tolower);
  return lang == "ja" || lang.rfind("ja-", 0) == 0;
}

// Accepts simplified Chinese and plain "zh": "zh-Hans-CN" matches, "zh-TW" and "zh-Hant" do not.
bool IsChinese(std::string lang) {
  std::transform(lang.begin(), lang.end(), lang.begin(), ::tolower);
  return lang == "zh" || lang == "zh-cn" || lang == "zh-sg" || lang.rfind("zh-hans", 0) == 0;
}

// The state of one parse, handed to the static expat callbacks as user data. `segDepth` is 0
// outside a segment, 1 directly inside it and higher inside elements nested in it.
struct Reader {
  bool sawTmx = false;
  int segDepth = 0;
  std::string lang;
  std::string text;
  std::string source;
  std::string target;
  std::vector<Pair>* pairs = nullptr;

  // The parser joins namespace and name with '|', so a TMX file with a default namespace gives the
  // same local names as one without.
  static std::string_view Local(const XML_Char* name) {
    const std::string_view n(name);
    const std::size_t bar = n.rfind('|');
    return bar == std::string_view::npos ? n : n.substr(bar + 1);
  }
  static void Start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<Reader*>(data);
    const std::string_view n = Local(name);
    // Inside a segment elements are only counted, so that End can tell the segment's own end tag
    // from a nested one.
    if (self->segDepth > 0) {
      ++self->segDepth;
      return;
    }
    if (n == "tmx") self->sawTmx = true;
    if (n == "tu") {
      self->source.clear();
      self->target.clear();
    } else if (n == "tuv") {
      self->lang.clear();
      for (int i = 0; attributes[i] != nullptr; i += 2) {
        const std::string_view a = attributes[i];
        // Expat expands the xml: prefix to its namespace, hence the long form of xml:lang; a plain
        // lang attribute serves as well.
        if (a == "http://www.w3.org/XML/1998/namespace|lang" || a == "lang") {
          self->lang = attributes[i + 1];
        }
      }
    } else if (n == "seg") {
      self->segDepth = 1;
      self->text.clear();
    }
  }
  static void End(void* data, const XML_Char* name) {
    auto* self = static_cast<Reader*>(data);
    const std::string_view n = Local(name);
    if (self->segDepth > 1) {
      --self->segDepth;
      return;
    }
    if (self->segDepth == 1) {
      self->segDepth = 0;
      // The first segment with text wins for each language; later variants in the same unit are
      // ignored.
      if (IsJapanese(self->lang) && self->source.empty()) self->source = self->text;
      if (IsChinese(self->lang) && self->target.empty()) self->target = self->text;
      return;
    }
    // A unit counts only if both sides hold more than blanks. The texts are stored as read, not in
    // their normalised form.
    if (n == "tu" && !Key(self->source).empty() && !Key(self->target).empty()) {
      self->pairs->push_back({self->source, self->target});
    }
  }
  static void Text(void* data, const XML_Char* s, int length) {
    auto* self = static_cast<Reader*>(data);
    // Expat may deliver one text in several calls, so it is appended. Text of nested elements is
    // dropped: "a<ph>x</ph>b" gives "ab".
    if (self->segDepth == 1) self->text.append(s, static_cast<std::size_t>(length));
  }
};

}  // namespace

std::vector<Pair> DocumentPairs(const CTextBuffer& source, const CTextBuffer& target) {
  std::vector<Pair> pairs;
  const std::vector<std::string> sources = source.LineTexts();
  const std::vector<std::string> targets = target.LineTexts();
  // Line i pairs with line i; surplus lines of the longer buffer are left out.
  const std::size_t n = std::min(sources.size(), targets.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!HasText(sources[i].c_str()) || !HasText(targets[i].c_str())) continue;
    pairs.push_back({theCodeTables.ToExternal(sources[i], kCodingUtf8),
                     theCodeTables.ToExternal(targets[i], kCodingUtf8)});
  }
  return pairs;
}

std::string ToTmx(const std::vector<Pair>& pairs) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE tmx SYSTEM \"tmx14.dtd\">\n"
      "<tmx version=\"1.4\">\n"
      "  <header creationtool=\"Tavo\" creationtoolversion=\"1.0\" segtype=\"sentence\"\n"
      "          o-tmf=\"Tavo\" adminlang=\"en\" srclang=\"ja\" datatype=\"plaintext\"/>\n"
      "  <body>\n";
  for (const Pair& pair : pairs) {
    out += "    <tu>\n      <tuv xml:lang=\"ja\"><seg>";
    AppendEscaped(out, pair.source);
    out += "</seg></tuv>\n      <tuv xml:lang=\"zh-CN\"><seg>";
    AppendEscaped(out, pair.target);
    out += "</seg></tuv>\n    </tu>\n";
  }
  out += "  </body>\n</tmx>\n";
  return out;
}

// `pairs` is replaced only on success; after a failure it keeps its old content.
bool ParseTmx(std::string_view bytes, std::vector<Pair>& pairs, std::string& error) {
  std::vector<Pair> read;
  Reader reader;
  reader.pairs = &read;
  XML_Parser parser = XML_ParserCreateNS("UTF-8", '|');
  if (parser == nullptr) {
    error = "out of memory";
    return false;
  }
  XML_SetUserData(parser, &reader);
  XML_SetElementHandler(parser, Reader::Start, Reader::End);
  XML_SetCharacterDataHandler(parser, Reader::Text);
  bool ok = true;
  std::size_t at = 0;
  // The body runs once even for empty input, so that expat gets its final call and reports the
  // missing root element.
  do {
    // XML_Parse takes an int length: the bytes go in pieces.
    const std::size_t n = std::min<std::size_t>(bytes.size() - at, std::size_t{1} << 20);
    if (XML_Parse(parser, bytes.data() + at, static_cast<int>(n), at + n == bytes.size()) ==
        XML_STATUS_ERROR) {
      error = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
              XML_ErrorString(XML_GetErrorCode(parser));
      ok = false;
      break;
    }
    at += n;
  } while (at < bytes.size());
  XML_ParserFree(parser);
  if (ok && !reader.sawTmx) {
    error = "not a TMX document";
    ok = false;
  }
  if (ok) pairs = std::move(read);
  return ok;
}

bool WriteTmxFile(const std::string& path, const std::vector<Pair>& pairs, std::string& error) {
  platform::ReplacingFileSink sink(path, platform::SpecialFile::kWriteThrough);
  const std::string bytes = ToTmx(pairs);
  if (!sink.IsOpen() || !sink.Write(bytes.data(), bytes.size()) || !sink.Commit()) {
    // The sink's error code is read before Discard; EIO stands in when it is 0.
    error = "cannot write " + path + ": " + std::strerror(sink.Error() != 0 ? sink.Error() : EIO);
    sink.Discard();
    return false;
  }
  return true;
}

std::string UserMemoryPath() {
  const std::string folder = platform::UserDataDirectory();
  return (folder.empty() ? std::string("./tavo") : folder) + "/tm/user.tmx";
}

bool AddToMemoryFile(const std::string& path, const std::vector<Pair>& pairs, AddReport& report,
                     std::string& error) {
  report = {};
  std::vector<Pair> memory;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    platform::FileSource file(path);
    std::string bytes(file.Length(), '\0');
    std::size_t got = 0;
    while (file.IsOpen() && got < bytes.size()) {
      const std::size_t n = file.Read(bytes.data() + got, bytes.size() - got);
      if (n == 0) break;
      got += n;
    }
    // A file that ends before its measured length counts as unreadable, so a partial memory is
    // never merged and written back.
    if (!file.IsOpen() || file.Failed() || got != bytes.size()) {
      error = "cannot read " + path;
      return false;
    }
    std::string why;
    if (!ParseTmx(bytes, memory, why)) {
      error = path + " is damaged (" + why + "); it was left as it is";
      return false;
    }
  } else {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  }
  std::unordered_map<std::string, std::size_t> index;
  // If the file holds the same key twice, the last entry is indexed and is the one replaced; the
  // earlier ones stay as they are.
  for (std::size_t i = 0; i < memory.size(); ++i) index.insert_or_assign(Key(memory[i].source), i);
  for (const Pair& pair : pairs) {
    const std::string key = Key(pair.source);
    if (auto it = index.find(key); it != index.end()) {
      // An identical pair is not counted. Adding (a, x) and then (a, y) to an empty memory gives
      // one added and one replaced, and y stays.
      if (!(memory[it->second] == pair)) ++report.replaced;
      memory[it->second] = pair;
    } else {
      // The index is taken before push_back, while the size is still the new entry's position.
      index.emplace(key, memory.size());
      memory.push_back(pair);
      ++report.added;
    }
  }
  return WriteTmxFile(path, memory, error);
}

}  // namespace user_memory
