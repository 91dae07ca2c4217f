#pragma once
// Runs a drawing check on both renderers the game draws with: SDL's software renderer
// offscreen (as every render test), then OpenGL in a window of SDL's offscreen video driver
// (through EGL; Mesa's llvmpipe where there is no graphics card), asked for by name since the
// game itself takes the software renderer when OpenGL runs on the processor. No display is
// needed for either.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "platform/window.h"

namespace fakes {

// The check draws on images of its own made from g; `renderer` names it in failure messages.
using RendererCheck = std::function<void(platform::Graphics& g, const std::string& renderer)>;

inline void onBothRenderers(const RendererCheck& check) {
  {
    auto g = platform::Graphics::createOffscreen();
    ASSERT_TRUE(g) << g.error().message;
    check(**g, "software");
  }

#if defined(__SANITIZE_ADDRESS__)
  // Mesa's OpenGL driver keeps memory it never frees and is unloaded with the window, so the
  // leak checker could not tell its allocations from ours: the sanitizer build checks the
  // software renderer only, the normal build both.
  return;
#endif
  class OnceApp final : public platform::App {
   public:
    explicit OnceApp(const RendererCheck& c) : check_(c) {}
    std::optional<std::string> ran;
    base::Result<platform::LoopControl> update(platform::Host& host) override {
      if (!ran && host.graphics() != nullptr) {
        ran = host.graphics()->rendererName();
        check_(*host.graphics(), *ran);
      }
      return platform::LoopControl::Terminate;
    }
    void draw(platform::Host&, platform::Canvas&) override {}
    std::pair<int, int> layout(int w, int h) override { return {w, h}; }

   private:
    const RendererCheck& check_;
  };

  struct ScopedEnv {
    const char* name;
    std::optional<std::string> before;
    ScopedEnv(const char* n, const char* value) : name(n) {
      if (const char* had = std::getenv(n)) before = had;
      setenv(n, value, 1);
    }
    ~ScopedEnv() {
      if (before) setenv(name, before->c_str(), 1);
      else unsetenv(name);
    }
  };
  OnceApp app(check);
  base::Status st;
  {
    const ScopedEnv video("SDL_VIDEODRIVER", "offscreen"), render("SDL_RENDER_DRIVER", "opengl");
    platform::WindowOptions o;
    o.title = "Rozirozu render test";
    o.width = 640;
    o.height = 480;
    st = platform::runGame(app, o);
  }
  ASSERT_TRUE(st.ok()) << st.message();
  ASSERT_TRUE(app.ran) << "the window's renderer never ran the check";
  EXPECT_EQ(app.ran->rfind("opengl", 0), 0u) << "the window's renderer is " << *app.ran;
}

}  // namespace fakes
