#include "coding/code_tables.h"

#include <algorithm>
#include <cstdio>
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
// No code table comes near this: 65536 two-byte entries, or that many
// half-width kana lines of at most 9 bytes.
constexpr std::size_t kLargestTable = 65536 * kHalfKanaLineLimit;

constexpr char kEscKanji[] = "\x1B$B";
constexpr char kEscOldKanji[] = "\x1B$@";  // the 1978 set, read as the current one
constexpr char kEscAscii[] = "\x1B(B";
constexpr char kEscRoman[] = "\x1B(J";

// The JIS index of a Shift JIS pair, or -1 when it is not one.
int ShiftJisIndex(std::uint8_t lead, std::uint8_t trail) {
  bool leadOk = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  bool trailOk = trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
  if (!leadOk || !trailOk) return -1;
  int r = lead >= 0xE0 ? lead - 0xC1 : lead - 0x81;
  int t = trail < 0x80 ? trail - 0x40 : trail - 0x41;
  return r * 188 + t;
}

constexpr std::uint8_t kEucSingleShift2 = 0x8E;  // before a half-width katakana byte

// True when the lead byte at i has no trail byte: the text ends there, or the
// next byte is one that no coding takes as a trail byte (below 0x40, such as a
// line break). The lead alone then becomes the geta mark and the next byte
// stays a character of its own.
bool IsTruncated(const std::uint8_t* s, std::size_t i, std::size_t n) {
  return i + 1 >= n || s[i + 1] < 0x40;
}

