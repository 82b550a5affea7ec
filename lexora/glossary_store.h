// The user's glossary as the dictionary manager edits it: the entries in
// file order, changed one at a time and written back whole after each
// change. Core code: no Qt.
#pragma once

#include <string>
#include <vector>

#include "engine/real/glossary_file.h"
#include "platform/user_data.h"

namespace lexora {

using tavo_glossary::GlossaryEntry;
using tavo_glossary::GlossaryProblem;

// Why `entry` cannot be stored, or "" when it can: a word and a translation
// are needed, and a word may not start with "#" (the file's comment mark).
std::string EntryProblem(const GlossaryEntry& entry);

struct ImportCount {
  int added = 0;     // words the glossary did not have
  int replaced = 0;  // words whose translation, reading or note the import changed
  int same = 0;      // entries the glossary already had as they are
};

// Merges `imported` into `entries`: a word already there takes the
// imported translation, reading and note in its place; a new word goes at
// the end. Entries that EntryProblem refuses are left out.
ImportCount MergeEntries(std::vector<GlossaryEntry>& entries,
                         const std::vector<GlossaryEntry>& imported);

class CGlossaryStore {
 public:
  // The store of the file at `path` (UserGlossaryPath() for the user's).
  explicit CGlossaryStore(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  const std::vector<GlossaryEntry>& Entries() const { return entries_; }

  // Reads the file. Its damaged lines are in `problems`; they are not lost:
  // before the first write after such a reading the file is copied whole to
  // Path() + ".damaged". False with `error` set when it cannot be read.
  bool Load(std::vector<GlossaryProblem>& problems, std::string& error);

  // Whether the file is no longer as this store last read or wrote it
  // (another program, or another lexora, changed it).
  bool ChangedOnDisk() const { return platform::StampOf(path_) != stamp_; }

  // Each change writes the file at once, holding the file's lock (FileLock)
  // from reading to writing: when another program changed the file since
  // this store read it, the change is made to what the file holds now, so
  // that both programs' entries stay. Change and Remove find their entry
  // again by its content; a changed entry that is gone is added. On failure
  // the store keeps the entries it had before the change (read again when
  // the file had changed) and returns false with `error` set.
  bool Add(const GlossaryEntry& entry, std::string& error);
  bool Change(std::size_t index, const GlossaryEntry& entry, std::string& error);
  bool Remove(std::size_t index, std::string& error);
  bool Import(const std::vector<GlossaryEntry>& imported, ImportCount& count, std::string& error);

 private:
  // Under the lock: reads the file again when it changed, lets `change`
  // make the new entries from the current ones, and writes them.
  template <typename Edit>
  bool Update(Edit change, std::string& error);
  bool Write(const std::vector<GlossaryEntry>& entries, std::string& error);

  std::string path_;
  std::vector<GlossaryEntry> entries_;
  std::string damagedText_;    // the file as read, while it had damaged lines
  platform::FileStamp stamp_;  // the file as last read or written
};

}  // namespace lexora
