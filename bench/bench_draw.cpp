// Drawing costs of the pond: a full repaint of the algae layer, a frame's bounded incremental
// repaint, the creatures of the busy pond (150 evolved bodies of 8 to 48 cells), and one whole
// frame of the busy pond as the game draws it, on the software renderer and on the renderer SDL
// picks for a window when a display is there (run under Xvfb: DISPLAY=:97). Each iteration ends
// with a one-pixel read-back so that queued drawing is really done.
//
// BM_FullScreenCopy, one opaque 1280x800 copy, is the machine's fill cost in the same run: on
// a shared machine absolute times move by half between runs, so read the others as ratios to it.
//
// "Panel" cases: the side panel of a Game (temporary data folder) holding the busy pond, drawn
// through the panel layer at UI scale 1 and 1.5 (text size 4): a steady frame with its
// sections open, and the same with 50 favourites listed; the minimap layer's rebuild (a scan
// of the algae field and an in-place upload) is paid once every 15 frames within them.
//
//   ./bench_draw [--benchmark_filter=...]
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench_renderers.h"
#include "fixtures/busy_frame.h"
#include "fixtures/full_pond.h"
#include "../tests/fakes/temp_dir.h"
#include "base/clock.h"
#include "game/algae/algae_draw.h"
#include "game/designer/designer.h"
#include "game/shell/game.h"
#include "game/render/swimlet_draw.h"
#include "platform/sdl_graphics.h"

