// Island costs: rebuilding the land mask, the line-of-sight test, the shore pass over every
// creature, dropping an island, one simulation step of a busy pond with twelve islands (against
// the same pond without them), and drawing islands offscreen (cached layer, layer redraw,
// landmasses still dropping).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/random.h"
#include "fixtures/full_pond.h"
#include "game/sim/world.h"
#include "game/islands/islands.h"
#include "game/predators/roster.h"
#include "game/world/pond.h"
#include "platform/graphics.h"

namespace {

using game::IslandField;
using game::Pond;

constexpr int kW = 1280, kH = 800;

// Twelve separate, settled, non-sinking islands of the largest sizes spread over the world.
std::vector<game::Island> twelveIslands(std::uint64_t seed = 3) {
  base::Rng g(seed);
  std::vector<game::Island> out;
  for (int i = 0; i < 12; ++i) {
    game::IslandPtr is = game::newIsland(g, 140 + 330 * (i % 4), 140 + 260 * (i / 4));
    is->R = 80 + 20 * g.U();
    is->Sinks = false;
    is->Life = 0;
    out.push_back(*is);
  }
  return out;
}

// Loads islands the bench made itself; a refusal is a fault of the bench.
void load(IslandField& f, Pond& pond, std::vector<game::Island> list) {
  if (auto st = f.loadIslands(pond, std::move(list)); !st) {
    std::fprintf(stderr, "bench_islands: %s\n", st.message().c_str());
    std::abort();
  }
}

// A pond with its islands. Busy: 150 evolved creatures, 30% algae, and with islands the
// twelve loaded and everyone ashore.
struct IslandPond {
  Pond pond;
  IslandField field;
  IslandPond() = default;
  explicit IslandPond(bool withIslands) : pond(fixtures::evolvedPond(1, kW, kH)) {
    if (withIslands) {
      load(field, pond, twelveIslands());
      field.pushEverythingAshore(pond, {});
    }
    field.install(pond);
  }
};

// Makes sure queued drawing is done: a one-pixel read-back.
void finish(platform::Graphics& g, const platform::Image& target) {
  auto px = g.readPixels(target.sub(platform::Rect{0, 0, 1, 1}));
  benchmark::DoNotOptimize(px);
}

void BM_RebuildMask(benchmark::State& state) {
  Pond pond;
  game::setPondSize(pond, kW, kH);
  IslandField f;
  base::Rng g(5);
  std::vector<game::Island> list;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    game::IslandPtr is = game::newIsland(g, 60 + g.U() * (kW - 120), 60 + g.U() * (kH - 120));
    is->R = 60 + 40 * g.U();
    list.push_back(*is);
  }
  load(f, pond, list);
  for (auto _ : state) {
    f.rebuildIslandMask(pond);
    benchmark::DoNotOptimize(pond.landMask.data());
  }
  state.counters["islands"] = f.count();
}
BENCHMARK(BM_RebuildMask)->Arg(1)->Arg(12)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_SightBlocked(benchmark::State& state) {
  static IslandPond fx(true);
  base::Rng g(9);
  std::int64_t blocked = 0, n = 0;
  for (auto _ : state) {
    // Eye-sized lines: up to 120 pixels, anywhere in the world.
    const double x0 = g.U() * kW, y0 = g.U() * kH;
    const double x1 = x0 + (g.U() - 0.5) * 240, y1 = y0 + (g.U() - 0.5) * 240;
    blocked += fx.field.sightBlocked(fx.pond, x0, y0, x1, y1);
    ++n;
  }
  state.counters["blocked_share"] = n ? static_cast<double>(blocked) / static_cast<double>(n) : 0;
}
BENCHMARK(BM_SightBlocked)->Unit(benchmark::kNanosecond);

// The shore pass after a step when nobody is on land (the usual case).
void BM_SwimletsAshore(benchmark::State& state) {
  static IslandPond fx(true);
  for (auto _ : state) fx.field.swimletsAshore(fx.pond);
}
BENCHMARK(BM_SwimletsAshore)->Unit(benchmark::kMicrosecond);

