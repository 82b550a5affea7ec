#include "engine/real/kanji_converter.h"

#include <opencc/opencc.h>

#include <string_view>
#include <utility>

namespace tavo_engine {

COpenCC::COpenCC(const char* config) {
  opencc_t handle = opencc_open(config);
  // opencc_open reports failure as (opencc_t)-1.
  if (handle != reinterpret_cast<opencc_t>(-1)) handle_ = handle;
}

COpenCC::~COpenCC() {
  if (handle_) opencc_close(static_cast<opencc_t>(handle_));
}

bool COpenCC::Convert(const std::string& in, std::string& out) const {
  if (!handle_) return false;
  char* converted = opencc_convert_utf8(static_cast<opencc_t>(handle_), in.data(), in.size());
  if (!converted) return false;
  out = converted;
  opencc_convert_utf8_free(converted);
  return true;
}

CKanjiConverter::CKanjiConverter() : toTraditional_("jp2t.json"), toSimplified_("t2s.json") {}

namespace {

// Japanese kanji that OpenCC carries to a character Chinese does not use in
// their sense (予測 → 豫测, 駅 → 驿, 沈黙 → 沈默, 鉱 → 鑛) or leaves as a
// Japanese form (働, 値, 隣), or gives one sense everywhere (連 → 联 in
// 連続 as in 連合): each is replaced by the simplified character
// Chinese writes before the conversion, which leaves it as it is.
constexpr std::pair<std::string_view, std::string_view> kBeforeConversion[] = {
    {"予", "预"}, {"値", "值"}, {"働", "动"}, {"隣", "邻"}, {"砲", "炮"}, {"銃", "枪"},
    {"疎", "疏"}, {"緒", "绪"}, {"鉱", "矿"}, {"駅", "站"}, {"刈", "割"}, {"氷", "冰"},
    {"窓", "窗"}, {"駄", "驮"}, {"菓", "果"}, {"姉", "姐"}, {"兎", "兔"}, {"沈", "沉"},
    {"弁", "辩"}, {"連", "连"}, {"払", "付"}, {"戻", "返"},
};

std::string WithChineseCharacters(const std::string& japanese) {
  std::string out;
  out.reserve(japanese.size());
  for (std::size_t i = 0; i < japanese.size();) {
    std::string_view rest = std::string_view(japanese).substr(i);
    bool replaced = false;
    for (const auto& [from, to] : kBeforeConversion) {
      if (rest.substr(0, from.size()) == from) {
        out += to;
        i += from.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += japanese[i++];
  }
  return out;
}

}  // namespace

std::string CKanjiConverter::Simplify(const std::string& japanese) const {
  {
    std::shared_lock lock(cacheMutex_);
    auto it = cache_.find(japanese);
    if (it != cache_.end()) return it->second;
  }
  std::string result = japanese;
  if (toTraditional_.IsOpen() && toSimplified_.IsOpen()) {
    std::lock_guard lock(openccMutex_);
    std::string traditional, simplified;
    if (toTraditional_.Convert(WithChineseCharacters(japanese), traditional) &&
        toSimplified_.Convert(traditional, simplified))
      result = simplified;
  }
  std::unique_lock lock(cacheMutex_);
  if (cache_.size() > 200000) cache_.clear();
  cache_.emplace(japanese, result);
  return result;
}

}  // namespace tavo_engine
