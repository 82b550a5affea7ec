#include "coding/code_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#if defined(__SSE2__)
  // Thirty-two units at a time; the lanes of 16 bits start at even offsets,
  // so they are the units.
  const __m128i zero = _mm_setzero_si128();
  for (; i + 64 <= n; i += 64) {
    const auto* p = reinterpret_cast<const __m128i*>(s + i);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(_mm_loadu_si128(p), zero),
                                                  _mm_cmpeq_epi16(_mm_loadu_si128(p + 1), zero)),
                                     _mm_or_si128(_mm_cmpeq_epi16(_mm_loadu_si128(p + 2), zero),
                                                  _mm_cmpeq_epi16(_mm_loadu_si128(p + 3), zero)));
    if (_mm_movemask_epi8(any) != 0) break;  // the loops below find it
  }
#endif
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

// What the converters do for every character is inlined into their loops,
// also where the compiler would rather make a call.
#if defined(__GNUC__)
#define TAVO_EVERY_CHARACTER [[gnu::always_inline]] inline
#else
#define TAVO_EVERY_CHARACTER inline
#endif

// Writes to a string through a raw pointer: made for the largest output,
// Finish trims the string to what was written.
class Writer {
 public:
  Writer(std::string& out, std::size_t largest) : out_(out) {
    const std::size_t start = out_.size();
    out_.resize(start + largest);
    p_ = reinterpret_cast<std::uint8_t*>(out_.data()) + start;
  }
  void Finish() {
    out_.resize(static_cast<std::size_t>(p_ - reinterpret_cast<std::uint8_t*>(out_.data())));
  }
  // True when the sink met what it cannot write in one pass.
  bool Failed() const { return failed_; }

 protected:
  TAVO_EVERY_CHARACTER void Put(int lead, int trail) {
    p_[0] = static_cast<std::uint8_t>(lead);
    p_[1] = static_cast<std::uint8_t>(trail);
    p_ += 2;
  }
  TAVO_EVERY_CHARACTER void Copy(const std::uint8_t* s, std::size_t n) {
    std::memcpy(p_, s, n);
    p_ += n;
  }
  // `count` UTF-16LE units below 0x80, as bytes.
  void Narrow(const std::uint8_t* units, std::size_t count) {
    std::size_t k = 0;
#if defined(__SSE2__)
    for (; k + 16 <= count; k += 16) {
      const auto* in = reinterpret_cast<const __m128i*>(units + 2 * k);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p_ + k),
                       _mm_packus_epi16(_mm_loadu_si128(in), _mm_loadu_si128(in + 1)));
    }
#endif
    for (; k < count; ++k) p_[k] = units[2 * k];
    p_ += count;
  }
  // ASCII bytes as UTF-16LE units.
  void Widen(const std::uint8_t* s, std::size_t n) {
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= n; k += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
      auto* out = reinterpret_cast<__m128i*>(p_ + 2 * k);
      _mm_storeu_si128(out, _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; k < n; ++k) {
      p_[2 * k] = s[k];
      p_[2 * k + 1] = 0;
    }
    p_ += 2 * n;
  }

  std::string& out_;
  std::uint8_t* p_;
  bool failed_ = false;
};

struct NoTables {};

// A writer whose coding keeps bytes below 0x80 as they are: single bytes and
// runs of them, and ASCII code units narrowed to bytes.
class ByteWriter : public Writer {
 public:
  using Writer::Writer;
  TAVO_EVERY_CHARACTER void Byte(std::uint8_t b) { *p_++ = b; }
  TAVO_EVERY_CHARACTER void Bytes(const std::uint8_t* s, std::size_t n) { Copy(s, n); }
  TAVO_EVERY_CHARACTER void AsciiUnits(const std::uint8_t* units, std::size_t count) {
    Narrow(units, count);
  }
};

