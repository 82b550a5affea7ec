#include "document/file_set_names.h"

FileSetNames DeriveFileSetNames(std::string_view mainPath, std::int32_t direction) {
  const std::size_t slash = mainPath.rfind('/');
  const std::string_view directory =
      slash == std::string_view::npos ? std::string_view() : mainPath.substr(0, slash + 1);
  std::string_view title = slash == std::string_view::npos ? mainPath : mainPath.substr(slash + 1);
  title = title.substr(0, title.find('.'));
  std::string stem = std::string(directory) + std::string(title);
  return {stem + (direction == 1 ? ".jpn" : ".chn"), stem + ".map"};
}
