// gen_dictionary: turns Debian's SKK dictionary into the word dictionary of
// the data tree (see dictionary.md).
//
//   gen_dictionary DATA_DIR SKK-JISYO.L OUTPUT
//
// DATA_DIR holds the code tables, which convert the EUC-JP text to the
// internal code.
#include <cstdio>
#include <filesystem>
#include <string>

#include "coding/code_tables.h"
#include "data/dic/skk_source.h"
#include "platform/byte_stream.h"
#include "platform/machine_settings.h"

// Runs in strict order: load the code tables, read the SKK text, build the whole output in memory,
// then write it. Returns 2 for a wrong argument count, 1 for any later failure and 0 on success.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: gen_dictionary DATA_DIR SKK-JISYO OUTPUT\n");
    return 2;
  }
  // Has to come before LoadCodeTables, so that the tables are looked for in DATA_DIR.
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", argv[1]);
  theCodeTables.LoadCodeTables();
  if (theCodeTables.loaded != 1) {
    std::fprintf(stderr, "gen_dictionary: code tables not found in %s\n", argv[1]);
    return 1;
  }
  std::string text;
  if (!platform::ReadWholeFile(argv[2], text)) {
    std::fprintf(stderr, "gen_dictionary: cannot read %s\n", argv[2]);
    return 1;
  }
  dic::SkkStatistics statistics;
  // ReadSkkDictionary converts through theCodeTables, so Unload has to wait until it is done.
  std::string file = dic::BuildDictionaryFile(dic::ReadSkkDictionary(text, &statistics));
  theCodeTables.Unload();
  // Stops before anything is written, so an input without usable entries leaves an existing OUTPUT
  // as it was.
  if (statistics.entries == 0) {
    std::fprintf(stderr, "gen_dictionary: no okuri-nasi hiragana entries in %s\n", argv[2]);
    return 1;
  }

  // The data goes to a neighbouring name first and is renamed only after Write and Close both
  // succeed, so a failed write does not leave a truncated OUTPUT.
  const std::string temporary = std::string(argv[3]) + ".tmp";
  platform::FileSink sink(temporary);
  if (!sink.IsOpen() || !sink.Write(file) || !sink.Close()) {
    std::fprintf(stderr, "gen_dictionary: cannot write %s\n", temporary.c_str());
    return 1;
  }
  std::error_code error;
  std::filesystem::rename(temporary, argv[3], error);
  if (error) {
    std::fprintf(stderr, "gen_dictionary: cannot write %s: %s\n", argv[3], error.message().c_str());
    return 1;
  }
  std::printf("gen_dictionary: %zu readings kept, %zu skipped, %zu candidates dropped, %zu bytes\n",
              statistics.entries, statistics.skippedReadings, statistics.droppedWords, file.size());
  return 0;
}
