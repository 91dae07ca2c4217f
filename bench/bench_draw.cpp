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
// through the panel layer at UI scale 1 and 1.5 (text size 4), its sections and controls kept
// as pictures: the first draw, a steady frame, a frame with one figure changed, and the same
// with 50 favourites listed; one minimap rebuild at 1920x1080; the leaderboard panel on "This
// run". Then the touch bar and its open menu, the console and two alarm boxes with the
// keep-alive status; the pond's story page, steady and rebuilt. text_draws and uploads count
// texts drawn and pixel uploads per frame.
//
//   ./bench_draw [--benchmark_filter=...]
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "game/story/story_draw.h"
#include "game/ui/panel_layer.h"
#include "game/render/swimlet_draw.h"
#include "platform/draw_counts.h"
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
  PanelGame(int textSize, int favorites, int w = 1280, int h = 800) {
    g = std::move(game::Game::create(clock).value());
    g->layout(w, h);
    auto hooks = g->world.pond.hooks;
    g->world.pond = fixtures::clonePond(busyPond());
    g->world.pond.hooks = hooks;
    g->layout(w, h);  // a window of another size than the busy pond's grows its world
    g->textSize = textSize;
    for (int i = 0; i < favorites; ++i) {
      const auto& s = g->world.pond.rozirozu[static_cast<std::size_t>(i % g->world.pond.numRozirozu)];
      if (s) g->favorites.addNamed(*s, "Bench " + std::to_string(i));
    }
    if (favorites > 0) g->sidePanel.section("favorites").collapsed = false;
    tick(20);  // the panel slides in, the history fills a little
  }
  void tick(int n) {
    platform::FakeHost host;
    for (int i = 0; i < n; ++i) {
      host.mutableInput().beginTick();
      (void)g->update(host);
    }
  }
};

// Texts drawn and pixel uploads per frame, from a snapshot taken before the loop.
struct CountsPerFrame {
  platform::DrawCounts start = platform::drawCounts();
  void report(benchmark::State& state) const {
    const double frames = std::max<double>(1, static_cast<double>(state.iterations()));
    const platform::DrawCounts& now = platform::drawCounts();
    state.counters["text_draws"] = static_cast<double>(now.textDraws - start.textDraws) / frames;
    state.counters["uploads"] = static_cast<double>(now.uploads - start.uploads) / frames;
  }
};

enum PanelFrame { kFirstDraw = 0, kSteady = 1, kFigureChanged = 2 };

// The side panel as the game draws it, through the panel layer, sections open.
// Arg 0: renderer; arg 1: text size (1: scale 1, 4: scale 1.5); arg 2: the frame: 0 the first
// draw (every kept picture made), 1 a steady frame (nothing changed but the minimap's dots),
// 2 one figure changed (the population's capacity: that section made again); arg 3: favourites
// kept and listed. The minimap's layer is rebuilt once every 15 frames within them.
void BM_PanelSide(benchmark::State& state) {
  Graphics* gr = pick(state);
  if (gr == nullptr) return;
  PanelGame pg(static_cast<int>(state.range(1)), static_cast<int>(state.range(3)));
  game::Game& g = *pg.g;
  Image screen = gr->newImage(1280, 800).value();
  const game::UiView view = g.uiView();
  const auto frame = static_cast<PanelFrame>(state.range(2));
  if (frame == kFigureChanged) {  // the population's figures in sight also at scale 1.5
    g.sidePanel.section("population").collapsed = false;
    g.sidePanel.section("graph").collapsed = true;
    g.sidePanel.section("predator").collapsed = true;
  }
  auto draw = [&] {
    Canvas cv(*gr, screen);
    g.panelLayer.draw(cv, g.uiScale(), [&](Canvas& layer) { g.sidePanel.draw(layer, view, pg.clock.now()); });
    finish(*gr, screen);
  };
  draw();
  CountsPerFrame counts;
  for (auto _ : state) {
    if (frame == kFirstDraw) g.sidePanel.dropPictures();
    if (frame == kFigureChanged) ++g.world.pond.carryingCapacity;
    draw();
  }
  counts.report(state);
  state.counters["scale"] = g.uiScale();
  state.counters["favorites"] = g.favorites.count();
}
BENCHMARK(BM_PanelSide)
    ->ArgsProduct({{0, 1}, {1, 4}, {kFirstDraw, kSteady, kFigureChanged}, {0}})
    ->ArgsProduct({{0, 1}, {1, 4}, {kFirstDraw, kSteady}, {50}})
    ->Unit(benchmark::kMillisecond);

