// One predator's rules: creation at the edge, the entry walk, hunger and the tun, steering by
// hand and by itself, bites, colours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/log.h"
#include "game/predators/predator.h"
#include "helpers.h"

namespace game {
namespace {

using predtest::standing;

// Each test gets a fresh fixture, so the captured log starts empty and the generator restarts from
// the same seed whatever order the tests run in.
class PredatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink gets a string_view, so the text is copied into the log; the view need not stay
    // valid after the call.
    base::setLogSink([this](std::string_view l) { log.emplace_back(l); });
  }
  // The sink's lambda holds this fixture's address and must be taken out before the fixture is
  // destroyed. gtest calls this even after a failed ASSERT.
  void TearDown() override { base::setLogSink(nullptr); }
  // Matches a substring of any line since the start of the test. Nothing clears the log between
  // steps, so a message from an early step still counts later.
  bool logged(const std::string& text) const {
    for (const auto& l : log)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> log;
  base::Rng rng{7};
};

TEST_F(PredatorTest, EntersFromTopEdgeAndWalksToTheMiddle) {
  PredatorPtr p;
  // The edge is drawn at random, so seeds are tried until one starts at y = -50, the top edge. The
  // ASSERT below stops the test if none does, before p is dereferenced.
  for (std::uint64_t seed = 1; seed < 200 && !p; ++seed) {
    base::Rng r(seed);
    auto q = Predator::NewPredatorFromEdge(1280, 800, r);
    if (q->y == -50) p = q;
  }
  ASSERT_TRUE(p);
  EXPECT_EQ(p->angle, 90);
  EXPECT_EQ(p->velocity, 2);
  EXPECT_TRUE(p->enteringScreen);
  EXPECT_GE(p->x, 0);
  EXPECT_LT(p->x, 1280);
  EXPECT_EQ(p->colorIndex, 0);
  EXPECT_FALSE(p->autoMode);

  p->UpdateManual(false, false, false, 1280, 800, rng);
  // The entry walk goes at 4 although the predator was created with velocity 2 and no push is
  // held.
  EXPECT_EQ(p->velocity, 4);
  int steps = 1;
  // The farthest start is about 782 pixels from the middle, under 200 steps at speed 4. The cap of
  // 1000 only keeps a walk that never arrives from hanging the test.
  while (p->enteringScreen && steps < 1000) {
    p->UpdateManual(false, false, false, 1280, 800, rng);
    ++steps;
  }
  ASSERT_FALSE(p->enteringScreen);
  // The walk ends within 100 pixels of the middle; the extra 4 allows for one step's length.
  EXPECT_LT(std::hypot(p->x - 640, p->y - 400), 100 + 4);
  EXPECT_TRUE(logged("Predator: Reached center, normal mode"));
}

TEST_F(PredatorTest, EveryEdgeStartsOutsideFacingIn) {
  for (std::uint64_t seed = 1; seed < 40; ++seed) {
    base::Rng r(seed);
    auto p = Predator::NewPredatorFromEdge(640, 480, r);
    // Every start lies 50 pixels outside the world with the heading that points in: 640 + 50 = 690
    // goes with 180, and 480 + 50 = 530 with 270. Heading 90 points down, towards larger y.
    const bool top = p->y == -50 && p->angle == 90, right = p->x == 690 && p->angle == 180;
    const bool bottom = p->y == 530 && p->angle == 270, left = p->x == -50 && p->angle == 0;
    EXPECT_TRUE(top || right || bottom || left) << p->x << "," << p->y << " " << p->angle;
  }
}

TEST_F(PredatorTest, StarvesIntoTunAndWakesHungry) {
  auto p = standing(300, 300);
  // The predator stays awake through 1200 steps without food; the next one curls it up.
  for (int i = 0; i < 1200; ++i) p->UpdateManual(false, false, false, 640, 480, rng);
  EXPECT_EQ(p->state, 0);
  p->UpdateManual(false, false, false, 640, 480, rng);  // the 1201st step without food
  EXPECT_EQ(p->state, 1);
  EXPECT_EQ(p->velocity, 0);
  EXPECT_TRUE(logged("Predator: Entering tun state (starvation)"));

  const double x = p->x, y = p->y;
  std::vector<int> frames;
  // The curling step is the tun's first; 599 more make it 600 steps long.
  for (int i = 0; i < 599; ++i) {
    p->UpdateManual(true, false, false, 640, 480, rng);  // inputs do nothing while curled up
    // Sampling every eighth step gives 1 to 7, then 0 and 1: the animation moves one frame per 8
    // steps and wraps after 8 frames. The 599 steps yield 74 samples, so reading the first nine
    // stays in range.
    if (i % 8 == 7) frames.push_back(p->tunFrame);
  }
  EXPECT_EQ(p->state, 1);
  // The last tun step only marks the exit. The state stays 1 until the following step, so code
  // watching for the wake-up must look at state and not at this flag.
  EXPECT_TRUE(p->exitingTun);
  EXPECT_EQ(p->x, x);
  EXPECT_EQ(p->y, y);
  EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + 9), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 1}));

  p->UpdateManual(false, false, false, 640, 480, rng);
  EXPECT_EQ(p->state, 0);
  // Waking also clears the hunger counter; left above the threshold, it would curl the predator up
  // again at once.
  EXPECT_EQ(p->framesSinceEating, 0);
  EXPECT_FALSE(p->exitingTun);
  EXPECT_TRUE(logged("Predator: Returned to normal state"));
}

