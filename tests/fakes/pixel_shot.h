#pragma once
// Pixels read back from an offscreen image (straight RGBA, rows top to bottom), with the
// questions drawing tests ask of them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics.h"

namespace fakes {

struct PixelShot {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;

  platform::Color at(int x, int y) const {
    const auto* p = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // Pixels for which pred(colour) holds.
  template <class F>
  int count(F&& pred) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += pred(at(x, y));
    return n;
  }
  // Pixels drawn (not black) in one shot and not in the other.
  int silhouette(const PixelShot& o) const {
    int n = 0;
    for (std::size_t i = 0; i + 2 < px.size(); i += 4) {
      const bool a = px[i] | px[i + 1] | px[i + 2], b = o.px[i] | o.px[i + 1] | o.px[i + 2];
      n += a != b;
    }
    return n;
  }
  // Colour components that differ.
  int differing(const PixelShot& o) const {
    int n = 0;
    for (std::size_t i = 0; i < px.size(); ++i) n += px[i] != o.px[i];
    return n;
  }
};

}  // namespace fakes
