#include "document/tavo_doc.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "coding/code_tables.h"
#include "coding/coding_detect.h"
#include "coding/coding_settings.h"
#include "document/file_set_names.h"
#include "document/translate_settings.h"
#include "platform/byte_stream.h"
#include "platform/message_box.h"
#include "platform/replacing_file.h"
#include "platform/worker_thread.h"

namespace {

// True when `companion` names the main file itself (the same path, or an
// existing file that is the same file).
bool IsMainFile(const std::string& companion, const std::string& mainPath) {
  if (companion == mainPath) return true;
  std::error_code error;
  return std::filesystem::equivalent(companion, mainPath, error) && !error;
}

bool Exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

// Finishes a store of the set of main file `path` that was interrupted
// between its renames, so that its files are all of one store.
platform::InterruptedCommit CompleteInterruptedStore(const std::string& path) {
  std::vector<std::string> files{path};
  for (std::int32_t direction : {kJapaneseToChinese, kChineseToJapanese}) {
    for (const FileSetNames& names :
         {DeriveFileSetNames(path, direction), DeriveLegacyFileSetNames(path, direction)}) {
      files.push_back(names.target);
      files.push_back(names.map);
    }
  }
  return platform::CompleteInterruptedCommit(path, files);
}

constexpr std::string_view kInterruptedStoreMessage =
    "The last save of this document was interrupted and could not be completed, so its "
    "files may be of different saves. The alignment map was not read; save the document "
    "to write all its files again.";

constexpr std::string_view kNotTextSaveQuestion =
    "This document was opened from a file that is not a text file. Saving "
    "writes the text shown over that file, and what the editor could not show "
    "is lost. Save over it anyway?";

}  // namespace

CTavoDoc::CTavoDoc() = default;

void CTavoDoc::SetBilingual(std::int32_t on) {
  bilingual = on ? 1 : 0;
  buffers[0].bilingual = bilingual;
  buffers[1].bilingual = bilingual;
}

std::int32_t CTavoDoc::MainFileCoding() const {
  return mainCoding_ >= 0 ? mainCoding_ : fileCoding;
}

bool CTavoDoc::LoadFileSet(const std::string& path, std::int32_t coding) {
  if (!LoadSourceFile(path, coding)) return false;
  LoadCompanions(true);
  return true;
}

void CTavoDoc::LoadSourceRecords() {
  LoadCompanions(false);
}

bool CTavoDoc::LoadSourceFile(const std::string& path, std::int32_t coding) {
  loadError_ = 0;
  loadDeclined_ = false;
  companions_.reset();
  FileSetNames names = DeriveFileSetNames(path, translateDirection);
  // A store that a kill cut short between its renames is finished first:
  // the text is then never read beside a map of another store.
  const bool pairRecords = CompleteInterruptedStore(path) != platform::InterruptedCommit::kFailed;
  platform::FileSource main(path);
  if (!main.IsOpen()) {
    loadError_ = main.Error();
    return false;
  }
  const std::int32_t setting = fileCoding;
  if (coding == kCodingDetect) coding = DetectFileCoding(path, fileCoding);
  const bool chosen = coding >= kCodingKjdd && coding < kCodingCount;
  if (chosen) fileCoding = coding;
  const bool read = buffers[0].ReadText(main, 1);
  if (chosen) {
    mainCoding_ = fileCoding;  // a byte order mark may have told better
    fileCoding = setting;
  }
  if (!read) {
    loadDeclined_ = buffers[0].LastRead().declined;
    loadError_ = main.Failed() ? EIO : 0;
    return false;
  }
  storedPath_ = path;
  openedNotText_ = buffers[0].LastRead().notText;

  // A set stored under the older naming rule still finds its companions.
  if (!Exists(names.target)) {
    FileSetNames legacy = DeriveLegacyFileSetNames(path, translateDirection);
    if (legacy.target != names.target && Exists(legacy.target)) names = std::move(legacy);
  }
  companions_ = PendingCompanions{path, std::move(names), pairRecords};
  return true;
}

void CTavoDoc::LoadCompanions(bool target) {
  if (!companions_) return;
  const PendingCompanions pending = std::move(*companions_);
  companions_.reset();
  const std::string& path = pending.path;
  const FileSetNames& names = pending.names;
  if (IsMainFile(names.target, path)) return;
  // Companions are regular files opened without blocking: a FIFO or a
  // device in their place counts as missing.
  platform::FileSource file(names.target);
  if (!file.IsOpen()) return;  // no target: buffer 1 stays one empty line, no records
  // The records count only beside a target that reads whole, also when the
  // target text itself is not wanted.
  CTextBuffer unwanted;
  unwanted.SetUndoHistory(false);
  CTextBuffer& into = target ? buffers[1] : unwanted;
  if (!into.ReadText(file, 0)) {
    // A target that cannot be read whole counts as missing: an empty target
    // pane and no records, rather than a part of the text with records.
    into.ClearAll();
    into.ClearUndoHistory();
    into.modified = 0;
    return;
  }

  if (IsMainFile(names.map, path)) return;
  if (!pending.pairRecords) {
    platform::ShowMessageBox(kInterruptedStoreMessage);
    return;
  }
  platform::FileSource map(names.map);
  if (map.IsOpen()) {
    // One stream: buffer 1's groups follow buffer 0's. The groups are read
    // a record at a time, from large pieces of the file.
    platform::BufferedSource groups(map);
    buffers[0].ReadMap(groups);
    if (target) buffers[1].ReadMap(groups);
  }
  if (!target) {
    // Both files are to be replaced by the run's store, which then need not
    // wait for their pages to be freed: a thread of its own frees them while
    // the run goes on.
    pageDropper_ = std::make_unique<platform::WorkerThread>();
    pageDropper_->Post([target = names.target, map = names.map] {
      platform::DropCachedPages(target);
      platform::DropCachedPages(map);
    });
  }
}

