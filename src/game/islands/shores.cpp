// Shores: creatures and predators kept off land, shore algae and shore patches, and the viewer
// command that drops mud.
#include <fmt/printf.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

#include "base/angles.h"
#include "base/mathutil.h"
#include "game/world/highlight_kind.h"
#include "game/algae/algae.h"
#include "game/islands/islands.h"

namespace game {

namespace {

// Moves swimlets and predators off pixels that the pond's land mask marks, seeds algae and food
// patches along island outlines, and carries out the mud command. Both kinds of body go through
// the same steps: test points against the mask, work out a normal pointing away from land, move to
// a clear place, then turn the heading. The previous position is tried before any wider search, so
// the callers need prevX and prevY to hold the last step's place. Shore growth draws its random
// numbers from the island's own seed, so repeating it for an unchanged island gives the same
// points.
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDeg = std::numbers::pi / 180;

// Unit vectors of the directions k x 45 degrees (the predator's land probes).
const std::array<std::pair<double, double>, 8>& probeDirections() {
  static const auto dirs = [] {
    std::array<std::pair<double, double>, 8> d{};
    for (int k = 0; k < 8; ++k) d[static_cast<std::size_t>(k)] = {std::cos(k * 45 * kDeg), std::sin(k * 45 * kDeg)};
    return d;
  }();
  return dirs;
}

// Unit vectors of the directions k x 15 degrees (the ring searches).
const std::array<std::pair<double, double>, 24>& ringDirections() {
  static const auto dirs = [] {
    std::array<std::pair<double, double>, 24> d{};
    for (int k = 0; k < 24; ++k) d[static_cast<std::size_t>(k)] = {std::cos(k * 15 * kDeg), std::sin(k * 15 * kDeg)};
    return d;
  }();
  return dirs;
}

// The land pixel a point truncates to; false for points outside the world.
bool landAt(const Pond& p, double x, double y) {
  // A coordinate that does not convert to int counts as not land, just like one outside the world.
  const auto px = base::toIntChecked(x), py = base::toIntChecked(y);
  if (!px || !py || *px < 0 || *py < 0 || *px >= p.worldWidth || *py >= p.worldHeight) return false;
  return isLand(p, *px, *py);
}

// The land test reads the cells rather than x and y, so the cells are repositioned with each trial
// move.
void place(Swimlet& s, double x, double y) {
  s.x = x;
  s.y = y;
  s.positionCells();
}

// A world size of zero or less leaves the value unwrapped, which avoids a modulo by zero.
double wrapInto(double v, int n) { return n > 0 ? base::posModF(v, n) : v; }

}  // namespace

// --- creatures ---

bool IslandField::swimletOnLand(const Pond& pond, const Swimlet& s) {
  if (pond.landMask.empty()) return false;
  for (const Cell& c : s.cells())
    if (landAt(pond, c.x, c.y)) return true;
  return false;
}

// Turns the legs along the shore, choosing of the two tangents the one nearer to the summed leg
// direction. With normal (1, 0) and legs summing to (-0.8, -0.5), the first tangent (0, 1) gives
// -0.5, so (0, -1) is taken and the target is -90 degrees before wrapping.
void turnAlongShore(Swimlet& s, double nx, double ny) {
  if (s.boidActive || (nx == 0 && ny == 0)) return;
  double lx = 0, ly = 0;
  for (const Cell& c : s.cells())
    if (c.cellType == kLeg) {
      lx += std::cos(c.legAngle * kDeg);
      ly += std::sin(c.legAngle * kDeg);
    }
  double tx = -ny, ty = nx;
  if (lx * tx + ly * ty < 0) {
    tx = ny;
    ty = -nx;
  }
  const double target = base::wrapAngle(std::atan2(ty, tx) / kDeg);
  for (Cell& c : s.cells())
    if (c.cellType == kLeg) c.legAngle = base::turnToward(c.legAngle, target, 6);
}

AshoreOutcome IslandField::swimletAshore(Pond& pond, Swimlet& s) const {
  if (islands_.empty() || !swimletOnLand(pond, s)) return AshoreOutcome::kNone;
  const int W = pond.worldWidth, H = pond.worldHeight;
  const double startX = s.x, startY = s.y;

  // Outward normal: from the cells on land toward the body centre.
  double nx = 0, ny = 0;
  // Each cell on land adds its offset to the body centre, so cells further out weigh more in the
  // normal.
  for (const Cell& c : s.cells())
    if (landAt(pond, c.x, c.y)) {
      nx += s.cx - c.x;
      ny += s.cy - c.y;
    }
  // The offsets can cancel, for instance with land on both sides; the direction from the centre of
  // the first island containing the body centre then stands in.
  if (nx == 0 && ny == 0) {
    for (const auto& is : islands_)
      if (is->contains(s.cx, s.cy)) {
        nx = s.cx - is->X;
        ny = s.cy - is->Y;
        break;
      }
  }
  if (const double len = std::hypot(nx, ny); len > 0) {
    nx /= len;
    ny /= len;
  } else {
    // Without any direction the normal stays zero: the slide below keeps the whole move and
    // turnAlongShore returns at once.
    nx = ny = 0;
  }

  bool freed = false;
  if (s.hasPrev) {
    // The move of this step, short way round the wrapping edges, without its part into land.
    double mx = s.x - s.prevX, my = s.y - s.prevY;
    // In a world 1000 wide, going from 990 to 10 gives -980, which becomes a step of 20.
    if (W > 0) {
      if (mx > W / 2.0) mx -= W;
      else if (mx < -W / 2.0) mx += W;
    }
    if (H > 0) {
      if (my > H / 2.0) my -= H;
      else if (my < -H / 2.0) my += H;
    }
    // A negative product means the move heads into land, and only that part is removed. With
    // normal (1, 0), a move of (-3, 2) becomes (0, 2), a slide along the shore.
    const double into = mx * nx + my * ny;
    if (into < 0) {
      mx -= into * nx;
      my -= into * ny;
    }
    // Tries up to nine places, longest slide first: the full, half and quarter move, each shifted
    // 0, 1 and 2 pixels outward.
    for (double f : {1.0, 0.5, 0.25}) {
      for (int t = 0; t <= 2 && !freed; ++t) {
        place(s, wrapInto(s.prevX + f * mx + t * nx, W), wrapInto(s.prevY + f * my + t * ny, H));
        freed = !swimletOnLand(pond, s);
      }
      if (freed) break;
    }
    if (!freed) {
      place(s, s.prevX, s.prevY);
      // The previous place may itself be on land by now, so it is tested too before the swimlet
      // counts as freed.
      freed = !swimletOnLand(pond, s);
    }
  }

  AshoreOutcome outcome;
  if (freed) {
    turnAlongShore(s, nx, ny);
    outcome = AshoreOutcome::kFreed;
  } else {
    // Stranded: the nearest clear spot on rings 3 pixels apart.
    bool found = false;
    for (int d = 3; d < 600 && !found; d += 3) {
      for (const auto& [cx, cy] : ringDirections()) {
        place(s, startX + d * cx, startY + d * cy);
        // Ring positions are not wrapped, and points outside the world never count as land, so
        // without the bounds check a spot beyond the edge would pass as clear.
        if (!swimletOnLand(pond, s) && s.cx >= 0 && s.cx < W && s.cy >= 0 && s.cy < H) {
          found = true;
          break;
        }
      }
    }
    // The search has been moving the swimlet itself, so a failed one must put it back. The outcome
    // is kStuck whether or not a spot was found.
    if (!found) place(s, startX, startY);
    outcome = AshoreOutcome::kStuck;
  }

  // The swarm does not keep pulling it back onto land.
  const double inward = s.boidVX * nx + s.boidVY * ny;
  // Only the inward part of the swarm velocity is dropped; motion along or away from the shore is
  // kept.
  if (inward < 0) {
    s.boidVX -= inward * nx;
    s.boidVY -= inward * ny;
  }
  return outcome;
}

void IslandField::swimletsAshore(Pond& pond) const {
  if (islands_.empty()) return;
  for (int i = 0; i < pond.numRozirozu && i < kSwimletSlots; ++i) {
    const SwimletPtr s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (!s || !s->isAlive) continue;
    switch (swimletAshore(pond, *s)) {
      case AshoreOutcome::kFreed:
        if (events.blockedIsland) events.blockedIsland(s);
        break;
      case AshoreOutcome::kStuck:
        if (events.stuckAshore) events.stuckAshore(s);
        break;
      case AshoreOutcome::kNone: break;
    }
  }
}

void IslandField::pushEverythingAshore(Pond& pond, std::span<const PredatorPtr> predators) const {
  swimletsAshore(pond);
  predatorsAshore(pond, predators);
}

// --- predators ---

bool IslandField::bodyOnIsland(const Pond& pond, double x, double y) {
  // Samples nine points, the centre and eight around it at kPredatorLandRadius, and stops at the
  // first on land.
  if (pond.landMask.empty()) return false;
  if (landAt(pond, x, y)) return true;
  for (const auto& [dx, dy] : probeDirections())
    if (landAt(pond, x + kPredatorLandRadius * dx, y + kPredatorLandRadius * dy)) return true;
  return false;
}

// Sums the opposites of the probe directions that hit land. Hits at 0, 45 and 315 degrees cancel
// in y and give (-1, 0). The result has unit length in every case, since the last resort is (1,
// 0).
std::pair<double, double> IslandField::shoreNormal(const Pond& pond, double x, double y) const {
  double sx = 0, sy = 0;
  for (const auto& [dx, dy] : probeDirections())
    if (landAt(pond, x + kPredatorLandRadius * dx, y + kPredatorLandRadius * dy)) {
      sx -= dx;
      sy -= dy;
    }
  // Opposite probes cancel only up to rounding, so a tiny remainder is treated as no direction
  // instead of being scaled up.
  if (const double len = std::hypot(sx, sy); len > 1e-12) return {sx / len, sy / len};
  for (const auto& is : islands_)
    if (is->contains(x, y)) {
      const double ox = x - is->X, oy = y - is->Y;
      if (const double len = std::hypot(ox, oy); len > 0) return {ox / len, oy / len};
      break;
    }
  return {1.0, 0.0};
}

// Searches rings 4 pixels apart, from 4 to 596, and returns the first clear point inside the
// world. If there is none it returns the starting point, so the result may still be on land.
std::pair<double, double> IslandField::nearestClearSpot(const Pond& pond, double x, double y) {
  const double W = pond.worldWidth, H = pond.worldHeight;
  for (int d = 4; d < 600; d += 4)
    for (const auto& [cx, cy] : ringDirections()) {
      const double px = x + d * cx, py = y + d * cy;
      if (px >= 0 && px < W && py >= 0 && py < H && !bodyOnIsland(pond, px, py)) return {px, py};
    }
  return {x, y};
}

void IslandField::predatorAshore(const Pond& pond, Predator& p) const {
  if (islands_.empty() || !bodyOnIsland(pond, p.x, p.y)) return;
  // The normal has to be taken before the predator is moved, because it depends on the land around
  // its present position.
  const auto [nx, ny] = shoreNormal(pond, p.x, p.y);
  // Stepping back is enough only if the previous position exists and is clear; otherwise the rings
  // are searched.
  if (!p.hasPrev || bodyOnIsland(pond, p.prevX, p.prevY)) {
    const auto [cx, cy] = nearestClearSpot(pond, p.x, p.y);
    p.x = cx;
    p.y = cy;
  } else {
    p.x = p.prevX;
    p.y = p.prevY;
  }
  reflectHeading(p, nx, ny);
  // Walking in, it would turn back toward the middle and meet the same shore on every step:
  // the walk ends here.
  p.endEntryWalkAtShore();
}

void IslandField::predatorsAshore(const Pond& pond, std::span<const PredatorPtr> predators) const {
  for (const auto& p : predators)
    if (p) predatorAshore(pond, *p);
}

// --- shore algae ---

const std::vector<std::pair<double, double>>& IslandField::fringe(Island& is) {
  // The points are computed once and kept on the island, so later calls return the same list while
  // it is not empty.
  if (!is.fringePts.empty()) return is.fringePts;
  base::Rng g(is.seedPlus(1));
  is.fringePts.reserve(kShorePoints);
  for (int i = 0; i < kShorePoints / 2; ++i)
    for (int k = 0; k < 2; ++k) {
      // Two points share each angular slot, jittered separately. With U between 0 and 1, the angle
      // shifts by at most 0.075 radians and the point lies 2 to 5 pixels outside the outline.
      const double a = (i + 0.5) * kTwoPi / 32 + (g.U() - 0.5) * 0.15;
      const double r = is.radiusAt(a) + 2 + 3 * g.U();
      is.fringePts.emplace_back(is.X + r * std::cos(a), is.Y + r * std::sin(a));
    }
  return is.fringePts;
}

void IslandField::placeFringe(Pond& pond, Island& is) {
  for (const auto& [x, y] : fringe(is)) {
    const auto bx = base::toIntChecked(x), by = base::toIntChecked(y);
    if (!bx || !by) continue;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        // Keeps a disc of radius 2, which is 13 of the 25 pixels.
        if (dx * dx + dy * dy > 4) continue;
        // The sum is made in long long because a point near the int limits would overflow when
        // offset.
        const long long px = static_cast<long long>(*bx) + dx, py = static_cast<long long>(*by) + dy;
        if (px < 0 || py < 0 || px >= pond.worldMap.width() || py >= pond.worldMap.height()) continue;
        if (px >= pond.worldWidth || py >= pond.worldHeight) continue;
        if (isLand(pond, static_cast<int>(px), static_cast<int>(py))) continue;
        // draw() shows a shore plant only where this map reads at least 1 at the plant's point.
        pond.worldMap.set(static_cast<int>(px), static_cast<int>(py), 3);
      }
  }
}

