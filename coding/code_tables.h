// The internal code and the code tables.
//
// All text inside the system is held in the internal code KJDD, as
// zero-terminated byte strings: a byte below 0x80 is an ASCII character; a
// byte of 0x80 or above is the lead byte L of a double-byte character whose
// next byte is its trail byte T.
//  - T below 0x80: a Japanese character of JIS X 0208. Row r, cell c (1..94)
//    has n = (r - 1) * 94 + (c - 1), L = 0xA1 + n / 87, T = 0x28 + n % 87.
//    E.g. the ideographic space (1, 1) is A1 28; ア (5, 2) is A5 45; 亜 (16, 1)
//    is B1 3A; (88, 87), n = 8264, is FF 7E, the last code of the region.
//  - T of 0x80 or above: a GBK code, kept as it is.
//
// Two code tables, shared between processes, say which GBK codes stand for
// which internal codes: entry i of the GBK table is the GBK code of entry i of
// the KJDD table. A third table maps Shift JIS half-width katakana to their
// full-width Shift JIS codes.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "coding/jis_index.h"
#include "platform/shared_memory.h"

// Coding ids, the same in every caller and in the settings.
enum CodingId : std::int32_t {
  kCodingKjdd = 0,  // the internal code; no conversion
  kCodingEuc = 1,   // EUC-JP
  kCodingShiftJis = 2,
  kCodingJis = 3,  // ISO-2022-JP style
  kCodingUtf8 = 4,
  kCodingGbk = 5,      // code page 936
  kCodingUnicode = 6,  // UTF-16 little-endian
};

inline constexpr int kCodingCount = 7;

inline constexpr bool InJapaneseRegion(std::uint8_t lead, std::uint8_t trail) {
  return lead >= 0xA1 && trail >= 0x28 && trail <= 0x7E;
}
inline constexpr int kJapaneseRegionSize = 8265;  // n = 0 .. 8264

// The internal code of 〓 (the geta mark, row 2 cell 14): what a character
// that the codings cannot express turns into, so that it stays visible.
inline constexpr std::uint8_t kGetaLead = 0xA2;
inline constexpr std::uint8_t kGetaTrail = 0x3C;

// Returns the installation directory from the machine settings, read afresh
// on every call. A missing settings key shows the message box "1111", a
// missing InstallPath value "2222"; the result is then empty.
std::string GetInstallPath();

// The byte offset of the first zero unit of UTF-16 `bytes` (units at even
// offsets), or the size rounded down to whole units when there is none.
std::size_t ZeroUnitOffset(std::string_view bytes);

// directory + "/" + name. An empty directory gives "/" + name.
std::string JoinPath(std::string_view directory, std::string_view name);

class CCodeTables {
 public:
  CCodeTables() = default;
  ~CCodeTables() { Unload(); }
  CCodeTables(const CCodeTables&) = delete;
  CCodeTables& operator=(const CCodeTables&) = delete;

  // 1 when all three tables are available; 0 while loading and when loading
  // stopped at a missing table.
  std::int32_t loaded = 0;
  const std::uint8_t* gbkCodes = nullptr;       // the GBK table's bytes, then a zero byte
  const std::uint8_t* kjddCodes = nullptr;      // the KJDD table's bytes, then a zero byte
  const std::uint8_t* halfKanaCodes = nullptr;  // parsed: key, 0, two value bytes; ...; 0
  platform::SharedMemory gbkMapping;
  platform::SharedMemory kjddMapping;
  platform::SharedMemory halfKanaMapping;

  // Maps `fileName` of the installation directory as the shared table
  // `mappingName`. Returns -1 when the table is not available, 0 when an
  // existing mapping holds it already, or the file's size when a new,
  // zero-filled mapping of that size + 1 was made for the caller to fill.
  static std::int64_t MapSharedFile(platform::SharedMemory& mapping, const std::uint8_t*& view,
                                    const char* fileName, const char* mappingName);

  // Maps the three tables (reading them from the installation directory when
  // no other process holds them) and builds this process's lookup index.
  // Called once at process start. Each table is checked before it is used or
  // shared: a damaged table file is refused (`loaded` stays 0 and `problem`
  // says why); a damaged or unusable object of another process is done
  // without, and the files are read instead. No wait is longer than
  // platform::SharedMemory::kLongestWait.
  void LoadCodeTables();
  // Why the last LoadCodeTables left `loaded` at 0 ("" once loaded), e.g.
  // "qv_code_gbk.txt has an odd length (25381 bytes)".
  std::string problem;
  // True when a table file was there but is no table (`problem` says how);
  // false when one is missing.
  bool damaged = false;
  // Unmaps the three tables; the last holder removes them.
  void Unload();

  // The internal-code form of `source` in `coding`. The source ends at its
  // first zero byte (for kCodingUnicode: its first zero unit, as UTF-16LE
  // bytes) or at the end of the view; the result has no terminator.
  std::string ToInternal(std::string_view source, std::int32_t coding) const;
  // ToInternal of a leading piece of `source`, for converting long texts in
  // pieces: once `softLimit` source bytes are passed, the piece ends after the
  // next line feed that stands as a character of its own (outside a JIS run).
  // `consumed` is the piece's length in source bytes: all of `source` when
  // the text ends within the piece (at its end or its first zero). ToInternal of the
  // pieces, joined, is ToInternal of the whole; and because a piece ends with
  // a line feed, so is ToExternal.
  std::string ToInternalPiece(std::string_view source, std::int32_t coding, std::size_t softLimit,
                              std::size_t& consumed) const;
  // The external form of internal-code `source` in `coding` (UTF-16LE bytes
  // for kCodingUnicode), ending as above.
  std::string ToExternal(std::string_view source, std::int32_t coding) const;
  // Converts a leading piece of `source` from coding `from` into coding `to`,
  // appended to `out`, and returns the piece's length in source bytes: the
  // piece and the bytes of ToExternal(ToInternalPiece(source, from,
  // softLimit, consumed), to), made in one pass from the source to the
  // target wherever the two codings allow it.
  std::size_t ConvertPiece(std::string_view source, std::int32_t from, std::int32_t to,
                           std::size_t softLimit, std::string& out) const;

