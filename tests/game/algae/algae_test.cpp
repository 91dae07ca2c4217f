#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/random.h"
#include "game/algae/algae.h"
#include "game/world/pond.h"

namespace game {
namespace {

std::vector<int> valuesOf(const Pond& p) {
  return {p.worldMap.values().begin(), p.worldMap.values().end()};
}

// A growth pass written as plainly as the rules read: count the growing neighbours in the 7 x 7
// square pixel by pixel, postpone every write, skip land.
void referenceGrowPlants(std::vector<int>& map, const std::vector<std::uint8_t>& land, int w, int h,
                         base::Rng& rng) {
  std::vector<std::pair<int, int>> changes;
  auto at = [&](int x, int y) { return (x < 0 || y < 0 || x >= w || y >= h) ? -1 : map[x + y * w]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (map[x + y * w] != 1) continue;
      int n = -1;
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) n += at(x + dx, y + dy) == 1;
      if (n < 3 || n > 9) continue;
      for (int a = 0; a < 8; ++a) {
        const int ry = rng.random(3), rx = rng.random(3);
        if (rx == 1 && ry == 1) continue;
        if (at(x + rx - 1, y + ry - 1) == 0) {
          changes.push_back({x + rx - 1 + (y + ry - 1) * w, 1});
          changes.push_back({x + y * w, 2});
        }
      }
    }
  for (auto [idx, v] : changes)
    if (land.empty() || !land[idx]) map[idx] = v;
}

TEST(Algae, SeedsSkipPointsOutsideTheWorldAndOnLand) {
  Pond p;
  plantASeed(p, 0, 0);
  EXPECT_EQ(p.worldMap.nonZero(), 4u);
  for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {0, 4}, {4, 2}}) EXPECT_EQ(readMap(p, x, y), 1);

  Pond q;
  q.landMask.assign(640 * 480, 0);
  q.landMask[100 + 100 * 640] = 1;  // (100, 100) is land
  q.worldMap.set(104, 100, 2);      // a seed on settled algae makes it grow again
  plantASeed(q, 100, 100);
  EXPECT_EQ(readMap(q, 100, 100), 0);
  EXPECT_EQ(readMap(q, 104, 100), 1);
  EXPECT_EQ(q.worldMap.nonZero(), 6u);
  EXPECT_EQ(readMap(q, -1, 0), -1);
  EXPECT_EQ(readMap(q, 640, 0), -1);
}

TEST(Algae, GrowthNeedsThreeToNineGrowingNeighbours) {
  for (int neighbours : {2, 3}) {
    Pond p;
    p.worldMap.set(100, 100, 1);
    // Neighbours in the 7 x 7 square but not adjacent, so they cannot spread onto each other's
    // water in a way that matters here.
    const std::pair<int, int> spots[] = {{103, 103}, {97, 97}, {103, 97}};
    for (int i = 0; i < neighbours; ++i) p.worldMap.set(spots[i].first, spots[i].second, 1);
    buildPlantSums(p);
    EXPECT_EQ(plantsAround(p, 100, 100, 3) - 1, neighbours);
    base::sharedRng().seed(30);
    growPlants(p);
    const bool spread = readMap(p, 100, 100) == 2;
    EXPECT_EQ(spread, neighbours == 3) << neighbours;
  }
}

