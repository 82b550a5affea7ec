#include "tools/common/tool_support.h"

#include <cstdio>
#include <iostream>
#include <iterator>

#include "coding/code_tables.h"
#include "coding/coding_detect.h"
#include "coding/coding_names.h"
#include "platform/byte_stream.h"
#include "platform/machine_settings.h"
#include "platform/replacing_file.h"

namespace tools {

void UseDataDirectory(const std::string& directory) {
  std::string dir = directory;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", dir);
}

bool LoadCodeTablesOrComplain(const char* program) {
  theCodeTables.LoadCodeTables();
  if (theCodeTables.loaded == 1) return true;
  ComplainAboutCodeTables(program);
  return false;
}

std::optional<std::int32_t> ParseCodingChoice(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (lower == "detect") return kCodingDetect;
  return ParseCodingName(name);
}

void ReportDetectedCoding(const char* program, const std::string& input, std::int32_t coding) {
  std::fprintf(stderr, "%s: '%s' read as %.*s (detected)\n", program,
               input.empty() ? "-" : input.c_str(), static_cast<int>(CodingName(coding).size()),
               CodingName(coding).data());
}

void ComplainAboutCodeTables(const char* program) {
  if (theCodeTables.damaged) {
    std::fprintf(stderr, "%s: code tables in '%s' are damaged: %s (use --data DIR)\n", program,
                 GetInstallPath().c_str(), theCodeTables.problem.c_str());
  } else {
    std::fprintf(stderr, "%s: code tables not found in '%s' (use --data DIR)\n", program,
                 GetInstallPath().c_str());
  }
}

bool ReadInput(const std::string& path, std::string& contents) {
  if (path.empty() || path == "-") {
    contents.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  return platform::ReadWholeFile(path, contents);
}

bool WriteOutput(const std::string& path, const std::string& data) {
  if (path.empty() || path == "-") {
    bool ok = std::fwrite(data.data(), 1, data.size(), stdout) == data.size();
    return std::fflush(stdout) == 0 && ok;
  }
  return platform::ReplaceFileContents(path, data);
}

}  // namespace tools