  // 1 when every double-byte character at byte offsets from, from + 2, ... to
  // of `text` is a kana or the prolonged sound mark; an empty range gives 1.
  static int IsKana(const std::uint8_t* text, int from, int to);

 private:
  struct HalfKanaEntry {
    std::string key;
    std::uint8_t value[2];
  };

  enum class LoadResult { kLoaded, kRefused, kSharedUnusable };
  // MapTable's result for a file far larger than any table.
  static constexpr std::int64_t kTooLarge = -2;
  void NoteMissing(std::int64_t result, const char* file);
  // One load, sharing the tables with other processes or not.
  LoadResult LoadTables(bool share);
  // MapSharedFile, or with `share` false private memory for this process.
  static std::int64_t MapTable(platform::SharedMemory& mapping, const std::uint8_t*& view,
                               const char* fileName, const char* mappingName, bool share,
                               std::chrono::steady_clock::time_point deadline, bool& existing);

  void BuildIndex();
  void ClearIndex();
  std::size_t EndOfText(std::string_view source, std::int32_t coding) const;

  // The decoders of the external codings write to a sink: the internal code
  // (ToInternalPiece), or straight the external form of what they decode
  // (ConvertPiece). A Sink is made on `out` for at most `largest` bytes of
  // internal code and given `tables`.
  //
  // DecodePiece decodes a leading piece of `source` as ToInternalPiece
  // delimits it; false when the piece needs the conversion step by step or
  // the sink cannot write what it was given (`out` then holds an incomplete
  // result). DecodeText does it without looking ahead, for a source whose
  // text ends at `end` (EndOfText).
  template <class Sink>
  bool DecodePiece(std::string_view source, std::int32_t coding, std::size_t softLimit,
                   std::size_t& consumed, std::string& out,
                   const typename Sink::Tables& tables) const;
  template <class Sink>
  bool DecodeText(std::string_view source, std::size_t end, std::int32_t coding,
                  std::size_t softLimit, std::size_t& consumed, std::string& out,
                  const typename Sink::Tables& tables) const;
  // GBK bytes into `o`; returns the source bytes consumed.
  template <class Sink>
  std::size_t InternalFromGbk(const std::uint8_t* s, std::size_t n, Sink& o,
                              std::size_t limit) const;
  // One-pass forms of the UTF-8 and UTF-16LE (an even number of bytes)
  // decoders; false when the text needs the conversion step by step.
  template <class Sink>
  bool InternalFromUtf8(const std::uint8_t* s, std::size_t n, Sink& o, std::size_t limit,
                        std::size_t& consumed) const;
  template <class Sink>
  bool InternalFromUtf16(const std::uint8_t* s, std::size_t n, Sink& o, std::size_t limit,
                         std::size_t& consumed) const;
  // ConvertPiece in one pass; false when it takes the two steps.
  bool ConvertPieceDirectly(std::string_view source, std::int32_t from, std::int32_t to,
                            std::size_t softLimit, std::size_t& consumed, std::string& out) const;

  void GbkFromInternal(std::string_view text, std::string& out) const;
  // One-pass forms of the conversions from the internal code to UTF-8
  // (`wide` false) and UTF-16LE (`wide` true); false when the text needs the
  // conversion step by step (the result is then incomplete).
  bool UnicodeFromInternal(std::string_view text, std::string& out, bool wide) const;

  // Index of the two tables by code; 0 = not listed. First entry wins, so a
  // lookup gives what a scan of the tables from their start gives.
  std::unique_ptr<std::array<std::uint16_t, 65536>> gbkToKjdd_;
  std::unique_ptr<std::array<std::uint16_t, 65536>> kjddToGbk_;
  // What the UTF-8 conversions look up, made on their first use: the UTF-16
  // unit of every internal pair (kStars: no GBK code, so "**"; 0: a pair whose
  // GBK form is irregular) and the internal code of every BMP unit ('?': GBK
  // lacks it; 0: irregular, the euro sign, the half-width sound marks).
  // The UTF-8 form of each pair's unit is kept too, packed as in PackUtf8,
  // and both again for the pairs of the Japanese region by their JIS index.
  struct Utf8Index {
    std::array<char16_t, 65536> unitOfPair;
    std::array<std::uint16_t, 65536> codeOfUnit;
    std::array<std::uint32_t, 65536> utf8OfPair;
    std::array<char16_t, kJapaneseRegionSize> unitOfJis;
    std::array<std::uint32_t, kJapaneseRegionSize> utf8OfJis;
  };
  static constexpr char16_t kStars = 0xFFFF;
  const Utf8Index& Utf8Tables() const;
  mutable std::mutex utf8Mutex_;
  mutable std::atomic<const Utf8Index*> utf8Index_{nullptr};
  // Half-width kana entries by the first byte of their key, in file order.
  std::array<std::vector<HalfKanaEntry>, 256> halfKana_;
};

// The process-wide code tables: constructed empty, loaded at the start of
// the program before anything else of the system, unloaded after everything.
extern CCodeTables theCodeTables;