// The internal code. Besides the decoders, the conversions to the external
// codings write through it.
class Output : public ByteWriter {
 public:
  using Tables = NoTables;
  static constexpr bool kInternal = true;
  Output(std::string& out, std::size_t largest, const NoTables& = {}) : ByteWriter(out, largest) {}
  TAVO_EVERY_CHARACTER void Pair(int lead, int trail) { Put(lead, trail); }
  void Text(const char* s) {
    while (*s != '\0') *p_++ = static_cast<std::uint8_t>(*s++);
  }
  // The internal code of JIS index n, or the geta mark outside the region.
  TAVO_EVERY_CHARACTER void JisIndexCode(int n) {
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
};

// The JIS index of the geta mark (row 2, cell 14).
constexpr int kGetaIndex = 1 * 94 + 13;

// The JIS bytes (row and cell from 0) of an internal pair with a trail byte
// below 0x80; the geta mark outside the Japanese region.
TAVO_EVERY_CHARACTER int JisOf(std::uint8_t lead, std::uint8_t trail) {
  return InJapaneseRegion(lead, trail) ? JisIndex(lead, trail) : kGetaIndex;
}

// The JIS index that the internal code gives JIS index n: n itself in the
// Japanese region, the geta mark outside it.
TAVO_EVERY_CHARACTER int RegionIndex(int n) {
  return n >= 0 && n < kJapaneseRegionSize ? n : kGetaIndex;
}

// UTF-8 bytes of a BMP unit packed in a word: the bytes from the lowest, the
// count in the top byte.
constexpr std::uint32_t PackUtf8(char16_t unit) {
  if (unit < 0x80) return 1u << 24 | unit;
  if (unit < 0x800) return 2u << 24 | (0x80u | (unit & 0x3F)) << 8 | (0xC0u | unit >> 6);
  return 3u << 24 | (0x80u | (unit & 0x3F)) << 16 | (0x80u | ((unit >> 6) & 0x3F)) << 8 |
         (0xE0u | unit >> 12);
}

// What the sinks of the external codings look up.
struct SinkTables {
  const char16_t* unitOfPair = nullptr;  // CCodeTables::Utf8Index
  const std::uint32_t* utf8OfPair = nullptr;
  const char16_t* unitOfJis = nullptr;  // the same by JIS index
  const std::uint32_t* utf8OfJis = nullptr;
  const std::uint16_t* kjddToGbk = nullptr;  // by internal code; 0 = not listed
};

// The sinks below write what ToExternal writes for the internal code that a
// decoder hands them, a character at a time. They take bytes below 0x80 and
// whole pairs (Pairing joins the bytes of the decoder that copies others).

// EUC (`kEuc`) or Shift JIS, by arithmetic on the JIS index.
template <bool kEuc>
class JapaneseSink : public ByteWriter {
 public:
  using Tables = SinkTables;
  static constexpr bool kInternal = false;
  JapaneseSink(std::string& out, std::size_t largest, const SinkTables&)
      : ByteWriter(out, largest) {}
  TAVO_EVERY_CHARACTER void Pair(int lead, int trail) {
    if (trail >= 0x80) {
      Put(lead, trail);  // a GBK code stays as it is
    } else {
      Jis(JisOf(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)));
    }
  }
  TAVO_EVERY_CHARACTER void JisIndexCode(int n) { Jis(RegionIndex(n)); }

 private:
  void Jis(int jis) {
    if constexpr (kEuc) {
      Put(0xA1 + jis / 94, 0xA1 + jis % 94);
    } else {
      const int r = jis / 188;
      const int c = jis % 188;
      Put(r < 31 ? 0x81 + r : 0xC1 + r, c < 63 ? 0x40 + c : 0x41 + c);
    }
  }
};

