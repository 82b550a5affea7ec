// libtavo_dic: the dictionary library. It maps the data tree's word
// dictionary once, on its first call, and answers each lookup with a list of
// word_node records that it owns until its next call.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "coding/code_tables.h"
#include "dic/dictionary_file.h"
#include "tavo/tavo_libraries.h"

namespace {

struct MappedDictionary {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  dic::DictionaryFile file;
  bool usable = false;
};

// Maps `path` read-only for the life of the process; an unreadable or
// inconsistent file leaves the dictionary empty.
void MapDictionary(MappedDictionary& dictionary, const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
    ::close(fd);
    return;
  }
  std::size_t size = static_cast<std::size_t>(status.st_size);
  void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (view == MAP_FAILED) return;
  dictionary.data = static_cast<const std::uint8_t*>(view);
  dictionary.size = size;
  dictionary.usable = dictionary.file.Open(dictionary.data, dictionary.size);
}

std::mutex lookupMutex;
std::once_flag mapOnce;
MappedDictionary theDictionary;
// The list handed out by the last lookup; replaced by the next one.
std::vector<word_node> lastList;

}  // namespace

extern "C" word_node* tavo_get_words_fixed_length(const char* kana) {
  if (kana == nullptr) return nullptr;
  // At most 50 bytes are a reading; a longer text, or one not ended within
  // 51 bytes, has no words. Nothing past the 51st byte is read.
  const std::size_t length = ::strnlen(kana, dic::kMaxReadingLength + 1);
  if (length == 0 || length > dic::kMaxReadingLength) return nullptr;
  std::string_view reading(kana, length);

  std::lock_guard lock(lookupMutex);
  std::call_once(mapOnce, [] {
    std::string directory = GetInstallPath();
    if (!directory.empty()) {
      MapDictionary(theDictionary, JoinPath(directory, dic::kDictionaryFileName));
    }
  });
  lastList.clear();
  if (!theDictionary.usable) return nullptr;
  std::int64_t entry = theDictionary.file.Find(reading);
  if (entry < 0) return nullptr;

  std::vector<std::string_view> words = theDictionary.file.Words(static_cast<std::size_t>(entry));
  lastList.assign(words.size(), word_node{});
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::memcpy(lastList[i].word, words[i].data(), words[i].size());  // the rest stays zero
    lastList[i].next = i + 1 < words.size() ? &lastList[i + 1] : nullptr;
  }
  return lastList.data();
}
