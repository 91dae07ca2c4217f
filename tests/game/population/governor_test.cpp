/*
 * Drives the governor that lowers and raises a pond's carrying capacity from hand-set timings, so
 * nothing here depends on the speed of the machine. A fixture fills a pond, fixes a creature load
 * and runs checks 30 ticks apart. The performance record and the tick live in the fixture and
 * carry over from check to check, so the order and number of checks decide each result. The last
 * tests call the culling and smoothing helpers directly.
 */
#include <gtest/gtest.h>

#include "base/random.h"
#include "game/creatures/breeding.h"
#include "game/population/governor.h"

using namespace std::chrono_literals;
using game::GovernorInputs;

namespace {

struct GovernorFixture {
  game::Pond pond;
  game::PerfMonitor perf;
  base::Rng rng{5};
  int tick = 0;

  explicit GovernorFixture(int living) {
    base::sharedRng().seed(11);
    pond.worldWidth = 1280;
    pond.worldHeight = 800;
    game::setPondSize(pond, 1280, 800);
    for (int i = 0; i < living; ++i) game::addSwimletAt(pond, 100 + (i % 20) * 50, 100 + (i / 20) * 60);
    perf.samples = 1;
    perf.restTime = 1ms;
  }
  // Creature load as a multiple of the 16 ms budget.
  void setLoad(double load) {
    // A load of 2.5 gives 40 ms. It stays until the next call, even after creatures die, so a cut
    // never appears to help unless a test lowers it.
    perf.stepTime = std::chrono::duration_cast<game::Duration>(std::chrono::duration<double, std::milli>(16 * load));
  }
  // One governor check, 30 ticks after the previous one.
  void check(double fps = 60, bool active = true) {
    // At 60 ticks a second, four checks span two seconds.
    tick += 30;
    game::adjustCarryingCapacity(perf, pond, GovernorInputs{tick, fps, active, 16ms}, rng);
  }
  int living() const { return game::livingCount(pond); }
};

}  // namespace

TEST(Governor, ShortSpikeNeverCuts) {
  GovernorFixture f(100);
  f.setLoad(4);
  for (int i = 0; i < 3; ++i) f.check();
  f.setLoad(0.5);
  // One light check breaks the run of slow ones; six slow checks in a row would have cut.
  f.check();
  f.setLoad(4);
  for (int i = 0; i < 3; ++i) f.check();
  EXPECT_EQ(f.pond.carryingCapacity, 150);
  EXPECT_EQ(f.living(), 100);
}

TEST(Governor, CutIsJudgedAndUndoneWhenItDidNotHelp) {
  GovernorFixture f(100);
  f.setLoad(2.5);
  for (int i = 0; i < 4; ++i) f.check();
  EXPECT_EQ(f.pond.carryingCapacity, 85);
  EXPECT_EQ(f.living(), 85);
  // Two seconds later the load is still above (1 - 0.15/3) x 2.5: the capacity comes back.
  for (int i = 0; i < 4; ++i) f.check();
  EXPECT_EQ(f.pond.carryingCapacity, 150);
  EXPECT_EQ(f.living(), 85);  // the culled stay dead
  // No cut for thirty seconds, however slow.
  for (int i = 0; i < 50; ++i) f.check();
  EXPECT_EQ(f.pond.carryingCapacity, 150);
  for (int i = 0; i < 10; ++i) f.check();  // tick 2040: the block is over
  // A cut at this load takes 15 creatures, not 15 percent: 100 to 85 before, now 85 to 70.
  EXPECT_EQ(f.pond.carryingCapacity, 70);
}

TEST(Governor, CutNeverGoesBelowTheFloorNorRaisesAPlayersLowerCapacity) {
  struct Case {
    const char* what;
    int living, capacity;
    double load, fps;  // creature load and frames per second during four checks
    int wantCapacity, wantLiving;
  };
  const Case cases[] = {
      {"creature cut of 50 stops at the floor", 25, 150, 6, 60, 20, 20},
      {"player's capacity of 10 stays; the cut stops at the floor", 25, 10, 6, 60, 10, 20},
      {"a capacity above the floor is cut to the floor", 100, 30, 2.5, 60, 20, 20},
      {"graphics trial cut with a player's capacity of 10", 45, 10, 0.5, 30, 10, 20},
  };
  for (const Case& c : cases) {
    GovernorFixture f(c.living);
    f.pond.carryingCapacity = c.capacity;
    f.setLoad(c.load);
    for (int i = 0; i < 4; ++i) f.check(c.fps);
    EXPECT_EQ(f.pond.carryingCapacity, c.wantCapacity) << c.what;
    EXPECT_EQ(f.living(), c.wantLiving) << c.what;
    // Holds even where the player's capacity of 10 did not change.
    EXPECT_GT(f.perf.cutCheckAt, 0) << c.what << ": the cut is judged later";
  }
}

TEST(Governor, GraphicsRuleTriesACutOnlyWhenTheWindowIsActive) {
  GovernorFixture f(60);
  f.setLoad(0.5);
  for (int i = 0; i < 8; ++i) f.check(30, /*active=*/false);
  EXPECT_EQ(f.pond.carryingCapacity, 150);
  for (int i = 0; i < 4; ++i) f.check(30, true);
  EXPECT_EQ(f.pond.carryingCapacity, 54);  // 10% of 60
  EXPECT_TRUE(f.perf.cutGPU);
  // The frame rate did not improve: back to where it was.
  for (int i = 0; i < 4; ++i) f.check(31, true);
  EXPECT_EQ(f.pond.carryingCapacity, 150);
  EXPECT_FALSE(f.perf.cutGPU);
}

TEST(Governor, SettleForgetsAPendingCutAndItsKind) {
  GovernorFixture f(60);
  f.setLoad(0.5);
  for (int i = 0; i < 4; ++i) f.check(30, true);
  // Without a pending cut the two expectations below would pass trivially.
  ASSERT_TRUE(f.perf.cutGPU);
  f.perf.settle(f.tick, 60);
  EXPECT_EQ(f.perf.cutCheckAt, 0);
  EXPECT_FALSE(f.perf.cutGPU);
}

TEST(Governor, GrowsSlowlyWhileThePondIsFull) {
  GovernorFixture f(130);
  // 130 living of 148 already counts as full enough to grow.
  f.pond.carryingCapacity = 148;
  f.setLoad(0.2);
  for (int i = 0; i < 4; ++i) f.check();
  EXPECT_EQ(f.pond.carryingCapacity, 150);
  for (int i = 0; i < 8; ++i) f.check();
  EXPECT_EQ(f.pond.carryingCapacity, 150);
}

TEST(Governor, CullToKillsTheWeakestFirst) {
  GovernorFixture f(10);
  EXPECT_EQ(game::cullTo(f.pond, 4, f.rng), 6);
  EXPECT_EQ(f.living(), 4);
  // A goal above the living count kills nobody and adds nobody.
  EXPECT_EQ(game::cullTo(f.pond, 8, f.rng), 0);
}

TEST(Governor, EmaSmoothsTimings) {
  // A previous value of zero means no history, so the sample is taken whole.
  EXPECT_EQ(game::ema(0ns, 100ns), 100ns);
  // The new sample weighs a twentieth: 100 + (200 - 100) x 0.05 = 105.
  EXPECT_EQ(game::ema(100ns, 200ns), 105ns);
}