std::vector<std::pair<int, int>> IslandField::shorePatchSpots(const Island& is, base::Rng& g) const {
  // An island of radius 100 wants 4 patches. The 40 tries bound the loop, so an outline mostly
  // covered by other islands may yield fewer or none.
  const int want = static_cast<int>(is.R / 40) + 2;
  std::vector<std::pair<int, int>> spots;
  for (int tries = 0; tries < 40 && static_cast<int>(spots.size()) < want; ++tries) {
    const double c = kTwoPi * g.U();
    const double r = is.radiusAt(c);
    const double px = is.X + r * std::cos(c), py = is.Y + r * std::sin(c);
    const bool inOther = std::any_of(islands_.begin(), islands_.end(),
                                     [&](const IslandPtr& o) { return o.get() != &is && o->contains(px, py); });
    if (inOther) continue;
    spots.emplace_back(base::roundHalfAway(px), base::roundHalfAway(py));
  }
  return spots;
}

void IslandField::sproutShore(Pond& pond, const Island& is) const {
  // growShoreNow uses the same seed offset, so both pick the same spots as long as the islands are
  // unchanged. Here only ring 0 is filled and a sprout is queued, while growShoreNow fills rings 0
  // to 14 at once.
  base::Rng g(is.seedPlus(2));
  for (const auto& [x, y] : shorePatchSpots(is, g)) {
    fillFoodRing(pond, x, y, 0);
    pond.foodSprouts.push_back(FoodSprout{x, y, 0, 0, true});
  }
}

