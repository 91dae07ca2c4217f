// A predator walking in from the edge toward the middle of the pond, with land in the way:
// stepped as the game steps it, the walk ends where the shore stops it, and the predator then
// steers as any other (by itself in auto mode).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/log.h"
#include "game/sim/world.h"
#include "helpers.h"

namespace game {
namespace {

using islandtest::island;
using islandtest::pondOf;

struct Case {
  const char* what;
  double islandX, islandY, islandR;
};

TEST(EntryWalk, EndsWhereLandStopsIt) {
  const Case cases[] = {
      {"an island over the middle", 640, 400, 150},
      {"an island across the path, the middle clear", 320, 400, 90},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    base::setLogSink([&](std::string_view l) { log.emplace_back(l); });
    World w(pondOf(1280, 800));
    ASSERT_TRUE(w.islands.addIsland(w.pond, w.predators.predators(), island(c.islandX, c.islandY, c.islandR)));
    // Walking in from the left edge toward the middle, straight at the island.
    auto p = std::make_shared<Predator>();
    p->x = -50;
    p->y = 400;
    p->velocity = 2;
    p->enteringScreen = true;
    p->worldCenterX = 640;
    p->worldCenterY = 400;
    p->autoMode = true;
    ASSERT_TRUE(w.predators.adoptPredator(p));

    int steps = 0;
    for (; steps < 600 && p->enteringScreen; ++steps) {
      w.pond.simSteps = steps + 1;
      w.pond.updateCount = steps + 1;
      w.step();
      ASSERT_FALSE(IslandField::bodyOnIsland(w.pond, p->x, p->y)) << c.what << ", step " << steps;
    }
    EXPECT_FALSE(p->enteringScreen) << c.what << ": still walking in after " << steps << " steps";
    // Stopped at the island's western shore, short of the middle, within the walk from the edge.
    EXPECT_LT(steps, 200) << c.what;
    EXPECT_LT(p->x, c.islandX) << c.what;
    EXPECT_LT(std::hypot(p->x - c.islandX, p->y - c.islandY), c.islandR + 30) << c.what;
    bool said = false;
    for (const auto& l : log) said = said || l.find("Predator: Land in the way") != std::string::npos;
    EXPECT_TRUE(said) << c.what;

    // From there it steers by itself: with no prey it wanders at its own pace, not the walk's 4.
    for (int i = 0; i < 60; ++i) w.step();
    EXPECT_LE(std::abs(p->velocity), 3) << c.what;
    base::setLogSink(nullptr);
  }
}

TEST(EntryWalk, OpenWaterStillLeadsToTheMiddle) {
  base::setLogSink([](std::string_view) {});
  World w(pondOf(1280, 800));
  ASSERT_TRUE(w.islands.addIsland(w.pond, w.predators.predators(), island(640, 100, 60)));  // off the path
  auto p = std::make_shared<Predator>();
  p->x = -50;
  p->y = 400;
  p->enteringScreen = true;
  p->worldCenterX = 640;
  p->worldCenterY = 400;
  ASSERT_TRUE(w.predators.adoptPredator(p));
  for (int steps = 0; steps < 600 && p->enteringScreen; ++steps) w.step();
  EXPECT_FALSE(p->enteringScreen);
  EXPECT_LT(std::hypot(p->x - 640, p->y - 400), 100 + 4);
  base::setLogSink(nullptr);
}

}  // namespace
}  // namespace game
