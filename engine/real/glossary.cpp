#include "engine/real/glossary.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>

#include "engine/real/glossary_file.h"

namespace tavo_engine {

namespace {

// What tells one state of the file from another.
struct FileState {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec changed{};
  bool operator==(const FileState& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

FileState StateOf(const std::string& path) {
  FileState state;
  struct stat status;
  if (path.empty() || ::stat(path.c_str(), &status) != 0) return state;
  state.exists = true;
  state.device = status.st_dev;
  state.inode = status.st_ino;
  state.size = status.st_size;
  state.changed = status.st_mtim;
  return state;
}

std::shared_ptr<const GlossaryEntries> Load(const std::string& path) {
  auto entries = std::make_shared<GlossaryEntries>();
  tavo_glossary::GlossaryText text;
  std::string error;
  if (!tavo_glossary::ReadGlossaryFile(path, text, error)) {
    std::fprintf(stderr, "tavo engine: %s\n", error.c_str());
    return entries;
  }
  for (const tavo_glossary::GlossaryProblem& problem : text.problems)
    std::fprintf(stderr, "tavo engine: %s:%d: %s, line skipped\n", path.c_str(), problem.line,
                 problem.reason.c_str());
  const CLexicon& lexicon = CLexicon::Builtin();
  for (const tavo_glossary::GlossaryEntry& e : text.entries) {
    // The first line of a word counts, as in the lexicon.
    if (entries->count(e.source)) continue;
    LexiconEntry entry;
    if (const LexiconEntry* known = lexicon.Find(e.source)) entry = *known;
    entry.chinese = e.target;
    entries->emplace(e.source, std::move(entry));
  }
  return entries;
}

}  // namespace

std::shared_ptr<const GlossaryEntries> CurrentUserGlossary() {
  static std::mutex mutex;
  static std::string loadedPath;
  static FileState loadedState;
  static std::shared_ptr<const GlossaryEntries> current;

  const std::string path = tavo_glossary::UserGlossaryPath();
  const FileState state = StateOf(path);
  std::lock_guard lock(mutex);
  if (!current || path != loadedPath || !(state == loadedState)) {
    current = Load(path);
    loadedPath = path;
    loadedState = state;
  }
  return current;
}

}  // namespace tavo_engine
