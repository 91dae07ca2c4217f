// The game thread's share of one broadcast frame: a 1280x800 screen (the game's first window)
// captured for a 720p or a 1080p stream, as the game does it (read back as it is, in the
// renderer's own byte order, and handed to the streamer without a copy; the encoder scales
// it), and as it did before (letterboxed into the stream's size with a linear scaled draw and
// read back as RGBA). The sender takes each frame before the next is timed. Arg 0: software
// renderer; 1: the renderer of a hidden window (OpenGL under Xvfb / llvmpipe; skipped without
// a display). Nothing is allocated per frame.
//
//   DISPLAY=:N ./bench_broadcast
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "bench_renderers.h"
#include "game/broadcast/broadcast.h"
#include "platform/graphics.h"
#include "platform/sdl_graphics.h"

namespace {

using namespace std::chrono_literals;

// An encoder that takes every frame at once and counts them.
class DiscardingEncoder final : public stream::EncoderRun {
 public:
  explicit DiscardingEncoder(std::atomic<std::uint64_t>& writes) : writes_(&writes) {}
  base::Status write(const std::uint8_t*, std::size_t) override {
    writes_->fetch_add(1);
    return {};
  }
  bool done() const override { return false; }
  std::string waitError() const override { return "<nil>"; }
  void close() override {}
  void release() override {}

 private:
  std::atomic<std::uint64_t>* writes_;
};

// The sender's clock at ten times the speed, so that the bench waits little between frames.
class QuickTicks final : public base::Clock {
 public:
  base::TimePoint now() const override { return base::systemClock().now(); }
  bool sleepFor(base::Duration d, std::stop_token stop) override { return base::systemClock().sleepFor(d / 10, stop); }
};

bench::Renderers& renderers() {
  static bench::Renderers r("bench_broadcast");
  return r;
}

// range(0): renderer; range(1): the stream's height (720 or 1080); range(2): 1 the game's way
// (the screen as it is), 0 the old way (letterboxed into the stream's size by the renderer).
void BM_Capture(benchmark::State& state) {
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
  std::atomic<std::uint64_t> writes{0};
  game::Broadcast broadcast;
  broadcast.streamerOptions.clock = &ticks;
  broadcast.streamerOptions.starter = [&writes](const stream::Config&) -> base::Result<std::unique_ptr<stream::EncoderRun>> {
    return std::unique_ptr<stream::EncoderRun>(std::make_unique<DiscardingEncoder>(writes));
  };
  stream::Config cfg = stream::DefaultConfig();
  cfg.StreamURL = "rtmp://127.0.0.1:1/live2/bench";
  if (state.range(1) == 1080) cfg.Width = 1920, cfg.Height = 1080;
  broadcast.enableWith(cfg);
  base::TimePoint now{std::chrono::hours(1)};  // the capture's own times: a frame is due each call
  const game::CaptureSource src =
      state.range(2) == 1 ? game::CaptureSource{1280, 800, g->nativeOrder()} : game::CaptureSource{};
  if (!broadcast.start(now, src)) {
    state.SkipWithError("streamer did not start");
    return;
  }
  const base::Duration interval = std::chrono::duration_cast<base::Duration>(1s) / cfg.FPS;
  // The sender has taken the last frame once it has written twice since.
  auto waitTaken = [&] {
    const std::uint64_t from = writes.load();
    while (writes.load() < from + 2) std::this_thread::sleep_for(100us);
  };
  broadcast.capture(screen, now);  // the buffers are made here, once
  std::uint64_t before = broadcast.captureCount();
  for (auto _ : state) {
    state.PauseTiming();
    waitTaken();
    now += interval;
    state.ResumeTiming();
    broadcast.capture(screen, now);
  }
  // Each iteration should capture: a share below 1 means the figure includes calls that only checked.
  state.counters["captured_share"] =
      static_cast<double>(broadcast.captureCount() - before) / static_cast<double>(state.iterations());
  broadcast.shutdown(now);
}
BENCHMARK(BM_Capture)
    ->ArgNames({"renderer", "stream", "as_is"})
    ->ArgsProduct({{0, 1}, {720, 1080}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
