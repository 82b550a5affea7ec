// The Japanese character sets by name: "?" for what a set lacks, U+FFFD for
// bytes that do not follow it, and nothing dropped on the way.
#include "platform/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EncodeCase {
  const char* charset;
  std::u16string text;
  std::string bytes;
};

TEST(Charset, EncodesWithAQuestionMarkForWhatTheSetLacks) {
  const EncodeCase cases[] = {
      {"CP932", u"\\~ｱ亜", "\\~\xB1\x88\x9F"},
      {"CP932", u"a啊b", "a?b"},
      {"CP932", u"\U0001F600!", "?!"},  // one "?" for a surrogate pair
      {"EUC-JP", u"亜A",
       "\xB0\xA1"
       "A"},
      // The run of Japanese is closed before the "?" and at the end.
      {"ISO-2022-JP", u"亜啊亜", "\x1B$B0!\x1B(B?\x1B$B0!\x1B(B"},
  };
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(platform::EncodeCharset(c.text, c.charset), c.bytes) << c.charset;
  }
}

TEST(Charset, DecodesBadBytesAsReplacementCharacters) {
  const EncodeCase cases[] = {
      {"CP932", u"\\~ｱ亜", "\\~\xB1\x88\x9F"},
      {"CP932", u"A\uFFFD", "A\x88"},  // a lead byte at the end
      {"EUC-JP", u"\uFFFDA",
       "\xFF"
       "A"},
      {"ISO-2022-JP", u"亜B", "\x1B$B0!\x1B(BB"},
  };
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(platform::DecodeCharset(c.bytes, c.charset), c.text) << c.charset;
  }
}

TEST(Charset, UnknownSetGivesNothing) {
  EXPECT_EQ(platform::EncodeCharset(u"a", "NO-SUCH-SET"), "");
  EXPECT_EQ(platform::DecodeCharset("a", "NO-SUCH-SET"), u"");
}

}  // namespace
