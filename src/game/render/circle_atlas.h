#pragma once
// The atlas of white discs and rings (radius 1 to 50) and a line pixel from which every shape
// of a creature is cut, and the colour helper of the designer's palette.
#include <array>
#include <cstdint>

#include "platform/graphics.h"

namespace game {

constexpr int kAtlasMaxRadius = 50;
constexpr int kAtlasWidth = 2803;
constexpr int kAtlasHeight = 210;
// The texture shapes are stamped from: the same places on power-of-two sides.
constexpr int kAtlasTextureWidth = 4096;
constexpr int kAtlasTextureHeight = 256;

// Integer radius of a stamped circle: 0 for NaN, infinities, values below 1; otherwise
// min(r, 50) truncated.
int circleRadius(double r);

// Left edge of the atlas column of radius i (1..51): the sum of (2j + 5) for j below i.
constexpr int atlasColumn(int i) { return (i - 1) * (i + 5); }

// Where each shape sits in the atlas.
struct CircleAtlasLayout {
  std::array<platform::Rect, kAtlasMaxRadius + 1> disc{};  // entry 0 stays empty
  std::array<platform::Rect, kAtlasMaxRadius + 1> ring{};
  platform::Rect line{2801, 1, 1, 1};
};
const CircleAtlasLayout& circleAtlasLayout();

// The atlas pixels (straight RGBA): white shapes drawn without anti-aliasing on transparent
// white.
platform::PixelsRGBA makeCircleAtlasPixels();

}  // namespace game
