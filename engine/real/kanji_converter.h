// Kanji of Japanese words to simplified Chinese through OpenCC: Japanese
// shinjitai to traditional (jp2t.json), then traditional to simplified
// (t2s.json). Results are cached.
#pragma once

#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace tavo_engine {

// One OpenCC converter, closed with its owner; empty when its configuration
// cannot be opened.
class COpenCC {
 public:
  explicit COpenCC(const char* config);
  ~COpenCC();
  COpenCC(const COpenCC&) = delete;
  COpenCC& operator=(const COpenCC&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }
  // The converted text; false when the converter is not open or fails.
  bool Convert(const std::string& in, std::string& out) const;

 private:
  void* handle_ = nullptr;
};

class CKanjiConverter {
 public:
  CKanjiConverter();

  // `japanese` with its kanji in simplified forms; unchanged without OpenCC.
  // Safe to call from several threads at once.
  std::string Simplify(const std::string& japanese) const;

 private:
  COpenCC toTraditional_, toSimplified_;
  mutable std::mutex openccMutex_;
  mutable std::shared_mutex cacheMutex_;
  mutable std::unordered_map<std::string, std::string> cache_;
};

}  // namespace tavo_engine
