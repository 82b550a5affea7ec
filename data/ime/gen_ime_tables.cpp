// Writes the four input-method tables into IME&Fonts/ of a data tree:
//   pinyin  Chinese characters by syllable, from rime-data-pinyin-simp
//   hanyin  Japanese characters by syllable: kana by Hepburn romaji, kanji by
//           their Mandarin reading (Unihan kMandarin)
//   wbzx    Wubi 86 codes of single characters, from rime-data-wubi
//   roma    Latin spellings to hiragana, from the hand-written roma.txt
// Every table is checked with the loaders of the input methods before it is
// written. See input-tables.md beside this file.
//
// gen_ime_tables OUTDIR PINYIN_YAML WUBI_YAML UNIHAN_READINGS UNIHAN_OTHER
//                UNIHAN_DICTIONARY_LIKE ROMA_TXT
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "coding/jis_index.h"
#include "input/input_method.h"
#include "platform/code_page.h"

namespace {

constexpr int kMaxEntries = kMaxSyllableEntries - 1;  // the full-width entry is the last
const char kFullWidthSyllable[] = "ZZZZZZZ";          // sorts last, can never be typed

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "gen_ime_tables: %s\n", message.c_str());
  std::exit(1);
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Split(const std::string& s, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// The code points of a UTF-8 text (BMP only; others become 0xFFFD).
std::u16string Utf16(const std::string& utf8) {
  return platform::Utf8ToUtf16(utf8);
}

std::string Utf8(char16_t c) {
  return platform::Utf16ToUtf8(std::u16string(1, c));
}

// GBK code of a character as internal code (trail byte 0x80 or above), or "".
std::string GbkInternal(char16_t c) {
  std::uint16_t code = platform::UnicodeToGbkCode(c);
  if (code < 0x8100 || (code & 0xFF) < 0x80) return {};
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// The internal code of a JIS X 0208 character (row r, cell c: n = (r - 1) *
// 94 + (c - 1), JisPairText), or "".
class JisCoder {
 public:
  JisCoder() : cd_(iconv_open("EUC-JP", "UTF-16LE")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) Fail("iconv has no EUC-JP");
  }
  ~JisCoder() { iconv_close(cd_); }

  std::string Internal(char16_t c) {
    char input[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    char* in = input;
    size_t inLeft = 2;
    unsigned char output[8];
    char* out = reinterpret_cast<char*>(output);
    size_t outLeft = sizeof output;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) return {};
    if (sizeof output - outLeft != 2 || output[0] < 0xA1 || output[0] > 0xFE || output[1] < 0xA1 ||
        output[1] > 0xFE) {
      return {};  // not JIS X 0208 (half-width kana, JIS X 0212, ASCII)
    }
    int n = (output[0] - 0xA1) * 94 + (output[1] - 0xA1);
    return JisPairText(n);
  }

  std::string Text(const std::string& utf8) {
    std::string out;
    for (char16_t c : Utf16(utf8)) {
      std::string code = Internal(c);
      if (code.empty()) Fail("not a JIS X 0208 character: " + Utf8(c));
      out += code;
    }
    return out;
  }

 private:
  iconv_t cd_;
};

struct Entry {
  std::string syllable;
  std::string candidates;  // internal code, two bytes each
};

std::string SyllableFile(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries) out += e.syllable + "\r\n" + e.candidates + "\r\n";
  out += '\x1A';
  return out;
}

void Mask(std::string& bytes) {
  CInputMethod::MaskBytes(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
}

const std::uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

void WriteFile(const std::string& path, const std::string& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) Fail("cannot write " + path);
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  if (std::fclose(f) != 0 || !ok) Fail("cannot write " + path);
}

// The full-width entry: the full-width forms of 0x20 to 0x7E, then a
// placeholder (the geta mark 〓) for 0x7F.
template <typename Coder>
Entry FullWidthEntry(Coder code, const std::map<char, char16_t>& substitutes) {
  Entry e{kFullWidthSyllable, {}};
  for (int b = 0x20; b <= 0x7F; ++b) {
    char16_t c = b == 0x20   ? u'\u3000'
                 : b == 0x7F ? u'\u3013'
                             : static_cast<char16_t>(0xFF01 + b - 0x21);
    std::string bytes = code(c);
    auto substitute = substitutes.find(static_cast<char>(b));
    if (bytes.empty() && substitute != substitutes.end()) bytes = code(substitute->second);
    if (bytes.empty()) bytes = code(u'\u3013');
    if (bytes.size() != 2) Fail("no full-width form for byte " + std::to_string(b));
    e.candidates += bytes;
  }
  return e;
}