// GBK through the KJDD table; "**" for an internal code that it lacks.
class GbkSink : public ByteWriter {
 public:
  using Tables = SinkTables;
  static constexpr bool kInternal = false;
  GbkSink(std::string& out, std::size_t largest, const SinkTables& tables)
      : ByteWriter(out, largest), toGbk_(tables.kjddToGbk) {}
  TAVO_EVERY_CHARACTER void Pair(int lead, int trail) {
    if (trail >= 0x80) {
      Put(lead, trail);
    } else if (const std::uint16_t gbk = toGbk_[lead << 8 | trail]; gbk != 0) {
      Put(gbk >> 8, gbk & 0xFF);
    } else {
      Put('*', '*');
    }
  }
  TAVO_EVERY_CHARACTER void JisIndexCode(int n) {
    const JisPair pair = JisPairOf(RegionIndex(n));
    Pair(pair.lead, pair.trail);
  }

 private:
  const std::uint16_t* toGbk_;
};

// ISO-2022-JP: runs of Japanese characters between ESC $ B and ESC ( B.
class JisSink : public Writer {
 public:
  using Tables = SinkTables;
  static constexpr bool kInternal = false;
  JisSink(std::string& out, std::size_t largest, const SinkTables&) : Writer(out, largest) {}
  TAVO_EVERY_CHARACTER void Byte(std::uint8_t b) {
    Close();
    *p_++ = b;
  }
  TAVO_EVERY_CHARACTER void Bytes(const std::uint8_t* s, std::size_t n) {
    if (n == 0) return;
    Close();
    Copy(s, n);
  }
  TAVO_EVERY_CHARACTER void AsciiUnits(const std::uint8_t* units, std::size_t count) {
    if (count == 0) return;
    Close();
    Narrow(units, count);
  }
  TAVO_EVERY_CHARACTER void Pair(int lead, int trail) {
    if (trail >= 0x80) {
      Close();
      Put(lead, trail);
    } else {
      Jis(JisOf(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)));
    }
  }
  TAVO_EVERY_CHARACTER void JisIndexCode(int n) { Jis(RegionIndex(n)); }
  void Finish() {
    Close();
    Writer::Finish();
  }

 private:
  void Jis(int jis) {
    if (!inRun_) {
      Copy(reinterpret_cast<const std::uint8_t*>("\x1B$B"), 3);
      inRun_ = true;
    }
    Put(0x21 + jis / 94, 0x21 + jis % 94);
  }
  void Close() {
    if (!inRun_) return;
    Copy(reinterpret_cast<const std::uint8_t*>("\x1B(B"), 3);
    inRun_ = false;
  }
  bool inRun_ = false;
};

// UTF-16LE (`kWide`) or UTF-8, through the unit of each pair; a pair whose
// GBK form is irregular fails the sink (the conversion then takes the two
// steps, as ToExternal does).
template <bool kWide>
class UnicodeSink : public Writer {
 public:
  using Tables = SinkTables;
  static constexpr bool kInternal = false;
  UnicodeSink(std::string& out, std::size_t largest, const SinkTables& tables)
      : Writer(out, largest),
        units_(tables.unitOfPair),
        utf8_(tables.utf8OfPair),
        jisUnits_(tables.unitOfJis),
        jisUtf8_(tables.utf8OfJis) {}
  TAVO_EVERY_CHARACTER void Byte(std::uint8_t b) {
    if constexpr (kWide) {
      Put(b, 0);
    } else {
      *p_++ = b;
    }
  }
  TAVO_EVERY_CHARACTER void Bytes(const std::uint8_t* s, std::size_t n) {
    if constexpr (kWide) {
      Widen(s, n);
    } else {
      Copy(s, n);
    }
  }
  TAVO_EVERY_CHARACTER void AsciiUnits(const std::uint8_t* units, std::size_t count) {
    if constexpr (kWide) {
      Copy(units, 2 * count);
    } else {
      Narrow(units, count);
    }
  }
  TAVO_EVERY_CHARACTER void Pair(int lead, int trail) {
    const unsigned pair = static_cast<unsigned>(lead << 8 | trail);
    if constexpr (kWide) {
      PutUnit(units_[pair]);
    } else {
      PutUtf8(utf8_[pair]);
    }
  }
  // What Pair writes for the pair of JIS index n (the geta mark outside the
  // region), by the index.
  TAVO_EVERY_CHARACTER void JisIndexCode(int n) {
    const int jis = RegionIndex(n);
    if constexpr (kWide) {
      PutUnit(jisUnits_[jis]);
    } else {
      PutUtf8(jisUtf8_[jis]);
    }
  }
  // The unit that stands for "**" in the unit index.
  static constexpr char16_t kStarsUnit = 0xFFFF;

