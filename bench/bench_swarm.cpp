// Swarm costs: about 60 swarming creatures fleeing four hunting predators, the swarm step on
// its own, and the particle effects at their live-list bounds. Each benchmark restores its
// scene at regular intervals (outside the timing), so it measures a pond in the state
// described rather than one where every swarm has long settled or been eaten.
#include <benchmark/benchmark.h>

#include "base/log.h"
#include "base/random.h"
#include "fixtures/full_pond.h"
#include "game/sim/world.h"
#include "game/effects/effects.h"
#include "game/predators/roster.h"
#include "game/swarm/swarm.h"
#include "game/world/pond.h"

namespace {

using namespace game;

constexpr int kRestoreEvery = 300;

// 60 swarmers in a 300 x 300 box in the middle of a 1280 x 800 world, 40 calm creatures
// without the trait around them.
Pond swarmScene() {
  base::Rng rng(42);
  Pond p;
  setPondSize(p, 1280, 800);
  for (int i = 0; i < 100; ++i) {
    auto s = newSwimlet();
    const bool swarmer = i < 60;
    const double x = swarmer ? 490 + 300 * rng.U() : 1280 * rng.U();
    const double y = swarmer ? 250 + 300 * rng.U() : 800 * rng.U();
    s->createRandomSwimlet(x, y, 360 * rng.U(), rng);
    s->hasBoiding = swarmer;
    p.rozirozu[static_cast<std::size_t>(p.numRozirozu++)] = s;
  }
  return p;
}

// Four hunting predators at the corners of the swarm's box.
void addHunters(PredatorRoster& roster) {
  const double at[4][2] = {{470, 230}, {810, 230}, {470, 570}, {810, 570}};
  for (int i = 0; i < 4; ++i) {
    auto p = std::make_shared<Predator>();
    p->x = at[i][0];
    p->y = at[i][1];
    p->angle = 90.0 * i;
    p->SetColor(i);
    p->autoMode = true;
    p->opportunistic = true;
    roster.adoptPredator(p);
  }
}

int swarmingCount(const Pond& p) {
  int n = 0;
  for (int i = 0; i < p.numRozirozu; ++i) n += p.rozirozu[i] && p.rozirozu[i]->isAlive && p.rozirozu[i]->boidActive;
  return n;
}

// The game's world around a copy of the fixture, with its four hunters.
struct Scene {
  World world;
  explicit Scene(const Pond& fixture) : world(fixtures::clonePond(fixture)) { addHunters(world.predators); }
};

// The predators' and the swarm's share of a simulation step (movement, bumping, targets,
// optionally bites, swarms; the creatures' own feeding and moving left out) and one tick of
// the effects.
void chaseLoop(benchmark::State& state, bool bites) {
  base::setLogSink([](std::string_view) {});
  static const Pond fixture = swarmScene();
  base::sharedRng().seed(1234);
  auto scene = std::make_unique<Scene>(fixture);
  std::int64_t n = 0;
  double swarming = 0, samples = 0;
  for (auto _ : state) {
    if (++n % kRestoreEvery == 0) {
      state.PauseTiming();
      scene = std::make_unique<Scene>(fixture);
      state.ResumeTiming();
    }
    Pond& p = scene->world.pond;
    p.simSteps += 1;
    p.updateCount += 1;
    scene->world.predators.updatePredatorMovement(p);
    scene->world.predators.collidePredators();
    scene->world.predators.updatePredatorTargets(p);
    if (bites) scene->world.predators.updatePredatorBites(p);
    updateSwarms(p, scene->world.predators, scene->world.swarmEvents);
    scene->world.effects.updateSlurpedCells();
    scene->world.effects.updateBoidParticles();
    if (n % 10 == 0) {
      swarming += swarmingCount(p);
      samples += 1;
    }
  }
  state.counters["swarming_mean"] = samples > 0 ? swarming / samples : 0;
  state.counters["sparks_live"] = static_cast<double>(scene->world.effects.boidParticles.size());
  state.counters["spark_pool_created"] = scene->world.effects.boidParticlePool.Stats().created;
  base::setLogSink(nullptr);
}

void BM_SwarmFleesFourPredators(benchmark::State& state) { chaseLoop(state, false); }
BENCHMARK(BM_SwarmFleesFourPredators)->Unit(benchmark::kMicrosecond);

void BM_SwarmFleesFourBitingPredators(benchmark::State& state) { chaseLoop(state, true); }
BENCHMARK(BM_SwarmFleesFourBitingPredators)->Unit(benchmark::kMicrosecond);

// The swarm step alone: 60 swarming creatures (all panicking at the start) among 100, four
// predators standing still.
void BM_UpdateSwarmsOnly(benchmark::State& state) {
  base::setLogSink([](std::string_view) {});
  static const Pond fixture = [] {
    Pond p = swarmScene();
    base::Rng rng(7);
    for (int i = 0; i < 60; ++i) activateBoidBehavior(*p.rozirozu[static_cast<std::size_t>(i)], 0, 0, rng);
    return p;
  }();
  base::sharedRng().seed(99);
  auto scene = std::make_unique<Scene>(fixture);
  std::int64_t n = 0;
  for (auto _ : state) {
    if (++n % kRestoreEvery == 0) {
      state.PauseTiming();
      scene = std::make_unique<Scene>(fixture);
      state.ResumeTiming();
    }
    scene->world.pond.simSteps += 1;
    updateSwarms(scene->world.pond, scene->world.predators, scene->world.swarmEvents);
  }
  state.counters["swarming_at_end"] = swarmingCount(scene->world.pond);
  base::setLogSink(nullptr);
}
BENCHMARK(BM_UpdateSwarmsOnly)->Unit(benchmark::kMicrosecond);

// The effects at their bounds: 500 live sparks and about 200 slurped cells, one tick each
// plus the new particles of a busy tick (30 sparks, one slurp of an 8-cell creature).
void BM_EffectsTickAtBounds(benchmark::State& state) {
  base::setLogSink([](std::string_view) {});
  base::Rng rng(5);
  Effects fx;
  auto body = newSwimlet();
  body->createRandomSwimlet(100, 100, 0, rng);
  auto tick = [&] {
    for (int k = 0; k < 30; ++k) fx.addBoidParticle(100, 100, rng);
    fx.createSlurpEffect(*body, 1000, 1000, rng);
    fx.updateSlurpedCells();
    fx.updateBoidParticles();
  };
  for (int i = 0; i < 100; ++i) tick();  // warm up to the bounds
  const auto warm = fx.figures();
  for (auto _ : state) tick();
  const auto f = fx.figures();
  // Particles made after the warm-up: 0 when steady play allocates nothing.
  state.counters["made_after_warmup"] = (f[3] - warm[3]) + (f[6] - warm[6]);
  state.counters["slurps_live"] = f[0];
  state.counters["sparks_live"] = f[1];
  state.counters["slurp_created"] = f[3];
  state.counters["spark_created"] = f[6];
  base::setLogSink(nullptr);
}
BENCHMARK(BM_EffectsTickAtBounds)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
