// The pond's simulation costs: one simulation step on busy ponds, growth passes, the start of
// a run. Every benchmark restores its pond from a fixture at regular intervals (outside the
// timing) so that it measures a pond in the state described, not one that has starved or
// filled up over thousands of iterations.
#include <benchmark/benchmark.h>

#include "base/random.h"
#include "fixtures/full_pond.h"
#include "game/sim/world.h"
#include "game/creatures/breeding.h"
#include "game/algae/algae.h"
#include "game/world/pond.h"

namespace {

using game::Pond;

constexpr int kRestoreEvery = 100;

void stepLoop(benchmark::State& state, const Pond& fixture) {
  Pond p = fixtures::clonePond(fixture);
  base::sharedRng().seed(1234);
  std::int64_t n = 0;
  double living = 0;
  for (auto _ : state) {
    if (++n % kRestoreEvery == 0) {
      state.PauseTiming();
      living += game::livingCount(p);
      p = fixtures::clonePond(fixture);
      state.ResumeTiming();
    }
    p.simSteps += 1;
    game::stepPond(p);
  }
  state.counters["living_at_restore"] = n >= kRestoreEvery ? living / static_cast<double>(n / kRestoreEvery) : 0;
}

// (a) 150 living mature evolved creatures (8-48 cells), 1280x800, about 30% algae.
void BM_StepEvolvedPond(benchmark::State& state) {
  static const Pond fixture = fixtures::evolvedPond();
  stepLoop(state, fixture);
}
BENCHMARK(BM_StepEvolvedPond)->Unit(benchmark::kMicrosecond);

// (b) 150 designed 280-cell bodies, heavy in eyes, on an empty field.
void BM_StepDesignedPond(benchmark::State& state) {
  static const Pond fixture = fixtures::designedPond();
  stepLoop(state, fixture);
}
BENCHMARK(BM_StepDesignedPond)->Unit(benchmark::kMicrosecond);

// The same step without the creatures' eyes finding anything to look at: (b) on a field that
// has algae everywhere but in the creatures' reach would cost the full 50 probes per eye; this
// variant shows that case by putting 30% algae on the designed pond.
void BM_StepDesignedPondWithAlgae(benchmark::State& state) {
  static const Pond fixture = [] {
    Pond p = fixtures::designedPond();
    fixtures::sprinkleAlgae(p, 0.30, 99);
    return p;
  }();
  stepLoop(state, fixture);
}
BENCHMARK(BM_StepDesignedPondWithAlgae)->Unit(benchmark::kMicrosecond);

// One growth pass over a field about 30% covered, with growing rims.
void BM_GrowthPass(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Pond fixture;
  game::setPondSize(fixture, w, h);
  fixtures::sprinkleAlgae(fixture, 0.30, 5);
  Pond p = fixture;
  base::sharedRng().seed(77);
  std::int64_t n = 0;
  for (auto _ : state) {
    if (++n % 20 == 0) {
      state.PauseTiming();
      p.worldMap = fixture.worldMap;
      state.ResumeTiming();
    }
    game::growPlants(p);
  }
}
BENCHMARK(BM_GrowthPass)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The start of a run: nine seeds and 50 growth passes on an empty 1280x800 field.
void BM_StartOfRun(benchmark::State& state) {
  base::sharedRng().seed(78);
  for (auto _ : state) {
    state.PauseTiming();
    Pond p;
    game::setPondSize(p, 1280, 800);
    state.ResumeTiming();
    game::plantInitialSeeds(p);
    for (int i = 0; i < 50; ++i) game::growPlants(p);
    benchmark::DoNotOptimize(p.worldMap.nonZero());
  }
}
BENCHMARK(BM_StartOfRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
