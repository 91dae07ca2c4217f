// What a broadcast hands its encoder: the screen read back as it is (in the renderer's own byte
// order), letterboxed first only once the window has changed size, and, through the real
// ffmpeg, the same picture viewers saw when the game scaled each frame itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "fakes/process_util.h"
#include "game/broadcast/broadcast.h"
#include "platform/graphics.h"
#include "stream/encoder.h"

using namespace std::chrono_literals;

namespace {

using platform::Color;

// The last frame an encoder was given, and how many it was given.
struct Sent {
  std::mutex mu;
  std::vector<std::uint8_t> last;
  int writes = 0;
};

// An encoder that keeps the last frame it was given.
class KeepingEncoder final : public stream::EncoderRun {
 public:
  explicit KeepingEncoder(std::shared_ptr<Sent> into) : into_(std::move(into)) {}
  base::Status write(const std::uint8_t* data, std::size_t size) override {
    std::lock_guard lock(into_->mu);
    into_->last.assign(data, data + size);
    ++into_->writes;
    return {};
  }
  bool done() const override { return false; }
  std::string waitError() const override { return "<nil>"; }
  void close() override {}
  void release() override {}

 private:
  std::shared_ptr<Sent> into_;
};

// Four blocks of colour with a white border: a picture whose scaling shows.
void paintScreen(platform::Canvas& c) {
  const int w = c.width(), h = c.height();
  c.clear(Color{255, 255, 255, 255});
  c.fillRect(4, 4, static_cast<float>(w / 2 - 4), static_cast<float>(h / 2 - 4), Color{200, 30, 40, 255});
  c.fillRect(static_cast<float>(w / 2), 4, static_cast<float>(w / 2 - 4), static_cast<float>(h / 2 - 4), Color{30, 180, 60, 255});
  c.fillRect(4, static_cast<float>(h / 2), static_cast<float>(w / 2 - 4), static_cast<float>(h / 2 - 4), Color{40, 60, 210, 255});
  c.fillRect(static_cast<float>(w / 2), static_cast<float>(h / 2), static_cast<float>(w / 2 - 4), static_cast<float>(h / 2 - 4),
             Color{230, 200, 40, 255});
}

struct Rig {
  std::unique_ptr<platform::Graphics> g;
  game::Broadcast broadcast;
  std::shared_ptr<Sent> sent = std::make_shared<Sent>();
  base::TimePoint now{std::chrono::hours(1)};

  explicit Rig(bool standIn = true) {
    auto made = platform::Graphics::createOffscreen();
    if (made) g = std::move(*made);
    if (standIn) {
      broadcast.streamerOptions.starter = [s = sent](const stream::Config&) -> base::Result<std::unique_ptr<stream::EncoderRun>> {
        return std::unique_ptr<stream::EncoderRun>(std::make_unique<KeepingEncoder>(s));
      };
    }
  }
  ~Rig() { broadcast.shutdown(now); }
  // One capture of the screen, then the frame the encoder got: the sender takes it at its
  // first tick after the capture, so the second write after it sends it (again) for sure.
  std::vector<std::uint8_t> captureOnce(platform::Canvas& screen) {
    now += 1s;
    const auto before = broadcast.captureCount();
    broadcast.capture(screen, now);
    EXPECT_EQ(broadcast.captureCount(), before + 1);
    int from = 0;
    {
      std::lock_guard lock(sent->mu);
      from = sent->writes;
    }
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard lock(sent->mu);
        if (sent->writes >= from + 2) return sent->last;
      }
      std::this_thread::sleep_for(2ms);
    }
    ADD_FAILURE() << "the encoder got no frame";
    return {};
  }
};

stream::Config localConfig() {
  stream::Config c = stream::DefaultConfig();
  c.StreamURL = "rtmp://127.0.0.1:1/live2/stand-in";
  return c;
}

