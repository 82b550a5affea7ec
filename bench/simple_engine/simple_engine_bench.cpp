// The character-conversion engine against OpenCC, the library its table is
// made from, on the same Japanese text in one run: every line of the input
// through tavo_translate (internal code) and through OpenCC's jp2t and t2s
// conversions (UTF-8), which give the same characters. Prints the best of
// five wall-clock times of each and the ratio engine/OpenCC.
//
//   simple_engine_bench [--data DIR] [--engine LIBRARY] TEXT.utf8
//
// LIBRARY is the engine to measure, loaded with dlopen; by default the
// character-conversion engine of the build tree (lib/engines/simple).
#include <dlfcn.h>
#include <opencc/opencc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "coding/code_tables.h"
#include "platform/byte_stream.h"
#include "platform/machine_settings.h"
#include "tavo/tavo_libraries.h"

namespace {

template <typename F>
double BestOfFive(F&& run) {
  double best = 1e30;
  for (int i = 0; i < 5; ++i) {
    auto start = std::chrono::steady_clock::now();
    run();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  std::string enginePath = TAVO_SIMPLE_ENGINE;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--engine" && i + 1 < argc) {
      enginePath = argv[++i];
    } else if (arg == "--data" && i + 1 < argc) {
      platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", argv[++i]);
    } else {
      input = arg;
    }
  }
  std::string text;
  if (input.empty() || !platform::ReadWholeFile(input, text)) {
    std::fprintf(stderr, "usage: simple_engine_bench [--data DIR] [--engine LIBRARY] TEXT.utf8\n");
    return 2;
  }
  void* library = dlopen(enginePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  using Translate = int32_t (*)(const char*, char*, int32_t, unit**);
  auto translate =
      library != nullptr ? reinterpret_cast<Translate>(dlsym(library, "tavo_translate")) : nullptr;
  if (translate == nullptr) {
    std::fprintf(stderr, "simple_engine_bench: cannot load %s\n", enginePath.c_str());
    return 1;
  }
  theCodeTables.LoadCodeTables();
  if (theCodeTables.loaded != 1) {
    std::fprintf(stderr, "simple_engine_bench: code tables not found (use --data DIR)\n");
    return 1;
  }
  // Lines of at most 1000 bytes of internal code, and the same lines in UTF-8.
  std::vector<std::string> internal;
  std::vector<std::string> utf8;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = theCodeTables.ToInternal(text.substr(start, end - start), kCodingUtf8);
    start = end + 1;
    if (line.empty() || line.size() > 1000) continue;
    utf8.push_back(theCodeTables.ToExternal(line, kCodingUtf8));
    internal.push_back(std::move(line));
  }
  std::size_t bytes = 0;
  for (const std::string& line : utf8) bytes += line.size();

  opencc_t toTraditional = opencc_open("jp2t.json");
  opencc_t toSimplified = opencc_open("t2s.json");
  if (toTraditional == reinterpret_cast<opencc_t>(-1) ||
      toSimplified == reinterpret_cast<opencc_t>(-1)) {
    std::fprintf(stderr, "simple_engine_bench: OpenCC configurations jp2t/t2s not found\n");
    return 1;
  }

  std::vector<char> output(4096);
  std::size_t sink = 0;
  const double engine = BestOfFive([&] {
    for (const std::string& line : internal) {
      unit* units = nullptr;
      sink += translate(line.c_str(), output.data(), static_cast<int32_t>(output.size()), &units);
    }
  });
  const double opencc = BestOfFive([&] {
    for (const std::string& line : utf8) {
      char* traditional = opencc_convert_utf8(toTraditional, line.c_str(), line.size());
      char* simplified = opencc_convert_utf8(toSimplified, traditional, std::string::npos);
      sink += simplified[0];
      opencc_convert_utf8_free(simplified);
      opencc_convert_utf8_free(traditional);
    }
  });
  std::printf("corpus: %zu lines, %zu bytes of UTF-8\n", internal.size(), bytes);
  std::printf("%-28s %10s %10s %8s\n", "", "engine s", "OpenCC s", "ratio");
  std::printf("%-28s %10.4f %10.4f %8.3f\n", "kanji to simplified, by line", engine, opencc,
              engine / opencc);
  opencc_close(toTraditional);
  opencc_close(toSimplified);
  theCodeTables.Unload();
  return sink == 0x7FFFFFFF ? 3 : 0;
}
