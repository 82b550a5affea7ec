// The names of a document's file set, derived from the main file's path.
//
// The directory is the path up to and including its last "/" (empty without
// one); the base name is the file's title (its name without the directory)
// cut before its first "." (the whole title without a dot). The target file is
// directory + base + ".chn" for Japanese→Chinese and ".jpn" for
// Chinese→Japanese; the map file directory + base + ".map".
//   "/work/news.jpn", direction 0: "/work/news.chn", "/work/news.map"
//   "a.b.jpn": "a.chn", "a.map"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct FileSetNames {
  std::string target;
  std::string map;
};

FileSetNames DeriveFileSetNames(std::string_view mainPath, std::int32_t direction);
