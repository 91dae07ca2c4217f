// A busy pond with twelve islands and four predators, stepped as the game steps it: after every
// step no living creature and no predator stands on land, and islands keep their limit.
#include <gtest/gtest.h>

#include "base/log.h"
#include "fixtures/full_pond.h"
#include "game/sim/world.h"
#include "helpers.h"

namespace game {
namespace {

TEST(IslandPond, NobodyEndsAStepOnLand) {
  base::setLogSink([](std::string_view) {});
  World w(fixtures::evolvedPond(3, 1280, 800));
  Pond& pond = w.pond;
  IslandField& f = w.islands;
  PredatorRoster& roster = w.predators;
  base::sharedRng().seed(77);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(roster.addPredator(pond));
  for (auto& p : roster.predators()) p->autoMode = true;
  // Drop islands at a grid of spots until the limit refuses one.
  int dropped = 0, refused = 0;
  for (int i = 0; i < 30; ++i) {
    const bool ok = f.dropIsland(pond, roster.predators(), 100 + 160 * (i % 7), 100 + 150 * (i / 7) % 700);
    (ok ? dropped : refused) += 1;
    ASSERT_LE(f.standingLandmasses(), kMaxLandmasses);
  }
  EXPECT_GT(dropped, 11);
  EXPECT_EQ(dropped + refused, 30);

  int blockedSight = 0;
  for (int step = 1; step <= 150; ++step) {
    pond.simSteps = step;
    pond.updateCount = step;
    w.step();
    f.animateIslands(pond);
    for (int i = 0; i < pond.numRozirozu; ++i) {
      const auto& s = pond.rozirozu[static_cast<std::size_t>(i)];
      if (s && s->isAlive) {
        ASSERT_FALSE(IslandField::swimletOnLand(pond, *s)) << "step " << step << " slot " << i;
      }
    }
    for (const auto& p : roster.predators())
      ASSERT_FALSE(IslandField::bodyOnIsland(pond, p->x, p->y)) << "step " << step << " " << p->colorName();
    blockedSight += pond.hooks.sightBlocked(0, 400, 1279, 400);
  }
  EXPECT_GT(blockedSight, 0);
  base::setLogSink(nullptr);
}

}  // namespace
}  // namespace game
