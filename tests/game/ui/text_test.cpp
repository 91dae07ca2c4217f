// Measuring, fitting and wrapping text in the game's font.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/ui/text.h"

TEST(Text, SizesMeasureInWholePixelsAndGrow) {
  int lastHeight = 0, lastWidth = 0;
  // Starting from zero and comparing strictly, the loop needs each entry of kTextSizes to be both
  // taller and wider than the one before it; two neighbours rounding to the same pixel height
  // would fail.
  for (double size : game::kTextSizes) {
    const int h = game::lineHeight(size);
    const int w = game::textWidth("Swimlet Info", size);
    EXPECT_GT(h, lastHeight) << size;
    EXPECT_GT(w, lastWidth) << size;
    lastHeight = h;
    lastWidth = w;
  }
  EXPECT_EQ(game::textWidth("", 14), 0);
  // Text sizes are clamped to 0 through 5, so stepping past either end stays on the last valid
  // one.
  EXPECT_EQ(game::clampTextSize(9), 5);
  EXPECT_EQ(game::clampTextSize(-2), 0);
}

TEST(Text, FitTextCutsWholeCharactersAndTrailingSpaces) {
  // The trailing space goes even though the text has ample room.
  EXPECT_EQ(game::fitText("fits ", 1000, 14), "fits");
  EXPECT_EQ(game::fitText("nothing fits", 0, 14), "");
  // The limit is the measured width of the expected prefix, so a text exactly as wide as the limit
  // must still fit, whatever the font's metrics.
  const std::string cut = game::fitText("Lineage 12345 of the pond", game::textWidth("Lineage 12", 14), 14);
  EXPECT_EQ(cut, "Lineage 12");
  // Multi-byte characters are never split.
  const std::string accents = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";  // four e-acute
  const std::string fitted = game::fitText(accents, game::textWidth("\xC3\xA9\xC3\xA9", 14), 14);
  EXPECT_EQ(fitted, "\xC3\xA9\xC3\xA9");
}

TEST(Text, WrapTextBreaksAtWhiteSpace) {
  EXPECT_EQ(game::wrapText("two    words", 1000, 14), (std::vector<std::string>{"two words"}));
  // A single word wider than the limit stays whole on its own line.
  EXPECT_EQ(game::wrapText("averyveryverylongword", 10, 14), (std::vector<std::string>{"averyveryverylongword"}));
  EXPECT_TRUE(game::wrapText("   ", 100, 14).empty());
  // The wider of the two expected lines is the limit, so both fit.
  const int w = std::max(game::textWidth("alpha beta", 14), game::textWidth("gamma delta", 14));
  EXPECT_EQ(game::wrapText("alpha beta gamma delta", w, 14),
            (std::vector<std::string>{"alpha beta", "gamma delta"}));
}

TEST(Text, FittingALongTextTakesFewMeasurementsOfShortTexts) {
  // A name of any length, as a file may hold: the measure sees only short prefixes, a bounded
  // number of times, and the cut lands on a whole character.
  struct Case {
    const char* what;
    std::string text;
    int limit;
  };
  std::string huge;
  for (int i = 0; i < 100000; ++i) huge += "\xF0\x9F\x90\x9F";  // a 4-byte character
  const std::vector<Case> cases = {
      {"100,000 four-byte characters", huge, 117},
      {"100,000 letters", std::string(100000, 'w'), 82},
      {"split bytes", std::string(50000, '\xC3'), 60},
      {"short", "Moss", 117},
  };
  for (const Case& c : cases) {
    int calls = 0;
    std::size_t longest = 0;
    const auto measure = [&](std::string_view t) {
      ++calls;
      longest = std::max(longest, t.size());
      return game::textWidth(t, 12);
    };
    const std::string fitted = game::fitTextBy(c.text, c.limit, measure);
    EXPECT_LE(calls, 9) << c.what;  // 1 + log2(limit + 1)
    // Four bytes is the longest UTF-8 character, so a limit of 117 allows prefixes up to 472 bytes
    // out of 400,000.
    EXPECT_LE(longest, static_cast<std::size_t>(4 * (c.limit + 1))) << c.what;
    EXPECT_LE(game::textWidth(fitted, 12), c.limit) << c.what;
    EXPECT_EQ(c.text.compare(0, fitted.size(), fitted), 0) << c.what;
    EXPECT_EQ(fitted, game::fitText(c.text, c.limit, 12)) << c.what;
  }
  EXPECT_EQ(game::fitText(huge, 117, 12).size() % 4, 0u);
}
