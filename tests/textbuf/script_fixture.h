// Runs tavo-keys command scripts on a buffer in tests.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/textbuf/buffer_fixture.h"
#include "tools/tavo-keys/key_script.h"

namespace textbuf_test {

// Runs `script` (commands one a line) on `buffer` with `surface`; returns
// what the commands printed, without the final state.
inline std::string RunScript(CTextBuffer& buffer, platform::Surface* surface,
                             const std::string& script) {
  std::string printed;
  keys::ScriptRunner runner(buffer, surface, [&](std::string_view s) { printed.append(s); });
  std::istringstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    std::string error;
    EXPECT_EQ(runner.RunLine(line, error), keys::ScriptRunner::Result::kOk)
        << line << ": " << error;
  }
  return printed;
}

// Internal-code text from the escaped notation of the scripts.
inline std::string Bytes(const std::string& escaped) {
  std::string out, error;
  EXPECT_TRUE(keys::Unescape(escaped, out, error)) << error;
  return out;
}

}  // namespace textbuf_test
