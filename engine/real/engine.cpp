// The C interface of libtavo_engine: tavo_translate, tavo_translate_para and
// tavo_use_tm.
//
// Every call of tavo_translate gets a unit list of its own. Several documents
// translate at once, so a list must outlive the calls of other documents: the
// last kUnitListsKept lists stay alive, in a ring guarded by a mutex.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "coding/jis_index.h"
#include "engine/real/kjdd_codec.h"
#include "engine/real/translation_memory.h"
#include "engine/real/translator.h"
#include "platform/machine_settings.h"
#include "platform/user_data.h"
#include "tavo/tavo_libraries.h"

namespace tavo_engine {

namespace {

constexpr std::size_t kUnitListsKept = 1024;
// A line of the target buffer holds at most 255 records.
constexpr std::size_t kMaxUnits = 255;

class CUnitLists {
 public:
  unit* Keep(std::vector<unit> list) {
    auto owned = std::make_unique<unit[]>(list.size() + 1);
    std::copy(list.begin(), list.end(), owned.get());
    owned[list.size()] = unit{-1, 0, 0, 0, 0, 0};
    unit* result = owned.get();
    std::unique_ptr<unit[]> old;
    {
      std::lock_guard lock(mutex_);
      old = std::move(ring_[next_]);
      ring_[next_] = std::move(owned);
      next_ = (next_ + 1) % kUnitListsKept;
    }
    return result;  // `old` is freed outside the lock
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<unit[]> ring_[kUnitListsKept];
  std::size_t next_ = 0;
};

CUnitLists& TheUnitLists() {
  // Destroyed when the library is unloaded or the process ends.
  static CUnitLists lists;
  return lists;
}

std::atomic<bool> useTm{false};
std::atomic<unsigned> tmGeneration{0};  // raised when the switch goes on: read the files again

class CMemoryStore {
 public:
  std::shared_ptr<const CTranslationMemory> Current() {
    unsigned want = tmGeneration.load();
    // The files are read again when any of them changed (the translator
    // added pairs to the memory while the program runs).
    const std::vector<std::string> dirs = Directories();
    std::string stamp = Stamp(dirs);
    std::lock_guard lock(mutex_);
    if (!memory_ || loaded_ != want || stamp != stamp_) {
      auto fresh = std::make_shared<CTranslationMemory>();
      for (const std::string& dir : dirs) fresh->ReadDirectory(dir);
      memory_ = std::move(fresh);
      loaded_ = want;
      stamp_ = std::move(stamp);
    }
    return memory_;
  }

 private:
  // Name, size and modification time of every memory file.
  static std::string Stamp(const std::vector<std::string>& dirs) {
    std::string stamp;
    std::error_code ec;
    for (const std::string& dir : dirs) {
      for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end;
           it.increment(ec)) {
        if (it->path().extension() != ".tmx") continue;
        const auto size = it->file_size(ec);
        const auto time = it->last_write_time(ec).time_since_epoch().count();
        stamp += it->path().string() + '\n' + std::to_string(size) + ' ' + std::to_string(time);
      }
    }
    return stamp;
  }

  static std::vector<std::string> Directories() {
    std::vector<std::string> dirs;
    platform::SettingValue install =
        platform::ReadMachineSetting(platform::kSettingsKey, "InstallPath");
    if (install.status == platform::SettingStatus::kFound && !install.value.empty())
      dirs.push_back(install.value + "/tm");
    if (const std::string user = platform::UserDataDirectory(); !user.empty())
      dirs.push_back(user + "/tm");
    return dirs;  // the user's pairs, read last, win
  }

  std::mutex mutex_;
  std::shared_ptr<const CTranslationMemory> memory_;
  unsigned loaded_ = 0;
  std::string stamp_;
};

CMemoryStore& TheMemory() {
  static CMemoryStore store;
  return store;
}

// Length of the longest prefix of `text` of at most `limit` bytes that ends
// on a character boundary of the internal code.
std::size_t FitCharacters(const std::string& text, std::size_t limit) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t len = static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
    if (i + len > limit || i + len > text.size()) break;
    i += len;
  }
  return i;
}

// One sentence: into `out` (internal code), units appended.
void TranslateSentence(std::string_view source, std::string& out, std::vector<unit>& units) {
  DecodedText text = Decode(source);
  if (useTm.load(std::memory_order_relaxed)) {
    std::shared_ptr<const CTranslationMemory> memory = TheMemory().Current();
    if (const std::string* hit = memory->Find(text.utf8)) {
      std::string encoded;
      if (Encode(*hit, encoded) && !encoded.empty()) {
        int used = text.internalOffset.back();
        units.push_back(
            unit{0, used, static_cast<int>(out.size()), static_cast<int>(encoded.size()), 0, 0});
        out += encoded;
        return;
      }
    }
  }
  CTranslator::Instance().Translate(source.substr(0, text.internalOffset.back()), text, out, units);
}

struct Segment {
  std::size_t begin, end;
  bool lineBreak;  // CR LF, LF or CR, kept as it is
};