// The panel layer alone at UI scale 1.5, nothing drawn in it: its clear, its enlargement onto
// the 1280x800 screen. Arg 0: renderer.
void BM_PanelLayerEmpty(benchmark::State& state) {
  Graphics* gr = pick(state);
  if (gr == nullptr) return;
  Image screen = gr->newImage(1280, 800).value();
  game::PanelLayer layer;
  for (auto _ : state) {
    Canvas cv(*gr, screen);
    layer.draw(cv, 1.5, [](Canvas&) {});
    finish(*gr, screen);
  }
}
BENCHMARK(BM_PanelLayerEmpty)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One rebuild of the minimap's layer (a scan of the algae field, an upload, the islands) in a
// steady side-panel frame, the window 1920x1080. Arg 0: renderer.
void BM_PanelMinimapRebuild(benchmark::State& state) {
  Graphics* gr = pick(state);
  if (gr == nullptr) return;
  PanelGame pg(1, 0, 1920, 1080);
  game::Game& g = *pg.g;
  Image screen = gr->newImage(1920, 1080).value();
  const game::UiView view = g.uiView();
  CountsPerFrame counts;
  for (auto _ : state) {
    g.sidePanel.refreshMinimap();
    Canvas cv(*gr, screen);
    g.panelLayer.draw(cv, g.uiScale(), [&](Canvas& layer) { g.sidePanel.draw(layer, view, pg.clock.now()); });
    finish(*gr, screen);
  }
  counts.report(state);
  state.counters["world_w"] = g.world.pond.worldWidth;
}
BENCHMARK(BM_PanelMinimapRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The leaderboard panel open on "This run": the busy pond's top families, the three records and
// eight predators. Arg 0: renderer; arg 1: text size (1: scale 1, 4: scale 1.5); arg 2: the
// frame, 1 steady, 2 one figure changed (a predator's kills: the page drawn anew, as on its
// first frame).
void BM_PanelBoard(benchmark::State& state) {
  Graphics* gr = pick(state);
  if (gr == nullptr) return;
  PanelGame pg(static_cast<int>(state.range(1)), 0);
  game::Game& g = *pg.g;
  base::Rng rng(5);
  for (int i = 0; i < 8; ++i) g.world.predators.addPredator(g.world.pond, rng);
  g.leaderboard.startRun(g.world.predators.predators());
  g.leaderboard.refresh(g.world.pond);
  g.sidePanel.panelHidden = true;
  g.board.toggle();
  pg.tick(40);  // the board slides in
  Image screen = gr->newImage(1280, 800).value();
  const game::UiView view = g.uiView();
  const auto frame = static_cast<PanelFrame>(state.range(2));
  CountsPerFrame counts;
  const int builds0 = g.board.pageBuilds();
  for (auto _ : state) {
    if (frame == kFigureChanged) ++g.world.predators.predators()[0]->kills;
    Canvas cv(*gr, screen);
    g.panelLayer.draw(cv, g.uiScale(), [&](Canvas& layer) { g.board.draw(layer, view, pg.clock.now()); });
    finish(*gr, screen);
  }
  counts.report(state);
  state.counters["families"] = static_cast<double>(g.leaderboard.families().size());
  state.counters["predators"] = static_cast<double>(g.leaderboard.rankedPredators().size());
  state.counters["page_builds"] =
      static_cast<double>(g.board.pageBuilds() - builds0) / std::max<double>(1, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PanelBoard)->ArgsProduct({{0, 1}, {1, 4}, {kSteady, kFigureChanged}})->Unit(benchmark::kMillisecond);

// The touch controls in touch mode over a cleared 1280x800 screen: the bar (arg 1 = 0), or the
// bar with its menu open (arg 1 = 1, 26 labels). Arg 0: renderer.
void BM_TouchBar(benchmark::State& state) {
  Graphics* gr = pick(state);
  if (gr == nullptr) return;
  PanelGame pg(1, 0);
  game::Game& g = *pg.g;
  game::TouchSituation s = g.touchSituation();
  s.touchMode = true;
  if (state.range(1) == 1)
    for (const game::TouchControl& c : g.touch.controls(s))
      if (c.flipsMenu) {
        g.touch.claim(game::TouchPoint{1, c.x + c.w / 2, c.y + c.h / 2}, s, g.in);
        break;
      }
  Image screen = gr->newImage(1280, 800).value();
  CountsPerFrame counts;
  for (auto _ : state) {
    Canvas cv(*gr, screen);
    g.touch.draw(cv, s);
    finish(*gr, screen);
  }
  counts.report(state);
  state.counters["controls"] = static_cast<double>(g.touch.controls(s).size());
}
BENCHMARK(BM_TouchBar)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// The console open with a typed line, at the bottom of a 1280x800 screen. Arg 0: renderer.
void BM_Console(benchmark::State& state) {
  Graphics* gr = pick(state);
  if (gr == nullptr) return;
  game::Console console;
  console.open();
  console.place(game::ConsolePlace{0, 1070, 800, 14});
  Image screen = gr->newImage(1280, 800).value();
  CountsPerFrame counts;
  for (auto _ : state) {
    Canvas cv(*gr, screen);
    console.draw(cv, game::UiView{1280, 800, 640, 14, false}, {});
    finish(*gr, screen);
  }
  counts.report(state);
}
BENCHMARK(BM_Console)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Two alarm boxes (an empty pond: no swimlets, no food), pulsing, and the keep-alive's status.
// Arg 0: renderer.
void BM_AlarmBoxes(benchmark::State& state) {
  Graphics* gr = pick(state);
  if (gr == nullptr) return;
  game::Pond pond;
  pond.worldWidth = 1280;
  pond.worldHeight = 800;
  game::Alarms alarms;
  for (int i = 0; i <= game::kFoodLowChecks; ++i) alarms.check(pond);
  (void)alarms.runKeepAlive(pond, "10", 20);
  Image screen = gr->newImage(1280, 800).value();
  CountsPerFrame counts;
  std::int64_t millis = 0;
  for (auto _ : state) {
    Canvas cv(*gr, screen);
    alarms.draw(cv, game::AlarmView{800, 640, 14, 0, false, millis += 16});
    alarms.drawKeepAlive(cv, 1070);
    finish(*gr, screen);
  }
  counts.report(state);
  state.counters["boxes"] = static_cast<double>(alarms.texts(false).size());
  state.counters["keepalive"] = alarms.keepAlive().on();
}
BENCHMARK(BM_AlarmBoxes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The pond's story over a 1280x800 screen: a full story (1,999 samples, the most before pairs
// merge; 40 families alive at a time out of 120 founded) on the page, steady (the kept picture
// copied, a family under the pointer) or rebuilt every frame (two such stories in turn, as when
// every frame brought a new sample). Args: renderer, rebuilt.
void BM_StoryPage(benchmark::State& state) {
  Graphics* gr = pick(state);
  if (gr == nullptr) return;
  const bool rebuilt = state.range(1) != 0;
  auto fullStory = [](int shift) {
    game::Story story;
    for (int i = 0; story.samples().size() < game::kStoryMaxSamples - 1; ++i) {
      game::PondCensus c;
      for (int f = 0; f < 40; ++f) {
        const int lineage = 1 + f + (i / 25) % 80;
        const auto shade = [&](int k) { return static_cast<std::uint8_t>(lineage * k); };
        c.families.push_back(game::FamilyCensus{lineage, 1 + (i + 7 * f + shift) % 6, "Family " + std::to_string(lineage),
                                                "Zib", game::Rgba{shade(37), shade(91), shade(53), 255}});
      }
      story.addSample(5.0 * i, c);
    }
    return story;
  };
  const game::Story stories[2] = {fullStory(0), fullStory(1)};
  game::StoryPage page;
  game::StoryPageView view;
  view.box = game::storyPageBox(0, 1070, 0, 800);
  view.textSize = 14;
  view.pointerValid = true;
  view.pointerX = 500, view.pointerY = 600;
  Image screen = gr->newImage(1280, 800).value();
  CountsPerFrame counts;
  int frame = 0;
  for (auto _ : state) {
    Canvas cv(*gr, screen);
    page.draw(cv, stories[rebuilt ? ++frame % 2 : 0], view);
    finish(*gr, screen);
  }
  counts.report(state);
  state.counters["samples"] = static_cast<double>(stories[0].samples().size());
  state.counters["families"] = static_cast<double>(stories[0].families().size());
  state.counters["builds"] = page.builds();
}
BENCHMARK(BM_StoryPage)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