// The largest internal form of n source bytes of EUC, JIS or GBK: a pair for
// each pair, and a truncated lead byte (one byte) gives a pair too.
std::size_t LargestInternal(std::size_t n) {
  return n + n / 2 + 2;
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

std::int64_t CCodeTables::MapSharedFile(platform::SharedMemory& mapping, const std::uint8_t*& view,
                                        const char* fileName, const char* mappingName) {
  bool existing = false;
  std::int64_t r = MapTable(mapping, view, fileName, mappingName, true, {}, existing);
  if (r < 0) return -1;
  // The mapping of an empty file is complete as it is: one zero byte.
  if (r == 0 && !existing) mapping.MarkReady();
  return r;
}

std::int64_t CCodeTables::MapTable(platform::SharedMemory& mapping, const std::uint8_t*& view,
                                   const char* fileName, const char* mappingName, bool share,
                                   std::chrono::steady_clock::time_point deadline, bool& existing) {
  existing = false;
  // Tables are shared between the processes of one installation.
  const std::string directory = GetInstallPath();
  bool shareNew = share;
  if (share) {
    switch (mapping.Find(mappingName, directory, deadline)) {
      case platform::SharedMemory::Found::kOpened:
        view = mapping.Data();
        existing = true;
        return 0;
      case platform::SharedMemory::Found::kUnusable:
        shareNew = false;  // read the file on our own
        break;
      case platform::SharedMemory::Found::kNone:
        break;
    }
  }
  platform::FileSource file(JoinPath(directory, fileName));
  if (!file.IsOpen()) return -1;
  const std::size_t size = file.Length();
  if (size > kLargestTable) {
    // No table is near this size: do not reserve memory for it.
    mapping.Close();
    return kTooLarge;
  }
  if (!shareNew) {
    if (!mapping.CreatePrivate(size + 1)) return -1;
  } else {
    switch (mapping.Create(mappingName, directory, size + 1)) {
      case platform::SharedMemory::Opened::kFailed:
        return -1;
      case platform::SharedMemory::Opened::kExisting:
        view = mapping.Data();
        existing = true;
        return 0;
      case platform::SharedMemory::Opened::kCreated:
        break;
    }
  }
  view = mapping.Data();
  return static_cast<std::int64_t>(size);
}

namespace {

bool IsGbkCode(std::uint8_t lead, std::uint8_t trail) {
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

// An internal code of its own: a lead byte, then a trail byte below 0x80
// (a trail of 0x80 or above would be a GBK code, and 0 ends a text).
bool IsInternalCode(std::uint8_t lead, std::uint8_t trail) {
  return lead >= 0x80 && trail >= 0x01 && trail < 0x80;
}

std::string Hex(std::uint8_t a, std::uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X %02X", a, b);
  return text;
}

// Why the code table `data` (the table's bytes, then its final zero; `length`
// bytes in all) is no table of `file`, or "" when it is one: a real table is
// not empty, holds whole two-byte entries and ends with its zero, and every
// entry is a GBK code (the GBK table) or an internal code of its own (the
// KJDD table).
std::string CheckCodeTable(const std::uint8_t* data, std::size_t length, const char* file,
                           bool gbk) {
  const std::string name = file;
  if (length == 0 || data == nullptr) return name + " holds nothing";
  const std::size_t bytes = length - 1;
  if (bytes == 0) return name + " is empty";
  if (bytes % 2 != 0) return name + " has an odd length (" + std::to_string(bytes) + " bytes)";
  if (data[bytes] != 0) return name + " does not end its table";
  for (std::size_t i = 0; i < bytes; i += 2) {
    const bool ok = gbk ? IsGbkCode(data[i], data[i + 1]) : IsInternalCode(data[i], data[i + 1]);
    if (!ok) {
      return name + ": entry " + std::to_string(i / 2 + 1) + " (" + Hex(data[i], data[i + 1]) +
             ") is no " + (gbk ? "GBK code" : "internal code");
    }
  }
  return {};
}

// The same for the parsed half-width kana table (`length` bytes of memory):
// every key is made of half-width katakana bytes, every value is a Shift JIS
// character, and each of the 63 half-width katakana bytes has a key of its own.
std::string CheckHalfKanaTable(const std::uint8_t* data, std::size_t length) {
  const std::string name = kHalfKanaFile;
  std::array<bool, 256> single{};
  const std::uint8_t* p = data;
  const std::uint8_t* end = data + length;
  int entry = 0;
  while (p < end && *p != 0) {
    ++entry;
    const std::uint8_t* key = p;
    while (p < end && *p != 0) {
      if (*p < 0xA1 || *p > 0xDF) {
        return name + ": entry " + std::to_string(entry) + " has a key that is no half-width kana";
      }
      ++p;
    }
    if (end - p < 3) return name + " does not end its table";
    if (ShiftJisIndex(p[1], p[2]) < 0) {
      return name + ": entry " + std::to_string(entry) + " (" + Hex(p[1], p[2]) +
             ") is no Shift JIS character";
    }
    if (p - key == 1) single[key[0]] = true;
    p += 3;
  }
  if (p >= end) return name + " does not end its table";
  for (int b = 0xA1; b <= 0xDF; ++b) {
    if (!single[b]) return name + " has no key for the byte " + Hex(b, 0).substr(0, 2);
  }
  return {};
}

}  // namespace

void CCodeTables::NoteMissing(std::int64_t result, const char* file) {
  damaged = result == kTooLarge;
  problem = std::string(file) + (damaged ? " is far too large for a code table" : " is missing");
}

void CCodeTables::LoadCodeTables() {
  // A table object of another process that is no table is done without:
  // this process then reads the files on its own.
  LoadResult result = LoadTables(true);
  if (result == LoadResult::kSharedUnusable) result = LoadTables(false);
  // Refused tables hold nothing: the ones that did load are given up too.
  if (result != LoadResult::kLoaded) Unload();
}

CCodeTables::LoadResult CCodeTables::LoadTables(bool share) {
  Unload();
  loaded = 0;
  problem.clear();
  damaged = false;
  // Waiting for tables that another process fills is bounded for the three
  // together.
  const auto deadline = std::chrono::steady_clock::now() + platform::SharedMemory::kLongestWait;

  // The two code tables: the file's bytes, then a zero byte (already there:
  // new mappings are zero-filled).
  struct CodeTable {
    platform::SharedMemory& mapping;
    const std::uint8_t*& view;
    const char* file;
    const char* name;
    bool gbk;
  };
  bool anyExisting = false;
  for (const CodeTable& table :
       {CodeTable{gbkMapping, gbkCodes, kGbkFile, "TAVO_CODE_GBK", true},
        CodeTable{kjddMapping, kjddCodes, kKjddFile, "TAVO_CODE_KJDD", false}}) {
    bool existing = false;
    std::int64_t r =
        MapTable(table.mapping, table.view, table.file, table.name, share, deadline, existing);
    if (r < 0) {
      NoteMissing(r, table.file);
      return LoadResult::kRefused;
    }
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
      // A table that cannot be read whole is not available, and is never
      // published half-filled to other processes.
      if (got != room || file.Failed()) {
        table.mapping.Close();
        problem = std::string(table.file) + " cannot be read whole";
        damaged = true;
        return LoadResult::kRefused;
      }
      data[got] = 0;
    }
    // Checked before it is published, and when another process made it.
    std::string damage =
        CheckCodeTable(table.mapping.Data(), table.mapping.Size(), table.file, table.gbk);
    if (!damage.empty()) {
      table.mapping.Close();
      if (existing) return LoadResult::kSharedUnusable;
      problem = damage;
      damaged = true;
      return LoadResult::kRefused;
    }
    if (existing) {
      anyExisting = true;
    } else {
      table.mapping.MarkReady();
    }
  }
  if (gbkMapping.Size() != kjddMapping.Size()) {
    if (anyExisting) return LoadResult::kSharedUnusable;
    problem = std::string(kGbkFile) + " and " + kKjddFile + " differ in length";
    damaged = true;
    return LoadResult::kRefused;
  }

  // The half-width kana table, parsed line by line into the mapping.
  bool existing = false;
  std::int64_t r = MapTable(halfKanaMapping, halfKanaCodes, kHalfKanaFile, "TAVO_CODE_HALF_KANA",
                            share, deadline, existing);
  if (r < 0) {
    NoteMissing(r, kHalfKanaFile);
    return LoadResult::kRefused;
  }
  if (r > 0) {
    std::string contents;
    if (!platform::ReadWholeFile(JoinPath(GetInstallPath(), kHalfKanaFile), contents) ||
        contents.size() != static_cast<std::size_t>(r)) {
      halfKanaMapping.Close();
      problem = std::string(kHalfKanaFile) + " cannot be read whole";
      damaged = true;
      return LoadResult::kRefused;
    }
    std::uint8_t* out = halfKanaMapping.Data();
    const std::size_t room = halfKanaMapping.Size();  // file size + 1
    std::size_t used = 0;
    std::size_t pos = 0;
    int lineNumber = 0;
    while (pos < contents.size()) {
      // One line: up to its line break, at most kHalfKanaLineLimit bytes.
      std::size_t end = pos;
      while (end < contents.size() && end - pos < kHalfKanaLineLimit) {
        if (contents[end++] == '\n') break;
      }
      std::string_view line(contents.data() + pos, end - pos);
      pos = end;
      ++lineNumber;
      std::size_t comma = line.find(',');
      std::string_view value =
          comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
      while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) {
        value.remove_suffix(1);
      }
      // Key, comma, two value bytes: a real table has nothing else.
      if (comma == std::string_view::npos || comma == 0 || value.size() != 2) {
        halfKanaMapping.Close();
        problem =
            std::string(kHalfKanaFile) + ": line " + std::to_string(lineNumber) + " is no entry";
        damaged = true;
        return LoadResult::kRefused;
      }
      // Key, zero, two value bytes; one byte stays free for the end mark.
      if (used + comma + 3 + 1 > room) break;
      std::memcpy(out + used, line.data(), comma);
      used += comma;
      out[used++] = 0;
      out[used++] = static_cast<std::uint8_t>(value[0]);
      out[used++] = static_cast<std::uint8_t>(value[1]);
    }
    out[used] = 0;  // the empty key that ends the table
  }
  std::string damage = CheckHalfKanaTable(halfKanaMapping.Data(), halfKanaMapping.Size());
  if (!damage.empty()) {
    halfKanaMapping.Close();
    if (existing) return LoadResult::kSharedUnusable;
    problem = damage;
    damaged = true;
    return LoadResult::kRefused;
  }
  if (!existing) halfKanaMapping.MarkReady();

  BuildIndex();
  loaded = 1;
  return LoadResult::kLoaded;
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
  delete utf8Index_.exchange(nullptr);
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

std::size_t ZeroUnitOffset(std::string_view bytes) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t n = bytes.size() & ~std::size_t{1};
  std::size_t i = 0;
  // Four units at a time: a word with no zero unit has no 16-bit lane whose
  // subtraction borrows into its top bit without that bit being set before.
  constexpr std::uint64_t kOnes = 0x0001000100010001ull;
  constexpr std::uint64_t kTops = 0x8000800080008000ull;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s + i, 8);
    if (((word - kOnes) & ~word & kTops) == 0) continue;
    for (std::size_t k = i; k < i + 8; k += 2) {
      if (s[k] == 0 && s[k + 1] == 0) return k;
    }
  }
  for (; i < n; i += 2) {
    if (s[i] == 0 && s[i + 1] == 0) return i;
  }
  return n;
}