// plantsAround checks its point: squares reaching past an edge are clipped, squares wholly
// outside the world and points or radii at the ends of the int range count nothing rather than
// reading outside the table.
TEST(Algae, PlantsAroundClipsToTheWorldAndChecksItsPoint) {
  Pond p;
  EXPECT_EQ(plantsAround(p, 100, 100, 3), 0);  // no table built yet
  for (auto [x, y] : {std::pair{0, 0}, {2, 1}, {639, 479}, {100, 100}}) p.worldMap.set(x, y, 1);
  p.worldMap.set(101, 100, 2);  // settled: not counted
  buildPlantSums(p);
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  struct Case {
    int x, y, r, want;
  } cases[] = {
      {100, 100, 3, 1}, {0, 0, 2, 2},     {-2, -1, 2, 1},   {641, 481, 2, 1}, {-100, 5, 3, 0},
      {700, 5, 3, 0},   {5, 5000, 3, 0},  {0, 0, kMax, 4},  {kMin, kMax, 3, 0}, {kMax, kMin, kMax, 0},
      {320, 240, -1, 0}, {kMin, kMin, kMax, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(plantsAround(p, c.x, c.y, c.r), c.want) << c.x << "," << c.y << " r " << c.r;
}

TEST(Algae, GrowthPassMatchesThePlainRuleAndNeverTouchesLand) {
  // An odd-sized world with random algae, a patch of land and growth at the edges.
  Pond p;
  setPondSize(p, 701, 487);
  base::Rng fieldRng(31);
  std::vector<int> ref(701 * 487, 0);
  p.landMask.assign(ref.size(), 0);
  for (int y = 200; y < 260; ++y)
    for (int x = 300; x < 380; ++x) p.landMask[x + y * 701] = 1;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    if (p.landMask[i]) continue;
    const int r = fieldRng.random(100);
    const int v = r < 12 ? 1 : (r < 20 ? 2 : (r < 21 ? 3 : 0));
    ref[i] = v;
    if (v) p.worldMap.set(i, static_cast<std::uint8_t>(v));
  }
  base::Rng refRng(32);
  base::sharedRng().seed(32);
  for (int pass = 0; pass < 6; ++pass) {
    growPlants(p);
    referenceGrowPlants(ref, p.landMask, 701, 487, refRng);
    ASSERT_EQ(valuesOf(p), ref) << "pass " << pass;
  }
  EXPECT_EQ(base::sharedRng().next(), refRng.next());
  for (std::size_t i = 0; i < ref.size(); ++i)
    if (p.landMask[i]) {
      ASSERT_EQ(p.worldMap.at(i), 0);
    }
  // The block counts agree with the field.
  std::size_t nz = 0;
  for (int v : ref) nz += v != 0;
  EXPECT_EQ(p.worldMap.nonZero(), nz);
}

TEST(Algae, BlockSummaryAnswersExactlyForEmptyRegions) {
  Pond p;
  EXPECT_FALSE(p.worldMap.mayHaveAlgae(0, 0, 639, 479));
  p.worldMap.set(130, 70, 2);
  EXPECT_TRUE(p.worldMap.mayHaveAlgae(128, 64, 128, 64));   // same block
  EXPECT_FALSE(p.worldMap.mayHaveAlgae(0, 0, 127, 479));    // the blocks to the left
  EXPECT_FALSE(p.worldMap.mayHaveAlgae(700, 500, 900, 900));  // outside the world
  p.worldMap.set(130, 70, 0);
  EXPECT_FALSE(p.worldMap.mayHaveAlgae(0, 0, 639, 479));
  EXPECT_EQ(foodShare(p), 0);
}

// The summaries kept beside the values (bitmap, block counts) agree with the values after any
// mix of writes and cleared squares, and the disc question never misses algae a probe could hit.
TEST(Algae, SummariesFollowEveryWrite) {
  base::Rng rng(34);
  AlgaeMap m;
  m.reset(203, 117);
  for (int round = 0; round < 2000; ++round) {
    const int x = rng.random(203), y = rng.random(117);
    if (round % 7 == 0) m.clearRect(x - rng.random(20), y - rng.random(20), x + rng.random(20), y + rng.random(20));
    else m.set(x, y, static_cast<std::uint8_t>(rng.random(4)));
  }
  std::size_t nz = 0;
  for (int y = 0; y < 117; ++y)
    for (int x = 0; x < 203; ++x) {
      ASSERT_EQ(m.hasAlgae(x, y), m.read(x, y) > 0);
      nz += m.read(x, y) > 0;
    }
  EXPECT_EQ(m.nonZero(), nz);
  EXPECT_FALSE(m.hasAlgae(-1, 0));
  EXPECT_FALSE(m.hasAlgae(203, 0));
  for (int i = 0; i < 3000; ++i) {
    const double cx = -30 + 260 * rng.U(), cy = -30 + 180 * rng.U(), r = 25 * rng.U();
    if (m.mayHaveAlgaeInDisc(cx, cy, r)) continue;
    // No probe into this disc may find algae.
    for (int k = 0; k < 40; ++k) {
      const double a = 2 * M_PI * rng.U(), d = r * rng.U();
      ASSERT_FALSE(m.hasAlgae(static_cast<int>(cx + std::cos(a) * d), static_cast<int>(cy + std::sin(a) * d)));
    }
  }
}

TEST(Algae, FoodPatchFillsWaterAroundExistingAlgaeThenSeedsItsRim) {
  base::sharedRng().seed(33);
  Pond p;
  p.worldMap.set(300, 200, 2);  // settled algae under the patch centre stays
  p.worldMap.set(305, 200, 1);  // growing algae inside the disc stays growing
  addFood(p, 300, 200);
  EXPECT_EQ(p.lastFoodX, 300);
  ASSERT_EQ(p.foodSprouts.size(), 1u);
  for (int step = 1; step <= 119; ++step) growFoodSprouts(p);
  ASSERT_EQ(p.foodSprouts.size(), 1u);
  EXPECT_EQ(p.foodSprouts[0].r, 19);
  growFoodSprouts(p);  // step 120: ring 20, then the patch ends
  EXPECT_TRUE(p.foodSprouts.empty());
  EXPECT_EQ(readMap(p, 305, 200), 1);
  EXPECT_EQ(readMap(p, 300 + 20, 200) > 0, true);
  int filled = 0, water = 0, seeds = 0;
  for (int y = 170; y <= 230; ++y)
    for (int x = 270; x <= 330; ++x) {
      const double d = std::hypot(x - 300, y - 200);
      const int v = readMap(p, x, y);
      if (d <= 19.5 && v == 2) ++filled;
      if (d <= 19.5 && v == 0) ++water;
      if (v == 1 && (x != 305 || y != 200)) ++seeds;
    }
  EXPECT_EQ(water, 0);
  EXPECT_GT(filled, 1100);
  EXPECT_GE(seeds, 3);  // three seeds of up to seven points each on the rim
}

TEST(Algae, FortyPatchesAtMostAndPaintSpacing) {
  Pond p;
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(addFood(p, 10 + 15 * i, 100));
  p.foodSprouts.push_back(FoodSprout{5, 5, 0, 0, true});  // shore patches do not count
  const int lastX = p.lastFoodX;
  EXPECT_FALSE(addFood(p, 400, 400));
  EXPECT_EQ(p.foodSprouts.size(), 41u);
  EXPECT_EQ(p.lastFoodX, lastX);
  EXPECT_EQ(readMap(p, 400, 400), 0);

  // A straight drag starts a patch every 20 pixels.
  Pond q;
  q.lastFoodX = -1000;
  int patches = 0;
  for (int x = 0; x <= 200; ++x)
    if (paintFoodHere(q, x, 50)) {
      addFood(q, x, 50);
      ++patches;
    }
  EXPECT_EQ(patches, 11);

  // A spot outside the world starts nothing.
  Pond outside;
  for (auto [x, y] : {std::pair{-1, 5}, {640, 5}, {5, 480}}) EXPECT_FALSE(addFood(outside, x, y));
  EXPECT_TRUE(outside.foodSprouts.empty());
}

TEST(Algae, APatchDroppedOnLandFillsTheWaterAroundIt) {
  // Land: the square 290..310 x 190..210.
  Pond p;
  p.landMask.assign(640 * 480, 0);
  for (int y = 190; y <= 210; ++y)
    for (int x = 290; x <= 310; ++x) p.landMask[static_cast<std::size_t>(x + y * 640)] = 1;
  ASSERT_TRUE(addFood(p, 300, 200));
  ASSERT_EQ(p.foodSprouts.size(), 1u);
  EXPECT_EQ(p.lastFoodX, 300);
  for (int i = 0; i < 120; ++i) growFoodSprouts(p);
  int onLand = 0, waterFed = 0;
  for (int y = 180; y <= 220; ++y)
    for (int x = 280; x <= 320; ++x) {
      const bool land = p.landMask[static_cast<std::size_t>(x + y * 640)] != 0;
      const bool inDisc = (x - 300) * (x - 300) + (y - 200) * (y - 200) <= 19 * 19;
      if (land && readMap(p, x, y) != 0) ++onLand;
      if (!land && inDisc && readMap(p, x, y) != 0) ++waterFed;
      if (!land && inDisc) EXPECT_NE(readMap(p, x, y), 0) << x << "," << y;
    }
  EXPECT_EQ(onLand, 0) << "no algae on land";
  EXPECT_GT(waterFed, 0);
}

TEST(Algae, ShorePatchesStopAtFourteen) {
  Pond p;
  p.foodSprouts.push_back(FoodSprout{100, 100, 0, 0, true});
  for (int i = 0; i < 83; ++i) growFoodSprouts(p);
  EXPECT_EQ(p.foodSprouts.size(), 1u);
  growFoodSprouts(p);
  EXPECT_TRUE(p.foodSprouts.empty());
}

}  // namespace
}  // namespace game
