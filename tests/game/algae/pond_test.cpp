/*
 * Resizes ponds, mostly with algae or swimlets placed at known points, and checks where these land
 * in the new coordinates. Both axes move by half the size difference, so the centre stays the
 * centre. The last test runs a seeded pond twice and compares the results. The random generator is
 * shared, so a repeatable run has to seed it before anything draws from it.
 */
#include <gtest/gtest.h>

#include "base/random.h"
#include "game/sim/world.h"
#include "game/algae/algae.h"
#include "game/creatures/breeding.h"
#include "game/world/pond.h"

namespace game {
namespace {

TEST(PondResize, GrowingMovesCreaturesAlgaeAndPatchesByHalfTheGrowth) {
  base::sharedRng().seed(40);
  Pond p;
  setPondSize(p, 1280, 800);
  auto s = addSwimletAt(p, 500, 300);
  p.worldMap.set(600, 400, 2);
  addFood(p, 100, 100);
  const auto [dx, dy] = resizePond(p, 1920, 1080);
  EXPECT_EQ(dx, 320);
  EXPECT_EQ(dy, 140);
  shiftPond(p, dx, dy);
  EXPECT_EQ(p.worldWidth, 1920);
  EXPECT_EQ(p.worldMap.width(), 1920);
  EXPECT_EQ(s->x, 820);
  EXPECT_EQ(s->y, 440);
  EXPECT_EQ(s->cells()[0].y, 440);  // laid out again at the new anchor
  EXPECT_EQ(readMap(p, 920, 540), 2);
  EXPECT_EQ(readMap(p, 100 + 320, 100 + 140), 2);
  EXPECT_EQ(p.foodSprouts[0].x, 420);
  // One is the pixel set by hand, the other the patch's centre, which addFood filled at once;
  // growFoodSprouts never ran here, so there are no rings yet.
  EXPECT_EQ(p.worldMap.nonZero(), 2u);
}

TEST(PondResize, ShrinkingCropsAroundTheCentreAndWrapsCreatures) {
  base::sharedRng().seed(41);
  Pond p;
  setPondSize(p, 1280, 800);
  p.worldMap.set(640, 400, 2);  // the centre stays
  p.worldMap.set(5, 5, 2);      // a corner is cropped away
  auto inside = addSwimletAt(p, 640, 400);
  auto outside = addSwimletAt(p, 10, 10);  // falls off the left: re-enters on the right
  const auto [dx, dy] = resizePond(p, 640, 480);
  EXPECT_EQ(dx, -320);
  EXPECT_EQ(dy, -160);
  EXPECT_EQ(readMap(p, 320, 240), 2);
  EXPECT_EQ(p.worldMap.nonZero(), 1u);
  EXPECT_EQ(inside->x, 320);
  EXPECT_EQ(inside->y, 240);
  EXPECT_EQ(outside->x, 10 - 320 + 640);
  EXPECT_EQ(outside->y, 10 - 160 + 480);

  // Shrinking in one direction while growing in the other: the grown border stays empty.
  Pond q;
  // A default pond is 640 x 480, so the offset is (80, -40) and this pixel on the old left edge
  // must land at (80, 200).
  q.worldMap.set(0, 240, 2);
  resizePond(q, 800, 400);  // wider, lower
  EXPECT_EQ(readMap(q, 80, 200), 2);
  EXPECT_EQ(q.worldMap.nonZero(), 1u);
}

TEST(PondResize, LandMaskOfTheOldSizeIsIgnoredUntilRebuilt) {
  Pond p;
  p.landMask.assign(640 * 480, 1);
  resizePond(p, 800, 600);
  plantASeed(p, 400, 300);  // must not read the stale mask out of bounds
  // Index 400 + 300 * 800 = 240400 still falls inside the old mask of 307200 entries, all land, so
  // the seed takes only if the whole mask is ignored.
  EXPECT_EQ(readMap(p, 400, 300), 1);
}

TEST(PondRun, InitialSeedsAndStepsAreRepeatable) {
  auto run = [](std::uint64_t seed) {
    base::sharedRng().seed(seed);
    Pond p;
    setPondSize(p, 1280, 800);
    plantInitialSeeds(p);
    for (int i = 0; i < 25; ++i) growPlants(p);
    const auto [ox, oy] = centredBoxCorner(p);
    EXPECT_EQ(ox, 320);
    EXPECT_EQ(oy, 160);
    for (int i = 0; i < 12; ++i) addSwimletCentered(p, ox, oy);
    int births = 0, starved = 0;
    p.hooks.chatterBirth = [&](const SwimletPtr&, const SwimletPtr&) { ++births; };
    p.hooks.chatterStarved = [&](const SwimletPtr& s) {
      EXPECT_FALSE(s->isAlive);
      ++starved;
    };
    for (int step = 0; step < 1500; ++step) stepPond(p);
    EXPECT_EQ(births, p.numDescendants);
    std::string state;
    // Joining the JSON in slot order makes a difference in any serialized field fail the
    // comparison; empty slots are null.
    for (int i = 0; i < p.numRozirozu; ++i)
      if (p.rozirozu[i]) state += toJson(*p.rozirozu[i]).dump();
    return std::make_tuple(state, p.worldMap.nonZero(), births, starved);
  };
  const auto a = run(42);
  const auto b = run(42);
  EXPECT_EQ(a, b);
  EXPECT_GT(std::get<1>(a), 0u);
}

}  // namespace
}  // namespace game
