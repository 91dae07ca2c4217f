// The window and the fixed-tick game loop on SDL.
#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/log.h"
#include "base/text.h"
#include "platform/sdl_graphics.h"
#include "platform/touch_feed.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// GL_RENDERER of an OpenGL renderer's context (current on this thread once made); empty for
// other renderers.
std::string openGlRendererOf(SDL_Renderer* r) {
  SDL_RendererInfo info;
  // SDL's OpenGL and OpenGL ES renderers all have names starting with "opengl", and rfind from
  // position 0 tests just that prefix. The test comes first because the lookup below needs a
  // current OpenGL context.
  if (SDL_GetRendererInfo(r, &info) != 0 || info.name == nullptr || std::string_view(info.name).rfind("opengl", 0) != 0)
    return {};
  using GetString = const unsigned char* (*)(unsigned int);
  // The function is looked up at run time, so the program does not have to link an OpenGL library
  // for this one call.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* text = getString != nullptr ? getString(kGlRenderer) : nullptr;
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// A variable that is set but empty counts as no choice, so the automatic choice of renderer still
// applies.
bool driverForced() {
  const char* forced = SDL_getenv("SDL_RENDER_DRIVER");
  return forced != nullptr && *forced != '\0';
}

bool envSet(const char* name) {
  const char* v = SDL_getenv(name);
  return v != nullptr && *v != '\0';
}

// Without a display to show it on, SDL would fall back to a window nobody can see; a video
// driver asked for by name is taken as it is.
base::Status displayReachable() {
  if (envSet("SDL_VIDEODRIVER") || envSet("DISPLAY") || envSet("WAYLAND_DISPLAY")) return base::Status::success();
  return base::makeError(
      "No display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set. Start the game from a "
      "desktop session (or name a video driver in SDL_VIDEODRIVER)");
}

std::optional<Key> mapScancode(SDL_Scancode sc) {
  // The three ranges rely on SDL numbering these scancodes consecutively and on Key listing its
  // values in the same order: scancode C is two past A and so becomes Key::A + 2. Scancodes name
  // positions on the keyboard, so the result does not depend on the layout. SDL puts 0 after 9,
  // which is why that digit has its own case below.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_LEFT: return Key::ArrowLeft;
    case SDL_SCANCODE_RIGHT: return Key::ArrowRight;
    case SDL_SCANCODE_UP: return Key::ArrowUp;
    case SDL_SCANCODE_DOWN: return Key::ArrowDown;
    case SDL_SCANCODE_EQUALS: return Key::Equal;
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
    case SDL_SCANCODE_GRAVE: return Key::Backquote;
    case SDL_SCANCODE_LEFTBRACKET: return Key::BracketLeft;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::BracketRight;
    case SDL_SCANCODE_LSHIFT: return Key::ShiftLeft;
    case SDL_SCANCODE_RSHIFT: return Key::ShiftRight;
    case SDL_SCANCODE_LCTRL: return Key::ControlLeft;
    case SDL_SCANCODE_RCTRL: return Key::ControlRight;
    case SDL_SCANCODE_LALT: return Key::AltLeft;
    case SDL_SCANCODE_RALT: return Key::AltRight;
    case SDL_SCANCODE_LGUI: return Key::MetaLeft;
    case SDL_SCANCODE_RGUI: return Key::MetaRight;
    case SDL_SCANCODE_KP_PLUS: return Key::NumpadAdd;
    case SDL_SCANCODE_KP_MINUS: return Key::NumpadSubtract;
    case SDL_SCANCODE_KP_ENTER: return Key::NumpadEnter;
    default: return std::nullopt;
  }
}

// Each KMOD mask covers the left and the right key, so the two sides give the same bit.
unsigned modBits(Uint16 mod) {
  unsigned m = 0;
  if ((mod & KMOD_SHIFT) != 0) m |= kModShift;
  if ((mod & KMOD_CTRL) != 0) m |= kModCtrl;
  if ((mod & KMOD_ALT) != 0) m |= kModAlt;
  if ((mod & KMOD_GUI) != 0) m |= kModMeta;
  return m;
}