 private:
  TAVO_EVERY_CHARACTER void PutUnit(char16_t unit) {
    if (unit == 0) {
      failed_ = true;
    } else if (unit == kStarsUnit) {
      Put('*', 0);
      Put('*', 0);
    } else {
      Put(unit & 0xFF, unit >> 8);
    }
  }
  // Three bytes are always written (the room allows it); the count tells
  // how many of them stay.
  TAVO_EVERY_CHARACTER void PutUtf8(std::uint32_t packed) {
    p_[0] = static_cast<std::uint8_t>(packed);
    p_[1] = static_cast<std::uint8_t>(packed >> 8);
    p_[2] = static_cast<std::uint8_t>(packed >> 16);
    p_ += packed >> 24;
    failed_ |= packed == 0;
  }

  const char16_t* units_;
  const std::uint32_t* utf8_;
  const char16_t* jisUnits_;
  const std::uint32_t* jisUtf8_;
};

// Room for the external form of at most `largest` bytes of internal code.
template <class Sink>
std::size_t RoomFor(std::size_t largest) {
  if constexpr (std::is_same_v<Sink, JisSink>) {
    return 3 * largest + 3;
  } else if constexpr (std::is_same_v<Sink, UnicodeSink<true>>) {
    return 2 * largest;
  } else if constexpr (std::is_same_v<Sink, UnicodeSink<false>>) {
    return largest + largest / 2 + 3;
  } else {
    return largest;
  }
}

// A sink of an external coding made for `largest` bytes of internal code.
template <class Sink>
class Sized : public Sink {
 public:
  Sized(std::string& out, std::size_t largest, const typename Sink::Tables& tables)
      : Sink(out, RoomFor<Sink>(largest), tables) {}
};

// Between a decoder that copies bytes of 0x80 and above one at a time (the
// ISO-2022-JP one, outside its runs) and a sink of an external coding: such
// a byte is the lead byte of a pair whose trail byte is whatever the decoder
// writes next, as the two stand in the internal code. A lead byte left at
// the end is dropped, as ToExternal drops it.
template <class Sink>
class Pairing {
 public:
  explicit Pairing(Sink& sink) : sink_(sink) {}
  TAVO_EVERY_CHARACTER void Byte(std::uint8_t b) {
    if (lead_ >= 0) {
      const int lead = lead_;
      lead_ = -1;
      sink_.Pair(lead, b);
    } else if (b >= 0x80) {
      lead_ = b;
    } else {
      sink_.Byte(b);
    }
  }
  TAVO_EVERY_CHARACTER void Pair(int lead, int trail) {
    if (lead_ < 0) {
      sink_.Pair(lead, trail);
    } else {
      Byte(static_cast<std::uint8_t>(lead));
      Byte(static_cast<std::uint8_t>(trail));
    }
  }
  TAVO_EVERY_CHARACTER void Bytes(const std::uint8_t* s, std::size_t n) {
    if (n > 0 && lead_ >= 0) {
      Byte(*s++);
      --n;
    }
    sink_.Bytes(s, n);
  }
  TAVO_EVERY_CHARACTER void JisIndexCode(int n) {
    if (lead_ < 0) {
      sink_.JisIndexCode(n);
    } else {
      const JisPair pair = JisPairOf(RegionIndex(n));
      Pair(pair.lead, pair.trail);
    }
  }
  void Finish() { sink_.Finish(); }

