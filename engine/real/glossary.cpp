/*
 * Keeps one table built from the user's glossary file and hands it out as a shared pointer to
 * const. Each request compares the file's path and stamp with those of the last load and builds a
 * new table when either differs. Tables handed out earlier stay whole, because a reload swaps the
 * pointer and never edits a table.
 */
#include "engine/real/glossary.h"

#include <cstdio>
#include <mutex>

#include "engine/real/glossary_file.h"
#include "platform/user_data.h"

namespace tavo_engine {

namespace {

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
    // The known entry is copied first and only its Chinese replaced below; a word the lexicon
    // lacks keeps a default entry.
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
  static platform::FileStamp loadedState;
  static std::shared_ptr<const GlossaryEntries> current;

  const std::string path = tavo_glossary::UserGlossaryPath();
  // Taken before the file is read: a change in between leaves an older stamp behind, so the next
  // call loads again.
  const platform::FileStamp state = platform::StampOf(path);
  std::lock_guard lock(mutex);
  if (!current || path != loadedPath || !(state == loadedState)) {
    current = Load(path);
    loadedPath = path;
    loadedState = state;
  }
  return current;
}

}  // namespace tavo_engine
