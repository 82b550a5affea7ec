// Several documents translate at once: 24 threads call the engine together
// while the translation-memory switch is flipped, and every call must give
// the translation that a lone call gives, with its own unit list.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/engine_test_support.h"

namespace {

TEST(EngineThreads, TwentyFourThreadsGiveTheSameTranslations) {
  const char* japanese[] = {
      "私は毎日日本語を勉強しています。",
      "ファイルが存在しない場合はエラーになります。",
      "この関数は値を返さない。",
      "友達に会う",
      "",
      "ls コマンドはディレクトリの内容を表示する。",
  };
  // No translation memory of the user's may answer these sentences.
  setenv("XDG_DATA_HOME", "/nonexistent/tavo-engine-test", 1);
  setenv("TAVO_MACHINE_SETTINGS", "/nonexistent/tavo-engine-test.ini", 1);
  std::vector<std::string> sources, expected;
  for (const char* j : japanese) {
    sources.push_back(engine_test::Internal(j));
    expected.push_back(engine_test::Translate(sources.back()).text);
  }
  std::atomic<bool> stop{false};
  std::thread toggler([&] {
    for (int i = 0; !stop.load(); ++i) tavo_use_tm(i % 2);
  });
  std::atomic<int> wrong{0}, calls{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 24; ++t) {
    workers.emplace_back([&, t] {
      for (int k = 0; k < 40; ++k) {
        std::size_t which = (t + k) % sources.size();
        std::vector<char> out(1024);
        unit* units = nullptr;
        if ((t + k) % 5 == 0) {
          tavo_translate_para(sources[which].c_str(), out.data(), 1024);
        } else {
          tavo_translate(sources[which].c_str(), out.data(), 1024, &units);
          if (!units) ++wrong;
        }
        if (std::string(out.data()) != expected[which]) ++wrong;
        // The list belongs to this call: its stretches lie inside this text.
        for (unit* u = units; u && u->src_offset != -1; ++u)
          if (u->src_offset + u->src_length > static_cast<int>(sources[which].size()) ||
              u->dst_offset + u->dst_length > static_cast<int>(expected[which].size()))
            ++wrong;
        ++calls;
      }
    });
  }
  for (std::thread& w : workers) w.join();
  stop = true;
  toggler.join();
  tavo_use_tm(0);
  EXPECT_EQ(calls.load(), 24 * 40);
  EXPECT_EQ(wrong.load(), 0);
  unsetenv("XDG_DATA_HOME");
  unsetenv("TAVO_MACHINE_SETTINGS");
}

}  // namespace
