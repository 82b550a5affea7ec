#include "tools/common/tool_support.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <iterator>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TAVO_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define TAVO_LEAK_CHECKER 1
#endif
#endif
#ifdef TAVO_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

#include "coding/code_tables.h"
#include "coding/coding_detect.h"
#include "coding/coding_names.h"
#include "platform/byte_stream.h"
#include "platform/machine_settings.h"
#include "platform/replacing_file.h"

namespace tools {

void UseDataDirectory(const std::string& directory) {
  // Trailing slashes go, but a lone "/" stays: "/opt/x//" becomes "/opt/x".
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
  // Only ASCII capitals change, whatever the locale: 'D' (68) becomes 'd' (100). The copy serves
  // the "detect" test alone; ParseCodingName gets the name as typed.
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (lower == "detect") return kCodingDetect;
  return ParseCodingName(name);
}

void ReportDetectedCoding(const char* program, const std::string& input, std::int32_t coding) {
  // The precision bounds the name by its size, so it needs no terminating NUL.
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
    contents.clear();
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      // A signal that interrupts the read is no error: the read is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      // Tested before appending, so `contents` never outgrows the limit; exactly kMaxInputBytes
      // still passes. On failure it keeps the bytes read so far.
      if (contents.size() + static_cast<std::size_t>(n) > kMaxInputBytes) {
        errno = EFBIG;
        return false;
      }
      contents.append(chunk, static_cast<std::size_t>(n));
    }
  }
  return platform::ReadWholeFile(path, contents, kMaxInputBytes);
}

int GuardedMain(const char* program, int (*body)(int, char**), int argc, char** argv) {
  try {
    const int status = body(argc, argv);
    // What the tool printed must have reached its standard output.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
      std::fprintf(stderr, "%s: cannot write standard output: %s\n", program, std::strerror(errno));
      // A failure status from the body is kept; only a 0 becomes 1.
      return status == 0 ? 1 : status;
    }
    return status;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", program);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program, error.what());
  } catch (...) {
    std::fprintf(stderr, "%s: unexpected failure\n", program);
  }
  return 1;
}

void EndProcessNow(const char* program, int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program, std::strerror(errno));
    if (status == 0) status = 1;
  }
  theCodeTables.Unload();
#ifdef TAVO_LEAK_CHECKER
  __lsan_do_leak_check();
#endif
  std::fflush(stderr);
  std::_Exit(status);
}

bool WriteOutput(const std::string& path, const std::string& data) {
  if (path.empty() || path == "-") {
    bool ok = std::fwrite(data.data(), 1, data.size(), stdout) == data.size();
    // The flush comes first in the test, so it runs even after a short write.
    return std::fflush(stdout) == 0 && ok;
  }
  return platform::ReplaceFileContents(path, data);
}

}  // namespace tools