std::size_t CCodeTables::EndOfText(std::string_view source, std::int32_t coding) const {
  if (coding == kCodingUnicode && loaded) return ZeroUnitOffset(source);
  std::size_t zero = source.find('\0');
  return zero == std::string_view::npos ? source.size() : zero;
}

namespace {

// Appends to a string through a raw pointer. The caller reserves the largest
// output first (Reserve); Finish trims the string to what was written.
class Output {
 public:
  Output(std::string& out, std::size_t largest) : out_(out), start_(out.size()) {
    out_.resize(start_ + largest);
    p_ = reinterpret_cast<std::uint8_t*>(out_.data()) + start_;
  }
  void Byte(std::uint8_t b) { *p_++ = b; }
  void Pair(int lead, int trail) {
    p_[0] = static_cast<std::uint8_t>(lead);
    p_[1] = static_cast<std::uint8_t>(trail);
    p_ += 2;
  }
  void Bytes(const std::uint8_t* s, std::size_t n) {
    std::memcpy(p_, s, n);
    p_ += n;
  }
  void Text(const char* s) {
    while (*s != '\0') *p_++ = static_cast<std::uint8_t>(*s++);
  }
  // The internal code of JIS index n, or the geta mark outside the region.
  void JisIndexCode(int n) {
    if (n >= 0 && n < kJapaneseRegionSize) {
      Pair(JisPairOf(n).lead, JisPairOf(n).trail);
    } else {
      Pair(kGetaLead, kGetaTrail);
    }
  }
  void Utf8(char32_t cp) {
    if (cp < 0x80) {
      *p_++ = static_cast<std::uint8_t>(cp);
    } else if (cp < 0x800) {
      Pair(0xC0 | (cp >> 6), 0x80 | (cp & 0x3F));
    } else {
      p_[0] = static_cast<std::uint8_t>(0xE0 | (cp >> 12));
      p_[1] = static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F));
      p_[2] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
      p_ += 3;
    }
  }
  void Unit(char16_t unit) { Pair(unit & 0xFF, unit >> 8); }
  // A BMP unit as UTF-16LE (`wide`) or UTF-8.
  void Utf(char16_t unit, bool wide) {
    if (wide) {
      Unit(unit);
    } else {
      Utf8(unit);
    }
  }
  void Finish() {
    out_.resize(static_cast<std::size_t>(p_ - reinterpret_cast<std::uint8_t*>(out_.data())));
  }

 private:
  std::string& out_;
  std::size_t start_;
  std::uint8_t* p_;
};

