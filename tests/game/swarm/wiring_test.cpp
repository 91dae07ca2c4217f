// The swarm and the effects joined to the pond and the predators by the world the game runs:
// founders at the start of a run, panics and sparks during the steps, a slurp on a kill, and a
// new world giving every live particle back.
#include <gtest/gtest.h>

#include "base/log.h"
#include "game/sim/world.h"
#include "game/creatures/breeding.h"
#include "swarm_helpers.h"

namespace game {
namespace {

TEST(SwarmWiring, PondStepsPanicSwarmsAndSlurp) {
  base::setLogSink([](std::string_view) {});
  base::sharedRng().seed(21);
  World w;
  Pond& pond = w.pond;
  PredatorRoster& roster = w.predators;
  Effects& effects = w.effects;
  // The recorder hears what the swarm reports; sparks still go on to the world's effects.
  swarmtest::Recorder rec;
  const auto toEffects = w.swarmEvents.addParticle;
  w.swarmEvents = rec.events();
  w.swarmEvents.addParticle = [&](double x, double y) {
    ++rec.particles;
    toEffects(x, y);
  };

  for (int i = 0; i < 12; ++i) {
    auto s = addSwimletAt(pond, 250 + 10 * i, 200 + 7 * (i % 4));
    ASSERT_TRUE(s);
    s->hasBoiding = false;
  }
  pond.hooks.ensureSwarmFounders(0, pond.numRozirozu);
  int carriers = 0;
  for (int i = 0; i < pond.numRozirozu; ++i) carriers += pond.rozirozu[i]->hasBoiding;
  EXPECT_EQ(carriers, 4);

  auto hunter = swarmtest::predatorAt(roster, 300, 300);
  hunter->autoMode = true;
  int mostSwarming = 0;
  for (int step = 0; step < 200; ++step) {
    ++pond.simSteps;
    ++pond.updateCount;
    w.step();
    effects.updateSlurpedCells();
    effects.updateBoidParticles();
    int swarming = 0;
    for (int i = 0; i < pond.numRozirozu; ++i) swarming += pond.rozirozu[i]->isAlive && pond.rozirozu[i]->boidActive;
    mostSwarming = std::max(mostSwarming, swarming);
  }
  EXPECT_GE(rec.count("panic_start predator=Blue"), 1);
  EXPECT_GE(mostSwarming, 2);
  EXPECT_GT(rec.particles, 0);

  // A kill at the mouth makes a slurp.
  effects.clear();
  auto victim = addSwimletAt(pond, 0, 0);
  ASSERT_TRUE(victim);
  hunter->state = 0;
  hunter->isBiting = false;
  hunter->Bite();
  const auto [mx, my] = hunter->GetMouthPosition();
  victim->x = mx;
  victim->y = my;
  victim->positionCells();
  ++pond.updateCount;
  roster.updatePredatorBites(pond);
  EXPECT_FALSE(victim->isAlive);
  EXPECT_GE(effects.figures()[0], 4);

  // A new world: everything live goes back to the pools.
  effects.clear();
  const auto f = effects.figures();
  EXPECT_EQ(f[0], 0);
  EXPECT_EQ(f[1], 0);
  EXPECT_EQ(f[2], f[3]);  // every slurped cell ever made is idle again (none exceeded the cap)
  base::setLogSink(nullptr);
}

}  // namespace
}  // namespace game