TEST_F(PredatorTest, FeedingEndsTheTunAtTheNextStep) {
  auto p = standing(300, 300);
  // Starting the counter at the threshold makes the very next step curl, without running 1200
  // steps first.
  p->framesSinceEating = p->tunThreshold;
  p->UpdateManual(false, false, false, 640, 480, rng);
  ASSERT_EQ(p->state, 1);
  p->isBiting = true;  // a bite in progress keeps its timer while curled up
  p->biteTimer = 4;
  p->UpdateManual(false, false, false, 640, 480, rng);
  EXPECT_EQ(p->biteTimer, 4);
  // Feeding does not change the state itself. It sets exitingTun, and the next update wakes the
  // predator and in the same step moves the paused bite timer on from 4 to 5.
  p->OnSuccessfulFeed();
  EXPECT_TRUE(p->exitingTun);
  EXPECT_TRUE(logged("Predator: Fed during tun state, exiting tun"));
  p->UpdateManual(false, false, false, 640, 480, rng);
  EXPECT_EQ(p->state, 0);
  EXPECT_EQ(p->biteTimer, 5);
}

TEST_F(PredatorTest, ManualSteeringTable) {
  struct Case {
    bool left, right, reverse;
    double turn, velocity;
    double leftLeg, rightLeg;
  };
  // Both pushes go straight at 2, and reverse makes that -2. With a single push reverse keeps the
  // speed at +2 and swaps sides: left with reverse gives the same turn of +3 and the same
  // right-leg swing as right alone. Without a push the speed decays by a factor of 0.9, and
  // reverse has no effect.
  const Case cases[] = {
      {true, true, false, 0, 2, 0.3, 0.3},  {true, true, true, 0, -2, 0.3, 0.3}, {true, false, false, -3, 2, 0.3, 0},
      {false, true, false, 3, 2, 0, 0.3},   {true, false, true, 3, 2, 0, 0.3},   {false, true, true, -3, 2, 0.3, 0},
      {false, false, false, 0, 0.9, 0, 0},  {false, false, true, 0, 0.9, 0, 0},
  };
  for (const auto& c : cases) {
    // A new predator per row keeps angle, speed and leg phases from carrying over. Starting at 40
    // degrees and speed 1 tells a turn or a decay apart from a value that was merely reset.
    auto p = standing(300, 300, 40);
    p->velocity = 1;
    p->UpdateManual(c.left, c.right, c.reverse, 640, 480, rng);
    // Labels a failure with the row's three inputs, such as 101 for left with reverse.
    SCOPED_TRACE(::testing::Message() << c.left << c.right << c.reverse);
    EXPECT_DOUBLE_EQ(p->angle, 40 + c.turn);
    EXPECT_DOUBLE_EQ(p->velocity, c.velocity);
    EXPECT_DOUBLE_EQ(p->leftLegPhase, c.leftLeg);
    EXPECT_DOUBLE_EQ(p->rightLegPhase, c.rightLeg);
  }
}