// The end of the run of ASCII bytes that starts at i, eight bytes at a time.
std::size_t AsciiRunEnd(const std::uint8_t* s, std::size_t i, std::size_t n) {
  while (i + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, s + i, 8);
    if ((word & 0x8080808080808080ull) != 0) break;
    i += 8;
  }
  while (i < n && s[i] < 0x80) ++i;
  return i;
}

// Copies the ASCII run at i to `o` and returns its end.
std::size_t CopyAscii(Output& o, const std::uint8_t* s, std::size_t i, std::size_t n) {
  std::size_t end = AsciiRunEnd(s, i, n);
  o.Bytes(s + i, end - i);
  return end;
}

// As CopyAscii, but a run that reaches `limit` ends after its first line
// feed at or past `limit`; `stop` tells whether it did.
std::size_t CopyAsciiUpTo(Output& o, const std::uint8_t* s, std::size_t i, std::size_t n,
                          std::size_t limit, bool& stop) {
  std::size_t end = AsciiRunEnd(s, i, n);
  if (end > limit) {
    std::size_t from = std::max(i, limit);
    if (const void* lf = std::memchr(s + from, '\n', end - from); lf != nullptr) {
      end = static_cast<const std::uint8_t*>(lf) - s + 1;
      stop = true;
    }
  }
  o.Bytes(s + i, end - i);
  return end;
}

// The JIS bytes (row and cell from 0) of an internal pair with a trail byte
// below 0x80; the geta mark outside the Japanese region.
int JisOf(std::uint8_t lead, std::uint8_t trail) {
  return InJapaneseRegion(lead, trail) ? JisIndex(lead, trail) : 1 * 94 + 13;
}

// Writes the internal code that `codes` (the index of the one-pass Unicode
// conversions) gives for a BMP unit above ASCII. False when the unit needs
// the step-by-step conversion (the index gives 0).
bool PutCodeOfUnit(Output& o, const std::array<std::uint16_t, 65536>& codes, char16_t unit) {
  const std::uint16_t code = codes[unit];
  if (code == 0) return false;
  if (code < 0x100) {
    o.Byte(static_cast<std::uint8_t>(code));
  } else {
    o.Pair(code >> 8, code & 0xFF);
  }
  return true;
}

}  // namespace

