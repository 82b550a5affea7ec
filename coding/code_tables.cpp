#include "coding/code_tables.h"

#include <algorithm>
#include <cstring>

#include "coding/coding_settings.h"
#include "platform/byte_stream.h"
#include "platform/code_page.h"
#include "platform/machine_settings.h"
#include "platform/message_box.h"

CCodeTables theCodeTables;
std::int32_t fileCoding = 0;
std::int32_t clipboardCoding = 5;

namespace {

constexpr const char* kGbkFile = "qv_code_gbk.txt";
constexpr const char* kKjddFile = "qv_code_kjdd.txt";
constexpr const char* kHalfKanaFile = "qv_code_half_kana.txt";
constexpr std::size_t kHalfKanaLineLimit = 9;  // bytes a line, line break included

constexpr char kEscKanji[] = "\x1B$B";
constexpr char kEscAscii[] = "\x1B(B";
constexpr char kEscRoman[] = "\x1B(J";

void PutPair(std::string& out, int lead, int trail) {
  out += static_cast<char>(lead);
  out += static_cast<char>(trail);
}

// The internal code of JIS index n, or the geta mark outside the region.
void PutJisIndex(std::string& out, int n) {
  if (n >= 0 && n < kJapaneseRegionSize) {
    PutPair(out, 0xA1 + n / 87, 0x28 + n % 87);
  } else {
    PutPair(out, kGetaLead, kGetaTrail);
  }
}

// The JIS index of a Shift JIS pair, or -1 when it is not one.
int ShiftJisIndex(std::uint8_t lead, std::uint8_t trail) {
  bool leadOk = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  bool trailOk = trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
  if (!leadOk || !trailOk) return -1;
  int r = lead >= 0xE0 ? lead - 0xC1 : lead - 0x81;
  int t = trail < 0x80 ? trail - 0x40 : trail - 0x41;
  return r * 188 + t;
}

bool StartsWith(std::string_view s, std::size_t at, const char* prefix) {
  return s.substr(at, std::strlen(prefix)) == prefix;
}

}  // namespace

std::string GetInstallPath() {
  platform::SettingValue setting =
      platform::ReadMachineSetting(platform::kSettingsKey, "InstallPath");
  switch (setting.status) {
    case platform::SettingStatus::kNoKey:
      platform::ShowMessageBox("1111", "1111");
      return {};
    case platform::SettingStatus::kNoValue:
      platform::ShowMessageBox("2222", "2222");
      return {};
    case platform::SettingStatus::kFound:
      break;
  }
  return setting.value;
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path;
  path.reserve(directory.size() + 1 + name.size());
  path.append(directory);
  path += '/';
  path.append(name);
  return path;
}

std::int64_t CCodeTables::MapSharedFile(platform::SharedMemory& mapping,
                                        const std::uint8_t*& view, const char* fileName,
                                        const char* mappingName) {
  // Tables are shared between the processes of one installation.
  const std::string directory = GetInstallPath();
  if (mapping.OpenExisting(mappingName, directory)) {
    view = mapping.Data();
    return 0;
  }
  platform::FileSource file(JoinPath(directory, fileName));
  if (!file.IsOpen()) return -1;
  const std::size_t size = file.Length();
  switch (mapping.Create(mappingName, directory, size + 1)) {
    case platform::SharedMemory::Opened::kFailed:
      return -1;
    case platform::SharedMemory::Opened::kExisting:
      view = mapping.Data();
      return 0;
    case platform::SharedMemory::Opened::kCreated:
      break;
  }
  view = mapping.Data();
  // The mapping of an empty file is complete as it is: one zero byte.
  if (size == 0) mapping.MarkReady();
  return static_cast<std::int64_t>(size);
}

