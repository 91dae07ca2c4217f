// Predator costs on a full pond: target choice for eight automatic predators among 150
// creatures (calm, all swarming, and with a line-of-sight test walking a land mask), and the
// predators' whole share of simulation steps.
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/log.h"
#include "base/random.h"
#include "fixtures/full_pond.h"
#include "game/predators/roster.h"
#include "game/world/pond.h"

namespace {

using game::Pond;
using game::PredatorRoster;

// Eight automatic predators spread over the world, awake and done walking in.
void fillRoster(PredatorRoster& r, const Pond& p, bool opportunistic) {
  base::Rng rng(5);
  for (int i = 0; i < game::kMaxPredators; ++i) {
    auto q = std::make_shared<game::Predator>();
    q->x = (i % 4 + 0.5) * p.worldWidth / 4.0;
    q->y = (i / 4 + 0.5) * p.worldHeight / 2.0;
    q->angle = i * 45;
    q->autoMode = true;
    q->opportunistic = opportunistic;
    q->SetColor(i);
    r.adoptPredator(q);
  }
}

// A sight test that walks the straight line over the land mask in 2-pixel steps.
void addSightOverMask(Pond& p) {
  p.landMask.assign(static_cast<std::size_t>(p.worldWidth) * p.worldHeight, 0);
  p.hooks.sightBlocked = [&p](double x0, double y0, double x1, double y1) {
    const double len = std::hypot(x1 - x0, y1 - y0);
    const int n = static_cast<int>(len / 2) + 1;
    for (int i = 0; i <= n; ++i) {
      const int x = static_cast<int>(x0 + (x1 - x0) * i / n), y = static_cast<int>(y0 + (y1 - y0) * i / n);
      if (x >= 0 && y >= 0 && x < p.worldWidth && y < p.worldHeight && game::isLand(p, x, y)) return true;
    }
    return false;
  };
}

void targetLoop(benchmark::State& state, Pond& p) {
  PredatorRoster roster;
  fillRoster(roster, p, true);
  p.simSteps = 0;  // every call chooses
  for (auto _ : state) {
    roster.updatePredatorTargets(p);
    benchmark::DoNotOptimize(roster.lead()->targetSwimlet);
  }
  int withTarget = 0;
  for (const auto& q : roster.predators()) withTarget += q->hasTarget();
  state.counters["predators_with_target"] = withTarget;
}

// 8 automatic predators, 150 calm creatures, no land.
void BM_TargetChoice(benchmark::State& state) {
  Pond p = fixtures::evolvedPond();
  targetLoop(state, p);
}
BENCHMARK(BM_TargetChoice)->Unit(benchmark::kMicrosecond);

// The same with every creature swarming: swarm mates are counted for the creatures in reach.
void BM_TargetChoiceAllSwarming(benchmark::State& state) {
  Pond p = fixtures::evolvedPond();
  for (int i = 0; i < p.numRozirozu; ++i) p.rozirozu[static_cast<std::size_t>(i)]->boidActive = true;
  targetLoop(state, p);
}
BENCHMARK(BM_TargetChoiceAllSwarming)->Unit(benchmark::kMicrosecond);

// The same calm pond with a sight test that walks every line over the land mask.
void BM_TargetChoiceWithSightTest(benchmark::State& state) {
  Pond p = fixtures::evolvedPond();
  addSightOverMask(p);
  targetLoop(state, p);
}
BENCHMARK(BM_TargetChoiceWithSightTest)->Unit(benchmark::kMicrosecond);

// The predators' share of ten simulation steps (one with target choice): movement, bumping,
// targets and bites, on a pond restored every 100 iterations so creatures stay to be eaten.
void BM_PredatorShareOfTenSteps(benchmark::State& state) {
  base::setLogSink([](std::string_view) {});
  const Pond fixture = fixtures::evolvedPond();
  Pond p = fixtures::clonePond(fixture);
  PredatorRoster roster;
  fillRoster(roster, p, true);
  base::Rng rng(9);
  std::int64_t n = 0;
  for (auto _ : state) {
    if (++n % 100 == 0) {
      state.PauseTiming();
      p = fixtures::clonePond(fixture);
      state.ResumeTiming();
    }
    for (int s = 0; s < 10; ++s) {
      p.simSteps += 1;
      p.updateCount += 1;
      roster.updatePredatorMovement(p, rng);
      roster.collidePredators();
      roster.updatePredatorTargets(p);
      roster.updatePredatorBites(p, rng);
    }
  }
  state.counters["kills"] = roster.predatorKills;
  base::setLogSink(nullptr);
}
BENCHMARK(BM_PredatorShareOfTenSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
