#pragma once
// A game built without a window: private data folder, fake clock, a host whose input the test
// sets by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "game/shell/game.h"
#include "fakes/temp_dir.h"

using namespace std::chrono_literals;
using platform::Key;

class GameTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedHome home{dir.path()};


  base::FakeClock clock;
  platform::FakeHost host;
  std::unique_ptr<game::Game> g;

  void SetUp() override {
    auto created = game::Game::create(clock);
    ASSERT_TRUE(created.ok());
    g = std::move(*created);
  }
  // Runs n update ticks. Input changes made since the last tick arrive at the start of the
  // next one, as the window loop delivers events after starting a tick.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      host.mutableInput().beginTick();
      for (auto& change : pending) change(host.mutableInput());
      pending.clear();
      ASSERT_TRUE(g->update(host).ok());
      clock.advance(16ms);
    }
  }
  // Waits until a Ctrl+L load, read on a task of its own, has landed as the next update would
  // land it (10 s at most); the pond does not step meanwhile.
  void untilLoaded() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g->loadPending() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      g->finishLoad();
    }
    ASSERT_FALSE(g->loadPending()) << "the load never landed";
  }
  void press(Key k, bool down) {
    pending.push_back([=](platform::InputState& in) { in.setKey(k, down); });
  }
  void button(platform::MouseButton b, bool down) {
    pending.push_back([=](platform::InputState& in) { in.setMouseButton(b, down); });
  }
  void mouse(int x, int y) {
    pending.push_back([=](platform::InputState& in) { in.setMouse(x, y); });
  }
  std::vector<std::function<void(platform::InputState&)>> pending;
};

// The same game drawn offscreen: a screen image of the layout's size, keys tapped and clicks
// made each followed by a drawn frame (panels lay out their buttons when they draw).
class DrawnGameTest : public GameTest {
 protected:
  std::unique_ptr<platform::Graphics> gfx;
  platform::Image screenImg;

  void SetUp() override {
    GameTest::SetUp();
    auto made = platform::Graphics::createOffscreen();
    ASSERT_TRUE(made.ok());
    gfx = std::move(*made);
  }
  void size(int w, int h) {
    g->layout(w, h);
    screenImg = *gfx->newImage(w, h);
  }
  void drawFrame() {
    platform::Canvas screen(*gfx, screenImg);
    platform::FakeHost h(gfx.get());
    g->draw(h, screen);
  }
  void tap(Key k) {
    press(k, true);
    tick();
    press(k, false);
    tick();
    drawFrame();
  }
  void click(int x, int y) {
    mouse(x, y);
    button(platform::MouseButton::Left, true);
    tick();
    button(platform::MouseButton::Left, false);
    tick();
    drawFrame();
  }
};