std::size_t CCodeTables::InternalFromGbk(std::string_view gbk, std::string& out,
                                         std::size_t limit) const {
  const auto* s = reinterpret_cast<const std::uint8_t*>(gbk.data());
  const std::size_t n = gbk.size();
  const auto& index = *gbkToKjdd_;
  Output o(out, LargestInternal(n));
  bool stop = false;
  std::size_t i = 0;
  while (i < n && !stop) {
    std::uint8_t b = s[i];
    if (b < 0x80) {
      i = CopyAsciiUpTo(o, s, i, n, limit, stop);
      continue;
    }
    if (IsTruncated(s, i, n)) {
      o.Pair(kGetaLead, kGetaTrail);
      ++i;
      continue;
    }
    std::uint16_t kjdd = index[b << 8 | s[i + 1]];
    if (kjdd != 0) {
      o.Pair(kjdd >> 8, kjdd & 0xFF);
    } else {
      o.Pair(b, s[i + 1]);
    }
    i += 2;
  }
  o.Finish();
  return stop ? i : n;
}

void CCodeTables::GbkFromInternal(std::string_view text, std::string& out) const {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();
  const auto& index = *kjddToGbk_;
  Output o(out, n);
  for (std::size_t i = 0; i < n;) {
    std::uint8_t b = s[i];
    if (b < 0x80) {
      i = CopyAscii(o, s, i, n);
      continue;
    }
    if (i + 1 >= n) break;
    std::uint8_t t = s[i + 1];
    if (t >= 0x80) {
      o.Pair(b, t);
    } else if (std::uint16_t gbk = index[b << 8 | t]; gbk != 0) {
      o.Pair(gbk >> 8, gbk & 0xFF);
    } else {
      o.Pair('*', '*');
    }
    i += 2;
  }
  o.Finish();
}

const CCodeTables::Utf8Index& CCodeTables::Utf8Tables() const {
  if (const Utf8Index* index = utf8Index_.load(std::memory_order_acquire)) return *index;
  std::lock_guard lock(utf8Mutex_);
  if (const Utf8Index* index = utf8Index_.load(std::memory_order_relaxed)) return *index;
  auto index = std::make_unique<Utf8Index>();
  for (unsigned pair = 0; pair < 65536; ++pair) {
    const std::uint8_t lead = pair >> 8;
    const std::uint8_t trail = pair & 0xFF;
    std::uint16_t gbk = static_cast<std::uint16_t>(pair);
    char16_t unit = 0;
    if (lead >= 0x80 && trail < 0x80) gbk = (*kjddToGbk_)[pair];
    if (lead < 0x80) {
      unit = 0;  // not a pair of the internal code
    } else if (gbk == 0) {
      unit = kStars;
    } else if ((gbk >> 8) >= 0x81 && (gbk >> 8) <= 0xFE && (gbk & 0xFF) >= 0x40 &&
               (gbk & 0xFF) != 0x7F && (gbk & 0xFF) != 0xFF) {
      unit = platform::GbkCodeToUnicode(gbk);
      if (unit == 0) unit = u'?';
    }
    index->unitOfPair[pair] = unit;
  }
  for (unsigned unit = 0x80; unit < 0x10000; ++unit) {
    std::uint16_t gbk = platform::UnicodeToGbkCode(static_cast<char16_t>(unit));
    std::uint16_t code = '?';
    if (gbk != 0 && gbk < 0x100) {
      code = 0;
    } else if (gbk != 0) {
      std::uint16_t kjdd = (*gbkToKjdd_)[gbk];
      code = kjdd != 0 ? kjdd : gbk;
    }
    // A half-width sound mark may join the kana before it: the step-by-step
    // conversion folds the two into one character.
    if (platform::IsHalfWidthSoundMark(static_cast<char16_t>(unit))) code = 0;
    index->codeOfUnit[unit] = code;
  }
  utf8Index_.store(index.get(), std::memory_order_release);
  return *index.release();
}

bool CCodeTables::InternalFromUtf8(std::string_view utf8, std::string& out, std::size_t limit,
                                   std::size_t& consumed) const {
  // One pass per character, for text whose GBK form has only ASCII and
  // two-byte codes. The euro sign (GBK 0x80, a single byte that the GBK step
  // would pair with the next byte) and anything beyond the BMP or malformed
  // send the caller to the step-by-step conversion.
  const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const std::size_t n = utf8.size();
  const auto& codes = Utf8Tables().codeOfUnit;
  Output o(out, n);
  bool stop = false;
  std::size_t i = 0;
  while (i < n && !stop) {
    std::uint8_t b = s[i];
    if (b < 0x80) {
      i = CopyAsciiUpTo(o, s, i, n, limit, stop);
      continue;
    }
    char32_t cp;
    if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
      cp = (b & 0x1F) << 6 | (s[i + 1] & 0x3F);
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 &&
               (s[i + 2] & 0xC0) == 0x80) {
      cp = (b & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
      i += 3;
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    } else {
      return false;
    }
    if (!PutCodeOfUnit(o, codes, static_cast<char16_t>(cp))) return false;
  }
  o.Finish();
  consumed = stop ? i : n;
  return true;
}

