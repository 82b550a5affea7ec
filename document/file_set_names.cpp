/*
 * Cuts the main path at its last slash, shortens the title by one of two rules and joins
 * directory, stem and suffix again. It works on the text alone and never looks at the disk.
 */
#include "document/file_set_names.h"

namespace {

enum class Cut { kLastExtension, kFirstDot };

FileSetNames Derive(std::string_view mainPath, std::int32_t direction, Cut cut) {
  const std::size_t slash = mainPath.rfind('/');
  const std::string_view directory =
      slash == std::string_view::npos ? std::string_view() : mainPath.substr(0, slash + 1);
  std::string_view title = slash == std::string_view::npos ? mainPath : mainPath.substr(slash + 1);
  if (cut == Cut::kFirstDot) {
    // Without a dot, find gives npos and the whole title stays; ".hidden.jpn" leaves an empty
    // stem.
    title = title.substr(0, title.find('.'));
  } else if (const std::size_t dot = title.rfind('.'); dot != std::string_view::npos && dot > 0) {
    title = title.substr(0, dot);
  }
  std::string stem = std::string(directory) + std::string(title);
  return {stem + (direction == 1 ? ".jpn" : ".chn"), stem + ".map"};
}

}  // namespace

FileSetNames DeriveFileSetNames(std::string_view mainPath, std::int32_t direction) {
  return Derive(mainPath, direction, Cut::kLastExtension);
}

FileSetNames DeriveLegacyFileSetNames(std::string_view mainPath, std::int32_t direction) {
  return Derive(mainPath, direction, Cut::kFirstDot);
}
