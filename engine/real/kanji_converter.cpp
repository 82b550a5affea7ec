#include "engine/real/kanji_converter.h"

#include <opencc/opencc.h>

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
    if (toTraditional_.Convert(japanese, traditional) &&
        toSimplified_.Convert(traditional, simplified))
      result = simplified;
  }
  std::unique_lock lock(cacheMutex_);
  if (cache_.size() > 200000) cache_.clear();
  cache_.emplace(japanese, result);
  return result;
}

}  // namespace tavo_engine