Color pixelAt(const std::vector<std::uint8_t>& px, int width, int x, int y, platform::PixelOrder order) {
  const std::uint8_t* q = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
  return order == platform::PixelOrder::BGRA ? Color{q[2], q[1], q[0], q[3]} : Color{q[0], q[1], q[2], q[3]};
}

TEST(BroadcastCapture, TheScreenGoesOutAsItIsInTheRenderersOrderAndLetterboxedOnceResized) {
  Rig rig;
  ASSERT_TRUE(rig.g);
  const platform::PixelOrder order = rig.g->nativeOrder();
  rig.broadcast.enableWith(localConfig());
  ASSERT_TRUE(rig.broadcast.start(rig.now, game::CaptureSource{200, 120, order}).ok());
  auto screenImg = rig.g->newImage(200, 120).value();
  platform::Canvas screen(*rig.g, screenImg);
  paintScreen(screen);
  const auto want = rig.g->readPixels(screenImg).value();

  // The screen as it is: every byte, in the order the renderer keeps.
  const auto frame = rig.captureOnce(screen);
  ASSERT_EQ(frame.size(), want.size());
  for (const auto& [x, y] : {std::pair{0, 0}, {50, 30}, {150, 30}, {50, 90}, {150, 90}, {199, 119}})
    EXPECT_EQ(pixelAt(frame, 200, x, y, order), pixelAt(want, 200, x, y, platform::PixelOrder::RGBA)) << x << "," << y;
  std::size_t differing = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x)
      differing += pixelAt(frame, 200, x, y, order) == pixelAt(want, 200, x, y, platform::PixelOrder::RGBA) ? 0 : 1;
  EXPECT_EQ(differing, 0u);

  // The window grew to 300 x 120: the same frame size, the screen letterboxed into it (200 x 80
  // centred, black above and below).
  auto wideImg = rig.g->newImage(300, 120).value();
  platform::Canvas wide(*rig.g, wideImg);
  paintScreen(wide);
  const auto boxed = rig.captureOnce(wide);
  ASSERT_EQ(boxed.size(), want.size());
  EXPECT_EQ(pixelAt(boxed, 200, 100, 5, order), (Color{0, 0, 0, 255}));
  EXPECT_EQ(pixelAt(boxed, 200, 100, 114, order), (Color{0, 0, 0, 255}));
  EXPECT_EQ(pixelAt(boxed, 200, 50, 40, order), (Color{200, 30, 40, 255}));
  EXPECT_EQ(pixelAt(boxed, 200, 150, 80, order), (Color{230, 200, 40, 255}));
}

