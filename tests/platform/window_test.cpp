// Runs the real loop on SDL's offscreen video driver: no display needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "platform/icons.h"
#include "platform/window.h"

namespace platform {
namespace {

class ScriptedApp : public App {
 public:
  // Runs before update number n (counted from 1) returns.
  std::map<int, std::function<void(Host&)>> script;
  int terminateAfter = 10;
  int failAt = 0;
  int updates = 0, draws = 0, layouts = 0;
  std::pair<int, int> layoutIn{0, 0};
  std::pair<int, int> logical{320, 240};
  std::pair<int, int> screenSize{0, 0};
  bool hadGraphics = false;

  base::Result<LoopControl> update(Host& host) override {
    ++updates;
    hadGraphics = host.graphics() != nullptr;
    if (auto it = script.find(updates); it != script.end()) it->second(host);
    if (updates == failAt) return base::makeError("the pond dried up");
    return updates >= terminateAfter ? LoopControl::Terminate : LoopControl::Continue;
  }
  void draw(Host&, Canvas& screen) override {
    ++draws;
    screenSize = {screen.width(), screen.height()};
    screen.clear(Color{0, 0, 64, 255});
    screen.fillCircle(100, 100, 30, Color{255, 255, 255, 255});
  }
  std::pair<int, int> layout(int w, int h) override {
    ++layouts;
    layoutIn = {w, h};
    return logical;
  }
};

void push(SDL_EventType type, SDL_Scancode sc, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.keysym.mod = mod;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

// "offscreen" brings OpenGL through EGL where Mesa is there; "dummy" only the software renderer.
class Loop : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", GetParam(), 1); }
  WindowOptions options() {
    WindowOptions o;
    o.title = "Rozirozu test";
    o.width = 640;
    o.height = 480;
    o.icons = loadWindowIcons();
    return o;
  }
};

TEST_P(Loop, AKeyKeepsTheModifiersItWasPressedWith) {
  ScriptedApp app;
  app.terminateAfter = 6;
  std::vector<std::string> failures;
  auto check = [&](bool ok, const char* what) {
    if (!ok) failures.push_back(what);
  };
  app.script[2] = [&](Host&) { push(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL); };
  app.script[3] = [&](Host& h) {
    check(h.input().held(Key::ControlLeft), "Ctrl held");
    // The rest of a macro pad's Ctrl+S comes at once, then an L typed after it.
    push(SDL_KEYDOWN, SDL_SCANCODE_S, KMOD_LCTRL);
    push(SDL_KEYUP, SDL_SCANCODE_S, KMOD_LCTRL);
    push(SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_NONE);
    push(SDL_KEYDOWN, SDL_SCANCODE_L, KMOD_NONE);
  };
  app.script[4] = [&](Host& h) {
    check(h.input().held(Key::S) && !h.input().held(Key::ControlLeft), "S held a tick, Ctrl already up");
    check(h.input().pressMods(Key::S) == kModCtrl, "S pressed with Ctrl");
    check(h.input().held(Key::L) && h.input().pressMods(Key::L) == 0, "L pressed alone");
  };
  app.script[5] = [&](Host& h) { check(!h.input().held(Key::S) && h.input().pressMods(Key::S) == 0, "S up"); };
  const base::Status st = runGame(app, options());
  ASSERT_TRUE(st.ok()) << st.message();
  for (const auto& f : failures) ADD_FAILURE() << f;
}

TEST_P(Loop, RunsFixedTicksFeedsInputAndDrawsTheLogicalScreen) {
  ScriptedApp app;
  app.terminateAfter = 12;
  std::vector<std::string> failures;
  auto check = [&](bool ok, const char* what) {
    if (!ok) failures.push_back(what);
  };
  app.script[2] = [&](Host&) { push(SDL_KEYDOWN, SDL_SCANCODE_A); };
  app.script[3] = [&](Host& h) {
    check(h.input().justPressed(Key::A), "A just pressed on its first tick");
    check(h.input().holdTicks(Key::A) == 1, "A held one tick");
  };
  app.script[4] = [&](Host& h) {
    check(!h.input().justPressed(Key::A), "A not just pressed on the second tick");
    check(h.input().holdTicks(Key::A) == 2, "A held two ticks");
    push(SDL_KEYUP, SDL_SCANCODE_A);
    // A tap pressed and released between two ticks.
    push(SDL_KEYDOWN, SDL_SCANCODE_F11);
    push(SDL_KEYUP, SDL_SCANCODE_F11);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::snprintf(t.text.text, sizeof t.text.text, "%s", "h\xc3\xa9");
    SDL_PushEvent(&t);
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 100;
    m.motion.y = 60;
    SDL_PushEvent(&m);
  };
  app.script[5] = [&](Host& h) {
    check(h.input().justReleased(Key::A), "A released");
    check(h.input().justPressed(Key::F11), "tap seen as a press");
    check(h.input().typed() == "h\xc3\xa9", "typed text");
    // The window is twice the logical size, so window pixels halve.
    check(h.input().mouseX() == 50 && h.input().mouseY() == 30, "mouse in logical pixels");
  };
  app.script[6] = [&](Host& h) {
    check(!h.input().held(Key::F11) && h.input().justReleased(Key::F11), "tap released on the next tick");
    check(h.input().typed().empty(), "typed text lasts one tick");
    check(h.windowSize() == std::pair{640, 480}, "window size");
    h.setTitle("Rozirozu 0.2.0");
    check(!h.isMinimized(), "not minimised");
    // Two quick taps between two ticks: press, release, press, release.
    for (int i = 0; i < 2; ++i) {
      push(SDL_KEYDOWN, SDL_SCANCODE_F12);
      push(SDL_KEYUP, SDL_SCANCODE_F12);
    }
  };
  app.script[7] = [&](Host& h) { check(h.input().justPressed(Key::F12), "first tap pressed"); };
  app.script[8] = [&](Host& h) {
    check(!h.input().held(Key::F12) && h.input().justReleased(Key::F12), "first tap released before the second");
  };
  app.script[9] = [&](Host& h) { check(h.input().justPressed(Key::F12), "second tap is a press of its own"); };
  app.script[10] = [&](Host& h) { check(!h.input().held(Key::F12), "second tap released"); };
  const auto start = std::chrono::steady_clock::now();
  const base::Status st = runGame(app, options());
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(st.ok()) << st.message();
  for (const auto& f : failures) ADD_FAILURE() << f;
  EXPECT_EQ(app.updates, 12);
  EXPECT_TRUE(app.hadGraphics);
  EXPECT_GE(app.draws, 1);
  EXPECT_LE(app.draws, app.updates);
  EXPECT_GE(app.layouts, 1);
  EXPECT_EQ(app.layoutIn, (std::pair{640, 480}));
  EXPECT_EQ(app.screenSize, (std::pair{320, 240}));
  // Twelve ticks at 60 a second take at least eleven intervals: the loop waits for each.
  EXPECT_GE(wall, 11.0 / 60 - 0.005);
}

TEST_P(Loop, AnUpdateErrorEndsTheLoopWithThatError) {
  ScriptedApp app;
  app.failAt = 3;
  app.logical = {0, -5};  // a bad layout is clamped, not fatal
  const base::Status st = runGame(app, options());
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.message(), "the pond dried up");
  EXPECT_EQ(app.updates, 3);
  EXPECT_EQ(app.screenSize, (std::pair{1, 1}));
}

TEST_P(Loop, WindowCloseEndsTheLoopWithoutError) {
  ScriptedApp app;
  app.terminateAfter = 1000;
  app.script[2] = [](Host&) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
  };
  const base::Status st = runGame(app, options());
  EXPECT_TRUE(st.ok()) << st.message();
  EXPECT_LT(app.updates, 10);
}

