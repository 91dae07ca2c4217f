// Shores: creatures sliding along and lifted off land, predators put back and bounced, the
// predator land test at the world's edges, shore algae and patches, and the mud command.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/angles.h"
#include "game/algae/algae.h"
#include "helpers.h"

namespace game {
namespace {

using islandtest::Events;
using islandtest::island;
using islandtest::oneCell;
using islandtest::pondOf;

// --- creatures ---

TEST(SwimletAshore, SlidesAlongTheShoreAndTurnsItsLegs) {
  Pond pond = pondOf();
  IslandField f;
  Events ev;
  ev.attach(f);
  ASSERT_TRUE(f.addIsland(pond, {}, island(320, 240, 50)));
  // Swimming right and a little down into the left shore: 2 pixels onto land.
  auto s = oneCell(pond, 268, 230, 10);
  s->prevX = 265;
  s->prevY = 229;
  s->hasPrev = true;
  s->x = 272;
  s->y = 230;
  s->positionCells();
  ASSERT_TRUE(IslandField::swimletOnLand(pond, *s));
  f.swimletsAshore(pond);
  EXPECT_FALSE(IslandField::swimletOnLand(pond, *s));
  EXPECT_EQ(ev.lines, (std::vector<std::string>{"blocked_island"}));
  // It moved, but not toward the island's centre: the move was slid along the shore.
  EXPECT_NEAR(std::hypot(s->x - 320, s->y - 240), std::hypot(265 - 320, 229 - 240), 1.0);
  EXPECT_LT(s->y, 229.0 + 0.01);  // slid upward along the coast
  // Legs turned by 6 degrees toward the coast direction it was roughly going in (up).
  const double leg = s->cells()[0].legAngle;
  EXPECT_NEAR(std::abs(base::angleDiff(leg, 10)), 6, 1e-9);
  EXPECT_LT(base::angleDiff(leg, 10), 0);
}

TEST(SwimletAshore, BuriedCreatureIsLiftedToTheNearestClearRing) {
  Pond pond = pondOf();
  IslandField f;
  Events ev;
  ev.attach(f);
  auto s = oneCell(pond, 320, 250);  // no previous position
  s->boidVX = 1;
  s->boidVY = -2;
  ASSERT_TRUE(f.addIsland(pond, {}, island(320, 240, 30)));  // the drop pushes it ashore
  EXPECT_EQ(ev.lines, (std::vector<std::string>{"stuck_ashore"}));
  EXPECT_FALSE(IslandField::swimletOnLand(pond, *s));
  const double d = std::hypot(s->x - 320, s->y - 250);
  EXPECT_NEAR(std::remainder(d, 3.0), 0, 1e-6);
  EXPECT_LE(d, 30 + 10 + 3);
  // The normal points down (from the island's centre to the creature): the swarm velocity
  // lost its upward part.
  EXPECT_DOUBLE_EQ(s->boidVX, 1);
  EXPECT_DOUBLE_EQ(s->boidVY, 0);
}

TEST(SwimletAshore, NowhereClearWithinReachLeavesItWhereItWas) {
  Pond pond = pondOf();
  IslandField f;
  // Land everywhere: one island covering the whole world (the mask is set by hand).
  ASSERT_TRUE(f.addIsland(pond, {}, island(320, 240, 30)));
  std::fill(pond.landMask.begin(), pond.landMask.end(), std::uint8_t{1});
  auto s = oneCell(pond, 100, 100);
  EXPECT_EQ(f.swimletAshore(pond, *s), AshoreOutcome::kStuck);
  EXPECT_EQ(s->x, 100);
  EXPECT_EQ(s->y, 100);
}

TEST(SwimletAshore, AMoveAcrossTheWrapCountsAsShort) {
  Pond pond = pondOf();
  IslandField f;
  ASSERT_TRUE(f.addIsland(pond, {}, island(30, 240, 30)));
  // From the right edge across the wrap onto the island just inside the left edge.
  auto s = oneCell(pond, 1, 240);
  s->prevX = 639;
  s->prevY = 240;
  s->hasPrev = true;
  EXPECT_EQ(f.swimletAshore(pond, *s), AshoreOutcome::kFreed);
  EXPECT_FALSE(IslandField::swimletOnLand(pond, *s));
  // Back at the right edge, not carried half across the world.
  EXPECT_GT(s->x, 630);
  EXPECT_NEAR(s->y, 240, 1e-9);
}

TEST(SwimletAshore, SwarmingCreatureIsFreedButKeepsItsLegs) {
  Pond pond = pondOf();
  IslandField f;
  ASSERT_TRUE(f.addIsland(pond, {}, island(320, 240, 50)));
  auto s = oneCell(pond, 372, 240, 180);  // swimming left into the right shore
  s->boidActive = true;
  s->boidVX = -3;
  s->boidVY = 1;
  s->prevX = 373;
  s->prevY = 240;
  s->hasPrev = true;
  s->x = 369;
  s->positionCells();
  EXPECT_EQ(f.swimletAshore(pond, *s), AshoreOutcome::kFreed);
  EXPECT_FALSE(IslandField::swimletOnLand(pond, *s));
  EXPECT_EQ(s->cells()[0].legAngle, 180);
  EXPECT_NEAR(s->boidVX, 0, 1e-9);  // the inward part (along -x) is gone
  EXPECT_NEAR(s->boidVY, 1, 1e-9);
  // Without islands nothing is touched.
  IslandField none;
  s->x = 0;
  EXPECT_EQ(none.swimletAshore(pond, *s), AshoreOutcome::kNone);
  EXPECT_EQ(s->x, 0);
}

TEST(TurnAlongShore, PicksTheCoastDirectionOfTheLegs) {
  struct Case {
    double legAngle, nx, ny, want;
  } cases[] = {
      {80, -1, 0, 86},    // normal to the left: coast is up/down; legs point down (90)
      {280, -1, 0, 274},  // legs point up (270)
      {0, 0, -1, 0},      // already along the coast
      {45, 0, 0, 45},     // no normal: unchanged
  };
  for (const auto& c : cases) {
    Pond pond = pondOf();
    auto s = oneCell(pond, 100, 100, c.legAngle);
    turnAlongShore(*s, c.nx, c.ny);
    EXPECT_NEAR(s->cells()[0].legAngle, c.want, 1e-9) << c.legAngle;
  }
}

// --- predators ---

TEST(PredatorAshore, WalkingIntoTheShoreGoesBackAndBounces) {
  Pond pond = pondOf();
  IslandField f;
  ASSERT_TRUE(f.addIsland(pond, {}, island(320, 240, 50)));
  Predator p;
  p.prevX = 250;
  p.prevY = 240;
  p.hasPrev = true;
  p.x = 256;  // probe 16.2 ahead reaches land at 272.2
  p.y = 240;
  p.angle = 0;
  ASSERT_TRUE(IslandField::bodyOnIsland(pond, p.x, p.y));
  f.predatorAshore(pond, p);
  EXPECT_EQ(p.x, 250);
  EXPECT_EQ(p.y, 240);
  EXPECT_NEAR(p.angle, 180, 1e-9);
}

TEST(PredatorAshore, BuriedPredatorMovesToTheNearestClearSpot) {
  Pond pond = pondOf();
  IslandField f;
  ASSERT_TRUE(f.addIsland(pond, {}, island(320, 240, 50)));
  auto p = std::make_shared<Predator>();
  p->x = 330;
  p->y = 240;
  p->hasPrev = false;
  const std::vector<PredatorPtr> preds{p};
  f.predatorsAshore(pond, preds);
  EXPECT_FALSE(IslandField::bodyOnIsland(pond, p->x, p->y));
  const double d = std::hypot(p->x - 330, p->y - 240);
  EXPECT_NEAR(std::remainder(d, 4.0), 0, 1e-6);
  EXPECT_LE(d, 50 + 20 + 16.2 + 4);
  const auto [nx, ny] = f.shoreNormal(pond, 370, 240);
  EXPECT_GT(nx, 0.9);  // from land toward the water on the right
  (void)ny;
}

TEST(PredatorAshore, PointsOutsideTheWorldAreWater) {
  Pond pond = pondOf();
  IslandField f;
  // Land along the right edge in row 299: a probe left of x = 0 in row 300 must not read it.
  ASSERT_TRUE(f.addIsland(pond, {}, island(630, 299, 20)));
  ASSERT_TRUE(isLand(pond, 620, 299));
  EXPECT_FALSE(IslandField::bodyOnIsland(pond, -20, 300));
  EXPECT_FALSE(IslandField::bodyOnIsland(pond, 620, -10));
  EXPECT_FALSE(IslandField::bodyOnIsland(pond, 700, 299));
  EXPECT_FALSE(IslandField::bodyOnIsland(pond, 620, 520));

  // Walking in the margin across the wrap onto land just inside the left edge: put back.
  ASSERT_TRUE(f.addIsland(pond, {}, island(20, 100, 20)));
  Predator p;
  p.prevX = 690;  // in the right margin
  p.prevY = 100;
  p.hasPrev = true;
  p.x = -3;
  p.y = 100;
  p.angle = 0;
  ASSERT_TRUE(IslandField::bodyOnIsland(pond, p.x, p.y));
  f.predatorAshore(pond, p);
  EXPECT_EQ(p.x, 690);
  EXPECT_NEAR(p.angle, 180, 1e-9);
}

// --- shore algae ---

TEST(Shore, FringeRingPatchesAndSpots) {
  Pond pond = pondOf();
  IslandField f;
  auto big = island(200, 240, 90);
  auto small = island(500, 240, 30);
  ASSERT_TRUE(f.addIsland(pond, {}, big));
  ASSERT_TRUE(f.addIsland(pond, {}, small));
  const auto& pts = IslandField::fringe(*big);
  ASSERT_EQ(pts.size(), 64u);
  for (const auto& [x, y] : pts) {
    const double d = std::hypot(x - 200, y - 240);
    EXPECT_GE(d, 92 - 1e-9);
    EXPECT_LE(d, 95 + 1e-9);
  }
  // The ring of shore algae lies on water only.
  int ring = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (pond.worldMap.read(x, y) == 3) {
        ++ring;
        ASSERT_FALSE(isLand(pond, x, y));
      }
  EXPECT_GT(ring, 200);

  base::Rng g1(1), g2(2);
  EXPECT_EQ(f.shorePatchSpots(*big, g1).size(), 4u);
  EXPECT_EQ(f.shorePatchSpots(*small, g2).size(), 2u);

  // Spots inside a neighbour are skipped.
  auto left = island(100, 100, 40);
  auto right = island(150, 100, 40);
  IslandField two;
  Pond p2 = pondOf();
  ASSERT_TRUE(two.addIsland(p2, {}, left));
  ASSERT_TRUE(two.addIsland(p2, {}, right));
  base::Rng g3(9);
  for (int i = 0; i < 20; ++i)
    for (const auto& [x, y] : two.shorePatchSpots(*left, g3)) EXPECT_FALSE(right->contains(x, y)) << x << "," << y;
}

// --- the mud command ---

TEST(ChatMud, DropsWhereAskedAndAnnounces) {
  Pond pond = pondOf();
  IslandField f;
  std::vector<std::string> log;
  MudCommandHooks h;
  h.gridPoint = [](const std::string& ref) -> std::optional<std::pair<double, double>> {
    if (ref == "c4" || ref == "C4") return std::pair{300.0, 200.0};
    return std::nullopt;
  };
  h.randomWorldSpot = [] { return std::pair{100.0, 100.0}; };
  h.addHighlight = [&](int k, const std::string& t) { log.push_back(std::to_string(k) + ":" + t); };
  h.chatterNear = [&](const std::string& trig, const std::vector<std::pair<std::string, std::string>>& vars, double x,
                      double y, double r) {
    std::string line = trig + "@" + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) +
                       "/" + std::to_string(static_cast<int>(r));
    for (const auto& [k, v] : vars) line += " " + k + "=" + v;
    log.push_back(line);
  };
  base::Rng g(4);
  EXPECT_FALSE(chatMud(f, pond, {}, "bob", "Z99", h, g));
  EXPECT_EQ(f.count(), 0);
  EXPECT_TRUE(log.empty());

