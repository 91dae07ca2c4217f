// Runs the real loop on SDL's offscreen video driver: no display needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>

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

void push(SDL_EventType type, SDL_Scancode sc) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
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
  };
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu0 = std::clock();
  const base::Status st = runGame(app, options());
  const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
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
  // Twelve ticks at 60 a second take at least eleven intervals, and the loop sleeps between.
  EXPECT_GE(wall, 11.0 / 60 - 0.005);
  EXPECT_LT(cpu, wall * 0.6 + 0.05);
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
