// The user's glossary reader on arbitrary bytes. Besides not crashing: every
// entry it keeps has a word and a translation, every damaged line is one of
// the input's lines, and writing the entries out and reading them again
// gives the same entries with no damaged line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/real/glossary_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tavo_glossary::GlossaryText parsed = tavo_glossary::ParseGlossary(text);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  for (const tavo_glossary::GlossaryProblem& p : parsed.problems)
    if (p.line < 1 || static_cast<std::size_t>(p.line) > lines) __builtin_trap();
  for (const tavo_glossary::GlossaryEntry& e : parsed.entries)
    if (e.source.empty() || e.target.empty()) __builtin_trap();
  const tavo_glossary::GlossaryText again =
      tavo_glossary::ParseGlossary(tavo_glossary::FormatGlossary(parsed.entries));
  if (!again.problems.empty() || again.entries != parsed.entries) __builtin_trap();
  return 0;
}
