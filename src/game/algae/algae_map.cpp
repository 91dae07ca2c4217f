/*
 * Sizes the algae field with its per-block counters and answers area questions from those
 * counters, without reading pixels.
 */
#include "game/algae/algae_map.h"

#include <algorithm>

namespace game {

void AlgaeMap::reset(int w, int h) {
  w_ = std::max(0, w);
  h_ = std::max(0, h);
  // Rounds up so that a partial block at the edge gets a counter too: a width of 100 gives 163 >>
  // 6 = 2.
  bw_ = (w_ + (1 << kBlockShift) - 1) >> kBlockShift;
  bh_ = (h_ + (1 << kBlockShift) - 1) >> kBlockShift;
  v_.assign(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), 0);
  blocks_.assign(static_cast<std::size_t>(bw_) * static_cast<std::size_t>(bh_), 0);
  nonZero_ = 0;
}

bool AlgaeMap::mayHaveAlgae(int x0, int y0, int x1, int y1) const {
  if (nonZero_ == 0) return false;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w_ - 1);
  y1 = std::min(y1, h_ - 1);
  if (x0 > x1 || y0 > y1) return false;
  for (int by = y0 >> kBlockShift; by <= (y1 >> kBlockShift); ++by)
    for (int bx = x0 >> kBlockShift; bx <= (x1 >> kBlockShift); ++bx)
      if (blocks_[static_cast<std::size_t>(by) * bw_ + bx] != 0) return true;
  return false;
}

}  // namespace game
