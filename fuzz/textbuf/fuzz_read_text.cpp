// Reads arbitrary bytes as a text file in every coding. The first byte picks
// the coding (low 3 bits, 7 = the internal code read with convert 0); the
// rest is the file. The buffer must hold its invariants and write back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "coding/code_tables.h"
#include "coding/coding_settings.h"
#include "fuzz/common/data_dir.h"
#include "platform/byte_stream.h"
#include "platform/message_box.h"
#include "tests/textbuf/invariants.h"
#include "textbuf/text_buffer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseBuildDataDirectory();
  theCodeTables.LoadCodeTables();
  platform::SetMessageBoxHook([](std::string_view, std::string_view) {});
  // A file that is not text is read too, as after the user's Yes.
  platform::SetQuestionHook([](std::string_view, std::string_view, platform::MessageButtons) {
    return platform::MessageAnswer::kYes;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int pick = data[0] & 7;
  const int convert = pick == 7 ? 0 : 1;
  fileCoding = pick == 7 ? 0 : pick;
  std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  platform::MemorySource source(file);
  CTextBuffer buffer;
  buffer.ReadText(source, convert);
  if (!textbuf_test::CheckInvariants(buffer).empty()) __builtin_trap();
  if (buffer.caretLine != 0 || buffer.caretColumn != 0) __builtin_trap();
  platform::MemorySink sink;
  buffer.WriteText(sink, convert);
  // Text read with convert 0 is written back as it was read, line by line.
  if (convert == 0) {
    CTextBuffer again;
    platform::MemorySource back(sink.Data());
    again.ReadText(back, 0);
    if (again.LineCount() != buffer.LineCount()) __builtin_trap();
  }
  return 0;
}
