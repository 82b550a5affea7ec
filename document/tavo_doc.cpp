#include "document/tavo_doc.h"

#include <filesystem>

#include "document/file_set_names.h"
#include "document/replacing_file_sink.h"
#include "document/translate_settings.h"
#include "platform/byte_stream.h"

namespace {

// True when `companion` names the main file itself (the same path, or an
// existing file that is the same file).
bool IsMainFile(const std::string& companion, const std::string& mainPath) {
  if (companion == mainPath) return true;
  std::error_code error;
  return std::filesystem::equivalent(companion, mainPath, error) && !error;
}

bool WriteTextFile(CTextBuffer& buffer, const std::string& path, int convert) {
  ReplacingFileSink sink(path);
  if (!sink.IsOpen()) return false;
  bool written = buffer.WriteText(sink, convert);
  return sink.Commit() && written;
}

}  // namespace

CTavoDoc::CTavoDoc() = default;

void CTavoDoc::SetBilingual(std::int32_t on) {
  bilingual = on ? 1 : 0;
  buffers[0].bilingual = bilingual;
  buffers[1].bilingual = bilingual;
}

bool CTavoDoc::LoadFileSet(const std::string& path) {
  const FileSetNames names = DeriveFileSetNames(path, translateDirection);
  platform::FileSource main(path);
  if (!main.IsOpen() || !buffers[0].ReadText(main, 1)) return false;

  if (IsMainFile(names.target, path)) return true;
  platform::FileSource target(names.target);
  if (!target.IsOpen()) return true;  // no target: buffer 1 stays one empty line, no records
  if (!buffers[1].ReadText(target, 0)) {
    // A target that cannot be read whole counts as missing: an empty target
    // pane and no records, rather than a part of the text with records.
    buffers[1].ClearAll();
    return true;
  }

  if (IsMainFile(names.map, path)) return true;
  platform::FileSource map(names.map);
  if (map.IsOpen()) {
    // One stream: buffer 1's groups follow buffer 0's.
    buffers[0].ReadMap(map);
    buffers[1].ReadMap(map);
  }
  return true;
}

bool CTavoDoc::StoreCompanions(const std::string& path) {
  const FileSetNames names = DeriveFileSetNames(path, translateDirection);
  if (IsMainFile(names.target, path)) return false;
  if (!WriteTextFile(buffers[1], names.target, 0)) return false;  // the map stays as it was

  if (IsMainFile(names.map, path)) return false;
  ReplacingFileSink map(names.map);
  if (!map.IsOpen()) return false;
  bool written = buffers[0].WriteMap(map);
  written = buffers[1].WriteMap(map) && written;
  return map.Commit() && written;
}

bool CTavoDoc::StoreFileSet(const std::string& path) {
  // The main file always receives buffer 0, also when only the target pane
  // is stored, so that the source is never lost.
  if (!WriteTextFile(buffers[0], path, 1)) return false;
  if (bilingual == 1) {
    StoreCompanions(path);  // companions that cannot be written are not reported
  } else if (activePane_ == 1) {
    const FileSetNames names = DeriveFileSetNames(path, translateDirection);
    if (!IsMainFile(names.target, path)) WriteTextFile(buffers[1], names.target, 0);
  }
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