  EXPECT_TRUE(chatMud(f, pond, {}, "bob", "c4", h, g));
  EXPECT_TRUE(chatMud(f, pond, {}, "@you", "", h, g));
  ASSERT_EQ(f.count(), 2);
  EXPECT_EQ(f.islands()[0]->X, 300);
  EXPECT_EQ(f.islands()[1]->X, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"3:bob dropped a mud island at C4", "viewer_mud@300,200/220 viewer=bob",
                                           "3:@you dropped a mud island", "island_drop@100,100/220"}));

  // Refused: a highlight, and the command still counts as run.
  IslandField full;
  Pond p2 = pondOf(1280, 800);
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(full.addIsland(p2, {}, island(60 + 100 * (i % 6), 60 + 100 * (i / 6), 20)));
  h.randomWorldSpot = [] { return std::pair{1000.0, 700.0}; };
  log.clear();
  EXPECT_TRUE(chatMud(full, p2, {}, "amy", "", h, g));
  EXPECT_EQ(log, (std::vector<std::string>{"3:amy: too many islands (12)"}));

  // Refused at the limit of islands in all, on one landmass: the viewer is told that limit.
  IslandField packed;
  Pond p3 = pondOf(1280, 800);
  for (int i = 0; i < kMaxIslands; ++i) ASSERT_TRUE(packed.addIsland(p3, {}, island(40 + 15 * i, 400, 20)));
  h.randomWorldSpot = [] { return std::pair{60.0, 400.0}; };
  log.clear();
  EXPECT_TRUE(chatMud(packed, p3, {}, "amy", "", h, g));
  EXPECT_EQ(log, (std::vector<std::string>{"3:amy: too many islands (64 in all)"}));
}

}  // namespace
}  // namespace game
