/*
 * Answers whether algae lies near a place without reading every pixel, and clears rectangles of
 * it. The same facts are held four ways: the pixel values, a count per block, one bit per pixel
 * and a total. reset() sizes them together, and each write has to keep them in step, because the
 * queries trust the counts and bits and never look at the values. The queries first try the total,
 * then read blocks or bitmap words.
 */
#include "game/world/algae_map.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace game {

void AlgaeMap::reset(int w, int h) {
  w_ = std::max(0, w);
  h_ = std::max(0, h);
  // Sizes round up so that a partial block or word at the edge has its own entry: a width of 650
  // gives 41 blocks and 11 words. Each bitmap row starts on a new word.
  bw_ = (w_ + (1 << kBlockShift) - 1) >> kBlockShift;
  bh_ = (h_ + (1 << kBlockShift) - 1) >> kBlockShift;
  v_.assign(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), 0);
  blocks_.assign(static_cast<std::size_t>(bw_) * static_cast<std::size_t>(bh_), 0);
  bitStride_ = (static_cast<std::size_t>(w_) + 63) / 64;
  bits_.assign(bitStride_ * static_cast<std::size_t>(h_), 0);
  nonZero_ = 0;
}

// Whole blocks are tested, so algae at (15, 15) makes a query for pixel (5, 5) alone return true.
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

bool AlgaeMap::mayHaveAlgaeInDisc(double cx, double cy, double r) const {
  if (nonZero_ == 0) return false;
  // False is a promise that there is no algae, so input that cannot be measured gets true. The
  // negated test also catches a NaN radius.
  if (!(r >= 0) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) return true;
  // A point within r truncates to a pixel whose square [px, px+1) lies within r + 2 of the
  // centre (truncation toward zero moves a point by less than one pixel in each direction).
  const double R = r + 2;
  const double y0 = std::max(cy - R, 0.0), y1 = std::min(cy + R, static_cast<double>(h_ - 1));
  if (y0 > y1 || cx + R < 0 || cx - R > w_ - 1) return false;
  constexpr int B = 1 << kBlockShift;
  const int by0 = static_cast<int>(y0) >> kBlockShift, by1 = static_cast<int>(y1) >> kBlockShift;
  for (int by = by0; by <= by1; ++by) {
    // Vertical distance from the centre to this band of rows.
    const double top = by * B, bottom = top + B;
    const double dy = cy < top ? top - cy : (cy > bottom ? cy - bottom : 0.0);
    if (dy > R) continue;
    // Half the disc's width at the band's nearest edge, its widest there. With cy = 40 and r = 24,
    // R is 26; the band of rows 0 to 16 is 24 away, so columns within 10 of cx are checked.
    const double hw = std::sqrt(R * R - dy * dy);
    const double xa = std::max(cx - hw, 0.0), xb = std::min(cx + hw, static_cast<double>(w_ - 1));
    if (xa > xb) continue;
    const std::int32_t* row = blocks_.data() + static_cast<std::size_t>(by) * bw_;
    for (int bx = static_cast<int>(xa) >> kBlockShift, end = static_cast<int>(xb) >> kBlockShift; bx <= end; ++bx)
      if (row[bx] != 0) return true;
  }
  return false;
}

bool AlgaeMap::mayHaveAlgaeInSquare(int cx, int cy, int reach) const {
  if (nonZero_ == 0) return false;
  // The wider type keeps cx + reach from overflowing before it is clipped.
  const long long x0 = std::max<long long>(static_cast<long long>(cx) - reach, 0);
  const long long x1 = std::min<long long>(static_cast<long long>(cx) + reach, w_ - 1);
  const long long y0 = std::max<long long>(static_cast<long long>(cy) - reach, 0);
  const long long y1 = std::min<long long>(static_cast<long long>(cy) + reach, h_ - 1);
  if (x0 > x1 || y0 > y1) return false;
  // True is therefore no proof of algae for a large square, while false stays certain. Away from
  // the edges, reach 32 is still scanned (64 * 64) and reach 33 is not.
  if ((x1 - x0) * (y1 - y0) > 64 * 64) return true;  // large squares: not worth the scan
  for (long long y = y0; y <= y1; ++y) {
    const std::uint64_t* bits = bits_.data() + static_cast<std::size_t>(y) * bitStride_;
    for (long long x = x0; x <= x1;) {
      const int word = static_cast<int>(x >> 6), lo = static_cast<int>(x & 63);
      const int hi = static_cast<int>(std::min<long long>(63, lo + (x1 - x)));
      // Selects bits lo to hi. For x from 60 to 70 the first pass takes bits 60 to 63 of word 0,
      // the second bits 0 to 6 of word 1. A full upper end is a case of its own because shifting
      // by 64 is undefined.
      const std::uint64_t mask = (hi == 63 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (hi + 1)) - 1)) &
                                 ~((std::uint64_t{1} << lo) - 1);
      if (bits[word] & mask) return true;
      x += hi - lo + 1;
    }
  }
  return false;
}

void AlgaeMap::clearRect(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w_ - 1);
  y1 = std::min(y1, h_ - 1);
  if (x0 > x1 || y0 > y1) return;
  // Walk the bitmap and touch only the pixels that hold algae: a mouth often clears a square
  // that is mostly water already.
  for (int y = y0; y <= y1; ++y) {
    std::uint64_t* bits = bits_.data() + static_cast<std::size_t>(y) * bitStride_;
    std::uint8_t* row = v_.data() + static_cast<std::size_t>(y) * w_;
    std::int32_t* brow = blocks_.data() + static_cast<std::size_t>(y >> kBlockShift) * bw_;
    for (int x = x0; x <= x1;) {
      const int word = x >> 6, lo = x & 63;
      const int hi = std::min(63, lo + (x1 - x));
      const std::uint64_t mask = (hi == 63 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (hi + 1)) - 1)) &
                                 ~((std::uint64_t{1} << lo) - 1);
      std::uint64_t set = bits[word] & mask;
      if (set) {
        bits[word] &= ~mask;
        // Counted before the loop below, which empties set.
        nonZero_ -= std::popcount(set);
        while (set) {
          // Takes the lowest set bit each time: bits 2 and 4 of word 1 are pixels 66 and 68, both
          // in block column 4.
          const int px = (word << 6) + std::countr_zero(set);
          set &= set - 1;
          row[px] = 0;
          --brow[px >> kBlockShift];
        }
      }
      x += hi - lo + 1;
    }
  }
}

}  // namespace game