// The single-character entries of a rime dictionary (after its "..." line):
// the character, its code in capitals (a byte that is no lower-case letter
// becomes 0, so that callers can refuse it) and its weight (0 when absent).
struct RimeEntry {
  char16_t character;
  std::string code;
  long long weight;
};

std::vector<RimeEntry> ReadRimeSingleCharacters(const std::string& yaml) {
  std::vector<RimeEntry> entries;
  bool body = false;
  for (const std::string& line : ReadLines(yaml)) {
    if (line == "...") {
      body = true;
      continue;
    }
    if (!body || line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = Split(line, '\t');
    if (f.size() < 2) continue;
    std::u16string text = Utf16(f[0]);
    if (text.size() != 1 || text[0] >= 0xD800) continue;
    std::string code;
    for (char ch : f[1]) code += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : 0);
    entries.push_back({text[0], code, f.size() > 2 ? std::atoll(f[2].c_str()) : 0});
  }
  return entries;
}

// --- pinyin ---

std::vector<Entry> MakePinyin(const std::string& yaml) {
  struct Syllable {
    std::vector<std::pair<char16_t, long long>> characters;  // by first appearance
    long long total = 0;
  };
  std::map<std::string, Syllable> syllables;
  for (const RimeEntry& entry : ReadRimeSingleCharacters(yaml)) {
    if (GbkInternal(entry.character).empty()) continue;
    const std::string& syllable = entry.code;
    if (syllable.empty() || syllable.size() > kMaxSyllableCode ||
        syllable.find('\0') != std::string::npos) {
      continue;
    }
    Syllable& s = syllables[syllable];
    auto it = std::find_if(s.characters.begin(), s.characters.end(),
                           [&](const auto& p) { return p.first == entry.character; });
    if (it == s.characters.end()) {
      s.characters.push_back({entry.character, entry.weight});
    } else {
      it->second = std::max(it->second, entry.weight);
    }
    s.total += entry.weight;
  }
  // Too many syllables: leave out the least used of those whose characters
  // all stand under another syllable too, so that no character is lost.
  while (static_cast<int>(syllables.size()) > kMaxEntries) {
    std::map<char16_t, int> uses;
    for (const auto& [name, s] : syllables) {
      for (const auto& [c, w] : s.characters) ++uses[c];
    }
    const std::string* drop = nullptr;
    long long dropTotal = 0;
    for (const auto& [name, s] : syllables) {
      bool covered = std::all_of(s.characters.begin(), s.characters.end(),
                                 [&](const auto& p) { return uses[p.first] > 1; });
      if (covered && (drop == nullptr || s.total < dropTotal)) {
        drop = &name;
        dropTotal = s.total;
      }
    }
    if (drop == nullptr) Fail("pinyin: too many syllables");
    std::printf("pinyin: syllable %s left out (its characters stand under others)\n",
                drop->c_str());
    syllables.erase(*drop);
  }
  std::vector<Entry> entries;
  for (auto& [name, s] : syllables) {
    std::stable_sort(s.characters.begin(), s.characters.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    Entry e{name, {}};
    for (const auto& [c, w] : s.characters) e.candidates += GbkInternal(c);
    entries.push_back(e);
  }
  entries.push_back(FullWidthEntry(GbkInternal, {}));
  return entries;
}

// --- hanyin ---

// A Mandarin reading without its tone marks, in capitals, ü as V: "lüè" ->
// "LVE". "" when the reading holds anything else.
std::string Toneless(const std::string& reading) {
  std::string out;
  for (char16_t c : Utf16(reading)) {
    if (c >= u'a' && c <= u'z') {
      out += static_cast<char>(c - 32);
      continue;
    }
    if (c >= 0x300 && c <= 0x36F) continue;  // combining marks
    static const std::pair<const char16_t*, char> kMarked[] = {
        {u"āáǎà", 'A'}, {u"ēéěèê", 'E'}, {u"īíǐì", 'I'}, {u"ōóǒò", 'O'},
        {u"ūúǔù", 'U'}, {u"üǖǘǚǜ", 'V'}, {u"ńňǹ", 'N'},  {u"ḿ", 'M'},
    };
    char base = 0;
    for (const auto& [marked, letter] : kMarked) {
      if (std::u16string_view(marked).find(c) != std::u16string_view::npos) base = letter;
    }
    if (base == 0) return {};
    out += base;
  }
  return out;
}

// Kana by Hepburn romaji, hiragana first: what stands at the head of a line.
const std::pair<const char*, const char*> kKanaHeads[] = {
    {"A", "あぁアァ"},     {"I", "いぃゐイィヰ"}, {"U", "うぅウゥ"}, {"E", "えぇゑエェヱ"},
    {"O", "おぉをオォヲ"}, {"KA", "かカヵ"},      {"KI", "きキ"},    {"KU", "くク"},
    {"KE", "けケヶ"},      {"KO", "こコ"},        {"SA", "さサ"},    {"SHI", "しシ"},
    {"SU", "すス"},        {"SE", "せセ"},        {"SO", "そソ"},    {"TA", "たタ"},
    {"CHI", "ちチ"},       {"TSU", "つっツッ"},   {"TE", "てテ"},    {"TO", "とト"},
    {"NA", "なナ"},        {"NI", "にニ"},        {"NU", "ぬヌ"},    {"NE", "ねネ"},
    {"NO", "のノ"},        {"HA", "はハ"},        {"HI", "ひヒ"},    {"FU", "ふフ"},
    {"HE", "へヘ"},        {"HO", "ほホ"},        {"MA", "まマ"},    {"MI", "みミ"},
    {"MU", "むム"},        {"ME", "めメ"},        {"MO", "もモ"},    {"YA", "やゃヤャ"},
    {"YU", "ゆゅユュ"},    {"YO", "よょヨョ"},    {"RA", "らラ"},    {"RI", "りリ"},
    {"RU", "るル"},        {"RE", "れレ"},        {"RO", "ろロ"},    {"WA", "わゎワヮ"},
    {"WO", "をヲ"},        {"N", "んン"},         {"GA", "がガ"},    {"GI", "ぎギ"},
    {"GU", "ぐグ"},        {"GE", "げゲ"},        {"GO", "ごゴ"},    {"ZA", "ざザ"},
    {"JI", "じぢジヂ"},    {"ZU", "ずづズヅ"},    {"ZE", "ぜゼ"},    {"ZO", "ぞゾ"},
    {"DA", "だダ"},        {"DE", "でデ"},        {"DO", "どド"},    {"BA", "ばバ"},
    {"BI", "びビ"},        {"BU", "ぶブ"},        {"BE", "べベ"},    {"BO", "ぼボ"},
    {"PA", "ぱパ"},        {"PI", "ぴピ"},        {"PU", "ぷプ"},    {"PE", "ぺペ"},
    {"PO", "ぽポ"},        {"VU", "ヴ"},
};

// Unihan lines "U+4E00<TAB>field<TAB>value" of one field, by code point.
std::map<char16_t, std::string> UnihanField(const std::string& path, const std::string& field) {
  std::map<char16_t, std::string> values;
  for (const std::string& line : ReadLines(path)) {
    if (line.rfind("U+", 0) != 0) continue;
    std::vector<std::string> f = Split(line, '\t');
    if (f.size() < 3 || f[1] != field) continue;
    unsigned long cp = std::strtoul(f[0].c_str() + 2, nullptr, 16);
    if (cp < 0x10000 && (cp < 0xD800 || cp > 0xDFFF)) values[static_cast<char16_t>(cp)] = f[2];
  }
  return values;
}

std::vector<Entry> MakeHanyin(JisCoder& jis, const std::string& readingsPath,
                              const std::string& otherPath, const std::string& likePath) {
  auto mandarin = UnihanField(readingsPath, "kMandarin");
  auto joyo = UnihanField(otherPath, "kJoyoKanji");
  auto jinmeiyo = UnihanField(otherPath, "kJinmeiyoKanji");
  auto frequency = UnihanField(likePath, "kFrequency");

  // Commonest first: the jōyō kanji, then the jinmeiyō kanji, then the rest;
  // within each by Unihan's frequency class (1 commonest, none last), then in
  // JIS order.
  struct Kanji {
    std::string code;
    int rank;
  };
  std::map<std::string, std::vector<Kanji>> bySyllable;
  for (const auto& [c, value] : mandarin) {
    std::string code = jis.Internal(c);
    if (code.empty()) continue;
    int group = joyo.count(c) ? 0 : jinmeiyo.count(c) ? 1 : 2;
    int freq = frequency.count(c) ? std::atoi(frequency[c].c_str()) : 6;
    int rank = group * 10 + freq;
    for (const std::string& reading : Split(value, ' ')) {
      std::string syllable = Toneless(reading);
      if (syllable.empty() || syllable.size() > kMaxSyllableCode) continue;
      auto& list = bySyllable[syllable];
      bool present =
          std::any_of(list.begin(), list.end(), [&](const Kanji& k) { return k.code == code; });
      if (!present) list.push_back({code, rank});
    }
  }
  for (auto& [s, list] : bySyllable) {
    std::stable_sort(list.begin(), list.end(), [](const Kanji& a, const Kanji& b) {
      return a.rank != b.rank ? a.rank < b.rank
                              : static_cast<unsigned char>(a.code[0]) * 256 +
                                        static_cast<unsigned char>(a.code[1]) <
                                    static_cast<unsigned char>(b.code[0]) * 256 +
                                        static_cast<unsigned char>(b.code[1]);
    });
  }
  std::map<std::string, std::string> kana;
  for (const auto& [syllable, text] : kKanaHeads) kana[syllable] = jis.Text(text);

  std::set<std::string> names;
  for (const auto& [s, list] : bySyllable) names.insert(s);
  for (const auto& [s, text] : kana) names.insert(s);
  // Too many: leave out the syllables without kana that have the fewest, and
  // then the rarest, kanji.
  while (static_cast<int>(names.size()) > kMaxEntries) {
    const std::string* drop = nullptr;
    auto worse = [&](const std::string& a, const std::string& b) {
      const auto& la = bySyllable[a];
      const auto& lb = bySyllable[b];
      if (la.size() != lb.size()) return la.size() < lb.size();
      return la.front().rank > lb.front().rank;
    };
    for (const std::string& s : names) {
      if (kana.count(s)) continue;
      if (drop == nullptr || worse(s, *drop)) drop = &s;
    }
    if (drop == nullptr) Fail("hanyin: too many syllables");
    std::printf("hanyin: syllable %s left out (%zu kanji)\n", drop->c_str(),
                bySyllable[*drop].size());
    names.erase(*drop);
  }
  std::vector<Entry> entries;
  for (const std::string& s : names) {
    Entry e{s, kana.count(s) ? kana[s] : std::string()};
    for (const Kanji& k : bySyllable[s]) e.candidates += k.code;
    entries.push_back(e);
  }
  // JIS X 0208 lacks some full-width forms; the nearest characters it has.
  entries.push_back(
      FullWidthEntry([&](char16_t c) { return jis.Internal(c); },
                     {{'"', u'\u201D'}, {'\'', u'\u2019'}, {'-', u'\u2212'}, {'~', u'\u301C'}}));
  return entries;
}

// --- wbzx ---

std::string MakeWbzx(const std::string& yaml) {
  struct Line {
    std::string code;  // padded to 4
    std::string character;
    long long weight;
  };
  std::vector<Line> lines;
  std::set<std::string> seen;
  for (const RimeEntry& entry : ReadRimeSingleCharacters(yaml)) {
    std::string character = GbkInternal(entry.character);
    if (character.empty() || entry.code.empty() || entry.code.size() > 4) continue;
    std::string code = entry.code;
    if (code.find('\0') != std::string::npos) continue;
    code.resize(4, ' ');
    if (!seen.insert(code + character).second) continue;
    lines.push_back({code, character, entry.weight});
  }
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    return a.code != b.code ? a.code < b.code : a.weight > b.weight;
  });
  std::string out;
  for (const Line& l : lines) out += l.code + l.character + "\r\n";
  out += '\x1A';
  return out;
}

