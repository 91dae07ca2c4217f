/*
 * Sizes the world together with its algae field, and finds where a minimum-size box sits when
 * centred in it.
 */
#include "game/world/pond.h"

#include <algorithm>

namespace game {

std::pair<int, int> centredBoxCorner(const Pond& p) {
  return {(p.worldWidth - kMinWorldWidth) / 2, (p.worldHeight - kMinWorldHeight) / 2};
}

void setPondSize(Pond& p, int w, int h) {
  p.worldWidth = std::max(1, w);
  p.worldHeight = std::max(1, h);
  p.worldMap.reset(p.worldWidth, p.worldHeight);
  // Pending writes hold indexes into the old field, which would point at other pixels in the new
  // one.
  p.plantChanges.clear();
}

}  // namespace game
