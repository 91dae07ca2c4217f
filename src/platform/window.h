#pragma once
// The window and the game loop: update at a fixed 60 ticks a second (with a bounded catch-up),
// draw once per displayed frame into a logical screen image of the size layout gives, which
// is scaled onto the window.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "platform/graphics.h"
#include "platform/input.h"

namespace platform {

enum class LoopControl { Continue, Terminate };

// What the running loop offers the game (and what tests can fake).
class Host {
 public:
  virtual ~Host() = default;
  virtual const InputState& input() const = 0;
  // Null when there is no renderer (headless tests). Valid while the loop runs; images made
  // from it stop drawing (without crashing) once the loop has ended.
  virtual Graphics* graphics() = 0;
  virtual double actualFPS() const = 0;
  virtual double actualTPS() const = 0;
  virtual bool isFullscreen() const = 0;
  virtual void setFullscreen(bool on) = 0;
  virtual bool isFocused() const = 0;
  virtual bool isMinimized() const = 0;
  virtual std::pair<int, int> windowSize() const = 0;
  virtual void setWindowSize(int w, int h) = 0;
  virtual void setTitle(const std::string& title) = 0;
};

class App {
 public:
  virtual ~App() = default;
  // One tick. Terminate ends the loop without error; an error ends it with that error.
  virtual base::Result<LoopControl> update(Host& host) = 0;
  virtual void draw(Host& host, Canvas& screen) = 0;
  // Given the window's size in pixels, the logical screen size.
  virtual std::pair<int, int> layout(int outsideWidth, int outsideHeight) = 0;
  // Whether draw must go on while the window is minimised (the frames feed a broadcast).
  virtual bool drawsWhileMinimized() const { return false; }
};

struct WindowOptions {
  std::string title = "Rozirozu";
  int width = 1280, height = 800;
  int minWidth = 640, minHeight = 480;
  bool resizable = true;
  std::vector<PixelsRGBA> icons;  // all sizes; the largest suitable is used
  int ticksPerSecond = 60;
  int maxCatchUpTicks = 5;
};

// Opens the window and runs the loop until the app terminates, the window is closed, or an
// error occurs. Returns the app's error, or one from the platform (no display, no renderer).
base::Status runGame(App& app, const WindowOptions& options);

// A host without a window (unit tests, and the headless run): its input is filled by hand.
class FakeHost final : public Host {
 public:
  explicit FakeHost(Graphics* g = nullptr) : g_(g) {}
  InputState& mutableInput() { return in_; }
  const InputState& input() const override { return in_; }
  Graphics* graphics() override { return g_; }
  double actualFPS() const override { return fps; }
  double actualTPS() const override { return 60; }
  bool isFullscreen() const override { return fullscreen; }
  void setFullscreen(bool on) override { fullscreen = on; }
  bool isFocused() const override { return true; }
  bool isMinimized() const override { return false; }
  std::pair<int, int> windowSize() const override { return {winW, winH}; }
  void setWindowSize(int w, int h) override { winW = w; winH = h; }
  void setTitle(const std::string& t) override { title = t; }

  double fps = 60;
  bool fullscreen = false;
  int winW = 1280, winH = 800;
  std::string title;

 private:
  InputState in_;
  Graphics* g_;
};

// True when an OpenGL renderer string (GL_RENDERER) names one of Mesa's CPU rasterisers
// (llvmpipe, softpipe, swrast): OpenGL without a graphics card.
bool isCpuOpenGl(std::string_view glRenderer);

}  // namespace platform