// Images uploaded from pixels must show when drawn on the logical screen, whether they were
// made during an update or in the middle of a draw (as sprite atlases built on first use are),
// whole or as a rotated sub-image.
class ImageApp : public App {
 public:
  static constexpr int kSide = 64;
  Image fromUpdate, fromDraw;
  int updates = 0, frames = 0;
  std::vector<std::string> failures;

  static std::vector<std::uint8_t> halves(Color left, Color right) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const Color c = x < kSide / 2 ? left : right;
        std::uint8_t* o = &px[(static_cast<std::size_t>(y) * kSide + x) * 4];
        o[0] = c.r, o[1] = c.g, o[2] = c.b, o[3] = c.a;
      }
    return px;
  }
  Image make(Graphics& g, Color left, Color right) {
    auto img = g.imageFromRGBA(kSide, kSide, halves(left, right));
    if (!img) failures.push_back("imageFromRGBA: " + img.error().message);
    return img ? *img : Image();
  }
  base::Result<LoopControl> update(Host& host) override {
    if (++updates == 1) fromUpdate = make(*host.graphics(), Color{255, 0, 0, 255}, Color{0, 255, 0, 255});
    return frames >= 3 || updates >= 60 ? LoopControl::Terminate : LoopControl::Continue;
  }
  void draw(Host&, Canvas& screen) override {
    ++frames;
    screen.clear(Color{0, 0, 64, 255});
    if (!fromDraw.valid()) fromDraw = make(screen.graphics(), Color{0, 0, 255, 255}, Color{255, 255, 0, 255});
    screen.drawImage(fromUpdate, Affine{}.translate(10, 10));
    // The right (yellow) half, turned a quarter clockwise about its centre at (200, 100).
    const Image half = fromDraw.sub(Rect{kSide / 2, 0, kSide / 2, kSide});
    screen.drawImage(half, Affine{}.translate(-kSide / 4.0, -kSide / 2.0).rotate(std::numbers::pi / 2).translate(200, 100));
    auto px = screen.graphics().readPixels(screen.target());
    if (!px) {
      failures.push_back("readPixels: " + px.error().message);
      return;
    }
    auto at = [&](int x, int y) {
      const std::uint8_t* p = &(*px)[(static_cast<std::size_t>(y) * screen.width() + x) * 4];
      return Color{p[0], p[1], p[2], p[3]};
    };
    struct Probe {
      int x, y;
      Color want;
      const char* what;
    };
    const Probe probes[] = {
        {20, 40, {255, 0, 0, 255}, "left half of the image made in update"},
        {60, 40, {0, 255, 0, 255}, "right half of the image made in update"},
        {200, 100, {255, 255, 0, 255}, "rotated sub-image, centre"},
        {225, 95, {255, 255, 0, 255}, "rotated sub-image, turned long side"},
        {200, 80, {0, 0, 64, 255}, "background beside the rotated sub-image"},
        {150, 150, {0, 0, 64, 255}, "background"},
    };
    for (const auto& p : probes) {
      const Color c = at(p.x, p.y);
      if (c != p.want)
        failures.push_back("frame " + std::to_string(frames) + ", " + p.what + ": got " + std::to_string(c.r) + "," +
                           std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a));
    }
  }
  std::pair<int, int> layout(int, int) override { return {320, 240}; }
};

