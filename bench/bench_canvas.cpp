// Canvas costs on the two renderers the game meets: the software renderer (tests, fallback) and
// OpenGL (SDL's offscreen video driver through EGL, as on Mesa llvmpipe; skipped where absent).
//
//   ./bench_canvas [--benchmark_filter=...]
//
// A frame's worth of creatures is 150 triangle batches of 280 quads from one atlas; each
// iteration ends with a one-pixel read-back so that queued drawing is really done.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/embedded.h"
#include "platform/sdl_graphics.h"
#include "platform/text.h"

namespace {

using namespace platform;

// Holds both renderers and the one font the text benchmarks share. The constructor leaves gl null
// if SDL's video start, the window or the renderer fails, so a machine without OpenGL still runs
// the software cases.
struct Renderers {
  std::unique_ptr<Graphics> software;
  std::unique_ptr<Graphics> gl;
  SDL_Window* window = nullptr;
  std::unique_ptr<Font> font;

  Renderers() {
    software = Graphics::createOffscreen().value();
    // The final 0 keeps a driver already set in the environment. This has to come before
    // SDL_InitSubSystem, which reads the variable when it picks the video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
      if (window != nullptr) {
        // Index -1 takes the first driver that supports both flags. Render targets are needed
        // because the benchmarks draw into images, never into the hidden window.
        SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (r != nullptr) gl = std::make_unique<SdlGraphics>(r, nullptr);
      }
    }
    font = Font::load(*embeddedFile("fonts/NotoSans-Regular.ttf")).value();
  }
  // 0 is the software renderer and any other value is gl, which may be null: callers check before
  // drawing and skip the case.
  Graphics* get(int which) { return which == 0 ? software.get() : gl.get(); }
};

// Built on the first call and then shared by every benchmark; each one calls it before its loop,
// so this set-up is never timed.
Renderers& renderers() {
  static Renderers r;
  return r;
}

// Reading one pixel keeps the transfer itself small beside the drawing; BM_FullReadback measures a
// whole image.
void finish(Graphics& g, const Image& target) {
  auto px = g.readPixels(target.sub(Rect{0, 0, 1, 1}));
  benchmark::DoNotOptimize(px);
}

void BM_CreatureBatches(benchmark::State& state) {
  Graphics* g = renderers().get(static_cast<int>(state.range(0)));
  if (g == nullptr) {
    state.SkipWithError("no OpenGL renderer here");
    return;
  }
  state.SetLabel(g->rendererName());
  auto target = g->newImage(1280, 800).value();
  // The atlas is uniformly opaque white, so the texture coordinates do not affect the picture.
  std::vector<std::uint8_t> white(64 * 64 * 4, 255);
  auto atlas = g->imageFromRGBA(64, 64, white).value();
  constexpr int kBatches = 150, kQuads = 280;
  std::vector<std::vector<Vertex>> batches(kBatches);
  std::vector<int> idx;
  // Two triangles per quad over its four vertices: quad 1 gives 4, 5, 6, 4, 6, 7. All batches have
  // the same layout, so one list of 1680 indices serves them all.
  for (int q = 0; q < kQuads; ++q)
    for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(q * 4 + k);
  for (int b = 0; b < kBatches; ++b) {
    // Each batch is a patch of 20 by 14 quads, 61 by 43 pixels. The largest ox is 1219, so a patch
    // ends by x = 1280 and stays on the target.
    const float ox = 40.0f + (b * 83) % 1180, oy = 40.0f + (b * 47) % 700;
    for (int q = 0; q < kQuads; ++q) {
      // Quads are 4 pixels wide but 3 apart, so neighbours overlap by a pixel.
      const float x = ox + (q % 20) * 3.0f, y = oy + (q / 20) * 3.0f, s = 4;
      // The red value wraps at 256: q = 29 gives 261, stored as 5.
      const Color c{static_cast<std::uint8_t>(q * 9), static_cast<std::uint8_t>(b), 200, 255};
      // Corners run top left, top right, bottom right, bottom left; the index pattern relies on
      // this order.
      batches[b].insert(batches[b].end(), {Vertex{x, y, 0, 0, c}, Vertex{x + s, y, 8, 0, c}, Vertex{x + s, y + s, 8, 8, c},
                                           Vertex{x, y + s, 0, 8, c}});
    }
  }
  Canvas cv(*g, target);
  for (auto _ : state) {
    cv.clear(Color{0, 0, 64, 255});
    for (const auto& b : batches) cv.drawTriangles(atlas, b, idx, Filter::Linear);
    finish(*g, target);
  }
}
BENCHMARK(BM_CreatureBatches)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Shapes(benchmark::State& state) {
  Graphics* g = renderers().get(static_cast<int>(state.range(0)));
  if (g == nullptr) {
    state.SkipWithError("no OpenGL renderer here");
    return;
  }
  state.SetLabel(g->rendererName());
  auto target = g->newImage(1280, 800).value();
  Canvas cv(*g, target);
  for (auto _ : state) {
    cv.clear(Color{0, 0, 64, 255});
    for (int i = 0; i < 200; ++i) {
      const float x = 30.0f + (i * 61) % 1220, y = 30.0f + (i * 37) % 740;
      // The fill is translucent, and the ring's radius is always 2 larger: at i = 29 they are 35
      // and 37.
      cv.fillCircle(x, y, 6.0f + i % 30, Color{80, 200, 120, 200});
      cv.strokeCircle(x, y, 8.0f + i % 30, 2, Color{255, 255, 255, 255});
    }
    finish(*g, target);
  }
}
BENCHMARK(BM_Shapes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TextDraw(benchmark::State& state) {
  Graphics* g = renderers().get(static_cast<int>(state.range(0)));
  if (g == nullptr) {
    state.SkipWithError("no OpenGL renderer here");
    return;
  }
  state.SetLabel(g->rendererName());
  Font& font = *renderers().font;
  auto target = g->newImage(1280, 800).value();
  Canvas cv(*g, target);
  // No clear here, so each pass draws over the same labels and the time is text plus the
  // read-back.
  for (auto _ : state) {
    // A busy frame: a hundred labels and bubbles.
    for (int i = 0; i < 100; ++i)
      font.draw(cv, "Lineage 17: Bubbly Mirthwhistle says hi", 10.0f + (i % 4) * 300, 10.0f + (i / 4) * 30,
                Color{255, 255, 255, 255}, 14);
    finish(*g, target);
  }
}
BENCHMARK(BM_TextDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TextWidth(benchmark::State& state) {
  Font& font = *renderers().font;
  int i = 0;
  for (auto _ : state) {
    // The suffix cycles through 0 to 49, so the widths asked for repeat; building the string is
    // part of the time.
    benchmark::DoNotOptimize(font.textWidth("Predator Amber ate Lineage " + std::to_string(i++ % 50), 14));
  }
}
BENCHMARK(BM_TextWidth);

void BM_FullReadback(benchmark::State& state) {
  Graphics* g = renderers().get(static_cast<int>(state.range(0)));
  if (g == nullptr) {
    state.SkipWithError("no OpenGL renderer here");
    return;
  }
  state.SetLabel(g->rendererName());
  auto target = g->newImage(1280, 800).value();
  // Drawn once, ahead of the loop, so that iterations measure reading back all 1280x800 pixels and
  // not drawing.
  Canvas(*g, target).clear(Color{1, 2, 3, 255});
  for (auto _ : state) {
    auto px = g->readPixels(target);
    benchmark::DoNotOptimize(px);
  }
}
BENCHMARK(BM_FullReadback)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