 private:
  Sink& sink_;
  int lead_ = -1;
};

// The end of the run of ASCII bytes that starts at i, sixteen or eight bytes
// at a time.
TAVO_EVERY_CHARACTER std::size_t AsciiRunEnd(const std::uint8_t* s, std::size_t i, std::size_t n) {
#if defined(__SSE2__)
  while (i + 16 <= n) {
    const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    if (high != 0) return i + static_cast<std::size_t>(__builtin_ctz(high));
    i += 16;
  }
#endif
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
template <class Sink>
TAVO_EVERY_CHARACTER std::size_t CopyAscii(Sink& o, const std::uint8_t* s, std::size_t i,
                                           std::size_t n) {
  std::size_t end = AsciiRunEnd(s, i, n);
  o.Bytes(s + i, end - i);
  return end;
}

// As CopyAscii, but a run that reaches `limit` ends after its first line
// feed at or past `limit`; `stop` tells whether it did.
template <class Sink>
TAVO_EVERY_CHARACTER std::size_t CopyAsciiUpTo(Sink& o, const std::uint8_t* s, std::size_t i,
                                               std::size_t n, std::size_t limit, bool& stop) {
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

// Writes the internal code that `codes` (the index of the one-pass Unicode
// conversions) gives for a BMP unit above ASCII. False when the unit needs
// the step-by-step conversion (the index gives 0).
template <class Sink>
TAVO_EVERY_CHARACTER bool PutCodeOfUnit(Sink& o, const std::array<std::uint16_t, 65536>& codes,
                                        char16_t unit) {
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

template <class Sink>
std::size_t CCodeTables::InternalFromGbk(const std::uint8_t* s, std::size_t n, Sink& o,
                                         std::size_t limit) const {
  const auto& index = *gbkToKjdd_;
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
  static_assert(kStars == UnicodeSink<true>::kStarsUnit);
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
    index->utf8OfPair[pair] = unit == 0        ? 0
                              : unit == kStars ? 2u << 24 | '*' << 8 | '*'
                                               : PackUtf8(unit);
  }
  for (int n = 0; n < kJapaneseRegionSize; ++n) {
    index->unitOfJis[n] = index->unitOfPair[JisPairCode(n)];
    index->utf8OfJis[n] = index->utf8OfPair[JisPairCode(n)];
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

template <class Sink>
bool CCodeTables::InternalFromUtf8(const std::uint8_t* s, std::size_t n, Sink& o, std::size_t limit,
                                   std::size_t& consumed) const {
  // One pass per character, for text whose GBK form has only ASCII and
  // two-byte codes. The euro sign (GBK 0x80, a single byte that the GBK step
  // would pair with the next byte) and anything beyond the BMP or malformed
  // send the caller to the step-by-step conversion.
  const auto& codes = Utf8Tables().codeOfUnit;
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
  consumed = stop ? i : n;
  return true;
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

template <class Sink>
bool CCodeTables::InternalFromUtf16(const std::uint8_t* s, std::size_t n, Sink& o,
                                    std::size_t limit, std::size_t& consumed) const {
  // One pass per unit on the terms of InternalFromUtf8: surrogates, the
  // half-width sound marks and the units whose GBK form is a single byte
  // above ASCII send the caller to the step-by-step conversion.
  const std::size_t whole = n;
  n &= ~std::size_t{1};
  const auto& codes = Utf8Tables().codeOfUnit;
  bool stop = false;
  std::size_t i = 0;
  while (i < n && !stop) {
    // Eight or four ASCII units at a time, short of the place where a piece
    // may end.
    std::size_t end = i;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (end + 16 <= n && end + 16 <= limit) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + end));
      const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, high), _mm_setzero_si128());
      if (_mm_movemask_epi8(ascii) != 0xFFFF) break;
      end += 16;
    }
#endif
    while (end + 8 <= n && end + 8 <= limit) {
      std::uint64_t word;
      std::memcpy(&word, s + end, 8);
      if ((word & 0xFF80FF80FF80FF80ull) != 0) break;
      end += 8;
    }
    if (end > i) {
      o.AsciiUnits(s + i, (end - i) / 2);
      i = end;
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
  consumed = stop ? i : whole;
  return true;
}

std::string CCodeTables::ToInternal(std::string_view source, std::int32_t coding) const {
  std::size_t consumed;
  return ToInternalPiece(source, coding, std::string_view::npos, consumed);
}

std::string CCodeTables::ToInternalPiece(std::string_view source, std::int32_t coding,
                                         std::size_t softLimit, std::size_t& consumed) const {
  consumed = source.size();
  if (!loaded || coding < 1 || coding > 6) {
    return std::string(source.substr(0, EndOfText(source, coding)));
  }
  std::string out;
  if (DecodePiece<Output>(source, coding, softLimit, consumed, out, NoTables{})) return out;
  // UTF-8 and UTF-16 that the one-pass decoders do not take are converted
  // step by step, by way of UTF-16 and GBK, from here to their end.
  out.clear();
  consumed = source.size();
  const bool halfUnit = coding == kCodingUnicode && source.size() % 2 == 1 &&
                        EndOfText(source, coding) == source.size() - 1 && source.back() != 0;
  source = source.substr(0, EndOfText(source, coding));
  std::string gbk;
  if (coding == kCodingUtf8) {
    gbk = platform::Utf16ToGbk(platform::Utf8ToUtf16(source));
  } else {
    std::u16string units = platform::Utf16FromBytes(source);
    // Half a unit at the very end is a truncated character: the replacement
    // character marks it, as a malformed UTF-8 sequence is marked.
    if (halfUnit) units += u'\uFFFD';
    gbk = platform::Utf16ToGbk(units);
  }
  Output o(out, LargestInternal(gbk.size()));
  InternalFromGbk(reinterpret_cast<const std::uint8_t*>(gbk.data()), gbk.size(), o,
                  std::string_view::npos);
  o.Finish();
  return out;
}

template <class Sink>
bool CCodeTables::DecodePiece(std::string_view source, std::int32_t coding, std::size_t softLimit,
                              std::size_t& consumed, std::string& out,
                              const typename Sink::Tables& tables) const {
  // Look for the end of the text only as far as the piece is likely to
  // reach; a piece that would run past that window is taken again whole.
  constexpr std::size_t kLookahead = 1 << 16;
  if (softLimit < source.size() && source.size() - softLimit > kLookahead) {
    std::string_view window = source.substr(0, softLimit + kLookahead);
    if (EndOfText(window, coding) == window.size()) {
      const std::size_t mark = out.size();
      // Ending at a line feed, the piece is a piece of the whole source too.
      if (DecodeText<Sink>(window, window.size(), coding, softLimit, consumed, out, tables) &&
          consumed < window.size()) {
        return true;
      }
      out.resize(mark);
    }
  }
  return DecodeText<Sink>(source, EndOfText(source, coding), coding, softLimit, consumed, out,
                          tables);
}

template <class Sink>
bool CCodeTables::DecodeText(std::string_view source, std::size_t end, std::int32_t coding,
                             std::size_t softLimit, std::size_t& consumed, std::string& out,
                             const typename Sink::Tables& tables) const {
  const std::size_t whole = source.size();
  const std::string_view wholeSource = source;
  source = source.substr(0, end);
  const auto* s = reinterpret_cast<const std::uint8_t*>(source.data());
  const std::size_t n = source.size();
  bool stop = false;
  bool failed = false;
  std::size_t i = 0;
  // Half-width katakana at `at`: the first entry of the half-width kana table,
  // in file order, whose key matches there (in EUC each key byte stands after
  // a single shift). Writes its character and returns the bytes it took; a
  // byte that no key matches becomes the geta mark.
  const auto HalfKana = [&](Sink& o, std::size_t at, bool euc) -> std::size_t {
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
  // ISO-2022-JP; `o` is the sink or, for an external coding, Pairing on it.
  const auto Jis = [&](auto& o) {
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
  };
  switch (coding) {
    case kCodingEuc: {
      Sink o(out, LargestInternal(n), tables);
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
      failed = o.Failed();
      break;
    }
    case kCodingShiftJis: {
      Sink o(out, 2 * n, tables);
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
      failed = o.Failed();
      break;
    }
    case kCodingJis: {
      Sink o(out, LargestInternal(n), tables);
      if constexpr (Sink::kInternal) {
        Jis(o);
      } else {
        Pairing<Sink> pairing(o);
        Jis(pairing);
      }
      failed = o.Failed();
      break;
    }
    case kCodingUtf8: {
      Sink o(out, n, tables);
      if (!InternalFromUtf8(s, n, o, softLimit, i)) return false;
      o.Finish();
      failed = o.Failed();
      stop = i < n;
      break;
    }
    case kCodingGbk: {
      Sink o(out, LargestInternal(n), tables);
      i = InternalFromGbk(s, n, o, softLimit);
      o.Finish();
      failed = o.Failed();
      stop = i < n;
      break;
    }
    case kCodingUnicode: {
      // Half a unit at the very end is a truncated character, which only the
      // step-by-step conversion marks.
      if (whole % 2 == 1 && n == whole - 1 && wholeSource[n] != 0) return false;
      Sink o(out, n, tables);
      if (!InternalFromUtf16(s, n, o, softLimit, i)) return false;
      o.Finish();
      failed = o.Failed();
      stop = i < n;
      break;
    }
    default:
      return false;
  }
  consumed = stop ? i : whole;
  return !failed;
}

std::size_t CCodeTables::ConvertPiece(std::string_view source, std::int32_t from, std::int32_t to,
                                      std::size_t softLimit, std::string& out) const {
  std::size_t consumed = 0;
  const std::size_t start = out.size();
  if (ConvertPieceDirectly(source, from, to, softLimit, consumed, out)) return consumed;
  out.resize(start);
  const std::string internal = ToInternalPiece(source, from, softLimit, consumed);
  out += ToExternal(internal, to);
  return consumed;
}

bool CCodeTables::ConvertPieceDirectly(std::string_view source, std::int32_t from, std::int32_t to,
                                       std::size_t softLimit, std::size_t& consumed,
                                       std::string& out) const {
  if (!loaded || from < 1 || from > 6) return false;
  SinkTables tables;
  tables.kjddToGbk = kjddToGbk_->data();
  if (to == kCodingUtf8 || to == kCodingUnicode) {
    const Utf8Index& index = Utf8Tables();
    tables.unitOfPair = index.unitOfPair.data();
    tables.utf8OfPair = index.utf8OfPair.data();
    tables.unitOfJis = index.unitOfJis.data();
    tables.utf8OfJis = index.utf8OfJis.data();
  }
  switch (to) {
    case kCodingEuc:
      return DecodePiece<Sized<JapaneseSink<true>>>(source, from, softLimit, consumed, out, tables);
    case kCodingShiftJis:
      return DecodePiece<Sized<JapaneseSink<false>>>(source, from, softLimit, consumed, out,
                                                     tables);
    case kCodingJis:
      return DecodePiece<Sized<JisSink>>(source, from, softLimit, consumed, out, tables);
    case kCodingUtf8:
      return DecodePiece<Sized<UnicodeSink<false>>>(source, from, softLimit, consumed, out, tables);
    case kCodingGbk:
      return DecodePiece<Sized<GbkSink>>(source, from, softLimit, consumed, out, tables);
    case kCodingUnicode:
      return DecodePiece<Sized<UnicodeSink<true>>>(source, from, softLimit, consumed, out, tables);
    default:
      return false;
  }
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
      if (!UnicodeFromInternal(source, out, false)) {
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
      if (!UnicodeFromInternal(source, out, true)) {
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