// Dropping one more island onto the busy pond (mask, drowning, shore ring, everyone ashore,
// splash); the pond is restored outside the timing.
void BM_DropIsland(benchmark::State& state) {
  static const IslandPond fx(true);
  base::Rng g(17);
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<IslandPond>();
    p->pond = fixtures::clonePond(fx.pond);
    load(p->field, p->pond, twelveIslands());
    state.ResumeTiming();
    // Next to the first island, so that it joins a landmass and is accepted.
    benchmark::DoNotOptimize(p->field.dropIsland(p->pond, {}, 200, 140, g));
  }
}
BENCHMARK(BM_DropIsland)->Unit(benchmark::kMicrosecond)->Iterations(40);

// One simulation step: predators move and are kept off land, the pond steps (eyes test sight
// through the islands), creatures are kept off land, islands age.
void stepLoop(benchmark::State& state, bool withIslands) {
  static const IslandPond withFx(true), withoutFx(false);
  const IslandPond& fx = withIslands ? withFx : withoutFx;
  auto w = std::make_unique<game::World>(fixtures::clonePond(fx.pond));
  if (withIslands) load(w->islands, w->pond, twelveIslands());
  w->replacePond(fixtures::clonePond(fx.pond));
  base::sharedRng().seed(1234);
  for (int i = 0; i < 4; ++i) w->predators.addPredator(w->pond);
  std::int64_t n = 0;
  for (auto _ : state) {
    if (++n % 100 == 0) {
      state.PauseTiming();
      w->replacePond(fixtures::clonePond(fx.pond));
      state.ResumeTiming();
    }
    w->pond.simSteps += 1;
    w->step();
  }
  state.counters["islands"] = w->islands.count();
}
void BM_StepPondTwelveIslands(benchmark::State& state) { stepLoop(state, true); }
void BM_StepPondNoIslands(benchmark::State& state) { stepLoop(state, false); }
BENCHMARK(BM_StepPondTwelveIslands)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepPondNoIslands)->Unit(benchmark::kMicrosecond);

// --- drawing (offscreen software renderer) ---

struct DrawFx {
  std::unique_ptr<platform::Graphics> g;
  platform::Image screen;
  DrawFx() {
    auto made = platform::Graphics::createOffscreen();
    if (!made) return;
    g = std::move(*made);
    if (auto img = g->newImage(kW, kH)) screen = *img;
  }
  bool ok() const { return g && screen.valid(); }
};

DrawFx& drawFx() {
  static DrawFx fx;
  return fx;
}

// Settled land from the cached layer, with shore plants and no splashes.
void BM_DrawSettled(benchmark::State& state) {
  DrawFx& d = drawFx();
  if (!d.ok()) return state.SkipWithError("no offscreen renderer");
  static IslandPond p(true);
  platform::Canvas c(*d.g, d.screen);
  p.field.draw(c, p.pond);
  for (auto _ : state) {
    p.field.draw(c, p.pond);
    finish(*d.g, d.screen);
  }
  state.counters["layer_redraws"] = p.field.layerRedraws();
}
BENCHMARK(BM_DrawSettled)->Unit(benchmark::kMicrosecond);

// The layer redrawn every time (as when an island settles, sinks or the world moves).
void BM_DrawLayerRedraw(benchmark::State& state) {
  DrawFx& d = drawFx();
  if (!d.ok()) return state.SkipWithError("no offscreen renderer");
  static IslandPond p(true);
  platform::Canvas c(*d.g, d.screen);
  double shift = 0.5;
  for (auto _ : state) {
    p.field.shiftWorld(shift, 0, kW, kH);  // moves every stamp
    shift = -shift;
    p.field.draw(c, p.pond);
    finish(*d.g, d.screen);
  }
  state.counters["layer_redraws"] = p.field.layerRedraws();
}
BENCHMARK(BM_DrawLayerRedraw)->Unit(benchmark::kMicrosecond);

// Twelve landmasses still dropping: every island drawn path by path with its splash.
void BM_DrawDropping(benchmark::State& state) {
  DrawFx& d = drawFx();
  if (!d.ok()) return state.SkipWithError("no offscreen renderer");
  IslandPond p;
  game::setPondSize(p.pond, kW, kH);
  for (const auto& is : twelveIslands()) p.field.addIsland(p.pond, {}, std::make_shared<game::Island>(is));
  for (int i = 0; i < 12; ++i) p.field.animateIslands(p.pond);  // mid-bounce
  platform::Canvas c(*d.g, d.screen);
  for (auto _ : state) {
    p.field.draw(c, p.pond);
    finish(*d.g, d.screen);
  }
}
BENCHMARK(BM_DrawDropping)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
