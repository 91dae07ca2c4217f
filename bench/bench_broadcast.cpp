// One captured broadcast frame at 720p: a 1280x800 screen letterboxed into a 1280x720 frame
// (a scaled draw with linear filtering), read back into the broadcast's one buffer, and handed
// to the streamer (WriteFrame copies it under the streamer's lock; the encoder here discards
// what it gets; its sender ticks fast so that every call captures). Nothing is allocated per frame. Arg 0: software renderer; 1: the renderer of a
// hidden window (OpenGL under Xvfb / llvmpipe; skipped without a display).
//
//   DISPLAY=:N ./bench_broadcast
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_renderers.h"
#include "game/broadcast/broadcast.h"
#include "platform/graphics.h"
#include "platform/sdl_graphics.h"

namespace {

using namespace std::chrono_literals;

// An encoder that takes every frame at once.
class DiscardingEncoder final : public stream::EncoderRun {
 public:
  base::Status write(const std::uint8_t*, std::size_t) override { return {}; }
  bool done() const override { return false; }
  std::string waitError() const override { return "<nil>"; }
  void close() override {}
  void release() override {}
};

// The sender's clock at ten times the speed: it takes each frame well before the bench hands
// over the next, as a 30 Hz sender does for a game capturing in phase with it.
class QuickTicks final : public base::Clock {
 public:
  base::TimePoint now() const override { return base::systemClock().now(); }
  bool sleepFor(base::Duration d, std::stop_token stop) override { return base::systemClock().sleepFor(d / 10, stop); }
};

bench::Renderers& renderers() {
  static bench::Renderers r("bench_broadcast");
  return r;
}

void BM_Capture720p(benchmark::State& state) {
  platform::Graphics* g = renderers().get(static_cast<int>(state.range(0)));
  if (g == nullptr) {
    state.SkipWithError("no window renderer (set DISPLAY)");
    return;
  }
  auto screenImg = g->newImage(1280, 800).value();
  platform::Canvas screen(*g, screenImg);
  screen.clear(platform::Color{0, 0, 64, 255});
  for (int i = 0; i < 200; ++i)
    screen.fillCircle(static_cast<float>(i * 6 % 1280), static_cast<float>(i * 37 % 800), 12, platform::Color{40, 200, 90, 255});

  QuickTicks ticks;
  game::Broadcast broadcast;
  broadcast.streamerOptions.clock = &ticks;
  broadcast.streamerOptions.starter = [](const stream::Config&) -> base::Result<std::unique_ptr<stream::EncoderRun>> {
    return std::unique_ptr<stream::EncoderRun>(std::make_unique<DiscardingEncoder>());
  };
  stream::Config cfg = stream::DefaultConfig();
  cfg.StreamURL = "rtmp://127.0.0.1:1/live2/bench";
  broadcast.enableWith(cfg);
  base::TimePoint now{std::chrono::hours(1)};  // the capture's own times: a frame is due each call
  if (!broadcast.start(now)) {
    state.SkipWithError("streamer did not start");
    return;
  }
  const base::Duration interval = std::chrono::duration_cast<base::Duration>(1s) / cfg.FPS;
  broadcast.capture(screen, now);  // the frame image and buffer are made here, once
  std::uint64_t before = broadcast.captureCount();
  for (auto _ : state) {
    now += interval;
    broadcast.capture(screen, now);
  }
  // Each iteration should capture (the sender took the last frame long before): a share
  // below 1 means the figure above includes iterations that only checked.
  state.counters["captured_share"] =
      static_cast<double>(broadcast.captureCount() - before) / static_cast<double>(state.iterations());
  broadcast.shutdown(now);
}
BENCHMARK(BM_Capture720p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