TEST_F(PredatorTest, WalksBackwardsAndCoastsToAStop) {
  auto p = standing(300, 300, 0);
  p->UpdateManual(true, true, true, 640, 480, rng);
  // Heading stays 0 while the speed is -2, so walking backwards lowers x from 300 to 298.
  EXPECT_DOUBLE_EQ(p->x, 298);
  for (int i = 0; i < 3; ++i) p->UpdateManual(false, false, false, 640, 480, rng);
  // The decay works on the signed speed, so it shrinks towards zero from below: -2, -1.8, -1.62,
  // -1.458.
  EXPECT_NEAR(p->velocity, -2 * 0.9 * 0.9 * 0.9, 1e-12);
}

TEST_F(PredatorTest, HeadingGivesTheSpriteIndex) {
  // There are 32 sprites of 360 / 32 = 11.25 degrees, and the index is rounded down: 11.2 gives 0,
  // 11.25 gives 1. Headings outside one turn are folded first: 725 becomes 5 (index 0), and -725
  // becomes 355 (index 31).
  const std::pair<double, int> cases[] = {{359.9, 31}, {-0.1, 31}, {0, 0}, {90, 8}, {11.25, 1}, {11.2, 0}, {725, 0}, {-725, 31}};
  for (const auto& [heading, index] : cases) {
    auto p = standing(300, 300, heading);
    p->velocity = 0;
    p->UpdateManual(false, false, false, 640, 480, rng);
    EXPECT_EQ(p->currentAngleIndex, index) << heading;
    // The stored angle is only kept within one turn either way and may stay negative, so code that
    // uses it must accept values such as -5.
    EXPECT_GT(p->angle, -360);
    EXPECT_LT(p->angle, 360);
  }
}

TEST_F(PredatorTest, WrapsWithAMarginOf100) {
  auto p = standing(740.5 - 2, 200, 0);  // ends its move at W + 100.5
  p->UpdateManual(true, true, false, 640, 480, rng);
  // Once past W + 100 = 740 the predator is put at exactly -100; the extra half pixel is not
  // carried over.
  EXPECT_EQ(p->x, -100);
  // Moving up by 2 from -99 gives -101, beyond the margin, so it reappears at 480 + 100 = 580.
  auto q = standing(200, -99, 270);
  q->UpdateManual(true, true, false, 640, 480, rng);
  EXPECT_EQ(q->y, 580);
}

TEST_F(PredatorTest, LegPoseFollowsThePhases) {
  auto p = standing(300, 300);
  p->rightLegPhase = 3.0;  // + 0.3 crosses pi: the right legs swing back
  p->UpdateManual(false, true, false, 640, 480, rng);
  EXPECT_TRUE(p->rightLegBack);
  EXPECT_FALSE(p->leftLegBack);
  // An overgrown phase must come back under one full turn in a single step, not by one turn per
  // step.
  p->leftLegPhase = 1000.5;
  p->UpdateManual(true, false, false, 640, 480, rng);
  EXPECT_LT(p->leftLegPhase, 2 * M_PI);
}

TEST_F(PredatorTest, AutoHuntTurnsSpeedsUpAndBitesOnlyCloseAndAwake) {
  Pond pond;
  // 39 pixels away is just inside the 40-pixel limit for starting a bite. The start speed of 2.95
  // lets one step reach the top speed of 3 and shows that it is capped there.
  auto near = predtest::creatureAt(pond, 339, 300);
  auto p = standing(300, 300, 0);
  p->autoMode = true;
  p->velocity = 2.95;
  p->targetSwimlet = near;
  p->autoHunt(640, 480, rng);
  EXPECT_TRUE(p->isBiting);
  EXPECT_DOUBLE_EQ(p->velocity, 3);

  auto far = predtest::creatureAt(pond, 300, 340);
  auto q = standing(300, 300, 0);
  q->targetSwimlet = far;  // exactly 40 away: no bite; 90 degrees off: turns 4.5
  q->autoHunt(640, 480, rng);
  EXPECT_FALSE(q->isBiting);
  EXPECT_DOUBLE_EQ(q->angle, 4.5);

  // Same place, heading and target as the first predator, so only the curled state can hold back
  // the bite.
  auto curled = standing(300, 300, 0);
  curled->state = 1;
  curled->targetSwimlet = near;
  curled->autoHunt(640, 480, rng);
  EXPECT_FALSE(curled->isBiting);
}

