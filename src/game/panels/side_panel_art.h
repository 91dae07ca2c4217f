#pragma once
// Internal to the side panel: the images its drawing keeps (the minimap's slowly refreshed
// background and its pixels, and the kept pictures of its sections, buttons, tab and tooltip).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/panels/side_panel.h"
#include "game/ui/cached_picture.h"
#include "platform/graphics.h"

namespace game {

struct SidePanel::Art {
  std::optional<platform::Image> minimapLayer;  // 180 x 120: algae dots and islands
  std::vector<std::uint8_t> minimapPixels;
  int minimapAge = 0;     // draws since the layer was rebuilt
  // What the layer was built for: another renderer or world size rebuilds it at once.
  const platform::Graphics* minimapGraphics = nullptr;
  int minimapWorldW = 0, minimapWorldH = 0;
  int minimapBuilds = 0;  // for tests and benches
  // Each section's header and contents (the minimap's header only: its dots move every frame).
  std::array<CachedPicture, 6> sections;
  CachedPicture help, speed, tab, tooltip;
};

}  // namespace game