void CCodeTables::LoadCodeTables() {
  Unload();
  loaded = 0;

  // The two code tables: the file's bytes, then a zero byte (already there:
  // new mappings are zero-filled).
  struct CodeTable {
    platform::SharedMemory& mapping;
    const std::uint8_t*& view;
    const char* file;
    const char* name;
  };
  for (const CodeTable& table : {CodeTable{gbkMapping, gbkCodes, kGbkFile, "TAVO_CODE_GBK"},
                                 CodeTable{kjddMapping, kjddCodes, kKjddFile, "TAVO_CODE_KJDD"}}) {
    std::int64_t r = MapSharedFile(table.mapping, table.view, table.file, table.name);
    if (r < 0) return;
    if (r > 0) {
      platform::FileSource file(JoinPath(GetInstallPath(), table.file));
      std::uint8_t* data = table.mapping.Data();
      std::size_t room = table.mapping.Size() - 1;  // keep the final zero
      std::size_t got = 0;
      while (got < room) {
        std::size_t n = file.Read(data + got, room - got);
        if (n == 0) break;
        got += n;
      }
      data[got] = 0;
      table.mapping.MarkReady();
    }
  }

  // The half-width kana table, parsed line by line into the mapping.
  std::int64_t r = MapSharedFile(halfKanaMapping, halfKanaCodes, kHalfKanaFile,
                                 "TAVO_CODE_HALF_KANA");
  if (r < 0) return;
  if (r > 0) {
    std::string contents;
    platform::ReadWholeFile(JoinPath(GetInstallPath(), kHalfKanaFile), contents);
    std::uint8_t* out = halfKanaMapping.Data();
    const std::size_t room = halfKanaMapping.Size();  // file size + 1
    std::size_t used = 0;
    std::size_t pos = 0;
    while (pos < contents.size()) {
      // One line: up to its line break, at most kHalfKanaLineLimit bytes.
      std::size_t end = pos;
      while (end < contents.size() && end - pos < kHalfKanaLineLimit) {
        if (contents[end++] == '\n') break;
      }
      std::string_view line(contents.data() + pos, end - pos);
      pos = end;
      std::size_t comma = line.find(',');
      // A line without a key or without a comma holds no entry.
      if (comma == std::string_view::npos || comma == 0) continue;
      std::string_view value = line.substr(comma + 1);
      // Key, zero, two value bytes; one byte stays free for the end mark.
      if (used + comma + 3 + 1 > room) break;
      std::memcpy(out + used, line.data(), comma);
      used += comma;
      out[used++] = 0;
      out[used++] = value.size() > 0 ? static_cast<std::uint8_t>(value[0]) : 0;
      out[used++] = value.size() > 1 ? static_cast<std::uint8_t>(value[1]) : 0;
    }
    out[used] = 0;  // the empty key that ends the table
    halfKanaMapping.MarkReady();
  }

  BuildIndex();
  loaded = 1;
}

void CCodeTables::Unload() {
  loaded = 0;
  ClearIndex();
  gbkMapping.Close();
  kjddMapping.Close();
  halfKanaMapping.Close();
  gbkCodes = kjddCodes = halfKanaCodes = nullptr;
}

void CCodeTables::ClearIndex() {
  gbkToKjdd_.reset();
  kjddToGbk_.reset();
  for (auto& entries : halfKana_) entries.clear();
}

void CCodeTables::BuildIndex() {
  ClearIndex();
  gbkToKjdd_ = std::make_unique<std::array<std::uint16_t, 65536>>();
  kjddToGbk_ = std::make_unique<std::array<std::uint16_t, 65536>>();
  // Entries run until a zero first byte at an even offset. An entry is used
  // only when both tables hold it, so that a lookup never reads past the
  // shorter table.
  auto count = [](const platform::SharedMemory& mapping) {
    const std::uint8_t* p = mapping.Data();
    std::size_t limit = mapping.Size() / 2;
    std::size_t n = 0;
    while (n < limit && p[2 * n] != 0 && 2 * n + 1 < mapping.Size()) ++n;
    return n;
  };
  const std::size_t entries = std::min(count(gbkMapping), count(kjddMapping));
  for (std::size_t i = 0; i < entries; ++i) {
    auto gbk = static_cast<std::uint16_t>(gbkCodes[2 * i] << 8 | gbkCodes[2 * i + 1]);
    auto kjdd = static_cast<std::uint16_t>(kjddCodes[2 * i] << 8 | kjddCodes[2 * i + 1]);
    if ((*gbkToKjdd_)[gbk] == 0) (*gbkToKjdd_)[gbk] = kjdd;
    if ((*kjddToGbk_)[kjdd] == 0) (*kjddToGbk_)[kjdd] = gbk;
  }
  // key, 0, v1, v2, ... until an empty key.
  const std::uint8_t* p = halfKanaCodes;
  const std::uint8_t* end = halfKanaCodes + halfKanaMapping.Size();
  while (p < end && *p != 0) {
    const std::uint8_t* key = p;
    while (p < end && *p != 0) ++p;
    if (end - p < 3) break;
    HalfKanaEntry entry{std::string(reinterpret_cast<const char*>(key), p - key), {p[1], p[2]}};
    halfKana_[key[0]].push_back(std::move(entry));
    p += 3;
  }
}

