// The character-conversion engine through the engine interface, as the
// default libtavo_engine and as the swappable build under lib/engines/simple.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "coding/code_tables.h"
#include "platform/machine_settings.h"
#include "tavo/tavo_libraries.h"

// Units compare by their six integers (found by argument lookup: global).
bool operator==(const unit& a, const unit& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

namespace {

class SimpleEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", TAVO_TEST_DATA_DIR);
    theCodeTables.LoadCodeTables();
  }
  static void TearDownTestSuite() {
    theCodeTables.Unload();
    platform::ClearMachineSettingOverrides();
  }
  void SetUp() override { ASSERT_EQ(theCodeTables.loaded, 1); }

  static std::string Kjdd(const std::string& utf8) {
    return theCodeTables.ToInternal(utf8, kCodingUtf8);
  }
  static std::string Utf8(const std::string& kjdd) {
    return theCodeTables.ToExternal(kjdd, kCodingUtf8);
  }
  static std::string Translate(const std::string& kjdd, std::vector<unit>* units = nullptr,
                               std::int32_t size = 1024) {
    std::vector<char> block(static_cast<std::size_t>(size) + 1, '\x55');
    unit* list = nullptr;
    tavo_translate(kjdd.c_str(), block.data(), size, &list);
    EXPECT_EQ(block[size], '\x55') << "wrote past outputSize";
    EXPECT_NE(std::memchr(block.data(), 0, size), nullptr) << "no terminator";
    if (units != nullptr) {
      units->clear();
      for (const unit* u = list; u != nullptr && u->src_offset != -1; ++u) units->push_back(*u);
    }
    return std::string(block.data());
  }
};

TEST_F(SimpleEngineTest, TurnsKanjiIntoSimplifiedFormsAndKeepsTheRest) {
  const std::pair<const char*, const char*> cases[] = {
      {"駅へ行く", "驿へ行く"},
      {"語学の勉強", "语学の勉强"},
      {"図書館で働く", "图书馆で働く"},
      {"広い部屋", "广い部屋"},
      {"春の朝、駅前の小さな喫茶店。", "春の朝、驿前の小さな吃茶店。"},
      {"カタカナとひらがな", "カタカナとひらがな"},
      {"abc 123, ok", "abc 123, ok"},
      {"ＡＢＣ１２３", "ＡＢＣ１２３"},
      {"", ""},
  };
  for (const auto& [source, expected] : cases) {
    EXPECT_EQ(Utf8(Translate(Kjdd(source))), expected) << source;
  }
  // GBK codes already in the text stay as they are.
  EXPECT_EQ(Translate("\xD3\xEF"
                      "a"),
            "\xD3\xEF"
            "a");
}

TEST_F(SimpleEngineTest, GivesOneUnitPerStretch) {
  // "Go 東京へ、行く!" : Go | space | 东京 | へ | 、 | 行 | く | !
  std::vector<unit> units;
  std::string out = Translate(Kjdd("Go 東京へ、行く!"), &units);
  EXPECT_EQ(Utf8(out), "Go 东京へ、行く!");
  const std::vector<unit> expected = {
      {0, 2, 0, 2, 2, 0},  {2, 1, 2, 1, 3, 0},    {3, 4, 3, 4, 7, 0},    {7, 2, 7, 2, 9, 0},
      {9, 2, 9, 2, 11, 0}, {11, 2, 11, 2, 13, 0}, {13, 2, 13, 2, 15, 0}, {15, 1, 15, 1, 16, 0},
  };
  EXPECT_EQ(units, expected);

  Translate("", &units);
  EXPECT_TRUE(units.empty());  // a list holding only the terminator
}

TEST_F(SimpleEngineTest, OutputAlwaysFitsAndEndsOnACharacter) {
  const std::string source = Kjdd("駅駅a駅");  // 7 bytes
  struct Case {
    std::int32_t size;
    const char* expected;
    std::size_t units;
  };
  const Case cases[] = {
      {1, "", 0},     {2, "", 0},      {3, "驿", 1},    {4, "驿", 1},
      {5, "驿驿", 1}, {6, "驿驿a", 2}, {7, "驿驿a", 2}, {8, "驿驿a驿", 3},
  };
  for (const Case& c : cases) {
    std::vector<unit> units;
    EXPECT_EQ(Utf8(Translate(source, &units, c.size)), c.expected) << c.size;
    EXPECT_EQ(units.size(), c.units) << c.size;
  }
  // No room at all: nothing is written.
  char untouched = 'x';
  unit* list = nullptr;
  tavo_translate(source.c_str(), &untouched, 0, &list);
  EXPECT_EQ(untouched, 'x');
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->src_offset, -1);
}

