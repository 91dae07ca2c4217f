#include "game/algae/algae.h"

#include <cmath>

#include <cstring>

#include "base/log.h"
#include "base/random.h"
#include "game/world/draws.h"

namespace game {
namespace {

bool insideWorld(const Pond& p, long long x, long long y) {
  return x >= 0 && y >= 0 && x < p.worldMap.width() && y < p.worldMap.height();
}

}  // namespace

void plantASeed(Pond& p, int x, int y) {
  static constexpr int kOffsets[7][2] = {{0, 0}, {4, 0}, {0, 4}, {4, 2}, {-4, 0}, {0, -4}, {-2, -2}};
  for (const auto& o : kOffsets) {
    const long long px = static_cast<long long>(x) + o[0];
    const long long py = static_cast<long long>(y) + o[1];
    if (!insideWorld(p, px, py)) continue;
    if (isLand(p, static_cast<int>(px), static_cast<int>(py))) continue;
    p.worldMap.set(static_cast<int>(px), static_cast<int>(py), 1);
  }
}

void buildPlantSums(Pond& p) {
  const int w = p.worldMap.width();
  const int h = p.worldMap.height();
  const std::size_t stride = static_cast<std::size_t>(w) + 1;
  const std::size_t n = stride * (static_cast<std::size_t>(h) + 1);
  if (p.plantSums.size() != n) p.plantSums.assign(n, 0);
  const auto vals = p.worldMap.values();
  std::int32_t* t = p.plantSums.data();
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = vals.data() + static_cast<std::size_t>(y) * w;
    const std::int32_t* above = t + static_cast<std::size_t>(y) * stride + 1;
    std::int32_t* out = t + (static_cast<std::size_t>(y) + 1) * stride + 1;
    std::int32_t c = 0;
    for (int x = 0; x < w; ++x) {
      c += row[x] == 1;
      out[x] = c + above[x];
    }
  }
}

int plantsAround(const Pond& p, int x, int y, int r) {
  const int w = p.worldMap.width();
  const int h = p.worldMap.height();
  const std::size_t stride = static_cast<std::size_t>(w) + 1;
  // A table not built for this field, a negative radius or a square wholly outside the world
  // counts nothing (64-bit sums: no point or radius overflows).
  if (w <= 0 || h <= 0 || r < 0 || p.plantSums.size() != stride * (static_cast<std::size_t>(h) + 1)) return 0;
  const long long x1 = std::max<long long>(0, static_cast<long long>(x) - r);
  const long long y1 = std::max<long long>(0, static_cast<long long>(y) - r);
  const long long x2 = std::min<long long>(w, static_cast<long long>(x) + r + 1);
  const long long y2 = std::min<long long>(h, static_cast<long long>(y) + r + 1);
  if (x1 >= x2 || y1 >= y2) return 0;
  auto S = [&](long long a, long long b) { return p.plantSums[static_cast<std::size_t>(b) * stride + static_cast<std::size_t>(a)]; };
  return S(x2, y2) + S(x1, y1) - S(x1, y2) - S(x2, y1);
}

void localGrowth(Pond& p, int x, int y, int n) {
  if (n < 3 || n > 9) return;
  base::Rng& rng = base::sharedRng();
  const int w = p.worldMap.width();
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int dy = drawBelow<3>(rng);
    const int dx = drawBelow<3>(rng);
    if (dx == 1 && dy == 1) continue;
    const int nx = x + dx - 1, ny = y + dy - 1;
    if (p.worldMap.read(nx, ny) == 0) {
      p.plantChanges.push_back({nx + ny * w, 1});
      p.plantChanges.push_back({x + y * w, 2});
    }
  }
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

// 0x01 in every byte of v that equals 1, 0x00 elsewhere (exact, no false positives).
inline std::uint64_t growingBytes(std::uint64_t v) {
  const std::uint64_t t = v ^ kOnes;  // bytes equal to 1 become 0
  return (~(((t & kLow7) + kLow7) | t | kLow7)) >> 7;
}

// col[x] += (row[x] == 1) for every x, or -= when `remove`. The counts stay within 0..7, so
// eight bytes can be added as one word without carries between them.
void countRow(std::uint8_t* col, const std::uint8_t* row, int w, bool remove) {
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    std::uint64_t v, c;
    std::memcpy(&v, row + x, 8);
    const std::uint64_t g = growingBytes(v);
    if (!g) continue;
    std::memcpy(&c, col + x, 8);
    c = remove ? c - g : c + g;
    std::memcpy(col + x, &c, 8);
  }
  for (; x < w; ++x)
    if (row[x] == 1) col[x] = static_cast<std::uint8_t>(remove ? col[x] - 1 : col[x] + 1);
}

}  // namespace