std::size_t CCodeTables::EndOfText(std::string_view source, std::int32_t coding) const {
  if (coding == kCodingUnicode && loaded) {
    for (std::size_t i = 0; i + 1 < source.size(); i += 2) {
      if (source[i] == 0 && source[i + 1] == 0) return i;
    }
    return source.size() & ~std::size_t{1};
  }
  std::size_t zero = source.find('\0');
  return zero == std::string_view::npos ? source.size() : zero;
}

void CCodeTables::InternalFromGbk(std::string_view gbk, std::string& out) const {
  const auto* s = reinterpret_cast<const std::uint8_t*>(gbk.data());
  const std::size_t n = gbk.size();
  const auto& index = *gbkToKjdd_;
  for (std::size_t i = 0; i < n;) {
    std::uint8_t b = s[i];
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (i + 1 >= n) break;  // a lead byte at the end is dropped
    std::uint16_t kjdd = index[b << 8 | s[i + 1]];
    if (kjdd != 0) {
      PutPair(out, kjdd >> 8, kjdd & 0xFF);
    } else {
      PutPair(out, b, s[i + 1]);
    }
    i += 2;
  }
}

void CCodeTables::GbkFromInternal(std::string_view text, std::string& out) const {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();
  const auto& index = *kjddToGbk_;
  for (std::size_t i = 0; i < n;) {
    std::uint8_t b = s[i];
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (i + 1 >= n) break;
    std::uint8_t t = s[i + 1];
    if (t >= 0x80) {
      PutPair(out, b, t);
    } else if (std::uint16_t gbk = index[b << 8 | t]; gbk != 0) {
      PutPair(out, gbk >> 8, gbk & 0xFF);
    } else {
      out += "**";
    }
    i += 2;
  }
}

std::string CCodeTables::ToInternal(std::string_view source, std::int32_t coding) const {
  source = source.substr(0, EndOfText(source, coding));
  if (!loaded || coding < 1 || coding > 6) return std::string(source);

  const auto* s = reinterpret_cast<const std::uint8_t*>(source.data());
  const std::size_t n = source.size();
  std::string out;
  out.reserve(coding == kCodingShiftJis ? 2 * n : n);
  switch (coding) {
    case kCodingEuc:
      for (std::size_t i = 0; i < n;) {
        std::uint8_t l = s[i];
        if (l < 0x80) {
          out += static_cast<char>(l);
          ++i;
          continue;
        }
        if (i + 1 >= n) break;
        std::uint8_t t = s[i + 1];
        bool ok = l >= 0xA1 && l <= 0xFE && t >= 0xA1 && t <= 0xFE;
        PutJisIndex(out, ok ? (l - 0xA1) * 94 + (t - 0xA1) : -1);
        i += 2;
      }
      break;
    case kCodingShiftJis:
      for (std::size_t i = 0; i < n;) {
        std::uint8_t l = s[i];
        if (l < 0x80) {
          out += static_cast<char>(l);
          ++i;
        } else if (l >= 0xA1 && l <= 0xDF) {
          // Half-width katakana: the first entry whose key matches here.
          const HalfKanaEntry* match = nullptr;
          for (const HalfKanaEntry& entry : halfKana_[l]) {
            if (source.compare(i, entry.key.size(), entry.key) == 0) {
              match = &entry;
              break;
            }
          }
          if (match != nullptr) {
            PutJisIndex(out, ShiftJisIndex(match->value[0], match->value[1]));
            i += match->key.size();
          } else {
            PutPair(out, kGetaLead, kGetaTrail);  // no key for this byte
            ++i;
          }
        } else {
          if (i + 1 >= n) break;
          PutJisIndex(out, ShiftJisIndex(l, s[i + 1]));
          i += 2;
        }
      }
      break;
    case kCodingJis:
      for (std::size_t i = 0; i < n;) {
        if (StartsWith(source, i, kEscKanji)) {
          i += 3;
          while (i < n && !StartsWith(source, i, kEscAscii) && !StartsWith(source, i, kEscRoman)) {
            if (i + 1 >= n) {
              i = n;  // a lone byte at the end of an unclosed run
              break;
            }
            std::uint8_t b1 = s[i];
            std::uint8_t b2 = s[i + 1];
            bool ok = b1 >= 0x21 && b1 <= 0x7E && b2 >= 0x21 && b2 <= 0x7E;
            PutJisIndex(out, ok ? (b1 - 0x21) * 94 + (b2 - 0x21) : -1);
            i += 2;
          }
          if (i < n) i += 3;  // the closing escape
          continue;
        }
        std::uint8_t b = s[i];
        if (b >= 0x80 && i + 1 >= n) break;  // a lone lead byte at the end
        out += static_cast<char>(b);
        ++i;
      }
      break;
    case kCodingUtf8:
      InternalFromGbk(platform::Utf16ToGbk(platform::Utf8ToUtf16(source)), out);
      break;
    case kCodingGbk:
      InternalFromGbk(source, out);
      break;
    case kCodingUnicode:
      InternalFromGbk(platform::Utf16ToGbk(platform::Utf16FromBytes(source)), out);
      break;
  }
  return out;
}