std::optional<MouseButton> mapButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return std::nullopt;
  }
}

// An input event waiting for the next tick, in window pixels.
struct Pending {
  enum Kind { KeyDown, KeyUp, ButtonDown, ButtonUp, Move, Wheel, Text, TouchDown, TouchMove, TouchUp, ReleaseAll };
  Kind kind = KeyDown;
  // A scancode for key events and SDL's button number for button events; the other kinds leave it
  // at 0.
  int code = 0;
  // A position in window coordinates, except for Wheel, where the pair holds the scroll amounts.
  double x = 0, y = 0;
  std::int64_t id = 0;
  std::string text;
  unsigned mods = 0;  // a key press: the modifiers (ModBits) the system had with it
  static Pending of(Kind k, int code = 0, double x = 0, double y = 0, std::int64_t id = 0, std::string text = {}) {
    Pending p;
    p.kind = k;
    p.code = code;
    p.x = x;
    p.y = y;
    p.id = id;
    p.text = std::move(text);
    return p;
  }
};

// Where the logical screen sits in the window.
struct Letterbox {
  // The offset of the picture's top-left corner in output pixels, and the output pixels per
  // logical pixel.
  double x = 0, y = 0, scale = 1;
  int lw = 1, lh = 1;
  // Floor, not truncation, keeps points left of the picture negative. With x = 100 and scale 2,
  // position 99 gives -0.5 and so -1, where truncation would report column 0. Points in the bars
  // therefore fall outside 0 to lw - 1.
  int toLogicalX(double wx) const { return static_cast<int>(std::floor((wx - x) / scale)); }
  int toLogicalY(double wy) const { return static_cast<int>(std::floor((wy - y) / scale)); }
};

Letterbox fit(int outW, int outH, int lw, int lh) {
  Letterbox lb;
  lb.lw = lw;
  lb.lh = lh;
  // An output without area keeps scale 1, since a scale of 0 would make the conversions to logical
  // coordinates divide by zero.
  if (outW <= 0 || outH <= 0) return lb;
  lb.scale = std::min(static_cast<double>(outW) / lw, static_cast<double>(outH) / lh);
  lb.x = (outW - lw * lb.scale) / 2;
  lb.y = (outH - lh * lb.scale) / 2;
  return lb;
}

// Picks the widest icon that is at most 256 pixels on each side, or the narrowest of the larger
// ones if none is that small. Widths 32, 128 and 512 give 128; 512 and 1024 give 512. The caller
// must free the surface, and null means that no icon was usable or that SDL failed.
SDL_Surface* iconSurface(const std::vector<PixelsRGBA>& icons) {
  const PixelsRGBA* best = nullptr;
  auto usable = [](const PixelsRGBA& p) {
    // SDL reads width * height * 4 bytes through a bare pointer, so the buffer's size must match
    // exactly.
    return p.width > 0 && p.height > 0 && p.rgba.size() == static_cast<std::size_t>(p.width) * p.height * 4;
  };
  for (const auto& p : icons) {
    if (!usable(p)) continue;
    if (best == nullptr) {
      best = &p;
      continue;
    }
    const bool fits = p.width <= 256 && p.height <= 256, bestFits = best->width <= 256 && best->height <= 256;
    if ((fits && (!bestFits || p.width > best->width)) || (!fits && !bestFits && p.width < best->width)) best = &p;
  }
  if (best == nullptr) return nullptr;
  SDL_Surface* ref = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(best->rgba.data()), best->width,
                                                        best->height, 32, best->width * 4, kRGBA);
  if (ref == nullptr) return nullptr;
  // The first surface only borrows the icon's pixels. Converting it makes a surface with its own
  // pixels, which no longer depends on the icons vector.
  SDL_Surface* copy = SDL_ConvertSurfaceFormat(ref, kRGBA, 0);
  SDL_FreeSurface(ref);
  return copy;
}

