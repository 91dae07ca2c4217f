/*
 * Scans the pond's creatures once and compares squared distances, so no square root is needed.
 */
#include "game/ui/hover_pick.h"

namespace game {

SwimletPtr swimletUnderPointer(const Pond& pond, double x, double y) {
  SwimletPtr best;
  double bestD2 = 0;
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const SwimletPtr& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (!s || !s->isAlive) continue;
    const double reach = 3 * s->rozirozuSize();
    const double dx = s->cx - x, dy = s->cy - y;
    const double d2 = dx * dx + dy * dy;
    // The strict test means a creature of size 0 is never picked, even with the pointer exactly on
    // its centre.
    if (!(d2 < reach * reach)) continue;
    if (!best || d2 < bestD2) {
      best = s;
      bestD2 = d2;
    }
  }
  return best;
}

}  // namespace game