TEST(BroadcastCapture, ABigScreenIsScaledDownBeforeItIsReadBack) {
  const stream::Config cfg = localConfig();
  struct Case {
    int w, h;
    int inW, inH;  // the frames handed over (0: the stream's size)
  };
  for (const Case c : {Case{1280, 800, 1280, 800}, Case{1280, 720, 0, 0}, Case{1380, 1000, 1380, 1000},
                       Case{2560, 1440, 0, 0}, Case{2560, 1600, 1152, 720}, Case{640, 480, 640, 480}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    const stream::Config got = game::captureConfig(cfg, game::CaptureSource{c.w, c.h, platform::PixelOrder::BGRA});
    EXPECT_EQ(got.InputWidth, c.inW);
    EXPECT_EQ(got.InputHeight, c.inH);
    EXPECT_EQ(got.InputPixels, "bgra");
    EXPECT_TRUE(got.validate().ok());
  }
  // No screen given (tools and tests): frames of the stream's size in RGBA, as ever.
  const stream::Config plain = game::captureConfig(cfg, {});
  EXPECT_EQ(plain.frameSize(), 1280u * 720 * 4);
  EXPECT_EQ(plain.InputPixels, "rgba");
}

// The picture viewers get through the real encoder equals the screen letterboxed by the game
// (as every frame was before the encoder took the scaling over), within the rounding of the
// scaling and of H.264.
TEST(BroadcastCapture, ThroughTheRealEncoderThePictureIsTheLetterboxedScreen) {
  const std::string dir = fakes::makeTempDir("rz-capture");
  ASSERT_FALSE(dir.empty());
  stream::ignoreSigpipe();
  Rig rig(false);
  ASSERT_TRUE(rig.g);
  stream::Config cfg = localConfig();
  cfg.StreamURL = dir + "/out.flv";  // the encoder writes the stream to a file
  cfg.VideoBitrateKbps = 8000;
  rig.broadcast.enableWith(cfg);
  ASSERT_TRUE(rig.broadcast.start(rig.now, game::CaptureSource{1280, 800, rig.g->nativeOrder()}).ok());
  auto screenImg = rig.g->newImage(1280, 800).value();
  platform::Canvas screen(*rig.g, screenImg);
  paintScreen(screen);
  // Two seconds of frames: the sender takes each at its tick.
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (rig.broadcast.captureCount() < 60 && std::chrono::steady_clock::now() < until) {
    rig.now += 40ms;
    rig.broadcast.capture(screen, rig.now);
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_GE(rig.broadcast.captureCount(), 60u);
  rig.broadcast.shutdown(rig.now);

  // The stream's tenth frame, decoded as RGB.
  const auto decoded = fakes::runCapture({"ffmpeg", "-v", "error", "-i", dir + "/out.flv", "-vf", "select=eq(n\\,10)", "-frames:v",
                                          "1", "-f", "rawvideo", "-pix_fmt", "rgba", "-"},
                                         30s);
  ASSERT_EQ(decoded.exitCode, 0);
  ASSERT_EQ(decoded.out.size(), 1280u * 720 * 4);
  const std::vector<std::uint8_t> got(decoded.out.begin(), decoded.out.end());

  // The game's own letterbox of the same screen.
  auto boxImg = rig.g->newImage(1280, 720).value();
  boxImg.setBlend(platform::Blend::None);
  platform::Canvas box(*rig.g, boxImg);
  box.clear(Color{0, 0, 0, 255});
  const game::Letterbox lb = game::letterbox(1280, 720, 1280, 800);
  platform::Affine m;
  m.scale(lb.scale, lb.scale).translate(lb.x, lb.y);
  box.drawImage(screenImg, m, {}, platform::Filter::Linear);
  const auto want = rig.g->readPixels(boxImg).value();

  // Every 8th pixel, away from the edges between colours (where scaling and 4:2:0 chroma differ
  // by design): within a few levels.
  auto nearEdge = [](int x, int y) {
    for (int ex : {64, 64 + 3, 640, 1216 - 4, 1216})
      if (std::abs(x - ex) < 6) return true;
    for (int ey : {0, 4, 360, 716, 720})
      if (std::abs(y - ey) < 6) return true;
    return false;
  };
  int checked = 0, worst = 0;
  for (int y = 2; y < 720; y += 8)
    for (int x = 2; x < 1280; x += 8) {
      if (nearEdge(x, y)) continue;
      const Color a = pixelAt(got, 1280, x, y, platform::PixelOrder::RGBA);
      const Color b = pixelAt(want, 1280, x, y, platform::PixelOrder::RGBA);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      worst = std::max(worst, d);
      ++checked;
      if (d > 12) ADD_FAILURE() << "at " << x << "," << y << ": stream (" << int(a.r) << "," << int(a.g) << "," << int(a.b)
                                << ") game (" << int(b.r) << "," << int(b.g) << "," << int(b.b) << ")";
      if (::testing::Test::HasFailure()) {
        fakes::removeTree(dir);
        return;
      }
    }
  EXPECT_GT(checked, 10000);
  std::printf("[ figures ] stream against the game's letterbox: largest difference %d levels over %d pixels\n", worst, checked);
  fakes::removeTree(dir);
}

}  // namespace
