#pragma once
// Runs a drawing check on both renderers the game draws with: SDL's software renderer
// offscreen (as every render test), then the renderer a real window gets on SDL's offscreen
// video driver, which is OpenGL through EGL where Mesa is installed (the game's renderer on
// most machines). No display is needed for either.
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

  const char* had = std::getenv("SDL_VIDEODRIVER");
  const std::optional<std::string> before = had ? std::optional<std::string>(had) : std::nullopt;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  OnceApp app(check);
  platform::WindowOptions o;
  o.title = "Rozirozu render test";
  o.width = 640;
  o.height = 480;
  const base::Status st = platform::runGame(app, o);
  if (before) setenv("SDL_VIDEODRIVER", before->c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
  ASSERT_TRUE(st.ok()) << st.message();
  ASSERT_TRUE(app.ran) << "the window's renderer never ran the check";
  std::printf("window renderer: %s\n", app.ran->c_str());
}

}  // namespace fakes