// --- roma ---

std::string MakeRoma(JisCoder& jis, const std::string& source) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (const std::string& line : ReadLines(source)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = Split(line, '\t');
    if (f.size() != 2) Fail("roma.txt: expected SPELLING<TAB>KANA: " + line);
    const std::string& spelling = f[0];
    std::string text = jis.Text(f[1]);
    if (spelling.empty() || spelling.size() > kMaxRomaSpelling || text.empty() ||
        text.size() > kMaxRomaText) {
      Fail("roma.txt: spelling of 1 to 3 bytes and 1 or 2 kana expected: " + line);
    }
    for (char ch : spelling) {
      if (ch <= 0x20 || ch >= 0x7F) Fail("roma.txt: spelling not printable ASCII: " + line);
    }
    // The first line whose spelling begins the input wins, so a spelling
    // that an earlier one begins could never be used.
    for (const auto& [earlier, t] : lines) {
      if (spelling.rfind(earlier, 0) == 0) {
        Fail("roma.txt: '" + spelling + "' stands after '" + earlier + "'");
      }
    }
    lines.push_back({spelling, text});
  }
  if (static_cast<int>(lines.size()) > kMaxRomaEntries) Fail("roma.txt: more than 220 lines");
  std::string out;
  for (const auto& [spelling, text] : lines) out += spelling + text + "\r\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: gen_ime_tables OUTDIR PINYIN_YAML WUBI_YAML UNIHAN_READINGS "
                 "UNIHAN_OTHER UNIHAN_DICTIONARY_LIKE ROMA_TXT\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/IME&Fonts/";
  JisCoder jis;
  auto checker = std::make_unique<CInputMethod>();

  std::string pinyin = SyllableFile(MakePinyin(argv[2]));
  Mask(pinyin);
  if (checker->LoadSyllableBytes(Bytes(pinyin), pinyin.size(), SyllableTable::kPinyin) != 0) {
    Fail("pinyin: the table does not load");
  }
  std::string hanyin = SyllableFile(MakeHanyin(jis, argv[4], argv[5], argv[6]));
  Mask(hanyin);
  if (checker->LoadSyllableBytes(Bytes(hanyin), hanyin.size(), SyllableTable::kHanyin) != 0) {
    Fail("hanyin: the table does not load");
  }
  // Every kana of JIS rows 4 and 5 can be typed in HanYin.
  for (int n = 3 * 94; n < 4 * 94 + 86; ++n) {
    if (n >= 3 * 94 + 83 && n < 4 * 94) continue;  // row 4 ends with ん at cell 83
    const std::string code = JisPairText(n);
    bool found = false;
    for (int k = 0; k + 1 < checker->hanyinCount && !found; ++k) {
      const SyllableEntry& e = checker->hanyinIndex[k];
      for (int o = e.first; o < e.last && !found; o += 2) {
        found = std::memcmp(checker->hanyinImage + o, code.data(), 2) == 0;
      }
    }
    if (!found) Fail("hanyin: a kana has no syllable (JIS index " + std::to_string(n) + ")");
  }
  std::string wbzx = MakeWbzx(argv[3]);
  Mask(wbzx);
  if (checker->LoadWbzxBytes(Bytes(wbzx), wbzx.size()) != 0) Fail("wbzx: the table does not load");
  std::string roma = MakeRoma(jis, argv[7]);
  if (checker->LoadRomaBytes(Bytes(roma), roma.size()) != 0) Fail("roma: the table does not load");

  WriteFile(dir + "pinyin", pinyin);
  WriteFile(dir + "hanyin", hanyin);
  WriteFile(dir + "wbzx", wbzx);
  WriteFile(dir + "roma", roma);
  std::printf("input tables: pinyin %d entries, hanyin %d entries, wbzx %d lines, roma %d lines\n",
              checker->pinyinCount, checker->hanyinCount, checker->wbzxCount, checker->romaCount);
  return 0;
}