bool CCodeTables::Utf8FromInternal(std::string_view text, std::string& out) const {
  return UnicodeFromInternal(text, out, false);
}

bool CCodeTables::Utf16FromInternal(std::string_view text, std::string& out) const {
  return UnicodeFromInternal(text, out, true);
}

bool CCodeTables::UnicodeFromInternal(std::string_view text, std::string& out, bool wide) const {
  // One pass per character while every GBK code that the text gives is a
  // regular two-byte code (lead 81..FE, trail 40..FE but 7F) or ASCII, so that
  // decoding the GBK bytes one code at a time is what decoding the whole GBK
  // text gives. Anything else sends the caller to the step-by-step conversion.
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();
  const auto& units = Utf8Tables().unitOfPair;
  Output o(out, 2 * n + 2);
  for (std::size_t i = 0; i < n;) {
    std::uint8_t b = s[i];
    if (b < 0x80) {
      if (wide) {
        o.Unit(b);
        ++i;
      } else {
        i = CopyAscii(o, s, i, n);
      }
      continue;
    }
    if (i + 1 >= n) break;
    const char16_t unit = units[b << 8 | s[i + 1]];
    i += 2;
    if (unit == 0) return false;
    if (unit == kStars) {
      o.Utf(u'*', wide);
      o.Utf(u'*', wide);
    } else {
      o.Utf(unit, wide);
    }
  }
  o.Finish();
  return true;
}

bool CCodeTables::InternalFromUtf16(std::string_view bytes, std::string& out, std::size_t limit,
                                    std::size_t& consumed) const {
  // One pass per unit on the terms of InternalFromUtf8: surrogates, the
  // half-width sound marks and the units whose GBK form is a single byte
  // above ASCII send the caller to the step-by-step conversion.
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t n = bytes.size() & ~std::size_t{1};
  const auto& codes = Utf8Tables().codeOfUnit;
  Output o(out, n);
  bool stop = false;
  std::size_t i = 0;
  while (i < n && !stop) {
    // Four ASCII units at a time, short of the place where a piece may end.
    while (i + 8 <= n && i + 8 <= limit) {
      std::uint64_t word;
      std::memcpy(&word, s + i, 8);
      if ((word & 0xFF80FF80FF80FF80ull) != 0) break;
      o.Pair(s[i], s[i + 2]);
      o.Pair(s[i + 4], s[i + 6]);
      i += 8;
    }
    if (i >= n) break;
    const char16_t unit = static_cast<char16_t>(s[i] | s[i + 1] << 8);
    i += 2;
    if (unit < 0x80) {
      o.Byte(static_cast<std::uint8_t>(unit));
      stop = unit == '\n' && i >= limit;
      continue;
    }
    if ((unit >= 0xD800 && unit <= 0xDFFF) || !PutCodeOfUnit(o, codes, unit)) return false;
  }
  o.Finish();
  consumed = stop ? i : bytes.size();
  return true;
}

std::string CCodeTables::ToInternal(std::string_view source, std::int32_t coding) const {
  std::size_t consumed;
  return ToInternalPiece(source, coding, std::string_view::npos, consumed);
}