void IslandField::growShoreNow(Pond& pond, const Island& is) const {
  base::Rng g(is.seedPlus(2));
  for (const auto& [x, y] : shorePatchSpots(is, g))
    for (int i = 0; i <= 14; ++i) fillFoodRing(pond, x, y, i);
}

// --- the viewer command ---

bool chatMud(IslandField& field, Pond& pond, std::span<const PredatorPtr> predators, const std::string& viewer,
             const std::string& arg, const MudCommandHooks& hooks, base::Rng& g) {
  // The world's centre serves when no argument is given and no randomWorldSpot hook is set.
  std::pair<double, double> spot{pond.worldWidth / 2.0, pond.worldHeight / 2.0};
  if (arg.empty()) {
    if (hooks.randomWorldSpot) spot = hooks.randomWorldSpot();
  } else {
    const auto p = hooks.gridPoint ? hooks.gridPoint(arg) : std::nullopt;
    // False is returned only here, when the argument yields no grid point. A refused drop still
    // returns true, after its highlight.
    if (!p) return false;
    spot = *p;
  }
  if (!field.dropIsland(pond, predators, spot.first, spot.second, g)) {
    if (hooks.addHighlight) hooks.addHighlight(kHighlightCommands, viewer + ": too many islands " + islandLimitReached(field));
    return true;
  }
  std::string text = viewer + " dropped a mud island";
  if (!arg.empty()) {
    std::string upper = arg;
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    text += " at " + upper;
  }
  if (hooks.addHighlight) hooks.addHighlight(kHighlightCommands, text);
  if (hooks.chatterNear) {
    if (viewer == "@you") hooks.chatterNear("island_drop", {}, spot.first, spot.second, 220);
    else hooks.chatterNear("viewer_mud", {{"viewer", viewer}}, spot.first, spot.second, 220);
  }
  return true;
}

}  // namespace game
