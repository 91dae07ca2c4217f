// The shell's own drawing, offscreen: background, pause overlay, status line and prompt box.
#include <gtest/gtest.h>

#include "game/ui/text.h"
#include "game_fixture.h"

namespace {

struct Pixel {
  int r, g, b, a;
};

class ShellDrawTest : public GameTest {
 protected:
  std::unique_ptr<platform::Graphics> gfx;
  platform::Image screenImg;
  std::vector<std::uint8_t> pixels;

  void SetUp() override {
    GameTest::SetUp();
    auto made = platform::Graphics::createOffscreen();
    ASSERT_TRUE(made.ok()) << made.error().message;
    gfx = std::move(*made);
    g->layout(1280, 800);
    g->sidePanel.panelHidden = true;  // tests that need the panel show it
    g->sidePanel.reset();
    auto img = gfx->newImage(1280, 800);
    ASSERT_TRUE(img.ok());
    screenImg = *img;
  }
  void drawFrame() {
    platform::Canvas screen(*gfx, screenImg);
    platform::FakeHost h(gfx.get());
    g->draw(h, screen);
    pixels = *gfx->readPixels(screenImg);
  }
  Pixel at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * 1280 + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }
};

TEST_F(ShellDrawTest, PauseOverlayDimsThePondAndShowsItsBox) {
  // Nothing of the pond in the corner: the background colour.
  g->world.pond.numRozirozu = 0;
  drawFrame();
  const Pixel bg = at(2, 790);
  EXPECT_EQ(bg.b, 64);
  g->setPaused(true);
  drawFrame();
  const Pixel dim = at(2, 790);
  EXPECT_LT(dim.b, 64);  // dimmed by black at alpha 100
  EXPECT_GT(dim.b, 30);
  // The box (40, 40, 60 premultiplied at alpha 220) sits in the middle; its left edge is
  // inside the screen and symmetric about the centre.
  const Pixel box = at(640, 400 - game::lineHeight(14));
  EXPECT_NEAR(box.r, 40 + 0.14 * dim.r, 3);
  EXPECT_NEAR(box.b, 60 + 0.14 * dim.b, 3);
}

TEST_F(ShellDrawTest, StatusLineShowsForTwoSecondsOverTheVisiblePond) {
  g->world.pond.numRozirozu = 0;
  // The status line centres on the pond left of the side panel (1280 - 210 wide), or on the
  // whole window once the panel is hidden.
  for (const auto& [hidden, centre] : {std::pair{false, 535}, std::pair{true, 640}}) {
    g->sidePanel.panelHidden = hidden;
    g->sidePanel.reset();
    g->setStatus("Names: hidden");
    drawFrame();
    const int w = game::textWidth("Names: hidden", 14) + 20;
    // Box of black at alpha 200 over the dark blue: blue drops to about 64 x 55/255.
    EXPECT_LT(at(centre - w / 2 + 3, 12).b, 20) << centre;
    EXPECT_EQ(at(centre - w / 2 - 3, 12).b, 64) << centre;
    bool white = false;
    for (int x = centre - w / 2; x < centre + w / 2 && !white; ++x)
      for (int y = 14; y < 14 + game::lineHeight(14); ++y)
        if (at(x, y).r > 200) white = true;
    EXPECT_TRUE(white) << "no text drawn " << centre;
    clock.advance(2001ms);
    drawFrame();
    EXPECT_EQ(at(centre - w / 2 + 3, 12).b, 64) << centre;
  }
}

TEST_F(ShellDrawTest, PromptShowsOnlyTheBoxOverTheDimmedPond) {
  // The side panel is not drawn behind the prompt, so the prompt centres on the whole window
  // even while the panel is shown.
  g->sidePanel.panelHidden = false;
  g->sidePanel.reset();
  g->openNewWorldPrompt();
  drawFrame();
  int left = 640;
  while (left > 0 && at(left - 1, 400).r > 30) --left;
  int right = 640;
  while (right < 1279 && at(right + 1, 400).r > 30) ++right;
  EXPECT_NEAR(left + right, 2 * 640, 2);
  EXPECT_LT(at(1200, 400).r, 30);  // no panel at its place
  const int lh = game::lineHeight(14);
  const int h = 5 * lh + 40;
  const int top = (800 - h) / 2;
  EXPECT_GT(at(640, top).r, 240);       // white border
  EXPECT_EQ(at(640, top + 6).r, 40);    // fill
  EXPECT_EQ(at(640, top + 6).b, 60);
  EXPECT_LT(at(5, 5).b, 64);            // dimmed background
}


TEST_F(ShellDrawTest, TheFoodGridShowsWhileTheConsoleIsOpen) {
  // The console's "!food C4" aims at the same A1 to H6 cells as the viewers' commands: their
  // lines show while it is open (the pond is 1280 wide: a column is 160).
  g->world.pond.numRozirozu = 0;
  drawFrame();
  const Pixel closed = at(160, 300), inside = at(150, 300);
  g->console.open();
  drawFrame();
  EXPECT_GT(at(160, 300).r, closed.r + 30) << "no column line";
  EXPECT_NEAR(at(150, 300).r, inside.r, 2) << "inside a cell";
  g->console.runLocalCommand("!help");
  drawFrame();  // the command list stands on the console
  const game::ConsoleRect r = g->console.rect();
  EXPECT_LT(at(r.x + 2, r.y - 10).b, 40);
}

// A spotlight on the world going on, shown now.
void showSpotlight(game::Game& g, base::FakeClock& clock) {
  game::SpotlightFacts f;
  f.topHunter = game::SpotlightFacts::Hunter{"Predator Teal", 5, 0};
  const base::TimePoint later = clock.now() + 10min;
  g.narration.cards().update(later, false, clock.now(), std::nullopt, [&] { return f; });
  ASSERT_TRUE(g.narration.cards().spotlight());
  clock.advance(10min + 2s);  // fully faded in
}

TEST_F(ShellDrawTest, TheOldWorldsSpotlightLeavesWithTheOldWorld) {
  g->world.pond.numRozirozu = 0;
  showSpotlight(*g, clock);
  drawFrame();
  // The card (dark blue-grey at 90 %) at the top of the pond, in the middle.
  const Pixel card = at(640, 55);
  EXPECT_NEAR(card.r, 14, 6) << "the spotlight is drawn";
  // Not over the new-world prompt: there, nothing but the box on the plain water.
  g->openNewWorldPrompt();
  drawFrame();
  const Pixel water = at(5, 55);
  const Pixel there = at(640, 55);
  EXPECT_EQ(there.r, water.r);
  EXPECT_EQ(there.g, water.g);
  EXPECT_EQ(there.b, water.b);
  EXPECT_TRUE(g->narration.cards().spotlight()) << "kept while the player may still say no";
  // Yes: the new world starts without it.
  press(Key::Y, true);
  tick();
  press(Key::Y, false);
  tick();
  EXPECT_FALSE(g->prompt.isOpen());
  EXPECT_FALSE(g->narration.cards().spotlight());
  // A loaded world starts without one too.
  ASSERT_TRUE(g->saveGame().ok());
  showSpotlight(*g, clock);
  ASSERT_TRUE(g->loadGame().ok());
  EXPECT_FALSE(g->narration.cards().spotlight());
}

}  // namespace
