#pragma once
// Angle arithmetic in degrees, shared by creatures and predators.
#include <algorithm>
#include <cmath>

namespace base {

// a modulo 360 in [0, 360); a result of exactly 360 through rounding gives 0.
inline double wrapAngle(double a) {
  double r = std::fmod(a, 360.0);
  if (r < 0) r += 360.0;
  if (r >= 360.0) r = 0;
  return r;
}

// a − b brought into (−180, 180].
inline double angleDiff(double a, double b) {
  double d = wrapAngle(a - b);
  if (d > 180.0) d -= 360.0;
  return d;
}

// Turns from current toward target by at most maxStep degrees.
inline double turnToward(double current, double target, double maxStep) {
  return wrapAngle(current + std::clamp(angleDiff(target, current), -maxStep, maxStep));
}

}  // namespace base