TEST_F(PredatorTest, WandersWithoutATarget) {
  Pond pond;
  auto dead = predtest::creatureAt(pond, 310, 300);
  // At 10 pixels a living creature would be close enough to bite, so the absence of a bite shows
  // that the dead target was dropped.
  dead->isAlive = false;
  auto p = standing(300, 300, 0);
  p->targetSwimlet = dead;
  p->velocity = 3;
  p->autoHunt(640, 480, rng);
  EXPECT_FALSE(p->targetSwimlet);
  // Wandering slows by a factor of 0.95 per step, here 3 to 2.85, down to a floor of 1. Without
  // the floor the speed would be near 0 after the hundred steps below.
  EXPECT_DOUBLE_EQ(p->velocity, 2.85);
  for (int i = 0; i < 100; ++i) p->autoHunt(640, 480, rng);
  EXPECT_DOUBLE_EQ(p->velocity, 1);
  EXPECT_FALSE(p->isBiting);
}

TEST_F(PredatorTest, SetTargetRespectsAutoAndHuntMode) {
  Pond pond;
  auto a = predtest::creatureAt(pond, 100, 100);
  auto b = predtest::creatureAt(pond, 200, 100);
  auto p = standing(0, 0);
  // The calls build on each other: refused while manual, then a accepted and b refused while
  // locked, b accepted as opportunist, and a accepted again once b is dead.
  p->SetTarget(a, nullptr);
  EXPECT_FALSE(p->targetSwimlet) << "manual predators take no target";
  p->autoMode = true;
  p->SetTarget(a, nullptr);
  p->SetTarget(b, nullptr);
  EXPECT_EQ(p->targetSwimlet, a) << "locked keeps its living target";
  p->opportunistic = true;
  p->SetTarget(b, nullptr);
  EXPECT_EQ(p->targetSwimlet, b);
  p->opportunistic = false;
  b->isAlive = false;
  p->SetTarget(a, nullptr);
  EXPECT_EQ(p->targetSwimlet, a) << "a dead target no longer counts";
}

TEST_F(PredatorTest, HasTargetPrefersTheCreatureAndNeedsPreyPredators) {
  Pond pond;
  auto s = predtest::creatureAt(pond, 50, 60);
  auto p = standing(0, 0);
  auto q = standing(500, 500);
  p->targetPredator = q;
  EXPECT_FALSE(p->hasTarget()) << "an awake predator is not prey";
  // Only a curled predator counts as prey, so the same targetPredator turns valid without being
  // set again.
  q->state = 1;
  EXPECT_TRUE(p->hasTarget());
  p->targetSwimlet = s;
  // With both targets valid the point is the creature's (50, 60) and not the predator's (500,
  // 500).
  EXPECT_EQ(*p->targetPoint(), std::make_pair(50.0, 60.0));
  // Both have to be ruled out here, since either one alone would still make hasTarget true.
  q->eaten = true;
  s->isAlive = false;
  EXPECT_FALSE(p->hasTarget());
}

TEST_F(PredatorTest, BiteOnlyWhenAwakeAndIdle) {
  auto p = standing(0, 0);
  EXPECT_EQ(p->GetBiteRadius(), 20);
  p->Bite();
  EXPECT_TRUE(p->isBiting);
  // The radius grows from 20 to 30 for as long as the bite lasts.
  EXPECT_EQ(p->GetBiteRadius(), 30);
  p->biteTimer = 5;
  p->Bite();
  // A second Bite must not restart a running one, or repeated calls could hold the mouth open for
  // good.
  EXPECT_EQ(p->biteTimer, 5);
  // Ten steps from timer value 5 are enough to finish the bite; its end resets the timer to 0 for
  // the next one.
  for (int i = 0; i < 10; ++i) p->UpdateManual(false, false, false, 640, 480, rng);
  EXPECT_FALSE(p->isBiting);
  EXPECT_EQ(p->biteTimer, 0);
  auto curled = standing(0, 0);
  curled->state = 1;
  curled->Bite();
  EXPECT_FALSE(curled->isBiting);
}

TEST_F(PredatorTest, MouthIs25PixelsAhead) {
  auto p = standing(100, 100, 90);
  const auto [mx, my] = p->GetMouthPosition();
  // At heading 90 the 25 pixels go entirely into y. The tolerance is needed because the cosine of
  // 90 degrees is not exactly zero in floating point.
  EXPECT_NEAR(mx, 100, 1e-9);
  EXPECT_NEAR(my, 125, 1e-9);
}

