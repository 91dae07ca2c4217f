// Costs of the narration: a chatter tick between turns (the common case), one ambient attempt
// on the busy pond with eight predators (candidates for up to 25 swimlets, sight probes and
// crowding counts, then speaking the best), the name labels of 150 named creatures (cached
// label images, against drawing each label's text every frame), three bubbles, the name
// check, naming a family with 2,000 names taken, and reading the built-in lines file.
// Drawing runs on the software renderer and, under Xvfb (DISPLAY=:97), on the renderer SDL
// picks for a window; each drawing iteration ends with a one-pixel read-back.
//
//   ./bench_narration [--benchmark_filter=...]
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench_renderers.h"
#include "fixtures/full_pond.h"
#include "game/narration/names.h"
#include "game/narration/narration.h"
#include "game/sim/world.h"
#include "game/ui/text.h"
#include "platform/sdl_graphics.h"

namespace {

using namespace platform;

bench::Renderers& renderers() {
  static bench::Renderers r("bench_narration");
  return r;
}

Graphics* pick(benchmark::State& state) {
  Graphics* g = renderers().get(static_cast<int>(state.range(0)));
  if (g == nullptr) state.SkipWithError("no display: run under Xvfb for the window's renderer");
  else state.SetLabel(g->rendererName());
  return g;
}

void finish(Graphics& g, const Image& target) {
  auto px = g.readPixels(target.sub(Rect{0, 0, 1, 1}));
  benchmark::DoNotOptimize(px);
}

// The busy pond with named, voiced creatures, eight predators and a narration listening.
struct Stage {
  game::World world{fixtures::evolvedPond()};
  game::Narration narration;
  explicit Stage(bool named = false) {
    narration.listen(world.pond, world.predators, world.islands, world.swarmEvents);
    narration.seed(3, 4);
    narration.chatter().useLines(game::parseChatter(game::builtInChatterText()).lines);
    base::Rng rng(5);
    for (int i = 0; i < world.pond.numRozirozu; ++i) {
      auto& s = world.pond.rozirozu[static_cast<std::size_t>(i)];
      if (!s) continue;
      s->lineage = 1 + i % 20;
      s->ownName = game::swimletName(rng);
      s->familyName = game::familyNames(*s).family;
      s->voice = std::string(game::kFamilyVoices[static_cast<std::size_t>(i % 4)]);
      if (named) s->name = "Viewer" + std::to_string(i);
    }
    for (int i = 0; i < 8; ++i) world.predators.addPredator(world.pond, rng);
    for (const auto& p : world.predators.predators()) p->enteringScreen = false;
    narration.chatter().reset();
  }
};

void BM_StepChatterIdle(benchmark::State& state) {
  Stage st;
  game::Chatter& c = st.narration.chatter();
  for (auto _ : state) {
    if (c.clock() + 2 >= c.nextAt()) {
      state.PauseTiming();
      c.reset();
      state.ResumeTiming();
    }
    c.step();
  }
}
BENCHMARK(BM_StepChatterIdle)->Unit(benchmark::kMicrosecond);

// What step() does at an ordinary turn with no moment waiting.
void BM_AmbientAttempt(benchmark::State& state) {
  Stage st;
  game::Chatter& c = st.narration.chatter();
  std::int64_t spoken = 0;
  for (auto _ : state) {
    for (const game::ChatEvent& e : c.ambientEvents()) {
      if (c.speak(e)) {
        ++spoken;
        break;
      }
    }
  }
  state.counters["spoken"] = benchmark::Counter(static_cast<double>(spoken), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AmbientAttempt)->Unit(benchmark::kMicrosecond);

// The read-back alone: what every drawing figure below includes.
void BM_ReadBackOnly(benchmark::State& state) {
  Graphics* g = pick(state);
  if (g == nullptr) return;
  Image screen = g->newImage(1280, 800).value();
  for (auto _ : state) finish(*g, screen);
}
BENCHMARK(BM_ReadBackOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Second argument: how many creatures are named (150, or 1 for the fixed cost of a frame).
void BM_DrawSwimletNames150(benchmark::State& state) {
  Graphics* g = pick(state);
  if (g == nullptr) return;
  Stage st(true);
  for (int i = static_cast<int>(state.range(1)); i < st.world.pond.numRozirozu; ++i)
    st.world.pond.rozirozu[static_cast<std::size_t>(i)]->name.clear();
  Image screen = g->newImage(1280, 800).value();
  for (auto _ : state) {
    Canvas cv(*g, screen);
    st.narration.drawSwimletNames(cv, 14);
    finish(*g, screen);
  }
}
BENCHMARK(BM_DrawSwimletNames150)->Args({0, 150})->Args({1, 150})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond);

// The same labels drawn as a box and a text each frame (what the cache saves).
void BM_DrawLabelTextEachFrame150(benchmark::State& state) {
  Graphics* g = pick(state);
  if (g == nullptr) return;
  Stage st(true);
  Image screen = g->newImage(1280, 800).value();
  for (auto _ : state) {
    Canvas cv(*g, screen);
    const game::Pond& p = st.world.pond;
    for (int i = 0; i < p.numRozirozu; ++i) {
      const auto& s = p.rozirozu[static_cast<std::size_t>(i)];
      const int w = game::textWidth(s->name, 14), h = game::lineHeight(14);
      const int x = static_cast<int>(s->cx) - w / 2, y = static_cast<int>(s->cy) - 30;
      cv.fillRect(static_cast<float>(x - 3), static_cast<float>(y - 1), static_cast<float>(w + 6),
                  static_cast<float>(h + 2), Color{0, 0, 0, 150});
      game::drawText(cv, s->name, x, y, 14);
    }
    finish(*g, screen);
  }
}
BENCHMARK(BM_DrawLabelTextEachFrame150)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DrawChatter3(benchmark::State& state) {
  Graphics* g = pick(state);
  if (g == nullptr) return;
  Stage st;
  game::Chatter& c = st.narration.chatter();
  const auto& slots = st.world.pond.rozirozu;
  for (int i = 0; i < 3; ++i) {
    game::Bubble b;
    b.swimlet = slots[static_cast<std::size_t>(10 * i)];
    b.text = "A bubble line of about forty characters.";
    b.edge = {200, 120, 60, 255};
    b.caption = i == 2;
    b.born = c.clock() - 20;  // fully faded in
    b.life = 330;
    b.follow();
    c.bubbles().push_back(b);
  }
  Image screen = g->newImage(1280, 800).value();
  const game::PondView view{0, 1280, 800};
  for (auto _ : state) {
    Canvas cv(*g, screen);
    st.narration.drawChatter(cv, view, 14);
    finish(*g, screen);
  }
}
BENCHMARK(BM_DrawChatter3)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_NameAllowed(benchmark::State& state) {
  const char* names[] = {"Bob", "Great Crimson Strider II", "k.i.l.l", "Scunthorpe United", "Brakouth",
                         "x\xC3\xA9t\xC3\xA9 the 3rd"};
  (void)game::blockedWords();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(game::nameAllowed(names[i++ % 6]));
}
BENCHMARK(BM_NameAllowed);

// Each iteration names a new body's family; the set starts at 2,000 names and grows by one.
void BM_NameFamily2000Taken(benchmark::State& state) {
  Stage st;
  game::Lineages lineages(7);
  base::Rng rng(8);
  auto body = [&rng] {
    auto s = game::newSwimlet();
    s->createRandomSwimlet(100, 100, 0, rng);
    return s;
  };
  while (lineages.familyNamesTaken() < 2000) {
    auto s = body();
    lineages.nameFamily(st.world.pond, *s);
  }
  std::vector<game::SwimletPtr> fresh;
  for (int i = 0; i < 1000; ++i) fresh.push_back(body());
  std::size_t i = 0;
  for (auto _ : state) lineages.nameFamily(st.world.pond, *fresh[i++ % fresh.size()]);
  state.counters["taken"] = static_cast<double>(lineages.familyNamesTaken());
}
BENCHMARK(BM_NameFamily2000Taken)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_ParseBuiltInLines(benchmark::State& state) {
  const std::string text = game::builtInChatterText();
  for (auto _ : state) benchmark::DoNotOptimize(game::parseChatter(text));
}
BENCHMARK(BM_ParseBuiltInLines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