std::string CCodeTables::ToExternal(std::string_view source, std::int32_t coding) const {
  source = source.substr(0, EndOfText(source, kCodingKjdd));
  if (!loaded || coding < 1 || coding > 6) return std::string(source);

  const auto* s = reinterpret_cast<const std::uint8_t*>(source.data());
  const std::size_t n = source.size();
  std::string out;
  switch (coding) {
    case kCodingEuc:
    case kCodingShiftJis:
      out.reserve(n);
      for (std::size_t i = 0; i < n;) {
        std::uint8_t l = s[i];
        if (l < 0x80) {
          out += static_cast<char>(l);
          ++i;
          continue;
        }
        if (i + 1 >= n) break;
        std::uint8_t t = s[i + 1];
        i += 2;
        if (t >= 0x80) {
          PutPair(out, l, t);
          continue;
        }
        // Outside the region the geta mark stands in for the character.
        int jis = InJapaneseRegion(l, t) ? JisIndex(l, t) : 1 * 94 + 13;
        if (coding == kCodingEuc) {
          PutPair(out, 0xA1 + jis / 94, 0xA1 + jis % 94);
        } else {
          int r = jis / 188;
          int c = jis % 188;
          PutPair(out, r < 31 ? 0x81 + r : 0xC1 + r, c < 63 ? 0x40 + c : 0x41 + c);
        }
      }
      break;
    case kCodingJis: {
      out.reserve(n + 8);
      bool inRun = false;
      for (std::size_t i = 0; i < n;) {
        std::uint8_t l = s[i];
        if (l >= 0x80 && i + 1 >= n) break;
        bool japanese = l >= 0x80 && s[i + 1] < 0x80;
        if (japanese && !inRun) {
          out += kEscKanji;
          inRun = true;
        } else if (!japanese && inRun) {
          out += kEscAscii;
          inRun = false;
        }
        if (l < 0x80) {
          out += static_cast<char>(l);
          ++i;
        } else if (!japanese) {
          PutPair(out, l, s[i + 1]);
          i += 2;
        } else {
          int jis = InJapaneseRegion(l, s[i + 1]) ? JisIndex(l, s[i + 1]) : 1 * 94 + 13;
          PutPair(out, 0x21 + jis / 94, 0x21 + jis % 94);
          i += 2;
        }
      }
      if (inRun) out += kEscAscii;
      break;
    }
    case kCodingUtf8: {
      std::string gbk;
      gbk.reserve(n);
      GbkFromInternal(source, gbk);
      out = platform::Utf16ToUtf8(platform::GbkToUtf16(gbk));
      break;
    }
    case kCodingGbk:
      out.reserve(n);
      GbkFromInternal(source, out);
      break;
    case kCodingUnicode: {
      std::string gbk;
      gbk.reserve(n);
      GbkFromInternal(source, gbk);
      out = platform::BytesFromUtf16(platform::GbkToUtf16(gbk));
      break;
    }
  }
  return out;
}

int CCodeTables::IsKana(const std::uint8_t* text, int from, int to) {
  for (int p = from; p <= to; p += 2) {
    std::uint8_t l = text[p];
    std::uint8_t t = text[p + 1];
    bool kana = (l == 0xA4 && t >= 0x3D) || l == 0xA5 || (l == 0xA6 && t <= 0x42) ||
                (l == 0xA1 && t == 0x43);
    if (!kana) return 0;
  }
  return 1;
}
