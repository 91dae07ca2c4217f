/*
 * Lays out and paints the sheet that creature shapes are cut from: circleAtlasLayout places the
 * boxes once, and makeCircleAtlasPixels fills those same boxes, so the pixels and the layout
 * agree.
 */
#include "game/render/circle_atlas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

int circleRadius(double r) {
  // These tests come before the cast, which is undefined for NaN and for values an int cannot
  // hold.
  if (std::isnan(r) || r > std::numeric_limits<double>::max() || r < -std::numeric_limits<double>::max() || r < 1)
    return 0;
  return static_cast<int>(std::min(r, static_cast<double>(kAtlasMaxRadius)));
}

const CircleAtlasLayout& circleAtlasLayout() {
  static const CircleAtlasLayout layout = [] {
    CircleAtlasLayout l;
    for (int i = 1; i <= kAtlasMaxRadius; ++i) {
      const int x = atlasColumn(i), size = 2 * i + 5;
      l.disc[i] = platform::Rect{x, 0, size, size};
      // 105 is the height of the largest disc box, 2 * 50 + 5, so the rings start just below.
      l.ring[i] = platform::Rect{x, 105, size, size};
    }
    return l;
  }();
  return layout;
}

platform::PixelsRGBA makeCircleAtlasPixels() {
  static_assert(atlasColumn(kAtlasMaxRadius + 1) == 2800);
  platform::PixelsRGBA px;
  px.width = kAtlasWidth;
  px.height = kAtlasHeight;
  px.rgba.assign(static_cast<std::size_t>(kAtlasWidth) * kAtlasHeight * 4, 255);
  for (std::size_t i = 3; i < px.rgba.size(); i += 4) px.rgba[i] = 0;  // transparent white
  auto put = [&](int x, int y) { px.rgba[(static_cast<std::size_t>(y) * kAtlasWidth + x) * 4 + 3] = 255; };
  const auto& l = circleAtlasLayout();
  for (int i = 1; i <= kAtlasMaxRadius; ++i) {
    // A pixel belongs to a shape when its centre does: inside the circle for a disc, within
    // half a pixel of the circle for a ring.
    const double c = i + 2;
    for (int dy = 0; dy < 2 * i + 5; ++dy)
      for (int dx = 0; dx < 2 * i + 5; ++dx) {
        // For radius 1, c is 3: the four pixels around it have d = 0.71 and are in both shapes,
        // the next have 1.58 and are in neither.
        const double d = std::hypot(dx + 0.5 - c, dy + 0.5 - c);
        if (d <= i) put(l.disc[i].x + dx, l.disc[i].y + dy);
        if (std::abs(d - i) <= 0.5) put(l.ring[i].x + dx, l.ring[i].y + dy);
      }
  }
  for (int y = 0; y < 3; ++y)
    for (int x = 2800; x < 2803; ++x) put(x, y);
  return px;
}

}  // namespace game