// The app's view of the window, passed to update and draw. Loop writes the input state and the two
// rates straight into the public fields. The window and graphics pointers are borrowed from Loop,
// so the object must not be used after Loop lets them go.
class LoopHost final : public Host {
 public:
  LoopHost(SDL_Window* w, SdlGraphics* g) : win_(w), g_(g) {}
  const InputState& input() const override { return in; }
  Graphics* graphics() override { return g_; }
  double actualFPS() const override { return fps; }
  double actualTPS() const override { return tps; }
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this test also
  // recognises the mode that setFullscreen chooses.
  bool isFullscreen() const override { return (SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN) != 0; }
  void setFullscreen(bool on) override {
    if (on == isFullscreen()) return;
    SDL_SetWindowFullscreen(win_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  bool isFocused() const override { return (SDL_GetWindowFlags(win_) & SDL_WINDOW_INPUT_FOCUS) != 0; }
  bool isMinimized() const override { return (SDL_GetWindowFlags(win_) & SDL_WINDOW_MINIMIZED) != 0; }
  std::pair<int, int> windowSize() const override {
    int w = 0, h = 0;
    SDL_GetWindowSize(win_, &w, &h);
    return {w, h};
  }
  void setWindowSize(int w, int h) override {
    if (w > 0 && h > 0) SDL_SetWindowSize(win_, w, h);
  }
  void setTitle(const std::string& title) override { SDL_SetWindowTitle(win_, title.c_str()); }

  InputState in;
  double fps = 0, tps = 0;

 private:
  SDL_Window* win_;
  SdlGraphics* g_;
};

// Owns the window and everything drawn in it for one game. After open, each pass of run gathers
// events into pending_, lays out the screen image, runs the ticks that are due and draws at most
// one frame. Events reach the app only through applyPending at the start of a tick, so the input
// state stays the same throughout one update.
class Loop {
 public:
  Loop(App& app, const WindowOptions& opt) : app_(app), opt_(opt) {}
  // The order matters: the screen image goes while the graphics that made it still exist, then the
  // graphics, then the window they draw to, and SDL last. The checks let this run after open has
  // failed at any point.
  ~Loop() {
    screen_ = Image();
    graphics_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  // Returns success when the window is closed or the app asks to terminate, and an error when
  // opening, layout or an update fails.
  base::Status run() {
    if (auto st = open(); !st.ok()) return st;
    const int tps = std::clamp(opt_.ticksPerSecond, 1, 1000);
    // At 60 ticks per second a tick is 16,666,666 ns. The clamp above keeps the divisor from being
    // zero and the tick at 1 ms or longer.
    const auto tick = std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1'000'000'000 / tps));
    const int maxCatchUp = std::max(opt_.maxCatchUpTicks, 1);
    auto last = Clock::now();
    Clock::duration lag = tick;  // the first update runs at once
    bool updatedSinceDraw = false;
    auto statsStart = last;
    int frames = 0, ticks = 0;

    while (true) {
      if (!pollEvents()) return base::Status::success();
      if (auto st = doLayout(); !st.ok()) return st;

      const auto now = Clock::now();
      // lag is the time not yet turned into ticks. At 60 ticks per second a 40 ms pause makes two
      // ticks due and carries about 6.7 ms over, so the tick rate holds on average even when
      // passes are uneven.
      lag += now - last;
      last = now;
      int ran = 0;
      // The cap stops slow updates from feeding on themselves: without it, each late pass would
      // owe more ticks than the one before.
      while (lag >= tick && ran < maxCatchUp) {
        // Input that came during a catch-up tick belongs to the next one.
        if (ran > 0 && !pollEvents()) return base::Status::success();
        lag -= tick;
        ++ran;
        ++ticks;
        // Must come before applyPending, which asks the input state what was pressed or released
        // within this tick in order to decide what has to wait.
        host_->in.beginTick();
        applyPending();
        auto res = app_.update(*host_);
        if (!res.ok()) return res.error();
        if (*res == LoopControl::Terminate) return base::Status::success();
        updatedSinceDraw = true;
      }
      if (lag >= tick) lag = Clock::duration::zero();  // too far behind: let the lost time go

      // Several catch-up ticks share one frame, and a pass without a tick draws nothing because
      // nothing has changed. While drawing is held back for a minimised window the flag stays set,
      // so the first pass after the window returns draws at once.
      if (updatedSinceDraw && (!host_->isMinimized() || app_.drawsWhileMinimized())) {
        drawFrame();
        updatedSinceDraw = false;
        ++frames;
      }

      const auto after = Clock::now();
      const auto statsSpan = after - statsStart;
      // The rates are averages over at least one second, divided by the time really elapsed, and
      // stay 0 until the first such span ends.
      if (statsSpan >= std::chrono::seconds(1)) {
        const double secs = std::chrono::duration<double>(statsSpan).count();
        host_->fps = frames / secs;
        host_->tps = ticks / secs;
        frames = ticks = 0;
        statsStart = after;
      }

      // Sleep until the next tick is due, waking early for input.
      const auto wait = tick - lag - (after - last);
      // wait is what remains of the current tick after the carried lag and the time spent since
      // the clock was read. With a 16.7 ms tick, 5 ms of lag and 4 ms of updating and drawing it
      // is 7.7 ms. If it is zero or less, the next pass starts at once.
      if (wait > std::chrono::milliseconds(1)) {
        // With a null pointer SDL leaves the event in its queue, so pollEvents still finds it. The
        // timeout is cut to whole milliseconds, and a remaining fraction is slept off by the
        // branch below in a later pass.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
      } else if (wait > Clock::duration::zero()) {
        std::this_thread::sleep_for(wait);
      }
    }
  }

 private:
  base::Status open() {
    // The game takes interrupt and terminate itself; SDL must not turn them into window closes.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Keeps SDL from also reporting each finger as a mouse, which would make one touch act twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The loop paces itself by its ticks; a present that waited for the display could hold up the
    // updates.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // The software renderer shows its frames through the window's framebuffer. Left to itself,
    // SDL may back that with an OpenGL texture, which without a graphics card is one more
    // full-window copy rasterised on the CPU each frame (and Mesa's memory); the X server's
    // shared-memory images cost a plain copy. Only the software renderer uses that framebuffer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL turns batching off by default when a render driver is asked for by name, so it is
    // requested explicitly here.
    if (driverForced()) SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (auto st = displayReachable(); !st.ok()) return st;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      return base::makeError(std::string("cannot start the video system: ") + SDL_GetError());
    // Set only after success, so that the destructor does not quit subsystems that never started.
    sdlStarted_ = true;
    // The window stays hidden until the renderer is settled, because creating one may replace the
    // window.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (opt_.resizable) flags |= SDL_WINDOW_RESIZABLE;
    const int w = std::max(opt_.width, 1), h = std::max(opt_.height, 1);
    window_ = SDL_CreateWindow(opt_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window_ == nullptr) return base::makeError(std::string("cannot open the window: ") + SDL_GetError());
    if (SDL_Surface* icon = iconSurface(opt_.icons)) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }

    SDL_Renderer* r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    SDL_RendererInfo info;
    // Target textures are required because the game draws into an image first and that image is
    // then copied to the window.
    if (r != nullptr && (SDL_GetRendererInfo(r, &info) != 0 || (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0)) {
      // A window can have only one renderer at a time, so this one must go before the software
      // renderer is created below.
      SDL_DestroyRenderer(r);
      r = nullptr;
    }
    // Without a graphics card OpenGL is Mesa drawing on the CPU, which fills this game's frames at
    // about half the speed of SDL's own software renderer; unless a driver was asked for, take that.
    if (const std::string gl = r != nullptr ? openGlRendererOf(r) : std::string(); isCpuOpenGl(gl) && !driverForced()) {
      base::debugf("Renderer: OpenGL here is %s, drawing on the CPU: using the software renderer", gl);
      SDL_DestroyRenderer(r);
      r = nullptr;
    }
    // Reached with null in three cases: no accelerated renderer could be made, it lacked target
    // textures, or it was OpenGL running on the CPU.
    if (r == nullptr) r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (r == nullptr) return base::makeError(std::string("cannot create a renderer: ") + SDL_GetError());
    graphics_ = std::make_unique<SdlGraphics>(r, nullptr);
    base::debugf("Renderer: %s", graphics_->rendererName());
    host_ = std::make_unique<LoopHost>(window_, graphics_.get());
    // Only now: an OpenGL renderer makes SDL create the window anew, and the new one would not
    // carry a minimum size given before (window managers would let it shrink past it).
    if (opt_.minWidth > 0 && opt_.minHeight > 0) SDL_SetWindowMinimumSize(window_, opt_.minWidth, opt_.minHeight);
    SDL_ShowWindow(window_);
    // SDL sends SDL_TEXTINPUT events only while text input is on.
    SDL_StartTextInput();
    if (const char* feed = SDL_getenv("ROZIROZU_TOUCH_FEED"); feed != nullptr && *feed != '\0') {
      feed_ = std::make_unique<TouchFeedFile>(feed);
      base::logf("Touch feed: reading %s", base::escapeControl(feed));
    }
    return base::Status::success();
  }

  // The touch feed's new lines, pushed as finger events of one synthetic device.
  void pushFeed() {
    if (!feed_) return;
    // The feed keeps a running total, so comparing it before and after the read shows whether this
    // read dropped a line. Several dropped at once give one message.
    const int overlongBefore = feed_->overlong();
    const std::vector<std::string> lines = feed_->readNewLines();
    if (feed_->overlong() > overlongBefore) base::logLine("Touch feed: skipped a line longer than 100 characters");
    if (lines.empty()) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    for (const std::string& line : lines) {
      auto t = parseFeedLine(line);
      if (!t.ok()) {
        base::logf("Touch feed: skipped line \"%s\": %s", base::escapeControl(line), t.error().message);
        // A bad line costs only itself; the lines after it are still delivered.
        continue;
      }
      SDL_Event e{};
      e.type = t->kind == FeedTouch::Kind::Down ? SDL_FINGERDOWN
               : t->kind == FeedTouch::Kind::Up ? SDL_FINGERUP
                                                : SDL_FINGERMOTION;
      e.tfinger.timestamp = SDL_GetTicks();
      e.tfinger.touchId = kFeedDevice;
      e.tfinger.fingerId = t->id;
      e.tfinger.windowID = SDL_GetWindowID(window_);
      // An up line carries no position, so the finger lifts where it was last reported, or at 0, 0
      // if it was never seen.
      const auto last = lastFeedAt_.find(t->id);
      const bool known = last != lastFeedAt_.end();
      const float x = t->kind == FeedTouch::Kind::Up ? (known ? last->second.first : 0) : static_cast<float>(t->x);
      const float y = t->kind == FeedTouch::Kind::Up ? (known ? last->second.second : 0) : static_cast<float>(t->y);
      if (t->kind == FeedTouch::Kind::Up) lastFeedAt_.erase(t->id);
      else lastFeedAt_[t->id] = {x, y};
      // SDL gives finger positions as fractions of the window: x = 400 in a window 800 wide
      // becomes 0.5, and queueEvent multiplies it back. A window without size gives 0 instead of a
      // division by zero.
      e.tfinger.x = ww > 0 ? x / static_cast<float>(ww) : 0;
      e.tfinger.y = wh > 0 ? y / static_cast<float>(wh) : 0;
      e.tfinger.pressure = t->kind == FeedTouch::Kind::Up ? 0 : 1;
      if (SDL_PushEvent(&e) < 0) base::logf("Touch feed: event not queued: %s", SDL_GetError());
    }
  }

  // Queues pending input; false when the window was closed.
  bool pollEvents() {
    // The feed comes first so that its events are taken from SDL's queue in this same call.
    pushFeed();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) return false;
      queueEvent(e);
    }
    return true;
  }

  // Runs in every pass before the ticks, so a resized window has its new box_ and pixelRatio_
  // before queued positions are converted.
  base::Status doLayout() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    auto [lw, lh] = app_.layout(ww, wh);
    const int maxSide = graphics_->maxTextureSize();
    // The size comes from the app, so it is held between 1 and the largest texture the renderer
    // can make.
    lw = std::clamp(lw, 1, maxSide);
    lh = std::clamp(lh, 1, maxSide);
    if (!screen_.valid() || screen_.width() != lw || screen_.height() != lh) {
      // Lets go of the old image first, so that two full screens need not be held at once. Its
      // contents are not carried over to the new size.
      screen_ = Image();
      auto img = graphics_->newImage(lw, lh);
      if (!img.ok()) return base::makeError("cannot make the screen image: " + img.error().message);
      screen_ = *img;
      screen_.setBlend(Blend::None);
    }
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(graphics_->renderer(), &ow, &oh) != 0) ow = ww, oh = wh;
    box_ = fit(ow, oh, lw, lh);
    // Mouse and touch positions come in window coordinates; the output may be scaled from them.
    pixelRatio_ = ww > 0 ? static_cast<double>(ow) / ww : 1.0;
    return base::Status::success();
  }

  void drawFrame() {
    // The app draws at logical size into screen_. bindWindow must then come before the clear,
    // which acts on the current render target and would otherwise wipe the picture just drawn.
    Canvas screen(*graphics_, screen_);
    app_.draw(*host_, screen);
    SDL_Renderer* r = graphics_->renderer();
    graphics_->bindWindow();
    // The clear covers the whole output, which leaves the bars around the picture black.
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (screen_.valid()) {
      SDL_Texture* tex = screen_.handle()->tex;
      // At a scale of 1 the pixels are copied unfiltered at a whole offset, so they stay sharp. An
      // output one pixel wider than the screen gives x = 0.5, which is rounded to 1. Other scales
      // are smoothed.
      const bool exact = std::fabs(box_.scale - 1.0) < 1e-9;
      graphics_->setScaleMode(tex, exact ? Filter::Nearest : Filter::Linear);
      SDL_FRect dst{static_cast<float>(exact ? std::round(box_.x) : box_.x),
                    static_cast<float>(exact ? std::round(box_.y) : box_.y), static_cast<float>(box_.lw * box_.scale),
                    static_cast<float>(box_.lh * box_.scale)};
      SDL_RenderCopyF(r, tex, nullptr, &dst);
    }
    SDL_RenderPresent(r);
  }

  void queueEvent(const SDL_Event& e) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // The system's key repeats are dropped, so a held key counts as a single press.
        if (e.key.repeat == 0) {
          Pending p = Pending::of(e.type == SDL_KEYDOWN ? Pending::KeyDown : Pending::KeyUp, e.key.keysym.scancode);
          p.mods = modBits(e.key.keysym.mod);
          pending_.push_back(std::move(p));
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // The button event's own position goes in first, so the press or release happens at the
        // right place even if no motion event came before it.
        pending_.push_back(Pending::of(Pending::Move, 0, static_cast<double>(e.button.x), static_cast<double>(e.button.y)));
        pending_.push_back(Pending::of(e.type == SDL_MOUSEBUTTONDOWN ? Pending::ButtonDown : Pending::ButtonUp, e.button.button));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        pending_.push_back(Pending::of(Pending::Move, 0, static_cast<double>(e.motion.x), static_cast<double>(e.motion.y)));
        break;
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // With flipped (natural) scrolling SDL reports the amounts with opposite sign; the factor
        // turns them back so that one direction always has one sign.
        const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
        pending_.push_back(Pending::of(Pending::Wheel, 0, e.wheel.preciseX * flip, e.wheel.preciseY * flip));
        break;
      }
      case SDL_TEXTINPUT:
        pending_.push_back(Pending::of(Pending::Text, 0, 0, 0, 0, std::string(e.text.text)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        const Pending::Kind k = e.type == SDL_FINGERDOWN   ? Pending::TouchDown
                                : e.type == SDL_FINGERUP ? Pending::TouchUp
                                                         : Pending::TouchMove;
        // Turns SDL's fractions into window coordinates, the same space as the mouse, so
        // applyPending can convert both alike.
        pending_.push_back(Pending::of(k, 0, e.tfinger.x * ww, e.tfinger.y * wh, static_cast<std::int64_t>(e.tfinger.fingerId)));
        break;
      }
      case SDL_WINDOWEVENT:
        // Keys released while another window has focus would otherwise stay held.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pending_.push_back(Pending::of(Pending::ReleaseAll));
        break;
      default:
        break;
    }
  }

  // Applies queued events to this tick. The release of a key, button or touch pressed within
  // this same tick waits for the next tick (with any later events of that key), so that a
  // quick tap is still seen as held for one tick.
  void applyPending() {
    InputState& in = host_->in;
    // Goes from window to output to logical pixels. With pixelRatio_ 2, an offset of 100 and scale
    // 2, window x 150 becomes 300 in the output and then (300 - 100) / 2 = 100.
    auto lx = [&](double wx) { return box_.toLogicalX(wx * pixelRatio_); };
    auto ly = [&](double wy) { return box_.toLogicalY(wy * pixelRatio_); };
    // Events put off in this tick, in their order of arrival; they become the whole queue for the
    // next one.
    std::deque<Pending> later;
    // Scancodes are zero or more, button values are negative, and touch values have bit 40 set, so
    // the three kinds share one list without clashing.
    std::vector<std::int64_t> blocked;  // keys as codes, buttons as -1-code, touches as ids
    auto isBlocked = [&](std::int64_t k) { return std::find(blocked.begin(), blocked.end(), k) != blocked.end(); };
    for (auto& p : pending_) {
      switch (p.kind) {
        case Pending::KeyDown:
        case Pending::KeyUp: {
          const auto k = mapScancode(static_cast<SDL_Scancode>(p.code));
          if (!k) break;
          // A release right after a press, or a new press right after a release, waits a tick:
          // two quick taps stay two presses.
          if (isBlocked(p.code) || (p.kind == Pending::KeyUp && in.justPressed(*k)) ||
              (p.kind == Pending::KeyDown && in.justReleased(*k))) {
            // Once one event of a key is put off, its later ones must follow, or they would
            // overtake it. Down, up, down, up arriving together are spread over four ticks, one
            // event in each.
            blocked.push_back(p.code);
            later.push_back(std::move(p));
            break;
          }
          // A press keeps the modifiers it came with, even when they are released before the
          // next tick reads it.
          in.setKey(*k, p.kind == Pending::KeyDown, p.mods);
          break;
        }
        case Pending::ButtonDown:
        case Pending::ButtonUp: {
          const auto b = mapButton(static_cast<Uint8>(p.code));
          if (!b) break;
          // The left button, number 1 in SDL, becomes -2, which cannot equal a scancode.
          const std::int64_t key = -1 - p.code;
          if (isBlocked(key) || (p.kind == Pending::ButtonUp && in.mouseJustPressed(*b)) ||
              (p.kind == Pending::ButtonDown && in.mouseJustReleased(*b))) {
            blocked.push_back(key);
            later.push_back(std::move(p));
            break;
          }
          in.setMouseButton(*b, p.kind == Pending::ButtonDown);
          break;
        }
        case Pending::Move:
          in.setMouse(lx(p.x), ly(p.y));
          break;
        case Pending::Wheel:
          in.addWheel(p.x, p.y);
          break;
        case Pending::Text:
          in.addTyped(p.text);
          break;
        case Pending::TouchDown:
        case Pending::TouchMove:
        case Pending::TouchUp: {
          // Masking to the low 40 bits and setting bit 40 makes the value positive even for a
          // negative ID, and larger than any scancode. The touch feed's IDs are below a billion,
          // so they stay distinct.
          const std::int64_t key = static_cast<std::int64_t>(1) << 40 | (p.id & 0xffffffffff);
          const auto& fresh = in.justPressedTouches();
          const auto& ended = in.justReleasedTouches();
          if (isBlocked(key) ||
              (p.kind == Pending::TouchUp && std::find(fresh.begin(), fresh.end(), p.id) != fresh.end()) ||
              (p.kind == Pending::TouchDown && std::find(ended.begin(), ended.end(), p.id) != ended.end())) {
            blocked.push_back(key);
            later.push_back(std::move(p));
            break;
          }
          // A move waits only if an earlier event of the same touch was put off. Down, move and up
          // arriving together therefore give down and move in this tick and up in the next.
          if (p.kind == Pending::TouchDown) in.touchDown(p.id, lx(p.x), ly(p.y));
          if (p.kind == Pending::TouchMove) in.touchMove(p.id, lx(p.x), ly(p.y));
          if (p.kind == Pending::TouchUp) in.touchUp(p.id);
          break;
        }
        case Pending::ReleaseAll:
          // Applied directly, without the one-tick wait that single releases observe. It covers
          // keys and mouse buttons; touches end through their own events.
          for (int k = 0; k < kKeyCount; ++k) in.setKey(static_cast<Key>(k), false);
          for (int b = 0; b < 3; ++b) in.setMouseButton(static_cast<MouseButton>(b), false);
          break;
      }
    }
    pending_ = std::move(later);
  }

  App& app_;
  WindowOptions opt_;
  bool sdlStarted_ = false;
  // Owned here and destroyed in the destructor; the host and the graphics only use it.
  SDL_Window* window_ = nullptr;
  std::unique_ptr<SdlGraphics> graphics_;
  std::unique_ptr<LoopHost> host_;
  Image screen_;
  Letterbox box_;
  // Output pixels per window unit, measured on the width and used for both axes: 2 where a window
  // 800 wide has 1600 pixels across.
  double pixelRatio_ = 1;
  // Filled by queueEvent and emptied by applyPending. In a pass where no tick is due the events
  // stay here, so none is lost between ticks.
  std::deque<Pending> pending_;
  std::unique_ptr<TouchFeedFile> feed_;
  // The last position, in window pixels, of each feed finger that is down or has moved; its up
  // line removes the entry.
  std::map<std::int64_t, std::pair<float, float>> lastFeedAt_;
  static constexpr SDL_TouchID kFeedDevice = 0x7e57;
};

}  // namespace

// Looks for the names of Mesa's CPU rasterisers anywhere in the text, ignoring case, since the
// string usually carries version details around them. Empty text, as openGlRendererOf gives for
// other renderers, returns false.
bool isCpuOpenGl(std::string_view glRenderer) {
  std::string lower(glRenderer);
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (lower.find(cpu) != std::string::npos) return true;
  return false;
}

// Blocks until the game ends. The Loop is local, so the window and graphics are already gone when
// the caller sees the result, whichever way run returned.
base::Status runGame(App& app, const WindowOptions& options) {
  Loop loop(app, options);
  return loop.run();
}

}  // namespace platform