TEST_F(PredatorTest, ColourIndexIsANonNegativeRemainder) {
  auto p = standing(0, 0);
  // In C++ -9 % 8 is -1, which would index outside the eight names; the wrapped result has to be
  // 7, Teal. The row with 2 stays last because the display name checked after the loop depends on
  // it.
  const std::pair<int, const char*> cases[] = {{11, "Red"}, {-1, "Teal"}, {-8, "Blue"}, {-9, "Teal"}, {2, "Magenta"}};
  for (const auto& [i, name] : cases) {
    p->SetColor(i);
    EXPECT_GE(p->colorIndex, 0);
    EXPECT_LT(p->colorIndex, 8);
    EXPECT_STREQ(p->colorName(), name) << i;
  }
  EXPECT_EQ(p->displayName(), "Predator Magenta");
  EXPECT_STREQ(predatorColorName(-3), "Olive");
}

// Hue of a straight RGB colour in degrees.
double hueOf(double r, double g, double b) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  double h = 0;
  // Greys have no hue, and returning here avoids dividing by d = 0 below.
  if (d == 0) return 0;
  // The largest channel picks the sector. For (84, 113, 177) blue leads, so h = (84 - 113) / 93 +
  // 4, about 3.69, or 221 degrees.
  if (mx == r) h = std::fmod((g - b) / d, 6.0);
  else if (mx == g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  h *= 60;
  // With red largest and blue above green, h is negative and needs one full turn added.
  return h < 0 ? h + 360 : h;
}

TEST_F(PredatorTest, HueRotationGivesTheColoursTheirNames) {
  // The blue body turned by 45 degree steps lands on the hues the names promise, in the order
  // red, yellow, green, cyan, blue, magenta.
  const double expected[] = {220, 270, 325, 5, 40, 90, 145, 185};
  for (int k = 0; k < 8; ++k) {
    auto p = standing(0, 0);
    p->SetColor(k);
    // The filter is read as a 3 x 3 matrix in row order, one row for each output channel.
    const auto& m = p->colorFilter;
    const double r = 84, g = 113, b = 177;
    // A row can give a value outside 0 to 255. Clamping shifts the hue, so it has to happen before
    // the hue is measured.
    auto cl = [](double v) { return std::clamp(v, 0.0, 255.0); };
    const double h = hueOf(cl(m[0] * r + m[1] * g + m[2] * b), cl(m[3] * r + m[4] * g + m[5] * b),
                           cl(m[6] * r + m[7] * g + m[8] * b));
    // Takes the short way round the circle: a hue of 358 against an expected 5 differs by 7, not
    // 353.
    const double diff = std::abs(std::remainder(h - expected[k], 360.0));
    EXPECT_LT(diff, 15) << p->colorName() << " hue " << h;
  }
}

TEST_F(PredatorTest, ModeSwitchesLog) {
  auto p = standing(0, 0);
  Pond pond;
  p->autoMode = false;
  p->ToggleAutoMode();
  EXPECT_TRUE(logged("Predator: Auto mode ENABLED"));
  // The target is set while auto mode is on, so the next toggle has something to clear; a manual
  // predator must not keep one.
  p->targetSwimlet = predtest::creatureAt(pond, 1, 1);
  p->ToggleAutoMode();
  EXPECT_FALSE(p->targetSwimlet);
  EXPECT_TRUE(logged("Predator: Auto mode DISABLED"));
  EXPECT_STREQ(p->HuntModeName(), "Locked");
  p->ToggleHuntMode();
  EXPECT_TRUE(logged("Predator: Mode Opportunistic"));
}

TEST_F(PredatorTest, ReflectHeadingOnlyWhenMovingAgainstTheNormal) {
  auto p = standing(0, 0, 0);  // moving +x
  // The normal (-1, 0) points against the movement along +x, so the heading flips. Repeating the
  // call must not flip it back, or a predator still touching an obstacle would jitter.
  reflectHeading(*p, -1, 0);
  EXPECT_NEAR(p->angle, 180, 1e-9);
  reflectHeading(*p, -1, 0);  // now moving away: unchanged
  EXPECT_NEAR(p->angle, 180, 1e-9);
  auto q = standing(0, 0, 45);
  reflectHeading(*q, 0, -1);
  // Only the part along the normal is reversed: at 45 degrees the downward half turns upward and x
  // is kept, which gives 315.
  EXPECT_NEAR(q->angle, 315, 1e-9);
}

}  // namespace
}  // namespace game
