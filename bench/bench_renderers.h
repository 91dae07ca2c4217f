#pragma once
// The two renderers the drawing benchmarks compare: the software renderer, and the one a hidden
// 1280x800 window on the display gets (OpenGL here). The second is missing without a display;
// get(1) is then null and the benchmark says so.
#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "platform/sdl_graphics.h"

namespace bench {

struct Renderers {
  std::unique_ptr<platform::Graphics> software;
  std::unique_ptr<platform::Graphics> window;
  SDL_Window* win = nullptr;

  explicit Renderers(const char* title) {
    software = platform::Graphics::createOffscreen().value();
    if (std::getenv("DISPLAY") != nullptr && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      win = SDL_CreateWindow(title, 0, 0, 1280, 800, SDL_WINDOW_HIDDEN);
      if (win != nullptr) {
        SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_TARGETTEXTURE);
        if (r != nullptr) window = std::make_unique<platform::SdlGraphics>(r, nullptr);
      }
    }
  }
  platform::Graphics* get(int which) { return which == 0 ? software.get() : window.get(); }
};

}  // namespace bench