TEST_P(Loop, ImagesFromPixelsShowOnTheScreen) {
  ImageApp app;
  const base::Status st = runGame(app, options());
  ASSERT_TRUE(st.ok()) << st.message();
  EXPECT_GE(app.frames, 3);
  for (const auto& f : app.failures) ADD_FAILURE() << f;
}

// Shapes and an image drawn with the premultiplied blend on the pond's colour: a rectangle and
// a shape without anti-aliasing give the full colour over the dimmed pond on every renderer;
// an anti-aliased shape and an image do where the renderer blends premultiplied, elsewhere they
// are drawn with straight alpha. Anti-aliased edges fade all four components, so they never
// glow.
class PremultipliedApp : public App {
 public:
  static constexpr Color kPond{0, 0, 64, 255};
  static constexpr Color kSpark{100, 200, 255, 127};
  static constexpr Color kSlurp{200, 10, 20, 127};
  std::string renderer;
  bool premultiplied = false;
  int frames = 0, updates = 0;
  std::vector<std::string> failures;

  base::Result<LoopControl> update(Host&) override {
    return frames >= 1 || ++updates >= 120 ? LoopControl::Terminate : LoopControl::Continue;
  }
  std::pair<int, int> layout(int, int) override { return {320, 240}; }
  void draw(Host&, Canvas& screen) override {
    Graphics& g = screen.graphics();
    renderer = g.rendererName();
    premultiplied = g.blendsPremultiplied();
    screen.clear(kPond);
    screen.setShapeBlend(Blend::Premultiplied);
    screen.fillRect(10, 10, 20, 20, kSpark);
    screen.fillCircle(60, 20, 10, kSlurp, false);
    screen.fillCircle(100, 20, 10, kSlurp, true);
    screen.setShapeBlend(Blend::Alpha);
    auto img = g.imageFromRGBA(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0));
    if (!img) {
      failures.push_back("imageFromRGBA: " + img.error().message);
      return;
    }
    {
      Canvas sprite(g, *img);
      sprite.setShapeBlend(Blend::None);
      sprite.fillRect(0, 0, 8, 8, kSpark);
    }
    img->setBlend(Blend::Premultiplied);
    screen.drawImage(*img, Affine{}.translate(140, 10));
    auto px = g.readPixels(screen.target());
    ++frames;
    if (!px) {
      failures.push_back("readPixels: " + px.error().message);
      return;
    }
    auto at = [&](int x, int y) {
      const std::uint8_t* p = &(*px)[(static_cast<std::size_t>(y) * screen.width() + x) * 4];
      return Color{p[0], p[1], p[2], p[3]};
    };
    auto want = [&](Color c, bool everywhere) {
      const double keep = 1 - c.a / 255.0;
      auto mix = [&](int s, int d) {
        const double v = premultiplied || everywhere ? s + d * keep : s * (c.a / 255.0) + d * keep;
        return static_cast<int>(std::lround(std::min(255.0, v)));
      };
      return std::array<int, 3>{mix(c.r, kPond.r), mix(c.g, kPond.g), mix(c.b, kPond.b)};
    };
    struct Probe {
      int x, y;
      Color c;
      const char* what;
      bool everywhere;  // premultiplied on every renderer
    };
    for (const Probe& p : {Probe{20, 20, kSpark, "fillRect", true}, Probe{60, 20, kSlurp, "circle", true},
                           Probe{100, 20, kSlurp, "anti-aliased circle, centre", false},
                           Probe{144, 14, kSpark, "image", false}}) {
      const Color got = at(p.x, p.y);
      const auto w = want(p.c, p.everywhere);
      if (std::abs(got.r - w[0]) > 2 || std::abs(got.g - w[1]) > 2 || std::abs(got.b - w[2]) > 2)
        failures.push_back(std::string(p.what) + ": got " + std::to_string(got.r) + "," + std::to_string(got.g) + "," +
                           std::to_string(got.b) + ", want " + std::to_string(w[0]) + "," + std::to_string(w[1]) +
                           "," + std::to_string(w[2]));
    }
    // A pixel about two thirds covered by the anti-aliased edge is darker than the centre.
    if (at(109, 22).r > 0.85 * at(100, 20).r)
      failures.push_back("anti-aliased edge glows: " + std::to_string(at(109, 22).r) + " against " +
                         std::to_string(at(100, 20).r) + " at the centre");
    if (at(125, 20) != kPond) failures.push_back("the pond beside the shapes changed");
  }
};

