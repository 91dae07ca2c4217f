// The game's own wiring of families: the creatures of every run are founded with names and
// voices, and lineage numbers keep rising across runs.
#include <set>

#include "game/narration/names.h"
#include "game/shell/game_fixture.h"

namespace game {
namespace {

using GameFamilies = GameTest;

TEST_F(GameFamilies, EveryRunsFoundersAreNamedAndNumbersNeverRepeat) {
  std::set<int> lineages;
  for (int run = 0; run < 3; ++run) {
    if (run > 0) g->init();
    const Pond& p = g->world.pond;
    ASSERT_GT(p.numRozirozu, 0);
    for (int i = 0; i < p.numRozirozu; ++i) {
      const SwimletPtr& s = p.rozirozu[static_cast<std::size_t>(i)];
      if (!s) continue;
      EXPECT_GE(s->lineage, 1);
      EXPECT_EQ(s->generation, 1);
      EXPECT_FALSE(s->ownName.empty());
      EXPECT_FALSE(s->familyName.empty());
      EXPECT_FALSE(s->scienceName.empty());
      EXPECT_TRUE(isFamilyVoice(s->voice)) << s->voice;
      EXPECT_TRUE(lineages.insert(s->lineage).second) << "lineage " << s->lineage << " reused";
    }
  }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

using GameChatter = GameTest;

TEST_F(GameChatter, CHidesAndSilencesAndCAgainBringsItBack) {
  const auto tap = [this] {
    press(Key::C, true);
    tick();
    press(Key::C, false);
    tick();
  };
  tap();
  EXPECT_TRUE(g->narration.chatterHidden());
  EXPECT_EQ(g->statusMsg, "Chatter: Off");
  tap();
  EXPECT_FALSE(g->narration.chatterHidden());
  EXPECT_EQ(g->statusMsg, "Chatter: On");
}

TEST_F(GameChatter, TheVisiblePondEndsAtTheSidePanel) {
  // Bubbles are kept inside the pond the player sees: left of the side panel while it is
  // shown, the whole window once it is hidden.
  for (const bool hidden : {false, true}) {
    g->sidePanel.panelHidden = hidden;
    const PondView v = g->visiblePond();
    const int right = g->world.pond.worldWidth - (hidden ? 0 : g->toScreen(210));
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.right, right);
    EXPECT_EQ(g->worldViewCenter(), right / 2);
  }
}

}  // namespace
}  // namespace game
