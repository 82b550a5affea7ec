// Takes arbitrary bytes as a result string of the system input method: the
// first byte picks the keyboard language, the rest are UTF-16 units. What is
// delivered must be the string's bytes, one WM_USER each, never a zero, and
// with a Chinese keyboard language exactly its GBK form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "coding/code_tables.h"
#include "fuzz/common/data_dir.h"
#include "fuzz/input/fuzz_input_method.h"
#include "platform/code_page.h"

using namespace fuzz_input;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseBuildDataDirectory();
  theCodeTables.LoadCodeTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  CInputMethod* ime = InputMethod();
  ime->keyboardLanguage = data[0] & 1;
  std::u16string text;
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  }
  const std::string bytes = ime->ResultStringBytes(text);
  ime->PostResultString(text);
  Check(poster.deliveries.size() == bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    Check(bytes[i] != 0);
    Check(poster.deliveries[i].kind == RecordingPoster::Kind::kUser);
    Check(poster.deliveries[i].value == static_cast<std::uint8_t>(bytes[i]));
  }
  if (ime->keyboardLanguage == 0) {
    const std::string gbk = platform::Utf16ToGbk(text);
    Check(bytes == gbk.substr(0, gbk.find('\0')));
  }
  return 0;
}
