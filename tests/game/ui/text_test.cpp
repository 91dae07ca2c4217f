// Measuring, fitting and wrapping text in the game's font.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/ui/text.h"

TEST(Text, SizesMeasureInWholePixelsAndGrow) {
  int lastHeight = 0, lastWidth = 0;
  for (double size : game::kTextSizes) {
    const int h = game::lineHeight(size);
    const int w = game::textWidth("Swimlet Info", size);
    EXPECT_GT(h, lastHeight) << size;
    EXPECT_GT(w, lastWidth) << size;
    lastHeight = h;
    lastWidth = w;
  }
  EXPECT_EQ(game::textWidth("", 14), 0);
  EXPECT_EQ(game::clampTextSize(9), 5);
  EXPECT_EQ(game::clampTextSize(-2), 0);
}

TEST(Text, FitTextCutsWholeCharactersAndTrailingSpaces) {
  EXPECT_EQ(game::fitText("fits ", 1000, 14), "fits");
  EXPECT_EQ(game::fitText("nothing fits", 0, 14), "");
  const std::string cut = game::fitText("Lineage 12345 of the pond", game::textWidth("Lineage 12", 14), 14);
  EXPECT_EQ(cut, "Lineage 12");
  // Multi-byte characters are never split.
  const std::string accents = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";  // four e-acute
  const std::string fitted = game::fitText(accents, game::textWidth("\xC3\xA9\xC3\xA9", 14), 14);
  EXPECT_EQ(fitted, "\xC3\xA9\xC3\xA9");
}

TEST(Text, WrapTextBreaksAtWhiteSpace) {
  EXPECT_EQ(game::wrapText("two    words", 1000, 14), (std::vector<std::string>{"two words"}));
  EXPECT_EQ(game::wrapText("averyveryverylongword", 10, 14), (std::vector<std::string>{"averyveryverylongword"}));
  EXPECT_TRUE(game::wrapText("   ", 100, 14).empty());
  const int w = std::max(game::textWidth("alpha beta", 14), game::textWidth("gamma delta", 14));
  EXPECT_EQ(game::wrapText("alpha beta gamma delta", w, 14),
            (std::vector<std::string>{"alpha beta", "gamma delta"}));
}