namespace {

using namespace platform;

bench::Renderers& renderers() {
  static bench::Renderers r("bench_draw");
  return r;
}

const game::Pond& busyPond() {
  static const game::Pond p = fixtures::evolvedPond();
  return p;
}

void finish(Graphics& g, const Image& target) {
  auto px = g.readPixels(target.sub(Rect{0, 0, 1, 1}));
  benchmark::DoNotOptimize(px);
}

Graphics* pick(benchmark::State& state) {
  Graphics* g = renderers().get(static_cast<int>(state.range(0)));
  if (g == nullptr) state.SkipWithError("no display: run under Xvfb for the window's renderer");
  else state.SetLabel(g->rendererName());
  return g;
}

// The whole layer at 1280x800 with the busy pond's field (about 30% algae).
void BM_AlgaeFullRepaint(benchmark::State& state) {
  Graphics* g = pick(state);
  if (g == nullptr) return;
  const game::Pond& p = busyPond();
  Image screen = g->newImage(p.worldWidth, p.worldHeight).value();
  game::AlgaeLayer layer;
  for (auto _ : state) {
    layer.invalidate();
    Canvas cv(*g, screen);
    layer.draw(cv, p.worldMap);
    finish(*g, screen);
  }
}
BENCHMARK(BM_AlgaeFullRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One frame of the incremental repaint with the full 120 changed cells, scattered.
void BM_AlgaeIncremental120(benchmark::State& state) {
  Graphics* g = pick(state);
  if (g == nullptr) return;
  game::Pond p = busyPond();
  Image screen = g->newImage(p.worldWidth, p.worldHeight).value();
  game::AlgaeLayer layer;
  {
    Canvas cv(*g, screen);
    layer.draw(cv, p.worldMap);
  }
  base::Rng rng(3);
  const int cols = p.worldWidth / 8, rows = p.worldHeight / 8;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < game::kAlgaeRepaintLimit; ++i) {
      const int x = 8 * rng.random(cols), y = 8 * rng.random(rows);
      p.worldMap.set(x, y, p.worldMap.read(x, y) == 0 ? 2 : 0);
    }
    state.ResumeTiming();
    Canvas cv(*g, screen);
    layer.draw(cv, p.worldMap);
    finish(*g, screen);
  }
}
BENCHMARK(BM_AlgaeIncremental120)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The 150 creatures of the busy pond, gathered and drawn in one triangle draw as the game does.
void BM_DrawCreatures(benchmark::State& state) {
  Graphics* g = pick(state);
  if (g == nullptr) return;
  game::Pond p = fixtures::clonePond(busyPond());
  Image screen = g->newImage(p.worldWidth, p.worldHeight).value();
  game::SwimletPainter painter;
  const auto calls0 = painter.drawCalls();
  std::int64_t frames = 0;
  for (auto _ : state) {
    Canvas cv(*g, screen);
    for (int i = 0; i < p.numRozirozu; ++i)
      if (p.rozirozu[i]) painter.gatherSwimlet(*p.rozirozu[i]);
    painter.flushCells(cv);
    finish(*g, screen);
    ++frames;
  }
  state.counters["draws_per_frame"] = frames ? static_cast<double>(painter.drawCalls() - calls0) / frames : 0;
}
BENCHMARK(BM_DrawCreatures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One opaque 1280x800 image copied onto the screen image.
void BM_FullScreenCopy(benchmark::State& state) {
  Graphics* g = pick(state);
  if (g == nullptr) return;
  Image screen = g->newImage(1280, 800).value();
  Image picture = g->newImage(1280, 800).value();
  {
    Canvas cv(*g, picture);
    cv.clear(Color{20, 90, 40, 255});
    cv.fillRect(100, 100, 600, 400, Color{200, 40, 40, 255});
  }
  picture.setBlend(Blend::None);
  for (auto _ : state) {
    Canvas cv(*g, screen);
    cv.drawImage(picture, Affine{});
    finish(*g, screen);
  }
}
BENCHMARK(BM_FullScreenCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A whole frame of the busy pond: the water and algae with 120 changed cells (one opaque copy,
// which stands for the clear), four islands and their shores, eight predators, 150 creatures,
// slurps and sparks, the status line and a line of text as long as the HEALTH line.
void BM_FullFrame(benchmark::State& state) {
  Graphics* g = pick(state);
  if (g == nullptr) return;
  Image screen = g->newImage(1280, 800).value();
  auto scene = std::make_unique<fixtures::BusyFrame>();
  {
    Canvas cv(*g, screen);
    scene->draw(cv);
    finish(*g, screen);
  }
  base::Rng rng(3);
  game::AlgaeMap& m = scene->world.pond.worldMap;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < game::kAlgaeRepaintLimit; ++i) {
      const int x = 8 * rng.random(m.width() / 8), y = 8 * rng.random(m.height() / 8);
      m.set(x, y, m.read(x, y) == 0 ? 2 : 0);
    }
    state.ResumeTiming();
    Canvas cv(*g, screen);
    scene->draw(cv);
    finish(*g, screen);
  }
}
BENCHMARK(BM_FullFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The designer panel open at 1280x800 (preview shown) over a cleared screen, a blank design
// (arg 1 = 0) and a full one of 280 cells (arg 1 = 1). The design does not change between frames,
// so the grid is the kept picture; the preview draws the live design each frame.
void BM_DesignerPanel(benchmark::State& state) {
  Graphics* g = pick(state);
  if (g == nullptr) return;
  game::Pond pond;
  pond.worldWidth = 1280;
  pond.worldHeight = 800;
  game::FavoritesStore store;
  game::SwimletPainter painter;
  game::Designer designer;
  game::DesignerHooks hooks;
  hooks.uiScale = [] { return 1.0; };
  hooks.uiHeight = [] { return 800; };
  designer.connect(pond, store, 1, {}, hooks, painter);
  game::Editor& e = *designer.editor();
  e.open(nullptr);
  if (state.range(1) == 1) {
    for (int slot = 0; slot < game::kGridSlots; ++slot) {
      e.tool = game::kDesignTools[static_cast<std::size_t>(slot % 4)];
      e.applyTool(slot);
    }
  }
  platform::InputState raw;
  game::Input in;
  for (int i = 0; i < 20; ++i) {
    raw.beginTick();
    in.update(raw);
    designer.update(in, {});
  }
  Image screen = g->newImage(1280, 800).value();
  for (auto _ : state) {
    Canvas cv(*g, screen);
    designer.draw(cv, game::UiView{1280, 800, 640, 14, false}, {});
    finish(*g, screen);
  }
  state.counters["grid_draws"] = designer.gridDraws();
}
BENCHMARK(BM_DesignerPanel)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);
// A game on the busy pond in a private data folder; favourites: how many are kept and listed.
struct PanelGame {
  TempDir dir;
  ScopedHome home{dir.path()};
  base::FakeClock clock;
  std::unique_ptr<game::Game> g;
  PanelGame(int textSize, int favorites) {
    g = std::move(game::Game::create(clock).value());
    g->layout(1280, 800);
    auto hooks = g->world.pond.hooks;
    g->world.pond = fixtures::clonePond(busyPond());
    g->world.pond.hooks = hooks;
    g->textSize = textSize;
    for (int i = 0; i < favorites; ++i) {
      const auto& s = g->world.pond.rozirozu[static_cast<std::size_t>(i % g->world.pond.numRozirozu)];
      if (s) g->favorites.addNamed(*s, "Bench " + std::to_string(i));
    }
    if (favorites > 0) g->sidePanel.section("favorites").collapsed = false;
    platform::FakeHost host;
    for (int i = 0; i < 20; ++i) {  // the panel slides in, the history fills a little
      host.mutableInput().beginTick();
      (void)g->update(host);
    }
  }
};

// Arg 0: renderer; arg 1: text size (1: scale 1, 4: scale 1.5); arg 2: favourites listed.
void BM_PanelSide(benchmark::State& state) {
  Graphics* gr = pick(state);
  if (gr == nullptr) return;
  PanelGame pg(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  game::Game& g = *pg.g;
  Image screen = gr->newImage(1280, 800).value();
  const game::UiView view = g.uiView();
  for (auto _ : state) {
    Canvas cv(*gr, screen);
    g.panelLayer.draw(cv, g.uiScale(), [&](Canvas& layer) { g.sidePanel.draw(layer, view, pg.clock.now()); });
    finish(*gr, screen);
  }
  state.counters["scale"] = g.uiScale();
  state.counters["favorites"] = g.favorites.count();
}
BENCHMARK(BM_PanelSide)
    ->ArgsProduct({{0, 1}, {1, 4}, {0, 50}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