void growPlants(Pond& p) {
  p.plantChanges.clear();
  const int w = p.worldMap.width();
  const int h = p.worldMap.height();
  if (w <= 0 || h <= 0) return;
  const std::uint8_t* m = p.worldMap.values().data();
  // The number of growing pixels in each column over the rows y-3 .. y+3 (those inside the
  // world), padded with three empty columns on each side: the 7 x 7 count around (x, y) is
  // the sum of seven neighbouring entries, the same count plantsAround reads from the
  // summed-area table, at a fraction of the memory traffic.
  static thread_local std::vector<std::uint8_t> window;
  window.assign(static_cast<std::size_t>(w) + 6, 0);
  std::uint8_t* col = window.data() + 3;
  for (int y = 0; y <= 3 && y < h; ++y) countRow(col, m + static_cast<std::size_t>(y) * w, w, false);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = m + static_cast<std::size_t>(y) * w;
    auto visit = [&](int x) {
      const std::uint8_t* c = col + x - 3;
      const int n = c[0] + c[1] + c[2] + c[3] + c[4] + c[5] + c[6] - 1;
      localGrowth(p, x, y, n);
    };
    int x = 0;
    for (; x + 8 <= w; x += 8) {
      std::uint64_t v;
      std::memcpy(&v, row + x, 8);
      if (!growingBytes(v)) continue;
      for (int k = 0; k < 8; ++k)
        if (row[x + k] == 1) visit(x + k);
    }
    for (; x < w; ++x)
      if (row[x] == 1) visit(x);
    if (y + 4 < h) countRow(col, m + static_cast<std::size_t>(y + 4) * w, w, false);
    if (y - 3 >= 0) countRow(col, m + static_cast<std::size_t>(y - 3) * w, w, true);
  }
  const bool anyLand = !p.landMask.empty();
  for (const PlantChange& c : p.plantChanges) {
    if (anyLand && isLand(p, c.idx % w, c.idx / w)) continue;
    p.worldMap.set(static_cast<std::size_t>(c.idx), static_cast<std::uint8_t>(c.value));
  }
}

void fillFoodRing(Pond& p, int x, int y, int r) {
  const long long rr = r;
  for (long long dy = -rr; dy <= rr; ++dy) {
    for (long long dx = -rr; dx <= rr; ++dx) {
      if (r > 0) {
        const long long d2 = dx * dx + dy * dy;
        if (!((rr - 1) * (rr - 1) < d2 && d2 <= rr * rr)) continue;
      } else if (dx != 0 || dy != 0) {
        continue;
      }
      const long long px = x + dx, py = y + dy;
      if (!insideWorld(p, px, py)) continue;
      const int ix = static_cast<int>(px), iy = static_cast<int>(py);
      if (p.worldMap.read(ix, iy) != 0 || isLand(p, ix, iy)) continue;
      p.worldMap.set(ix, iy, 2);
    }
  }
}

bool addFood(Pond& p, int x, int y) {
  // On land too: the patch's rings reach the water around it (fillFoodRing never writes land).
  if (!insideWorld(p, x, y)) return false;
  int growing = 0;
  for (const FoodSprout& s : p.foodSprouts)
    if (!s.shore) ++growing;
  if (growing >= kMaxFoodPatches) return false;
  fillFoodRing(p, x, y, 0);
  p.foodSprouts.push_back(FoodSprout{x, y, 0, 0, false});
  p.lastFoodX = x;
  p.lastFoodY = y;
  return true;
}

void growFoodSprouts(Pond& p) {
  base::Rng& rng = base::sharedRng();
  // Finished patches plant seeds, which never touch the patch list, so the list is compacted
  // in place in one pass.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < p.foodSprouts.size(); ++i) {
    FoodSprout s = p.foodSprouts[i];
    s.steps += 1;
    if (s.steps % 6 == 0) {
      s.r += 1;
      fillFoodRing(p, s.x, s.y, s.r);
    }
    const int finalR = s.shore ? 14 : 20;
    if (s.r < finalR) {
      p.foodSprouts[kept++] = s;
      continue;
    }
    if (!s.shore) {
      for (int k = 0; k < 3; ++k) {
        const double theta = 2 * M_PI * rng.U();
        plantASeed(p, s.x + static_cast<int>(std::cos(theta) * s.r), s.y + static_cast<int>(std::sin(theta) * s.r));
      }
    }
  }
  p.foodSprouts.resize(kept);
}

bool paintFoodHere(const Pond& p, int x, int y) {
  const long long dx = static_cast<long long>(x) - p.lastFoodX;
  const long long dy = static_cast<long long>(y) - p.lastFoodY;
  return dx * dx + dy * dy >= 400;
}

double foodShare(const Pond& p) {
  if (p.worldMap.size() == 0) return 0;
  return static_cast<double>(p.worldMap.nonZero()) / static_cast<double>(p.worldMap.size());
}

void plantInitialSeeds(Pond& p) {
  const auto [ox, oy] = centredBoxCorner(p);
  for (int y : {240, 120, 360})
    for (int x : {160, 320, 480}) plantASeed(p, ox + x, oy + y);
}

int growInitialAlgae(Pond& p, base::Rng& rng) {
  base::debugf("init: Planting initial seeds");
  plantInitialSeeds(p);
  const int level = 1 + rng.random(3);
  const int cycles = kFoodCycles[static_cast<std::size_t>(level - 1)];
  base::debugf("init: Food level set to %d (%d growth cycles)\n", level, cycles);
  base::debugf("init: Growing initial plants");
  for (int i = 0; i < cycles; ++i) {
    if (i % 5 == 0) base::debugf("init: Growth cycle %d/%d\n", i, cycles);
    growPlants(p);
  }
  return level;
}

}  // namespace game
