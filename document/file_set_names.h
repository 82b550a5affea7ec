// The names of a document's file set, derived from the main file's path.
//
// The directory is the path up to and including its last "/" (empty without
// one). The base name is the file's title (its name without the directory)
// without its last extension: the title cut before its last ".", unless that
// dot is the title's first character (".hidden" has no extension). The
// target file is directory + base + ".chn" for Japanese→Chinese and ".jpn"
// for Chinese→Japanese; the map file directory + base + ".map".
//   "/work/news.jpn", direction 0: "/work/news.chn", "/work/news.map"
//   "ch1.old.jpn": "ch1.old.chn", "ch1.old.map" (never ch1.jpn's companions)
//   ".hidden.jpn": ".hidden.chn", ".hidden.map"
//
// Sets stored before this rule took the base name cut before the first dot
// ("a.b.jpn": "a.chn", "a.map"). They still load: when the set's own target
// file does not exist, loading looks for the companions under that older
// name (DeriveLegacyFileSetNames); every store writes the names above.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct FileSetNames {
  std::string target;
  std::string map;
};

FileSetNames DeriveFileSetNames(std::string_view mainPath, std::int32_t direction);
// The companions under the older rule: the title cut before its first dot.
FileSetNames DeriveLegacyFileSetNames(std::string_view mainPath, std::int32_t direction);
