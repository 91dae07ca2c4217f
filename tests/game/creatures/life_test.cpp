#include <gtest/gtest.h>

#include <cmath>

#include "base/random.h"
#include "game/algae/algae.h"
#include "game/creatures/breeding.h"
#include "game/creatures/life.h"
#include "helpers.h"

namespace game {
namespace {

using testing::makeCell;
using testing::makeSwimlet;

void fill(Pond& p, int x0, int y0, int x1, int y1, std::uint8_t v) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (p.worldMap.inside(x, y)) p.worldMap.set(x, y, v);
}

TEST(LifeStep, OneMouthThatEatsFeedsEveryGrowingCell) {
  base::sharedRng().seed(1);
  Pond p;
  auto s = makeSwimlet({{0, makeCell(kMouth, 5, 20)}, {1, makeCell(kPlain, 6, 20)}, {2, makeCell(kEye, 19.95, 20)}});
  for (int step = 0; step < 10; ++step) {
    fill(p, 0, 0, 639, 479, 2);
    const double before = s->cellAt(1)->size;
    const double food = feedSwimlet(p, *s);
    ASSERT_DOUBLE_EQ(food, 0.1);
    moveSwimlet(p, *s, food, kNoHeading);
    // +0.1 food, -0.002 * 20 metabolism.
    EXPECT_NEAR(s->cellAt(1)->size, before + 0.1 - 0.04, 1e-12);
    EXPECT_LE(s->cellAt(2)->size, 20 - 0.04 + 1e-12);  // capped at maxSize before metabolism
  }
  EXPECT_EQ(s->age, 10);
}

TEST(LifeStep, MouthClearsTheSquareAroundItselfWithinTheWorld) {
  base::sharedRng().seed(2);
  Pond p;
  fill(p, 0, 0, 639, 479, 2);
  Cell m = makeCell(kMouth, 10, 10);  // h = 5: a 9 x 9 square
  m.x = 0.7;
  m.y = 0.2;
  ASSERT_DOUBLE_EQ(feedCell(p, m), 0.1);
  EXPECT_EQ(readMap(p, 4, 4), 0);
  EXPECT_EQ(readMap(p, 5, 0), 2);
  EXPECT_EQ(readMap(p, 0, 5), 2);
  EXPECT_EQ(p.worldMap.nonZero(), 640u * 480u - 25u);

  // A mouth read from a file with an absurd size neither freezes nor writes outside.
  Cell huge = makeCell(kMouth, 1e300, 1e300);
  huge.x = 320;
  huge.y = 240;
  fill(p, 0, 0, 639, 479, 2);
  feedCell(p, huge);  // whatever it finds, the loop is bounded by the world
  SUCCEED();
}

TEST(LifeStep, MouthOnWaterFindsNothing) {
  base::sharedRng().seed(3);
  Pond p;
  Cell m = makeCell(kMouth);
  m.x = 100;
  m.y = 100;
  EXPECT_EQ(feedCell(p, m), 0);
}

TEST(LifeStep, LegPushesBetweenHalfAndAllOfItsLength) {
  base::sharedRng().seed(4);
  Pond p;
  for (int i = 0; i < 200; ++i) {
    Cell leg = makeCell(kLeg);
    leg.legLength = 4;
    leg.legAngle = 0;
    auto s = makeSwimlet({{0, leg}}, 100, 100);
    moveSwimlet(p, *s, 0, kNoHeading);
    ASSERT_GT(s->x - 100, 2);
    ASSERT_LE(s->x - 100, 4);
    ASSERT_NEAR(s->y, 100, 1e-9);
  }
}

TEST(LifeStep, CreaturesWrapAroundTheEdges) {
  base::sharedRng().seed(5);
  Pond p;
  Cell leg = makeCell(kLeg);
  leg.legLength = 3;
  leg.legAngle = 0;
  auto s = makeSwimlet({{0, leg}}, p.worldWidth - 1, 50);
  moveSwimlet(p, *s, 0, kNoHeading);
  EXPECT_GT(s->x, 0.5);  // pushed by 1.5 to 3 past the right edge
  EXPECT_LE(s->x, 2);

  // An anchor far outside the world (a hand-edited save) comes back inside by a non-negative
  // modulo instead of staying outside forever.
  for (double far : {-1e7, -3000.5, 5000.25, 1e9}) {
    auto t = makeSwimlet({{0, leg}}, far, far);
    moveSwimlet(p, *t, 0, kNoHeading);
    EXPECT_GE(t->x, 0) << far;
    EXPECT_LE(t->x, p.worldWidth) << far;
    EXPECT_GE(t->y, 0) << far;
    EXPECT_LE(t->y, p.worldHeight) << far;
  }
}

TEST(LifeStep, LegsTurnTowardTheHeadingUnlessSwarming) {
  base::sharedRng().seed(6);
  Pond p;
  Cell leg = makeCell(kLeg);
  leg.legAngle = 350;
  auto s = makeSwimlet({{0, leg}, {1, leg}});
  moveSwimlet(p, *s, 0, kNoHeading);
  EXPECT_EQ(s->cellAt(0)->legAngle, 350);
  moveSwimlet(p, *s, 0, 90);
  EXPECT_NEAR(s->cellAt(0)->legAngle, 20, 1e-9);  // at most 30 degrees, the short way
  EXPECT_NEAR(s->cellAt(1)->legAngle, 20, 1e-9);

  auto swarming = makeSwimlet({{0, leg}}, 100, 100);
  swarming->boidActive = true;
  moveSwimlet(p, *swarming, 0, 90);
  EXPECT_EQ(swarming->cellAt(0)->legAngle, 350);
  EXPECT_EQ(swarming->x, 100);
  EXPECT_EQ(swarming->y, 100);
}

TEST(LifeStep, TheFirstCellBelowSizeOneKillsTheCreature) {
  base::sharedRng().seed(7);
  Pond p;
  auto s = makeSwimlet({{0, makeCell(kEye, 50, 50)}, {1, makeCell(kPlain, 1.01, 10)}});
  moveSwimlet(p, *s, 0, kNoHeading);  // 1.01 - 0.02 < 1
  EXPECT_FALSE(s->isAlive);
  const int age = s->age;
  const double size = s->cellAt(0)->size;
  moveSwimlet(p, *s, 0.5, 0);
  EXPECT_EQ(s->age, age);  // the dead do not age or change
  EXPECT_EQ(s->cellAt(0)->size, size);
  EXPECT_EQ(feedSwimlet(p, *s), 0);
  EXPECT_EQ(swimletHunts(p, *s), kNoHeading);
}

TEST(LifeStep, EyesSeeAlgaeUnlessSightIsBlocked) {
  Pond p;
  fill(p, 140, 90, 160, 110, 2);  // a patch east of the eye
  Cell eye = makeCell(kEye);
  eye.eyeRange = 60;
  eye.x = 100;
  eye.y = 100;
  base::sharedRng().seed(8);
  int seen = 0;
  for (int i = 0; i < 50; ++i) {
    const double h = lookCell(p, eye);
    if (h == kNoHeading) continue;
    ++seen;
    EXPECT_TRUE(h < 30 || h > 330) << h;
  }
  EXPECT_GT(seen, 0);
  p.hooks.sightBlocked = [](double x0, double, double x1, double) { return x0 < 120 && x1 > 120; };
  for (int i = 0; i < 50; ++i) EXPECT_EQ(lookCell(p, eye), kNoHeading);
}

// With no algae anywhere within an eye's reach the look is cut short, yet it draws exactly as
// many numbers as a full look that finds nothing, so the simulation runs the same either way.
TEST(LifeStep, ShortCutLookDrawsLikeAFullLook) {
  Cell eye = makeCell(kEye);
  eye.eyeRange = 40;
  eye.x = 300;
  eye.y = 300;
  Pond far;  // algae only in another corner: the cut-short look
  fill(far, 0, 0, 5, 5, 2);
  Pond near;  // algae in the eye's own block but out of reach: the full look
  fill(near, 300 + 45, 300, 300 + 50, 301, 2);
  ASSERT_FALSE(far.worldMap.mayHaveAlgae(255, 255, 345, 345));
  ASSERT_TRUE(near.worldMap.mayHaveAlgae(255, 255, 345, 345));
  base::sharedRng().seed(9);
  EXPECT_EQ(lookCell(far, eye), kNoHeading);
  const auto afterShort = base::sharedRng().next();
  base::sharedRng().seed(9);
  EXPECT_EQ(lookCell(near, eye), kNoHeading);
  EXPECT_EQ(base::sharedRng().next(), afterShort);
}

// The same for a mouth with no algae within its reach.
TEST(LifeStep, ShortCutMealDrawsLikeAFullMeal) {
  Cell m = makeCell(kMouth, 10, 10);
  m.x = 300;
  m.y = 300;
  Pond far;  // algae elsewhere only
  fill(far, 0, 0, 5, 5, 2);
  Pond near;  // algae in reach but off the eight probe lines: the full meal, finding nothing
  fill(near, 305, 302, 305, 302, 2);
  base::sharedRng().seed(12);
  EXPECT_EQ(feedCell(far, m), 0);
  const auto afterShort = base::sharedRng().next();
  base::sharedRng().seed(12);
  ASSERT_TRUE(near.worldMap.mayHaveAlgaeInSquare(300, 300, 11));
  EXPECT_EQ(feedCell(near, m), 0);
  EXPECT_EQ(base::sharedRng().next(), afterShort);
}

TEST(LifeStep, CreaturesWithoutEyesOnlyWander) {
  base::sharedRng().seed(10);
  Pond p;
  fill(p, 0, 0, 639, 479, 2);
  auto s = makeSwimlet({{0, makeCell(kLeg)}, {1, makeCell(kMouth)}});
  int headings = 0;
  for (int i = 0; i < 5000; ++i)
    if (swimletHunts(p, *s) != kNoHeading) ++headings;
  // About one draw in a thousand per cell gives a random heading.
  EXPECT_GT(headings, 0);
  EXPECT_LT(headings, 30);
}

}  // namespace
}  // namespace game
