/*
 * Keeps a glossary file and its entries in memory in step. Add, Change, Remove and Import each
 * hand Update a small function that edits a copy of the entries; Update takes the lock, reads the
 * file again if its stamp has moved, runs the function and passes the result to Write. entries_
 * takes the new list only once the file is written, and stamp_ is then taken anew, so the store's
 * own write does not count as a change from outside. Add and Change do not call EntryProblem, so
 * their caller has to; MergeEntries calls it itself.
 */
#include "lexora/glossary_store.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/file_lock.h"
#include "platform/user_data.h"

namespace lexora {

std::string EntryProblem(const GlossaryEntry& entry) {
  const auto blank = [](const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
  };
  if (blank(entry.source)) return "A Japanese word is needed.";
  if (blank(entry.target)) return "A Chinese translation is needed.";
  // The blank test above has to come first: it guarantees a character that is no space, so the
  // index cannot be npos. Leading spaces are skipped, so "  #x" is refused as well.
  if (entry.source[entry.source.find_first_not_of(' ')] == '#')
    return "A Japanese word may not start with \"#\".";
  // What the file gives back: a control character or bytes that are not
  // UTF-8 would make the line damaged.
  if (tavo_glossary::ParseGlossary(tavo_glossary::FormatGlossary({entry})).entries.size() != 1)
    return "The entry holds characters that the glossary cannot store.";
  return {};
}

ImportCount MergeEntries(std::vector<GlossaryEntry>& entries,
                         const std::vector<GlossaryEntry>& imported) {
  ImportCount count;
  for (const GlossaryEntry& entry : imported) {
    if (!EntryProblem(entry).empty()) continue;
    // Matches by word alone and takes the first hit. With A→1 in the glossary, importing A→2, A→2
    // and B→3 counts one replaced, one same and one added, since each import sees the result of
    // those before it.
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const GlossaryEntry& e) { return e.source == entry.source; });
    if (it == entries.end()) {
      entries.push_back(entry);
      ++count.added;
    } else if (*it == entry) {
      ++count.same;
    } else {
      *it = entry;
      ++count.replaced;
    }
  }
  return count;
}

bool CGlossaryStore::Load(std::vector<GlossaryProblem>& problems, std::string& error) {
  tavo_glossary::GlossaryText text;
  // Taken before the reading: if the file changes in between, the older stamp is kept and
  // ChangedOnDisk reports the change. A stamp taken afterwards would hide it.
  const platform::FileStamp stamp = platform::StampOf(path_);
  if (!tavo_glossary::ReadGlossaryFile(path_, text, error)) return false;
  stamp_ = stamp;
  entries_ = std::move(text.entries);
  problems = std::move(text.problems);
  damagedText_.clear();
  if (!problems.empty()) {
    std::ifstream file(path_, std::ios::binary);
    damagedText_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return true;
}

bool CGlossaryStore::Write(const std::vector<GlossaryEntry>& entries, std::string& error) {
  // The copy has to be made before the glossary is overwritten, because the new text holds only
  // the parsed entries. If the copy fails, the glossary stays untouched and damagedText_ is kept
  // for the next try.
  if (!damagedText_.empty()) {
    if (!platform::ReplaceFile(path_ + ".damaged", damagedText_, error)) return false;
    damagedText_.clear();
  }
  if (!tavo_glossary::WriteGlossaryFile(path_, entries, error)) return false;
  entries_ = entries;
  stamp_ = platform::StampOf(path_);
  return true;
}

template <typename Edit>
bool CGlossaryStore::Update(Edit change, std::string& error) {
  platform::FileLock lock(path_);
  if (!lock.Locked()) {
    error = lock.Error();
    return false;
  }
  if (ChangedOnDisk()) {
    // Another program wrote the file: the change goes to what it holds now.
    std::vector<GlossaryProblem> problems;
    // The problems are dropped here, but Load has also set damagedText_, so the Write below still
    // saves the damaged lines.
    if (!Load(problems, error)) return false;
  }
  std::vector<GlossaryEntry> entries = entries_;
  // False from the edit means there is nothing to write; that counts as success and leaves the
  // file alone.
  if (!change(entries)) return true;
  return Write(entries, error);
}

namespace {

std::ptrdiff_t IndexOf(const std::vector<GlossaryEntry>& entries, const GlossaryEntry& entry) {
  const auto it = std::find(entries.begin(), entries.end(), entry);
  return it == entries.end() ? -1 : it - entries.begin();
}

}  // namespace

bool CGlossaryStore::Add(const GlossaryEntry& entry, std::string& error) {
  return Update(
      [&](std::vector<GlossaryEntry>& entries) {
        entries.push_back(entry);
        return true;
      },
      error);
}

bool CGlossaryStore::Change(std::size_t index, const GlossaryEntry& entry, std::string& error) {
  if (index >= entries_.size()) {
    error = "no such entry";
    return false;
  }
  // A copy, not a reference: Update may load the file again, which replaces entries_ and can move
  // every index.
  const GlossaryEntry original = entries_[index];
  return Update(
      [&](std::vector<GlossaryEntry>& entries) {
        const std::ptrdiff_t at = IndexOf(entries, original);
        if (at < 0) {
          entries.push_back(entry);
        } else {
          entries[static_cast<std::size_t>(at)] = entry;
        }
        return true;
      },
      error);
}

bool CGlossaryStore::Remove(std::size_t index, std::string& error) {
  if (index >= entries_.size()) {
    error = "no such entry";
    return false;
  }
  const GlossaryEntry original = entries_[index];
  return Update(
      [&](std::vector<GlossaryEntry>& entries) {
        const std::ptrdiff_t at = IndexOf(entries, original);
        if (at < 0) return false;  // already gone
        entries.erase(entries.begin() + at);
        return true;
      },
      error);
}

bool CGlossaryStore::Import(const std::vector<GlossaryEntry>& imported, ImportCount& count,
                            std::string& error) {
  return Update(
      [&](std::vector<GlossaryEntry>& entries) {
        count = MergeEntries(entries, imported);
        return count.added != 0 || count.replaced != 0;
      },
      error);
}

}  // namespace lexora