TEST_P(Loop, PremultipliedBlendWhereTheRendererCanStraightAlphaElsewhere) {
  PremultipliedApp app;
  const base::Status st = runGame(app, options());
  ASSERT_TRUE(st.ok()) << st.message();
  ASSERT_GE(app.frames, 1);
  std::printf("renderer %s, premultiplied blend %s\n", app.renderer.c_str(), app.premultiplied ? "yes" : "no");
  if (app.renderer == "software") {
    EXPECT_FALSE(app.premultiplied);
  }
  if (app.renderer.rfind("opengl", 0) == 0) {
    EXPECT_TRUE(app.premultiplied);
  }
  for (const auto& f : app.failures) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(VideoDrivers, Loop, ::testing::Values("offscreen", "dummy"));

TEST(Icons, WindowIconsLoadInSizeOrder) {
  const auto icons = loadWindowIcons();
  ASSERT_EQ(icons.size(), 6u);
  const int sizes[] = {16, 32, 48, 64, 128, 256};
  for (std::size_t i = 0; i < icons.size(); ++i) {
    EXPECT_EQ(icons[i].width, sizes[i]);
    EXPECT_EQ(icons[i].height, sizes[i]);
  }
}

}  // namespace
}  // namespace platform

TEST(RendererChoice, OpenGlOnTheCpuIsKnownByItsRendererString) {
  const struct {
    const char* glRenderer;
    bool cpu;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI swrast", true},
      {"Software Rasterizer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
      {"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::isCpuOpenGl(c.glRenderer), c.cpu) << c.glRenderer;
}