std::string CCodeTables::ToInternalPiece(std::string_view source, std::int32_t coding,
                                         std::size_t softLimit, std::size_t& consumed) const {
  // Look for the end of the text only as far as the piece is likely to
  // reach; a piece that would run past that window is taken again whole.
  constexpr std::size_t kLookahead = 1 << 16;
  if (softLimit < source.size() && source.size() - softLimit > kLookahead) {
    std::string_view window = source.substr(0, softLimit + kLookahead);
    if (EndOfText(window, coding) == window.size()) {
      std::string piece = ToInternalPiece(window, coding, softLimit, consumed);
      // Ending at a line feed, the piece is a piece of the whole source too.
      if (consumed < window.size()) return piece;
    }
  }
  const std::size_t whole = source.size();
  const std::string_view wholeSource = source;
  source = source.substr(0, EndOfText(source, coding));
  consumed = whole;
  if (!loaded || coding < 1 || coding > 6) return std::string(source);

  const auto* s = reinterpret_cast<const std::uint8_t*>(source.data());
  const std::size_t n = source.size();
  std::string out;
  bool stop = false;
  std::size_t i = 0;
  // Half-width katakana at `at`: the first entry of the half-width kana table,
  // in file order, whose key matches there (in EUC each key byte stands after
  // a single shift). Writes its character and returns the bytes it took; a
  // byte that no key matches becomes the geta mark.
  const auto HalfKana = [&](Output& o, std::size_t at, bool euc) -> std::size_t {
    const std::size_t step = euc ? 2 : 1;
    for (const HalfKanaEntry& entry : halfKana_[s[at + step - 1]]) {
      const std::size_t length = entry.key.size() * step;
      if (at + length > n) continue;
      bool match = true;
      for (std::size_t k = 0; k < entry.key.size() && match; ++k) {
        match = (!euc || s[at + 2 * k] == kEucSingleShift2) &&
                s[at + k * step + step - 1] == static_cast<std::uint8_t>(entry.key[k]);
      }
      if (match) {
        o.JisIndexCode(ShiftJisIndex(entry.value[0], entry.value[1]));
        return length;
      }
    }
    o.Pair(kGetaLead, kGetaTrail);
    return step;
  };
  switch (coding) {
    case kCodingEuc: {
      Output o(out, LargestInternal(n));
      while (i < n && !stop) {
        std::uint8_t l = s[i];
        if (l < 0x80) {
          i = CopyAsciiUpTo(o, s, i, n, softLimit, stop);
          continue;
        }
        if (IsTruncated(s, i, n)) {
          o.Pair(kGetaLead, kGetaTrail);
          ++i;
          continue;
        }
        std::uint8_t t = s[i + 1];
        if (l == kEucSingleShift2 && t >= 0xA1 && t <= 0xDF) {
          // Half-width katakana, each byte after its own single shift: read
          // as the Shift JIS half-width kana table reads them.
          i += HalfKana(o, i, true);
          continue;
        }
        bool ok = l >= 0xA1 && l <= 0xFE && t >= 0xA1 && t <= 0xFE;
        o.JisIndexCode(ok ? (l - 0xA1) * 94 + (t - 0xA1) : -1);
        i += 2;
      }
      o.Finish();
      break;
    }
    case kCodingShiftJis: {
      Output o(out, 2 * n);
      while (i < n && !stop) {
        std::uint8_t l = s[i];
        if (l < 0x80) {
          i = CopyAsciiUpTo(o, s, i, n, softLimit, stop);
        } else if (l >= 0xA1 && l <= 0xDF) {
          i += HalfKana(o, i, false);
        } else if (IsTruncated(s, i, n)) {
          o.Pair(kGetaLead, kGetaTrail);
          ++i;
        } else {
          o.JisIndexCode(ShiftJisIndex(l, s[i + 1]));
          i += 2;
        }
      }
      o.Finish();
      break;
    }
    case kCodingJis: {
      Output o(out, LargestInternal(n));
      while (i < n && !stop) {
        // A run of ASCII without escapes is copied at once; a piece may end
        // after a line feed in it that ends at or past the limit.
        if (s[i] < 0x80 && s[i] != 0x1B) {
          // At most a stretch of 4 KiB at a time: a piece that ends at a line
          // feed must not have looked through the rest of the text.
          std::size_t end = std::min(n, i + 4096);
          if (const void* esc = std::memchr(s + i, 0x1B, end - i); esc != nullptr) {
            end = static_cast<const std::uint8_t*>(esc) - s;
          }
          end = AsciiRunEnd(s, i, end);
          if (end >= softLimit) {
            const std::size_t from = std::max(i, softLimit > 0 ? softLimit - 1 : 0);
            if (const void* lf = std::memchr(s + from, '\n', end - from); lf != nullptr) {
              end = static_cast<const std::uint8_t*>(lf) - s + 1;
              stop = true;
            }
          }
          o.Bytes(s + i, end - i);
          i = end;
          continue;
        }
        if (s[i] == 0x1B &&
            (StartsWith(source, i, kEscKanji) || StartsWith(source, i, kEscOldKanji))) {
          i += 3;
          // The run ends at its closing escape, and also at a line break (a
          // writer that lost the escape does not garble the lines after it).
          while (i < n && s[i] != '\n' && s[i] != '\r' &&
                 !(s[i] == 0x1B &&
                   (StartsWith(source, i, kEscAscii) || StartsWith(source, i, kEscRoman)))) {
            std::uint8_t b1 = s[i];
            if (i + 1 >= n || s[i + 1] == '\n' || s[i + 1] == '\r') {
              o.Pair(kGetaLead, kGetaTrail);  // half a character
              ++i;
              break;
            }
            std::uint8_t b2 = s[i + 1];
            bool ok = b1 >= 0x21 && b1 <= 0x7E && b2 >= 0x21 && b2 <= 0x7E;
            o.JisIndexCode(ok ? (b1 - 0x21) * 94 + (b2 - 0x21) : -1);
            i += 2;
          }
          if (i < n && s[i] == 0x1B) i += 3;  // the closing escape
          continue;
        }
        std::uint8_t b = s[i];
        if (b >= 0x80 && IsTruncated(s, i, n)) {
          o.Pair(kGetaLead, kGetaTrail);
          ++i;
          continue;
        }
        o.Byte(b);
        ++i;
        stop = b == '\n' && i >= softLimit;
      }
      o.Finish();
      break;
    }
    case kCodingUtf8:
      if (InternalFromUtf8(source, out, softLimit, i)) {
        stop = i < n;
      } else {
        out.clear();
        InternalFromGbk(platform::Utf16ToGbk(platform::Utf8ToUtf16(source)), out,
                        std::string_view::npos);
        i = n;
      }
      break;
    case kCodingGbk:
      i = InternalFromGbk(source, out, softLimit);
      stop = i < n;
      break;
    case kCodingUnicode: {
      // Half a unit at the very end is a truncated character: the replacement
      // character marks it, as a malformed UTF-8 sequence is marked.
      const bool halfUnit = whole % 2 == 1 && n == whole - 1 && wholeSource[n] != 0;
      if (!halfUnit && InternalFromUtf16(source, out, softLimit, i)) {
        stop = i < n;
        break;
      }
      out.clear();
      std::u16string units = platform::Utf16FromBytes(source);
      if (halfUnit) units += u'\uFFFD';
      InternalFromGbk(platform::Utf16ToGbk(units), out, std::string_view::npos);
      i = n;
      break;
    }
  }
  consumed = stop ? i : whole;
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
    case kCodingShiftJis: {
      Output o(out, n);
      const bool euc = coding == kCodingEuc;
      for (std::size_t i = 0; i < n;) {
        std::uint8_t l = s[i];
        if (l < 0x80) {
          i = CopyAscii(o, s, i, n);
          continue;
        }
        if (i + 1 >= n) break;
        std::uint8_t t = s[i + 1];
        i += 2;
        if (t >= 0x80) {
          o.Pair(l, t);
          continue;
        }
        const int jis = JisOf(l, t);
        if (euc) {
          o.Pair(0xA1 + jis / 94, 0xA1 + jis % 94);
        } else {
          const int r = jis / 188;
          const int c = jis % 188;
          o.Pair(r < 31 ? 0x81 + r : 0xC1 + r, c < 63 ? 0x40 + c : 0x41 + c);
        }
      }
      o.Finish();
      break;
    }
    case kCodingJis: {
      Output o(out, 3 * n + 3);
      bool inRun = false;
      for (std::size_t i = 0; i < n;) {
        std::uint8_t l = s[i];
        if (l >= 0x80 && i + 1 >= n) break;
        const bool japanese = l >= 0x80 && s[i + 1] < 0x80;
        if (japanese && !inRun) {
          o.Text(kEscKanji);
          inRun = true;
        } else if (!japanese && inRun) {
          o.Text(kEscAscii);
          inRun = false;
        }
        if (l < 0x80) {
          o.Byte(l);
          ++i;
        } else if (!japanese) {
          o.Pair(l, s[i + 1]);
          i += 2;
        } else {
          const int jis = JisOf(l, s[i + 1]);
          o.Pair(0x21 + jis / 94, 0x21 + jis % 94);
          i += 2;
        }
      }
      if (inRun) o.Text(kEscAscii);
      o.Finish();
      break;
    }
    case kCodingUtf8:
      if (!Utf8FromInternal(source, out)) {
        out.clear();
        std::string gbk;
        GbkFromInternal(source, gbk);
        out = platform::Utf16ToUtf8(platform::GbkToUtf16(gbk));
      }
      break;
    case kCodingGbk:
      GbkFromInternal(source, out);
      break;
    case kCodingUnicode:
      if (!Utf16FromInternal(source, out)) {
        out.clear();
        std::string gbk;
        GbkFromInternal(source, gbk);
        out = platform::BytesFromUtf16(platform::GbkToUtf16(gbk));
      }
      break;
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
