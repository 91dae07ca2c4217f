/*
 * Turns hue, saturation and value into an 8-bit colour: the hue's 60-degree sector decides which
 * channels get C and X, and m lifts all three.
 */
#include "game/render/color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game {

platform::Color hsvColor(double h, double s, double v) {
  const double C = v * s;
  // At h 90 with s and v 1, X is 0.5 and the result is (127, 255, 0).
  const double X = C * (1 - std::abs(std::fmod(h / 60, 2.0) - 1));
  const double m = v - C;
  double r, g, b;
  if (h < 60) r = C, g = X, b = 0;
  else if (h < 120) r = X, g = C, b = 0;
  else if (h < 180) r = 0, g = C, b = X;
  else if (h < 240) r = 0, g = X, b = C;
  else if (h < 300) r = X, g = 0, b = C;
  else r = C, g = 0, b = X;
  auto comp = [&](double k) {
    const double t = std::trunc((m + k) * 255);
    if (!(t > 0)) return std::uint8_t{0};  // also NaN
    return static_cast<std::uint8_t>(std::min(t, 255.0));
  };
  return platform::Color{comp(r), comp(g), comp(b), 255};
}

}  // namespace game
