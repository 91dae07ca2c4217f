#pragma once
// Arithmetic helpers: wraps that never go negative and range-checked double-to-int casts.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace base {

// a mod n in [0, n) for n > 0.
inline int posMod(int a, int n) {
  const int r = a % n;
  return r < 0 ? r + n : r;
}
inline std::int64_t posMod(std::int64_t a, std::int64_t n) {
  const std::int64_t r = a % n;
  return r < 0 ? r + n : r;
}
// x mod m in [0, m) for m > 0 (a result equal to m through rounding gives 0).
inline double posModF(double x, double m) {
  double r = std::fmod(x, m);
  if (r < 0) r += m;
  if (r >= m) r = 0;
  return r;
}

// Truncates toward zero when the result fits an int; nullopt for NaN, infinities and overflow.
inline std::optional<int> toIntChecked(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  const double t = std::trunc(v);
  if (t < static_cast<double>(std::numeric_limits<int>::min()) ||
      t > static_cast<double>(std::numeric_limits<int>::max()))
    return std::nullopt;
  return static_cast<int>(t);
}

// Truncates toward zero, clamping to [lo, hi]; NaN gives lo.
inline int toIntClamped(double v, int lo, int hi) {
  if (std::isnan(v)) return lo;
  if (v <= static_cast<double>(lo)) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  return static_cast<int>(v);
}

// Rounds to the nearest integer, halves away from zero, clamped to the int range.
inline int roundHalfAway(double v) {
  return toIntClamped(std::round(v), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

template <class T>
constexpr T clampv(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace base