TEST_F(SimpleEngineTest, LeadByteBeforeTheEndIsKept) {
  std::vector<unit> units;
  EXPECT_EQ(Translate("a\xB1", &units), "a\xB1");
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[1].src_offset, 1);
  EXPECT_EQ(units[1].src_length, 1);
}

TEST_F(SimpleEngineTest, ParagraphsKeepTheirLineBreaks) {
  std::string source = Kjdd("駅へ\r\n語学\r\n");
  std::vector<char> block(1024);
  tavo_translate_para(source.c_str(), block.data(), 1024);
  EXPECT_EQ(Utf8(block.data()), "驿へ\r\n语学\r\n");
  tavo_translate_para(source.c_str(), block.data(), 3);
  EXPECT_EQ(Utf8(block.data()), "驿");
}

TEST_F(SimpleEngineTest, ConcurrentCallsKeepTheirOwnResultsAndLists) {
  // Eight threads, as eight documents translating at once, while the
  // translation memory is switched on and off; each list is checked again
  // after many later calls of all threads.
  const std::vector<std::string> sentences = {Kjdd("駅へ行く"), Kjdd("語学の勉強"), Kjdd("図書館"),
                                              Kjdd("abc")};
  const std::vector<std::string> expected = {Kjdd("驿へ行く"), Kjdd("语学の勉强"), Kjdd("图书馆"),
                                             "abc"};
  std::atomic<int> failures{0};
  std::atomic<bool> running{true};
  std::thread toggler([&] {
    for (int i = 0; running; ++i) tavo_use_tm(i & 1);
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      struct Kept {
        unit* list;
        std::size_t sentence;
      };
      std::vector<Kept> kept;
      for (int i = 0; i < 60; ++i) {
        std::size_t k = (t + i) % sentences.size();
        char out[1024];
        unit* list = nullptr;
        tavo_translate(sentences[k].c_str(), out, sizeof out, &list);
        if (expected[k] != out || list == nullptr) ++failures;
        kept.push_back({list, k});
      }
      // 8 x 60 = 480 calls in all: every list is still valid.
      for (const Kept& k : kept) {
        int end = 0;
        for (const unit* u = k.list; u->src_offset != -1; ++u) end = u->src_offset + u->src_length;
        if (end != static_cast<int>(sentences[k.sentence].size())) ++failures;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  running = false;
  toggler.join();
  tavo_use_tm(0);
  EXPECT_EQ(failures, 0);
}

TEST_F(SimpleEngineTest, SwappedInThroughTheLibraryPathInsteadOfTheDefault) {
  // This test runs with lib/engines/simple first on LD_LIBRARY_PATH; the
  // default build of lib/ is another engine with the same interface.
  void* engine = dlopen(TAVO_DEFAULT_ENGINE_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(engine, nullptr) << dlerror();
  using Translate = int32_t (*)(const char*, char*, int32_t, unit**);
  auto translate = reinterpret_cast<Translate>(dlsym(engine, "tavo_translate"));
  ASSERT_NE(translate, nullptr);
  EXPECT_NE(dlsym(engine, "tavo_translate_para"), nullptr);
  EXPECT_NE(dlsym(engine, "tavo_use_tm"), nullptr);
  EXPECT_NE(translate, &tavo_translate);  // another copy of the interface
  std::string source = Kjdd("語学の勉強");
  char out[64];
  unit* list = nullptr;
  translate(source.c_str(), out, sizeof out, &list);
  EXPECT_NE(std::memchr(out, 0, sizeof out), nullptr);
  EXPECT_EQ(Utf8(this->Translate(source)), "语学の勉强");  // this one converts characters
  dlclose(engine);
}

}  // namespace