// Cuts text at line breaks and after the ends of sentences: 。．！？ (their
// Japanese and GBK codes) with the closing brackets that follow them, and
// . ! ? before a space or the end.
std::vector<Segment> SplitText(std::string_view src) {
  auto jis = [](int row, int cell) { return JisPairCode((row - 1) * 94 + (cell - 1)); };
  const std::uint16_t ends[] = {jis(1, 3), jis(1, 5), jis(1, 9), jis(1, 10),
                                0xA1A3,    0xA3A1,    0xA3BF,    0xA3AE};
  // ） 」 』 】 ” and their GBK codes
  const std::uint16_t closers[] = {jis(1, 43), jis(1, 55), jis(1, 57), jis(1, 59), jis(1, 41),
                                   0xA1B1,     0xA1B9,     0xA3A9,     0xA1BB};
  auto in = [](std::uint16_t code, const auto& set) {
    for (std::uint16_t c : set)
      if (c == code) return true;
    return false;
  };
  auto pairAt = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(src[at]) << 8 |
                                      static_cast<unsigned char>(src[at + 1]));
  };
  std::vector<Segment> segments;
  std::size_t i = 0, start = 0;
  auto cut = [&](std::size_t end) {
    if (end > start) segments.push_back({start, end, false});
    start = end;
  };
  while (i < src.size()) {
    auto c = static_cast<unsigned char>(src[i]);
    if (c == '\r' || c == '\n') {
      cut(i);
      std::size_t len = (c == '\r' && i + 1 < src.size() && src[i + 1] == '\n') ? 2 : 1;
      segments.push_back({i, i + len, true});
      i += len;
      start = i;
      continue;
    }
    if (c >= 0x80) {
      if (i + 1 >= src.size()) break;  // a lone lead byte: no character
      std::uint16_t code = pairAt(i);
      i += 2;
      if (in(code, ends)) {
        while (i + 1 < src.size() && static_cast<unsigned char>(src[i]) >= 0x80 &&
               in(pairAt(i), closers))
          i += 2;
        cut(i);
      }
      continue;
    }
    ++i;
    if ((c == '.' || c == '!' || c == '?') && (i == src.size() || src[i] == ' ')) cut(i);
  }
  cut(i);
  return segments;
}

// Text of one or more sentences: each sentence translated on its own, line
// breaks kept; units with offsets in the whole text.
void TranslateText(std::string_view src, std::string& out, std::vector<unit>& units) {
  for (const Segment& s : SplitText(src)) {
    if (s.lineBreak) {
      out.append(src.substr(s.begin, s.end - s.begin));
      continue;
    }
    // "Done. Next." keeps the space between its sentences.
    if (src[s.begin] == ' ' && !out.empty() && static_cast<unsigned char>(out.back()) < 0x80 &&
        out.back() != ' ' && out.back() != '\n' && out.back() != '\r')
      out += ' ';
    std::size_t first = units.size();
    TranslateSentence(src.substr(s.begin, s.end - s.begin), out, units);
    for (std::size_t k = first; k < units.size(); ++k)
      units[k].src_offset += static_cast<int32_t>(s.begin);
  }
}

// Writes `text` into output (outputSize bytes) zero-terminated, cut at a
// character boundary; returns the bytes written before the terminator.
std::size_t WriteOutput(const std::string& text, char* output, std::int32_t outputSize) {
  if (!output || outputSize <= 0) return 0;
  std::size_t n = FitCharacters(text, static_cast<std::size_t>(outputSize) - 1);
  std::memcpy(output, text.data(), n);
  output[n] = '\0';
  return n;
}

}  // namespace

}  // namespace tavo_engine

using namespace tavo_engine;

extern "C" {

__attribute__((visibility("default"))) int32_t tavo_translate(const char* source, char* output,
                                                              int32_t outputSize,
                                                              struct unit** units) {
  std::string_view src = source ? std::string_view(source) : std::string_view();
  std::string out;
  std::vector<unit> list;
  try {
    TranslateText(src, out, list);
  } catch (...) {
    out.assign(src.data(), src.size());
    list.clear();
  }
  std::size_t written = WriteOutput(out, output, outputSize);
  // Units that do not fit the written text are cut or dropped.
  std::vector<unit> kept;
  for (unit u : list) {
    if (kept.size() == kMaxUnits) break;
    auto clip = [&](int32_t& off, int32_t& len) {
      if (off >= static_cast<int32_t>(written))
        off = len = 0;
      else if (off + len > static_cast<int32_t>(written))
        len = static_cast<int32_t>(written) - off;
    };
    clip(u.dst_offset, u.dst_length);
    clip(u.dst2_offset, u.dst2_length);
    if (u.dst_length == 0 && u.dst2_length == 0) continue;
    if (u.dst_length == 0) {
      u.dst_offset = u.dst2_offset, u.dst_length = u.dst2_length;
      u.dst2_offset = u.dst2_length = 0;
    }
    kept.push_back(u);
  }
  if (units) *units = TheUnitLists().Keep(std::move(kept));
  return static_cast<int32_t>(written);
}

__attribute__((visibility("default"))) int32_t tavo_translate_para(const char* source, char* output,
                                                                   int32_t outputSize) {
  std::string_view src = source ? std::string_view(source) : std::string_view();
  std::string out;
  std::vector<unit> ignored;
  TranslateText(src, out, ignored);
  return static_cast<int32_t>(WriteOutput(out, output, outputSize));
}

__attribute__((visibility("default"))) void tavo_use_tm(uint8_t on) {
  if (on && !useTm.load()) tmGeneration.fetch_add(1);
  useTm.store(on != 0);
}

}  // extern "C"
