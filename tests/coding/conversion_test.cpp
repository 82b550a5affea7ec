#include <gtest/gtest.h>

#include <string>

#include "coding/code_tables.h"
#include "platform/machine_settings.h"

namespace {

class ConversionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", TAVO_TEST_DATA_DIR);
    theCodeTables.LoadCodeTables();
  }
  static void TearDownTestSuite() {
    theCodeTables.Unload();
    platform::ClearMachineSettingOverrides();
  }
};

struct Case {
  std::int32_t coding;
  std::string external;
  std::string internal;
};

TEST_F(ConversionTest, KnownCharactersConvertBothWays) {
  ASSERT_EQ(theCodeTables.loaded, 1);
  const Case cases[] = {
      {kCodingEuc, "\xB0\xA1", "\xB1\x3A"},
      {kCodingShiftJis, "\x88\x9F", "\xB1\x3A"},
      {kCodingJis, "\x1B$B0!\x1B(B", "\xB1\x3A"},
      {kCodingEuc, "\xA5\xA2", "\xA5\x45"},
      {kCodingShiftJis, "\x83\x41", "\xA5\x45"},
      {kCodingShiftJis, "\x81\x5B", "\xA1\x43"},
      {kCodingShiftJis, "\x81\x40", "\xA1\x28"},
      {kCodingJis, "A\x1B$B0!;z\x1B(BB", "A\xB1\x3A\xBE\x32" "B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(theCodeTables.ToInternal(c.external, c.coding), c.internal) << c.coding;
    EXPECT_EQ(theCodeTables.ToExternal(c.internal, c.coding), c.external) << c.coding;
  }
}

}  // namespace
