// Code page 936 and UTF-8/UTF-16 conversions with the defaults of the code
// page layer.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePage, GbkWithTheDefaultsOfCodePage936) {
  EXPECT_EQ(platform::GbkToUtf16("\xB0\xA1"), u"啊");
  EXPECT_EQ(platform::GbkToUtf16("\x80"), u"€");  // a single byte in 936
  EXPECT_EQ(platform::Utf16ToGbk(u"€啊A"),
            "\x80\xB0\xA1"
            "A");
  EXPECT_EQ(platform::Utf16ToGbk(u"\U0001F600"), "?");  // one "?" for a surrogate pair
  EXPECT_EQ(platform::GbkToUtf16("\x81\x0A"), u"?\n");  // a lead without a trail
  EXPECT_EQ(platform::GbkToUtf16("\xFF"
                                 "A"),
            u"?A");
  EXPECT_EQ(platform::GbkToUtf16(std::string("A\0B", 3)), std::u16string(u"A\0B", 3));
}

TEST(CodePage, HalfWidthKatakanaBecomeFullWidthWithTheirSoundMarks) {
  struct Case {
    std::u16string half;
    std::u16string full;
  };
  const Case cases[] = {
      {u"ｶﾀｶﾅ", u"カタカナ"},
      {u"ｶﾞｷﾞﾂﾞﾄﾞ", u"ガギヅド"},
      {u"ﾊﾞﾋﾟﾌﾍﾟﾎﾞ", u"バピフペボ"},
      {u"ｳﾞ", u"ヴ"},
      {u"ｱﾞ", u"ア゛"},  // a kana that takes no mark keeps it beside
      {u"ｻﾟ", u"サ゜"},
      {u"ﾞﾟ", u"゛゜"},  // marks on their own
      {u"｡｢｣､･ｰ", u"。「」、・ー"},
      {u"ﾝﾞ", u"ン゛"},
      {u"Aｱ啊", u"Aア啊"},  // other text stays
      {u"ｶ\U0001F600ﾞｶ", u"カ\U0001F600゛カ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::FoldHalfWidthKana(c.half), c.full);
    // GBK folds on the way: the same bytes as of the folded text.
    EXPECT_EQ(platform::Utf16ToGbk(c.half), platform::Utf16ToGbk(c.full));
  }
  // GBK gets the full-width codes, one character at a time too.
  EXPECT_EQ(platform::Utf16ToGbk(u"ｶﾞｱ"), platform::Utf16ToGbk(u"ガア"));
  EXPECT_EQ(platform::UnicodeToGbkCode(u'ｱ'), platform::UnicodeToGbkCode(u'ア'));
  EXPECT_NE(platform::UnicodeToGbkCode(u'ｱ'), 0);
}

TEST(CodePage, JisSymbolsThatGbkLacksHaveCodesOfTheirOwn) {
  const auto symbols = platform::JisExtensionCharacters();
  ASSERT_EQ(symbols.size(), 29u);
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const auto code = static_cast<std::uint16_t>(platform::kJisExtensionFirstCode + i);
    EXPECT_EQ(platform::UnicodeToGbkCode(symbols[i]), code);
    EXPECT_EQ(platform::GbkCodeToUnicode(code), symbols[i]);
  }
  EXPECT_EQ(platform::Utf16ToGbk(u"〜"), "\xAA\xA3");  // the wave dash is the third
}

TEST(CodePage, Utf8MalformedSequencesBecomeReplacementCharacters) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"A\xE3\x81\x82", u"Aあ"},     {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xC0\x80", u"\uFFFD\uFFFD"},  // overlong
      {"\xE3\x81", u"\uFFFD"},        // cut short
      {"\xED\xA0\x80", u"\uFFFD"},    // a surrogate
      {"\xE3(", u"\uFFFD("},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
  EXPECT_EQ(platform::Utf16ToUtf8(u"\U0001F600あ"), "\xF0\x9F\x98\x80\xE3\x81\x82");
  EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
}

}  // namespace
