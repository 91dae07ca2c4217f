// UTF-8 one character at a time: what decodes, what is refused, and encoding back.
#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"

// Decodes the character at offset 0 of each byte string, then encodes every accepted one back and
// measures it from the end, so the three functions must agree on the same bytes. A refusal gives
// -1 with length 1, even when several bytes are bad.
TEST(Utf8, DecodesWholeCharactersAndRefusesTheRest) {
  struct Case {
    const char* what;
    std::string bytes;
    int want;
    std::size_t len;
  };
  const Case cases[] = {
      {"ASCII", "a", 'a', 1},
      {"two bytes", "\xC3\xA9", 0xE9, 2},
      {"three bytes", "\xE2\x82\xAC", 0x20AC, 3},
      {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
      {"the highest code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"above the highest", "\xF4\x90\x80\x80", -1, 1},
      {"overlong slash", "\xC0\xAF", -1, 1},
      {"overlong three bytes", "\xE0\x80\xAF", -1, 1},
      {"a surrogate", "\xED\xA0\x80", -1, 1},
      {"a lone continuation byte", "\x80", -1, 1},
      {"cut short", "\xE2\x82", -1, 1},
      {"broken by ASCII", "\xC3" "a", -1, 1},
      {"no such lead byte", "\xFF", -1, 1},
  };
  for (const Case& c : cases) {
    // No case expects 99, so a decoder that left the length unset would fail here.
    std::size_t len = 99;
    EXPECT_EQ(base::decodeUtf8(c.bytes, 0, len), c.want) << c.what;
    EXPECT_EQ(len, c.len) << c.what;
    if (c.want >= 0) {
      std::string back;
      ASSERT_TRUE(base::appendUtf8(back, static_cast<char32_t>(c.want))) << c.what;
      EXPECT_EQ(back, c.bytes) << c.what;
      // The x in front shows that only the last character counts: 3 of the 4 bytes for the euro
      // sign.
      EXPECT_EQ(base::lastUtf8Length("x" + c.bytes), c.bytes.size()) << c.what;
    }
  }
  std::size_t len = 0;
  EXPECT_EQ(base::decodeUtf8("ab", 2, len), -1);  // past the end
  std::string out;
  // A refused value must also leave the output as it was, which the empty check below confirms.
  EXPECT_FALSE(base::appendUtf8(out, 0xD800));
  EXPECT_FALSE(base::appendUtf8(out, 0x110000));
  EXPECT_EQ(out, "");
  EXPECT_EQ(base::lastUtf8Length(""), 0u);
}
