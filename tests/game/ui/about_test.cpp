// The about box through the game: opening, pages, scrolling, closing, and the click that
// closes it never reaching the panels under it.
#include <gtest/gtest.h>

#include "../shell/game_fixture.h"
#include "game/creatures/breeding.h"
#include "game/ui/about.h"
#include "game/ui/text.h"

using platform::MouseButton;

namespace {

class AboutTest : public DrawnGameTest {
 protected:
  void SetUp() override {
    DrawnGameTest::SetUp();
    size(1280, 480);  // short: the licence needs scrolling
    g->speedLevel = 0;
  }
};

TEST_F(AboutTest, HelpButtonOpensAndTheClosingClickStaysWithTheBox) {
  drawFrame();
  // The help button: 10..200 units in from the panel's left edge, 116..96 above the bottom.
  const int hx = 1070 + 100, hy = 480 - 110;
  click(hx, hy);
  ASSERT_TRUE(g->about.isOpen());
  EXPECT_EQ(g->about.page(), 0);
  // Clicking the help button again closes the box; the same press does not reopen it.
  click(hx, hy);
  EXPECT_FALSE(g->about.isOpen());
  // Nor does a closing click on the pond add a swimlet.
  g->about.toggle();
  g->frameCounter = 0;
  const int before = g->world.pond.numRozirozu;
  click(400, 300);
  EXPECT_FALSE(g->about.isOpen());
  EXPECT_EQ(g->world.pond.numRozirozu, before);
}

TEST_F(AboutTest, TheClosingPressHeldDownPaintsNothing) {
  tap(Key::T);  // paint mode: a held button adds a swimlet every tick
  ASSERT_TRUE(g->paintMode);
  g->about.toggle();
  g->frameCounter = 0;  // no simulation step (and no birth) meanwhile
  const int before = game::livingCount(g->world.pond);
  mouse(400, 300);
  button(MouseButton::Left, true);
  tick(5);
  EXPECT_FALSE(g->about.isOpen());
  button(MouseButton::Left, false);
  tick();
  EXPECT_EQ(game::livingCount(g->world.pond), before);
}

TEST_F(AboutTest, TabCyclesPagesAndLongPagesScroll) {
  g->about.toggle();
  tick();
  drawFrame();
  EXPECT_EQ(g->about.page(), 0);
  tap(Key::Tab);
  EXPECT_EQ(g->about.page(), 1);
  tap(Key::Tab);
  ASSERT_EQ(g->about.page(), 2);
  ASSERT_GT(g->about.maxScroll(), 8);  // the licence is longer than a 480-pixel window
  struct Step {
    Key key;
    int want;
  };
  const int most = g->about.maxScroll();
  for (const Step& s : {Step{Key::ArrowDown, 8}, Step{Key::ArrowDown, 16}, Step{Key::ArrowUp, 8},
                        Step{Key::ArrowUp, 0}, Step{Key::ArrowUp, 0}}) {
    tap(s.key);
    EXPECT_EQ(g->about.scroll(), std::min(s.want, most));
  }
  // The wheel: 3 lines a notch, never above the first line nor past the last.
  pending.push_back([](platform::InputState& in) { in.addWheel(0, -2); });
  tick();
  EXPECT_EQ(g->about.scroll(), 6);
  pending.push_back([](platform::InputState& in) { in.addWheel(0, 5); });
  tick();
  EXPECT_EQ(g->about.scroll(), 0);
  for (int i = 0; i < 40; ++i) tap(Key::PageDown);
  EXPECT_EQ(g->about.scroll(), most);
  tap(Key::Tab);
  EXPECT_EQ(g->about.page(), 0);
  EXPECT_EQ(g->about.scroll(), 0);
  tap(Key::Escape);
  EXPECT_FALSE(g->about.isOpen());
}

TEST(AboutPagesText, TheCtrlYRowOnlyWhenStreamingAndTheLicenceIsTheFontsFile) {
  const auto plain = game::howToLines(false, false), live = game::howToLines(false, true);
  EXPECT_EQ(plain.size(), 23u);
  EXPECT_EQ(plain[20], "Esc: close this, the editor, fullscreen");
  EXPECT_EQ(live[20], "Ctrl+Y: go live, or stop\tEsc: close this, the editor, fullscreen");
  EXPECT_EQ(game::howToLines(true, true).back(), "Tap to close");
  EXPECT_EQ(game::aboutLines()[0], std::string("Rozirozu ") + ROZIROZU_VERSION);
  const auto& lic = game::licenseLines();
  ASSERT_GT(lic.size(), 50u);
  for (const std::string& l : lic) EXPECT_EQ(l.find('\r'), std::string::npos);
  EXPECT_FALSE(lic.back().empty());
}

}  // namespace