bool CTavoDoc::TargetHoldsText() const {
  return buffers[1].LineCount() > 1 || buffers[1].LineText(0)[0] != 0;
}

bool CTavoDoc::WriteFiles(const std::string& mainPath, const std::string* mainFile, bool target,
                          bool map) {
  const FileSetNames names = DeriveFileSetNames(mainPath, translateDirection);
  // A companion named like the main file is never written: the target text
  // must not go over the source.
  target = target && !IsMainFile(names.target, mainPath);
  map = map && !IsMainFile(names.map, mainPath);
  // An interrupted store is finished before its temporary files could be
  // taken for leftovers.
  CompleteInterruptedStore(mainPath);
  if (mainFile != nullptr) platform::RemoveStaleTemporaries(*mainFile);
  if (target) platform::RemoveStaleTemporaries(names.target);
  if (map) platform::RemoveStaleTemporaries(names.map);

  std::vector<std::unique_ptr<platform::ReplacingFileSink>> sinks;
  bool written = true;
  auto open = [&](const std::string& file) -> platform::ReplacingFileSink& {
    sinks.push_back(std::make_unique<platform::ReplacingFileSink>(file));
    return *sinks.back();
  };
  if (mainFile != nullptr) {
    platform::ReplacingFileSink& sink = open(*mainFile);
    // The main file goes back in the coding it was read in.
    const std::int32_t setting = fileCoding;
    if (mainCoding_ >= 0) fileCoding = mainCoding_;
    written = sink.IsOpen() && buffers[0].WriteText(sink, 1) && written;
    fileCoding = setting;
  }
  if (target) {
    platform::ReplacingFileSink& sink = open(names.target);
    written = sink.IsOpen() && buffers[1].WriteText(sink, 0) && written;
  }
  if (map) {
    platform::ReplacingFileSink& sink = open(names.map);
    written = sink.IsOpen() && buffers[0].WriteMap(sink) && written;
    written = sink.IsOpen() && buffers[1].WriteMap(sink) && written;
  }
  std::vector<platform::ReplacingFileSink*> all;
  for (auto& sink : sinks) all.push_back(sink.get());
  pageDropper_.reset();  // done with the old files' pages before they are replaced
  // Every file is complete on disk before the first one replaces its old
  // file; a failure anywhere replaces none of them.
  if (written && platform::CommitTogether(all, mainPath)) return true;

  storeError_.clear();
  for (auto& sink : sinks) {
    if (sink->Error() == 0) continue;
    storeError_ = "cannot write '" + sink->Target() + "': " + std::strerror(sink->Error());
    break;
  }
  if (storeError_.empty()) storeError_ = "cannot write the document's files";
  // A rename that failed after another succeeded is the only case in which
  // a file changed.
  bool anyReplaced = false;
  for (auto& sink : sinks) anyReplaced = anyReplaced || sink->Replaced();
  storeError_ += anyReplaced ? "" : "; no file was changed";
  return false;
}

bool CTavoDoc::StoreCompanions(const std::string& path) {
  storeError_.clear();
  const FileSetNames names = DeriveFileSetNames(path, translateDirection);
  if (IsMainFile(names.target, path) || IsMainFile(names.map, path)) {
    storeError_ = "cannot write '" + names.target + "' and '" + names.map +
                  "': one of them is the main file; no file was changed";
    return false;
  }
  return WriteFiles(path, nullptr, true, true);
}

bool CTavoDoc::StoreFileSet(const std::string& path) {
  storeError_.clear();
  const bool sameFile = !storedPath_.empty() && IsMainFile(path, storedPath_);
  // A file that was not text when it was opened is written over only when
  // the user says so again.
  if (openedNotText_ && sameFile &&
      platform::AskMessageBox(kNotTextSaveQuestion, "Tavo", platform::MessageButtons::kYesNo) !=
          platform::MessageAnswer::kYes) {
    return false;
  }
  // The main file always receives buffer 0, also when only the target pane
  // is stored, so that the source is never lost. Under a new name the
  // companions that the document holds go with it, so that the new set is
  // whole; under the same name a store with bilingual 0 leaves the old
  // companions, which keep the target.
  bool target = bilingual == 1 || activePane_ == 1;
  bool map = bilingual == 1;
  if (!sameFile && TargetHoldsText()) target = map = true;
  if (!WriteFiles(path, &path, target, map)) return false;
  openedNotText_ = false;  // the file under this name now holds the text
  storedPath_ = path;
  SetModifiedFlag(0);
  return true;
}

int CTavoDoc::CountPages(int row, int height) {
  const int pages = printPages_.CountPages(buffers[0], buffers[1], bilingual, row, height);
  linesPerPage = printPages_.LinesPerPage();
  return pages;
}

void CTavoDoc::PrintPage(platform::Surface* surface, int row, int page) const {
  printPages_.PrintPage(surface, row, page);
}
