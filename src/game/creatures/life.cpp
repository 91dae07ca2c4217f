#include "game/creatures/life.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/angles.h"
#include "base/mathutil.h"
#include "base/random.h"
#include "game/creatures/breeding.h"
#include "game/world/draws.h"

namespace game {
namespace {

// Far outside any world, yet small enough that sums of two such values stay within an int.
constexpr int kFar = 1 << 28;
constexpr double kDegToRad = M_PI / 180.0;

int truncClamped(double v) { return base::toIntClamped(v, -kFar, kFar); }

// Wraps one coordinate after a leg's push: a position just past an edge re-enters from the
// other side, a position exactly on the far edge stays, and anything further out (a creature
// read from a file far outside the world) is brought in by a non-negative modulo.
double wrapCoord(double v, double size) {
  if (!(size > 0)) return v;
  if (v < 0) v += size;
  else if (v > size) v -= size;
  if (v < 0 || v > size) v = base::posModF(v, size);
  return v;
}

}  // namespace

double feedCell(Pond& p, const Cell& c) {
  base::Rng& rng = base::sharedRng();
  const int cx = truncClamped(c.x);
  const int cy = truncClamped(c.y);
  // Probes land at most trunc(size) away in each direction; with no algae in that square
  // every attempt fails, so only the numbers are drawn (random(3) redraws a raw 0).
  const int reach = std::abs(truncClamped(c.size)) + 1;
  if (!p.worldMap.mayHaveAlgaeInSquare(cx, cy, reach)) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      while (rng.nextInline() == 0) {
      }
      while (rng.nextInline() == 0) {
      }
      rng.nextInline();
      rng.nextInline();
    }
    return 0;
  }
  bool found = false;
  for (int attempt = 0; attempt < 20 && !found; ++attempt) {
    const int dirY = drawBelow<3>(rng);
    const int dirX = drawBelow<3>(rng);
    const double uY = drawU(rng);
    const double uX = drawU(rng);
    const int px = cx + (dirX - 1) * truncClamped(uX * c.size);
    const int py = cy + (dirY - 1) * truncClamped(uY * c.size);
    found = p.worldMap.hasAlgae(px, py);
  }
  if (!found) return 0;
  // Clear the square of side 2h-1 centred on the mouth, clipped to the world.
  const int h = truncClamped(c.maxSize) / 2;
  p.worldMap.clearRect(cx + 1 - h, cy + 1 - h, cx + h - 1, cy + h - 1);
  return 0.1;
}

double feedSwimlet(Pond& p, Swimlet& s) {
  if (!s.isAlive) return 0;
  double food = 0;
  for (const Cell& c : s.cells())
    if (c.cellType == kMouth) food += feedCell(p, c);
  return food;
}

double lookCell(const Pond& p, const Cell& c, base::Rng& rng) {
  // When no algae lies anywhere within reach, no probe can succeed: draw the same numbers
  // without the trigonometry.
  if (!p.worldMap.mayHaveAlgaeInDisc(c.x, c.y, std::abs(c.eyeRange))) {
    for (int attempt = 0; attempt < 100; ++attempt) rng.nextInline();
    return kNoHeading;
  }
  const auto& sight = p.hooks.sightBlocked;
  for (int attempt = 0; attempt < 50; ++attempt) {
    const double a = 360 * drawU(rng);
    const double d = drawU(rng) * c.eyeRange;
    const double rad = a * kDegToRad;
    const int px = truncClamped(std::cos(rad) * d + c.x);
    const int py = truncClamped(std::sin(rad) * d + c.y);
    if (p.worldMap.hasAlgae(px, py)) {
      if (!sight || !sight(c.x, c.y, px, py)) return a;
    }
  }
  return kNoHeading;
}

double swimletHunts(const Pond& p, Swimlet& s) {
  if (!s.isAlive) return kNoHeading;
  base::Rng& rng = base::sharedRng();
  double result = kNoHeading;
  for (const Cell& c : s.cells()) {
    if (c.cellType == kEye) {
      const double h = lookCell(p, c);
      if (h != kNoHeading) return h;
    }
    if (drawU(rng) < 0.001) result = 360 * drawU(rng);
  }
  return result;
}

namespace {

// The direction of a leg's push; legs of one body mostly share their angle, so the last one
// is remembered.
struct LegDirection {
  double angle = std::numeric_limits<double>::quiet_NaN();
  double cos = 0, sin = 0;
  void set(double a) {
    if (a == angle) return;
    angle = a;
    const double rad = a * kDegToRad;
    cos = std::cos(rad);
    sin = std::sin(rad);
  }
};

void push(const Pond& p, Swimlet& s, const Cell& leg, const LegDirection& dir) {
  const double u = drawU(base::sharedRng());
  const double stroke = leg.legLength * (1 - 0.5 * u);
  s.x = wrapCoord(s.x + dir.cos * stroke, p.worldWidth);
  s.y = wrapCoord(s.y + dir.sin * stroke, p.worldHeight);
}

}  // namespace

void moveCell(const Pond& p, Swimlet& s, const Cell& leg) {
  if (s.boidActive) return;
  LegDirection dir;
  dir.set(leg.legAngle);
  push(p, s, leg, dir);
}

void moveSwimlet(Pond& p, Swimlet& s, double food, double heading) {
  if (!s.isAlive) return;
  s.age += 1;
  base::Rng& rng = base::sharedRng();
  const bool turn = heading != kNoHeading && !s.boidActive;
  LegDirection dir;
  // Legs of one body mostly share their angle: the last turn is remembered.
  double turnedFrom = std::numeric_limits<double>::quiet_NaN(), turnedTo = 0;
  // Index loop: a breeder may add a cell while the body is walked; a cell added in a later
  // slot is visited in this same pass, one added in an earlier slot shifts the current one.
  for (int k = 0; k < s.cellCount(); ++k) {
    Cell& c = s.cells()[k];
    if (c.size < c.maxSize) c.size = std::min(c.size + food, c.maxSize);
    c.size -= 0.002 * c.maxSize;
    if (c.size < 1) s.isAlive = false;
    if (c.cellType == kLeg) {
      if (turn) {
        if (c.legAngle != turnedFrom) {
          turnedFrom = c.legAngle;
          turnedTo = base::turnToward(c.legAngle, heading, 30);
        }
        c.legAngle = turnedTo;
      }
      if (!s.boidActive) {
        dir.set(c.legAngle);
        push(p, s, c, dir);
      }
    } else if (c.cellType == kBreeder) {
      const int slot = s.slots()[k];
      const int grown = breedCell(s, slot % kGridCols, slot / kGridCols, rng);
      if (grown >= 0 && grown < slot) ++k;
    }
  }
  s.positionCells();
}

}  // namespace game
