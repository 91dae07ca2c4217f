// Swarming: activation, the four steering vectors, flockmates across the world's edges, the
// speed limits, settling, panic start and spread with their caps, founders, the swarm on
// request with its messages, and swarm mates.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "swarm_helpers.h"

namespace game {
namespace {

using swarmtest::creatureAt;
using swarmtest::predatorAt;
using swarmtest::Recorder;
using swarmtest::slotsOf;
using swarmtest::swarmerAt;

double speed(const Swimlet& s) { return std::hypot(s.boidVX, s.boidVY); }

// Runs the swarm step `n` times, counting simulation steps as the game does.
void steps(Pond& pond, const PredatorRoster& roster, int n, const SwarmEvents& ev, base::Rng& rng) {
  for (int i = 0; i < n; ++i) {
    ++pond.simSteps;
    updateSwarms(pond, roster, ev, rng);
  }
}

TEST(SwarmActivation, StartsAtMinimumSpeedAndStopsClean) {
  base::Rng rng(1);
  Pond pond;
  auto s = creatureAt(pond, 100, 100);
  s->boidTimer = 7;
  s->boidLonely = 9;
  activateBoidBehavior(*s, 3, 4, rng);
  EXPECT_TRUE(s->boidActive);
  EXPECT_EQ(s->boidTimer, 0);
  EXPECT_EQ(s->boidLonely, 0);
  EXPECT_DOUBLE_EQ(s->boidVX, 0.9);
  EXPECT_DOUBLE_EQ(s->boidVY, 1.2);

  activateBoidBehavior(*s, 0, 0, rng);  // a random direction
  EXPECT_NEAR(speed(*s), 1.5, 1e-12);

  deactivateBoidBehavior(*s);
  EXPECT_FALSE(s->boidActive);
  EXPECT_EQ(s->boidVX, 0);
  EXPECT_EQ(s->boidVY, 0);

  auto plain = creatureAt(pond, 200, 100, /*trait=*/false);
  auto dead = creatureAt(pond, 300, 100);
  dead->isAlive = false;
  activateBoidBehavior(*plain, 1, 0, rng);
  activateBoidBehavior(*dead, 1, 0, rng);
  EXPECT_FALSE(plain->boidActive);
  EXPECT_FALSE(dead->boidActive);
}

TEST(SwarmForces, SeparationAlignmentCohesionAndFlight) {
  Swimlet other1, other2;
  other1.boidVX = 3;
  other2.boidVX = 3;
  Swimlet self;
  self.boidVX = 1.5;

  // Separation: only mates closer than 30 push, harder when nearer; the sum is at most 1 long.
  const Flockmate at15[] = {{&other1, 15, 0, 15}, {&other2, 30, 0, 30}};
  EXPECT_NEAR(applySeparation(at15).x, -0.5, 1e-12);
  EXPECT_EQ(applySeparation(at15).y, 0);
  const Flockmate close2[] = {{&other1, 5, 0, 5}, {&other2, 0, 5, 5}};
  const Vec2 sep = applySeparation(close2);
  EXPECT_NEAR(std::hypot(sep.x, sep.y), 1, 1e-12);
  EXPECT_NEAR(sep.x, sep.y, 1e-12);
  EXPECT_LT(sep.x, 0);

  // Alignment: a third of the difference to the mates' mean velocity, at most 1 long.
  EXPECT_NEAR(applyAlignment(self, at15).x, 0.5, 1e-12);
  other1.boidVY = 6;
  other2.boidVY = 6;
  const Vec2 ali = applyAlignment(self, at15);
  EXPECT_NEAR(std::hypot(ali.x, ali.y), 1, 1e-12);

  // Cohesion: toward the mates' mean offset, a hundredth of it.
  const Flockmate spread[] = {{&other1, 50, 0, 50}, {&other2, 0, 50, 50}};
  EXPECT_NEAR(applyCohesion(spread).x, 0.25, 1e-12);
  EXPECT_NEAR(applyCohesion(spread).y, 0.25, 1e-12);
  EXPECT_EQ(applyCohesion({}).x, 0);

  // Flight: away from the predator, weaker with distance, nothing from 150 pixels on.
  Pond pond;
  PredatorRoster roster;
  auto p = predatorAt(roster, 100, 100);
  struct Case {
    double x, y, wantX, wantY;
  };
  const Case cases[] = {
      {175, 100, 0.5, 0},               // 75 pixels: half strength along +x
      {100, 40, 0, -0.6},               // 60 pixels above
      {250, 100, 0, 0},                 // 150 pixels: out of reach
      {100, 100, 0, 0},                 // on the predator: no direction
      {630, 100, -(1 - 110.0 / 150), 0},  // 110 pixels across the left edge (640 wide): flee left
  };
  for (const Case& c : cases) {
    Swimlet s;
    s.cx = c.x;
    s.cy = c.y;
    const Vec2 f = applyFlee(s, p.get(), pond.worldWidth, pond.worldHeight);
    EXPECT_NEAR(f.x, c.wantX, 1e-12) << c.x << "," << c.y;
    EXPECT_NEAR(f.y, c.wantY, 1e-12) << c.x << "," << c.y;
  }
  Swimlet s;
  EXPECT_EQ(applyFlee(s, nullptr, 640, 480).x, 0);
}

TEST(SwarmFlock, MatesAreFoundAcrossEdgesUpToThirty) {
  EXPECT_DOUBLE_EQ(wrapOffset(630, 640), -10);
  EXPECT_DOUBLE_EQ(wrapOffset(-630, 640), 10);
  EXPECT_DOUBLE_EQ(wrapOffset(320, 640), 320);
  EXPECT_DOUBLE_EQ(wrapOffset(-320, 640), -320);

  Pond pond;  // 640 x 480
  auto left = swarmerAt(pond, 5, 200);
  auto right = swarmerAt(pond, 635, 200);   // 10 pixels away across the edge
  auto bottom = swarmerAt(pond, 5, 430);    // 230 down, 250 up across the edge: too far
  auto corner = swarmerAt(pond, 600, 150);  // 45 left, 50 up across the edge: 67 pixels
  auto calm = creatureAt(pond, 10, 200);
  std::vector<Flockmate> mates;
  findFlockmates(*left, slotsOf(pond), pond.worldWidth, pond.worldHeight, mates);
  ASSERT_EQ(mates.size(), 2u);
  EXPECT_EQ(mates[0].b, right.get());
  EXPECT_DOUBLE_EQ(mates[0].dx, -10);
  EXPECT_DOUBLE_EQ(mates[0].d, 10);
  EXPECT_EQ(mates[1].b, corner.get());
  EXPECT_DOUBLE_EQ(mates[1].dx, -45);
  EXPECT_DOUBLE_EQ(mates[1].dy, -50);
  (void)bottom;
  (void)calm;

  Pond crowd;
  auto first = swarmerAt(crowd, 300, 240);
  for (int i = 0; i < 40; ++i) swarmerAt(crowd, 300 + (i % 8) * 5, 250 + (i / 8) * 5);
  findFlockmates(*first, slotsOf(crowd), crowd.worldWidth, crowd.worldHeight, mates);
  ASSERT_EQ(mates.size(), 30u);
  EXPECT_EQ(mates.front().b, crowd.rozirozu[1].get());
  EXPECT_EQ(mates.back().b, crowd.rozirozu[30].get());
}

TEST(SwarmStep, SpeedStaysBetweenLimitsAndPositionWraps) {
  base::Rng rng(7);
  Pond pond;
  PredatorRoster roster;
  predatorAt(roster, 320, 240);
  predatorAt(roster, 360, 260, 1);
  for (int i = 0; i < 40; ++i) {
    auto s = creatureAt(pond, 250 + 150 * rng.U(), 170 + 150 * rng.U());
    s->separation = rng.U();
    s->alignment = rng.U();
    s->cohesion = rng.U();
    activateBoidBehavior(*s, 0, 0, rng);
  }
  Recorder rec;
  double lo = 10, hi = 0;
  int checked = 0;
  for (int step = 0; step < 300; ++step) {
    steps(pond, roster, 1, rec.events(), rng);
    for (int i = 0; i < pond.numRozirozu; ++i) {
      const Swimlet& s = *pond.rozirozu[i];
      ASSERT_GE(s.x, 0);
      ASSERT_LT(s.x, pond.worldWidth);
      ASSERT_GE(s.y, 0);
      ASSERT_LT(s.y, pond.worldHeight);
      if (!s.boidActive) continue;
      lo = std::min(lo, speed(s));
      hi = std::max(hi, speed(s));
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_GE(lo, 1.5 - 1e-9);
  EXPECT_LE(hi, 3 + 1e-9);
  EXPECT_NEAR(hi, 3, 1e-9);  // the flight does push them to the top speed
  EXPECT_GT(rec.particles, 0);
}

TEST(SwarmStep, MovesWrappedAcrossTheEdgeAndTurnsLegs) {
  Pond pond;
  auto s = swarmerAt(pond, 639, 1, 1.5, -1.5);
  Cell leg;
  leg.cellType = kLeg;
  leg.legAngle = 0;
  s->putCell(160, leg);
  Cell eye;
  eye.cellType = kEye;
  eye.legAngle = 0;
  s->putCell(170, eye);
  std::vector<Flockmate> scratch;
  applyBoidBehavior(*s, slotsOf(pond), 640, 480, nullptr, scratch);
  EXPECT_NEAR(s->x, 0.5, 1e-9);
  EXPECT_NEAR(s->y, 479.5, 1e-9);
  EXPECT_NEAR(s->cellAt(160)->legAngle, 360 - 30, 1e-9);  // heading -45: turned 30 of the way
  EXPECT_EQ(s->cellAt(170)->legAngle, 0);

  s->boidVX = s->boidVY = 0;
  alignLegsToHeading(*s);  // standing still: nothing turns
  EXPECT_NEAR(s->cellAt(160)->legAngle, 330, 1e-9);
}

// The move wraps with a non-negative modulo, as the legs' push and the push-apart do: an anchor
// far outside the world (a creature read from a file) lands inside in one step.
TEST(SwarmStep, AnchorsFarOutsideTheWorldWrapIn) {
  struct Case {
    double x, y, vx, vy, wantX, wantY;
  } cases[] = {
      {639, 1, 1.5, -1.5, 0.5, 479.5},
      {5000.25, -2000.5, 1.5, -1.5, 521.75, 398},
      {-1000, 100000, 1.5, -1.5, 281.5, 158.5},
      {1e6, -1e6, 0, 2, 1e6 - 1562 * 640, -1e6 + 2 + 2084 * 480},
  };
  for (const auto& c : cases) {
    Pond pond;
    auto s = swarmerAt(pond, c.x, c.y, c.vx, c.vy);
    std::vector<Flockmate> scratch;
    applyBoidBehavior(*s, slotsOf(pond), 640, 480, nullptr, scratch);
    EXPECT_NEAR(s->x, c.wantX, 1e-9) << c.x;
    EXPECT_NEAR(s->y, c.wantY, 1e-9) << c.y;
  }
}

TEST(SwarmStep, LoneSwarmerSettlesAfter90StepsAndSaysSoOnce) {
  base::Rng rng(3);
  Pond pond;
  PredatorRoster roster;
  predatorAt(roster, 100, 100);  // far from the swarmer, which swims away from it
  auto s = swarmerAt(pond, 400, 300, 1.5, 0);
  Recorder rec;
  steps(pond, roster, 89, rec.events(), rng);
  EXPECT_TRUE(s->boidActive);
  EXPECT_EQ(s->boidLonely, 89);
  steps(pond, roster, 1, rec.events(), rng);
  EXPECT_FALSE(s->boidActive);
  EXPECT_EQ(s->boidLonely, 0);
  EXPECT_EQ(s->boidVX, 0);
  steps(pond, roster, 50, rec.events(), rng);
  EXPECT_EQ(rec.count("swarm_settle"), 1);
  EXPECT_EQ(rec.notes.size(), 1u);
}

TEST(SwarmStep, FlockSettles150StepsAfterTheLastFlight) {
  base::Rng rng(4);
  Pond pond;
  PredatorRoster roster;
  auto a = swarmerAt(pond, 100, 100, 1.5, 0);
  auto b = swarmerAt(pond, 100, 120, 1.5, 0);
  auto p = predatorAt(roster, 60, 110);  // 41 pixels behind them
  a->boidTimer = 100;
  b->boidTimer = 1;
  std::vector<Flockmate> scratch;
  EXPECT_TRUE(applyBoidBehavior(*a, slotsOf(pond), 640, 480, p.get(), scratch));
  EXPECT_EQ(a->boidTimer, 0);  // a flight resets the clock
  p->state = 1;  // curled up: no longer a threat
  Recorder rec;
  steps(pond, roster, 148, rec.events(), rng);
  EXPECT_TRUE(a->boidActive);
  EXPECT_TRUE(b->boidActive);
  EXPECT_EQ(a->boidLonely, 0);  // together all the while
  steps(pond, roster, 1, rec.events(), rng);
  EXPECT_FALSE(b->boidActive);  // b: 150 steps without flight
  EXPECT_TRUE(a->boidActive);
  steps(pond, roster, 1, rec.events(), rng);
  EXPECT_FALSE(a->boidActive);
  EXPECT_EQ(rec.count("swarm_settle"), 2);
}

TEST(SwarmPanic, StartsEveryFifthStepNearAnAwakePredator) {
  base::Rng rng(5);
  Pond pond;
  PredatorRoster roster;
  auto p = predatorAt(roster, 200, 240, 3);  // Red
  auto near = creatureAt(pond, 300, 240);               // 100 pixels
  auto plain = creatureAt(pond, 200, 300, false);       // 60 pixels, no trait
  auto far = creatureAt(pond, 200, 365);                // 125 pixels
  auto dead = creatureAt(pond, 250, 240);
  dead->isAlive = false;
  Recorder rec;

  pond.simSteps = 4;
  updateSwarms(pond, roster, rec.events(), rng);
  EXPECT_FALSE(near->boidActive);
  pond.simSteps = 5;
  updateSwarms(pond, roster, rec.events(), rng);
  EXPECT_TRUE(near->boidActive);
  EXPECT_GT(near->boidVX, 0);  // away from the predator
  EXPECT_NEAR(near->boidVY, 0, 1e-12);
  EXPECT_FALSE(plain->boidActive);
  EXPECT_FALSE(far->boidActive);
  EXPECT_FALSE(dead->boidActive);
  EXPECT_EQ(rec.notes, std::vector<std::string>{"panic_start predator=Red"});

  // A creature without the trait never swarms: not by a predator on top of it, nor by a
  // panicking neighbour, nor on request.
  Pond pond2;
  auto lone = creatureAt(pond2, 200, 250, false);
  swarmerAt(pond2, 210, 250);
  steps(pond2, roster, 20, {}, rng);
  EXPECT_EQ(triggerSwarm(pond2, roster, rng), 0);
  EXPECT_FALSE(lone->boidActive);

  // A curled-up predator frightens nobody.
  Pond pond3;
  auto calm = creatureAt(pond3, 210, 240);
  p->state = 1;
  steps(pond3, roster, 10, {}, rng);
  EXPECT_FALSE(calm->boidActive);
}

TEST(SwarmPanic, SpreadsInWavesFromYoungPanicsOnly) {
  base::Rng rng(6);
  Pond pond;
  PredatorRoster none;
  auto a = swarmerAt(pond, 100, 100, 0, 1.5);
  auto b = creatureAt(pond, 160, 100);
  auto c = creatureAt(pond, 220, 100);
  auto d = creatureAt(pond, 300, 100);  // exactly 80 from c: out of reach
  Recorder rec;
  pond.simSteps = 10;
  updateSwarms(pond, none, rec.events(), rng);
  EXPECT_TRUE(b->boidActive);
  EXPECT_TRUE(c->boidActive);
  EXPECT_FALSE(d->boidActive);
  // Each wave is 5 steps older than its spreader; the swarm step that follows adds one.
  EXPECT_EQ(a->boidTimer, 1);
  EXPECT_EQ(b->boidTimer, 6);
  EXPECT_EQ(c->boidTimer, 11);
  EXPECT_EQ(rec.count("panic_spread"), 2);

  // A panic 60 steps old no longer spreads.
  Pond old;
  auto o = swarmerAt(old, 100, 100);
  o->boidTimer = 60;
  auto calm = creatureAt(old, 120, 100);
  old.simSteps = 15;
  updateSwarms(old, none, {}, rng);
  EXPECT_FALSE(calm->boidActive);

  // At most 10 spreads in one check.
  Pond crowd;
  swarmerAt(crowd, 300, 240);
  for (int i = 0; i < 15; ++i) creatureAt(crowd, 280 + (i % 5) * 10, 220 + (i / 5) * 10);
  Recorder rec2;
  crowd.simSteps = 20;
  updateSwarms(crowd, none, rec2.events(), rng);
  EXPECT_EQ(rec2.count("panic_spread"), 10);
  int active = 0;
  for (int i = 0; i < crowd.numRozirozu; ++i) active += crowd.rozirozu[i]->boidActive;
  EXPECT_EQ(active, 11);
}

TEST(SwarmPanic, SixtySwarmingStopTheAutomaticRulesButNotTheRequest) {
  base::Rng rng(8);
  Pond pond;
  PredatorRoster roster;
  predatorAt(roster, 320, 240);
  for (int i = 0; i < 60; ++i) swarmerAt(pond, 20 + (i % 10) * 6, 20 + (i / 10) * 6);
  std::vector<SwimletPtr> calm;
  for (int i = 0; i < 5; ++i) calm.push_back(creatureAt(pond, 300 + i * 10, 250));
  // Swarmers right next to the calm ones, too (spreading is capped as well).
  pond.rozirozu[0]->x = 300;
  pond.rozirozu[0]->y = 260;
  pond.rozirozu[0]->positionCells();
  Recorder rec;
  pond.simSteps = 5;
  updateSwarms(pond, roster, rec.events(), rng);
  for (const auto& s : calm) EXPECT_FALSE(s->boidActive);
  EXPECT_EQ(rec.count("panic_start predator=Blue"), 0);
  EXPECT_EQ(rec.count("panic_spread"), 0);

  EXPECT_EQ(triggerSwarm(pond, roster, rng), 5);
  for (const auto& s : calm) EXPECT_TRUE(s->boidActive);
  EXPECT_EQ(swarmResult(pond, 0), "No swarm: 60 swimlets are already swarming (the max)");
}

TEST(SwarmRequest, StartsUpToSixtyAndExplainsItself) {
  base::Rng rng(9);
  PredatorRoster noPredators;
  struct Case {
    int carriers, plain, swarming;
    int wantStarted;
    const char* wantText;
  };
  const Case cases[] = {
      {0, 4, 0, 0, "No swarm: none of the 4 swimlets has the swarm trait"},
      {0, 0, 0, 0, "No swarm: none of the 0 swimlets has the swarm trait"},
      {3, 2, 0, 3, "Swarm! 3 swimlets"},
      {0, 2, 3, 0, "No swarm: all 3 swarmers are already swarming"},
      {70, 0, 0, 60, "Swarm! 60 swimlets"},
      {10, 0, 60, 10, "Swarm! 10 swimlets"},  // those already swarming do not count
      {0, 0, 70, 0, "No swarm: 60 swimlets are already swarming (the max)"},
  };
  for (const Case& c : cases) {
    Pond pond;
    for (int i = 0; i < c.swarming; ++i) swarmerAt(pond, 5 + (i % 20) * 30, 5 + (i / 20) * 30);
    for (int i = 0; i < c.carriers; ++i) creatureAt(pond, 10 + (i % 20) * 30, 200 + (i / 20) * 30);
    for (int i = 0; i < c.plain; ++i) creatureAt(pond, 100 + i * 30, 400, false);
    auto dead = creatureAt(pond, 600, 400, false);
    dead->isAlive = false;
    const int n = triggerSwarm(pond, noPredators, rng);
    EXPECT_EQ(n, c.wantStarted);
    EXPECT_EQ(swarmResult(pond, n), c.wantText) << c.carriers << "/" << c.plain << "/" << c.swarming;
  }

  // With a predator the swarm flees from it; without one it sets off in random directions.
  Pond pond;
  PredatorRoster roster;
  predatorAt(roster, 100, 100);
  auto s = creatureAt(pond, 100, 200);
  EXPECT_EQ(triggerSwarm(pond, roster, rng), 1);
  EXPECT_NEAR(s->boidVX, 0, 1e-12);
  EXPECT_NEAR(s->boidVY, 1.5, 1e-12);
}

TEST(SwarmFounders, AtLeastAThirdCarryTheTrait) {
  struct Case {
    int carriers, plain, empty;
    bool deadCarrier;
    int wantCarriers;  // among the living
  };
  const Case cases[] = {
      {0, 9, 0, false, 3},   // need 3
      {4, 6, 0, false, 4},   // need ceil(10 / 3) = 4, met
      {2, 8, 0, false, 4},
      {0, 3, 3, false, 2},   // empty slots count: ceil(6 / 3) = 2
      {0, 2, 0, true, 0},    // the dead carrier counts
      {0, 1, 5, false, 1},   // need 2, only one candidate
  };
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    for (const Case& c : cases) {
      base::Rng rng(seed);
      Pond pond;
      for (int i = 0; i < c.carriers; ++i) creatureAt(pond, 10, 10);
      for (int i = 0; i < c.plain; ++i) creatureAt(pond, 10, 10, false);
      if (c.deadCarrier) creatureAt(pond, 10, 10)->isAlive = false;
      pond.numRozirozu += c.empty;
      ensureSwarmFounders(pond, 0, pond.numRozirozu, rng);
      int carriers = 0;
      for (int i = 0; i < pond.numRozirozu; ++i) {
        const auto& s = pond.rozirozu[i];
        if (s && s->isAlive && s->hasBoiding) ++carriers;
      }
      EXPECT_EQ(carriers, c.wantCarriers) << c.carriers << "/" << c.plain << "/" << c.empty;
    }
  }

  // Only the given slots are looked at, and the choice is random.
  std::set<int> chosen;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    base::Rng rng(seed);
    Pond pond;
    for (int i = 0; i < 9; ++i) creatureAt(pond, 10, 10, false);
    ensureSwarmFounders(pond, 3, 3, rng);
    int n = 0;
    for (int i = 0; i < 9; ++i) {
      if (!pond.rozirozu[i]->hasBoiding) continue;
      EXPECT_TRUE(i >= 3 && i < 6) << i;
      chosen.insert(i);
      ++n;
    }
    EXPECT_EQ(n, 1);
  }
  EXPECT_EQ(chosen.size(), 3u);
  Pond pond;
  base::Rng rng(1);
  ensureSwarmFounders(pond, 140, 50, rng);  // clipped to the slots; nothing there
  ensureSwarmFounders(pond, -5, 3, rng);
}

TEST(SwarmMates, CountsOtherLivingSwarmersWithin50AcrossEdges) {
  Pond pond;
  auto a = swarmerAt(pond, 10, 100);
  swarmerAt(pond, 620, 100);  // 30 across the edge
  swarmerAt(pond, 10, 149);   // 49
  swarmerAt(pond, 10, 150);   // 50: not closer than 50
  creatureAt(pond, 12, 100);  // calm
  auto dead = swarmerAt(pond, 14, 100);
  dead->isAlive = false;
  EXPECT_EQ(swarmMates(pond, *a), 2);
  a->boidActive = false;
  EXPECT_EQ(swarmMates(pond, *a), 0);
}

}  // namespace
}  // namespace game
