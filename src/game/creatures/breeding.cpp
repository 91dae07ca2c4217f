/*
 * Fills, breeds and separates the creatures of a Pond, which sit in a slot array whose used part
 * is numRozirozu long and may hold empty or dead entries. New creatures come from random creation,
 * a grown copy or a crossing of two parents; each path asks freeRozirozuSlot for a place and gives
 * the newcomer a lineage. breedRozirozu runs the pairing pass, and crossSwimlet mixes the parents
 * cell by cell. spreadRozirozu first collects the pushes between overlapping bodies and moves them
 * afterwards, so no move influences another push of the same call.
 */
#include "game/creatures/breeding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>

#include "base/log.h"
#include "base/mathutil.h"
#include "game/world/draws.h"

namespace game {

// Asking has a side effect: past the last used slot it raises numRozirozu, and the caller is
// expected to fill the new entry. One that is left empty is found again by a later call.
int freeRozirozuSlot(Pond& p) {
  for (int i = 0; i < p.numRozirozu; ++i) {
    const SwimletPtr& s = p.rozirozu[i];
    if (!s || !s->isAlive) return i;
  }
  if (p.numRozirozu < kSwimletSlots) return p.numRozirozu++;
  return -1;
}

void foundLineage(Pond& p, const SwimletPtr& s) {
  if (p.hooks.startLineage) p.hooks.startLineage(s);
  else s->generation = 1;
}

base::Result<SwimletPtr> grownCopy(const Swimlet& src) {
  auto copy = cloneSwimlet(src);
  if (!copy) return copy.error();
  Swimlet& s = **copy;
  for (Cell& c : s.cells()) c.size = c.maxSize;
  s.isAlive = true;
  s.name.clear();
  s.cardName.clear();
  s.age = 0;
  s.children = 0;
  return copy;
}

base::Result<SwimletPtr> addGrownCopy(Pond& p, const Swimlet& src, std::string cardName,
                                      const std::function<void(Swimlet&)>& land) {
  // The copy comes before the slot, because a failure after freeRozirozuSlot could leave
  // numRozirozu raised for nothing.
  auto copy = grownCopy(src);
  if (!copy) return copy.error();
  const int slot = freeRozirozuSlot(p);
  // A full pond is a success that holds null, so callers must test both the result and the
  // pointer.
  if (slot < 0) return SwimletPtr{};
  SwimletPtr s = std::move(*copy);
  s->cardName = std::move(cardName);
  foundLineage(p, s);
  land(*s);
  p.rozirozu[static_cast<std::size_t>(slot)] = s;
  return s;
}

namespace {

// The hook, when set, takes over completely. The fallback puts the child in a's family, so the
// order of the parents matters; only the generation looks at both, with parents of 3 and 5 giving
// 6.
void joinLineage(Pond& p, const SwimletPtr& child, const SwimletPtr& a, const SwimletPtr& b) {
  if (p.hooks.inheritLineage) {
    p.hooks.inheritLineage(child, a, b);
    return;
  }
  child->lineage = a->lineage;
  child->familyName = a->familyName;
  child->scienceName = a->scienceName;
  child->familyByViewer = a->familyByViewer;
  child->voice = a->voice;
  child->generation = std::max(a->generation, b->generation) + 1;
}

SwimletPtr placeRandom(Pond& p, int slot, double x, double y) {
  SwimletPtr s = newSwimlet();
  p.rozirozu[slot] = s;
  s->createRandomSwimlet(x, y, 0, base::sharedRng());
  foundLineage(p, s);
  return s;
}

}  // namespace

SwimletPtr addSwimletAt(Pond& p, double x, double y) {
  const int slot = freeRozirozuSlot(p);
  if (slot < 0) return nullptr;
  return placeRandom(p, slot, x, y);
}

SwimletPtr addSwimletCentered(Pond& p, int ox, int oy) {
  const int slot = freeRozirozuSlot(p);
  if (slot < 0) return nullptr;
  base::Rng& rng = base::sharedRng();
  const double x = 120 + 400 * rng.U() + ox;
  const double y = 90 + 300 * rng.U() + oy;
  return placeRandom(p, slot, x, y);
}

// One brain cell settles fertility without a random draw; a body with none gets one chance in
// four.
void initReproductionCapability(Swimlet& s, base::Rng& rng) {
  for (const Cell& c : s.cells())
    if (c.cellType == kBrain) {
      s.canBreed = true;
      return;
    }
  s.canBreed = rng.random(4) == 1;
}

void reduceSwimlet(Swimlet& s) {
  // Sets the size outright instead of halving it, so a second call changes nothing more.
  for (Cell& c : s.cells()) c.size = 0.5 * c.maxSize;
}

double calculateSurvivalScore(const Swimlet& s, base::Rng& rng) {
  if (s.cellCount() == 0) return 0;
  double sum = 0;
  for (const Cell& c : s.cells()) sum += c.maxSize > 0 ? c.size / c.maxSize : 0;
  return 80 * (sum / s.cellCount()) + 20 * rng.U();
}

// The count travels along a chain: a breeder with 3 makes a copy holding 2, that one a copy
// holding 1, and that one a final cell of breederType with 0. The giver drops to 0 each time, so
// it cannot grow twice from the same count.
int breedCell(Swimlet& s, int column, int row, base::Rng& rng) {
  const int dx = drawBelow<3>(rng);
  const int dy = drawBelow<3>(rng);
  if (dx == 1 && dy == 1) return -1;
  const int tc = column + dx - 1, tr = row + dy - 1;
  if (tc < 0 || tc >= kGridCols || tr < 0 || tr >= kGridRows) return -1;
  const int target = tr * kGridCols + tc;
  if (s.hasCell(target)) return -1;
  Cell* breeder = s.cellAt(row * kGridCols + column);
  if (!breeder) return -1;
  const int n = breeder->breederCount;
  if (n == 0) return -1;
  if (n > 1) {
    Cell copy = newCell(*breeder);
    copy.breederCount = n - 1;
    breeder->breederCount = 0;
    s.putCell(target, copy);
    return target;
  }
  if (n == 1) {
    Cell copy = newCell(*breeder);
    copy.cellType = breeder->breederType;
    copy.breederCount = 0;
    breeder->breederCount = 0;
    s.putCell(target, copy);
    if (copy.cellType == kBrain) s.canBreed = true;
    return target;
  }
  return -1;  // a negative count (only from a hand-edited file) grows nothing
}

double inheritStrength(double a, double b, base::Rng& rng) {
  const double u = rng.U();
  // For parents at 0.2 and 0.8 the child gets 0.2, 0.8 or 0.5, each a third of the time. One in
  // ten is then shifted by a normal draw scaled by 0.15, which can pass either end, hence the
  // clamp.
  double v = u < 1.0 / 3 ? a : (u < 2.0 / 3 ? b : (a + b) / 2);
  if (rng.U() < 0.1) v += rng.normal() * 0.15;
  return std::clamp(v, 0.0, 1.0);
}

bool crossSwimlet(Swimlet& child, Swimlet& a, Swimlet& b, base::Rng& rng) {
  child.isAlive = true;
  child.clearCells();
  child.x = (a.x + b.x) / 2;
  child.y = (a.y + b.y) / 2;
  for (int slot : kRingedSlots) {
    const Cell* ca = a.cellAt(slot);
    const Cell* cb = b.cellAt(slot);
    if (!ca && !cb) continue;
    // A slot that only one parent fills is crossed with itself, so the child has a cell wherever
    // either parent has one among kRingedSlots.
    if (!ca) ca = cb;
    if (!cb) cb = ca;
    Cell c;
    crossCells(c, *ca, *cb, rng);
    child.putCell(slot, c);
  }
  if (child.cellCount() == 0) {
    child.isAlive = false;
    return false;
  }
  // The first draw gives 5% the opposite of a's flag; the rest split evenly, 47.5% for each
  // parent's own.
  if (rng.U() < 0.05) child.hasBoiding = !a.hasBoiding;
  else if (rng.U() < 0.5) child.hasBoiding = a.hasBoiding;
  else child.hasBoiding = b.hasBoiding;
  child.separation = inheritStrength(a.separation, b.separation, rng);
  child.alignment = inheritStrength(a.alignment, b.alignment, rng);
  child.cohesion = inheritStrength(a.cohesion, b.cohesion, rng);
  child.boidActive = false;
  child.boidTimer = 0;
  initReproductionCapability(child, rng);
  reduceSwimlet(a);
  reduceSwimlet(b);
  child.positionCells();
  return true;
}

void breedRozirozu(Pond& p) {
  if (p.numRozirozu == 0) return;
  int alive = livingCount(p);
  const bool logNow = base::debugMode() && p.updateCount % 300 == 0;
  if (alive >= p.carryingCapacity) {
    if (logNow) base::logf("Breeding blocked: at capacity (%d/%d)\n", alive, p.carryingCapacity);
    return;
  }
  base::Rng& rng = base::sharedRng();
  for (int i = 0; i < p.numRozirozu; ++i) {
    const SwimletPtr a = p.rozirozu[i];
    if (!a || !a->isAlive) continue;
    if (!a->isMature() || !a->canBreed) continue;
    for (int j = 0; j < p.numRozirozu; ++j) {
      if (j == i) continue;
      const SwimletPtr& bRef = p.rozirozu[j];
      if (!bRef) continue;
      const double dx = a->x - bRef->x, dy = a->y - bRef->y;
      if (std::abs(dx) >= 40 || std::abs(dy) >= 40) continue;  // cheap box test first
      // The box lets corners through: 30 by 30 passes it but is 42.4 apart. Written as a negated
      // test, this also turns away a distance that is not a number.
      if (!(std::sqrt(dx * dx + dy * dy) < 40)) continue;
      if (!bRef->isAlive || !bRef->isMature() || !bRef->canBreed) continue;
      if (alive >= p.carryingCapacity) {
        if (logNow)
          base::logf("Breeding blocked: reached capacity during breeding (%d/%d)\n", alive, p.carryingCapacity);
        return;
      }
      const SwimletPtr b = bRef;  // the slot array may change below
      const int slot = freeRozirozuSlot(p);
      alive += 1;
      if (slot < 0) continue;
      SwimletPtr child = newSwimlet();
      if (!crossSwimlet(*child, *a, *b, rng)) continue;
      p.rozirozu[slot] = child;
      joinLineage(p, child, a, b);
      a->children += 1;
      b->children += 1;
      if (p.hooks.chatterBirth) p.hooks.chatterBirth(a, child);
      p.numDescendants += 1;
      // One birth ends a's search, so a creature has at most one child per pass as the first
      // parent.
      break;
    }
  }
}

void spreadRozirozu(Pond& p) {
  // At most 150 bodies: the work lists live on the stack.
  constexpr int kMax = kSwimletSlots;
  Swimlet* who[kMax];
  double cx[kMax], cy[kMax], rr[kMax], px[kMax], py[kMax];
  int bx[kMax], by[kMax];
  int n = 0;
  for (int i = 0; i < p.numRozirozu && i < kMax; ++i) {
    Swimlet* s = p.rozirozu[i].get();
    if (!s || !s->isAlive || s->boidActive) continue;
    // A body whose centre or size is not a finite number can be neither placed in a bucket
    // nor pushed: it takes no part.
    const double r = s->bodyRadius();
    if (!std::isfinite(s->cx) || !std::isfinite(s->cy) || !std::isfinite(r)) continue;
    who[n] = s;
    cx[n] = s->cx;
    cy[n] = s->cy;
    rr[n] = r;
    px[n] = py[n] = 0;
    ++n;
  }
  const double W = p.worldWidth, H = p.worldHeight;
  const double halfW = W / 2, halfH = H / 2;
  base::Rng& rng = base::sharedRng();

  auto pair = [&](int i, int j) {
    double dx = cx[j] - cx[i], dy = cy[j] - cy[i];
    // Takes the shorter way round the wrapping world: at a width of 1000, centres at 990 and 10
    // give -980, which becomes 20.
    if (dx > halfW) dx -= W;
    else if (dx < -halfW) dx += W;
    if (dy > halfH) dy -= H;
    else if (dy < -halfH) dy += H;
    const double R = rr[i] + rr[j];
    if (std::abs(dx) >= R || std::abs(dy) >= R) return;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(R - d > 0)) return;
    double ux, uy;
    // Bodies on the same spot have no usable direction between them, and d may be 0 as a divisor,
    // so a random angle is drawn.
    if (d < 0.01) {
      const double ang = 2 * M_PI * drawU(rng);
      ux = std::cos(ang);
      uy = std::sin(ang);
    } else {
      ux = dx / d;
      uy = dy / d;
    }
    // Each body takes half of a tenth of the overlap: 4 pixels give 0.2, and from 8 pixels up the
    // cap of 0.4 holds.
    const double amount = std::min((R - d) * 0.1 * 0.5, 0.4);
    px[i] -= ux * amount;
    py[i] -= uy * amount;
    px[j] += ux * amount;
    py[j] += uy * amount;
  };

  // Only pairs closer than the sum of their radii in both directions push each other. With
  // the world cut into buckets at least as wide as the largest such sum, such a pair sits in
  // the same or neighbouring buckets (across the world's edges). Each body's candidates are
  // the members of its 3 x 3 buckets, kept as a set of body numbers and taken in increasing
  // order: the pairs come in the order of a walk over all pairs, so the pushes and random
  // draws are exactly those of that walk.
  double maxR = 0;
  for (int i = 0; i < n; ++i) maxR = std::max(maxR, rr[i]);
  // The added 1 keeps the divisor above 0 when all radii are 0. A largest radius of 20 gives 41,
  // so a 640-wide world gets 15 buckets, each about 42.7 wide.
  const double cellSize = 2 * maxR + 1;
  constexpr int kMaxBuckets = 16;  // per direction; fewer, wider buckets are still correct
  const int nx = std::isfinite(cellSize) ? static_cast<int>(std::min(W / cellSize, double{kMaxBuckets})) : 0;
  const int ny = std::isfinite(cellSize) ? static_cast<int>(std::min(H / cellSize, double{kMaxBuckets})) : 0;
  // With fewer than three buckets the neighbourhood would already span that whole direction. A
  // size that is not finite gives 0 buckets and also ends up in this plain walk.
  if (nx < 3 || ny < 3) {
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) pair(i, j);
  } else {
    constexpr int kWords = (kMax + 63) / 64;
    std::uint64_t members[kMaxBuckets * kMaxBuckets][kWords] = {};
    for (int i = 0; i < n; ++i) {
      // Finite centres (checked above) wrap into [0, W) x [0, H): the casts stay in range.
      bx[i] = base::toIntClamped(base::posModF(cx[i], W) * nx / W, 0, nx - 1);
      by[i] = base::toIntClamped(base::posModF(cy[i], H) * ny / H, 0, ny - 1);
      members[by[i] * nx + bx[i]][i >> 6] |= std::uint64_t{1} << (i & 63);
    }
    for (int i = 0; i < n; ++i) {
      std::uint64_t near[kWords] = {};
      for (int oy = -1; oy <= 1; ++oy) {
        const int row = base::posMod(by[i] + oy, ny) * nx;
        for (int ox = -1; ox <= 1; ++ox) {
          const std::uint64_t* m = members[row + base::posMod(bx[i] + ox, nx)];
          for (int w = 0; w < kWords; ++w) near[w] |= m[w];
        }
      }
      // Only bodies after i.
      for (int w = 0; w < kWords; ++w) {
        const int lo = w * 64;
        // Body 70 clears word 0 and, in word 1, keeps bits 7 and up, which are bodies 71 to 127.
        // The last bit of a word needs its own case, since a shift by 64 is undefined.
        if (i >= lo + 63) near[w] = 0;
        else if (i >= lo) near[w] &= ~std::uint64_t{0} << (i - lo + 1);
      }
      for (int w = 0; w < kWords; ++w)
        for (std::uint64_t bits = near[w]; bits; bits &= bits - 1) pair(i, w * 64 + std::countr_zero(bits));
    }
  }

  for (int i = 0; i < n; ++i) {
    double pushX = px[i], pushY = py[i];
    if (pushX == 0 && pushY == 0) continue;
    const double len = std::sqrt(pushX * pushX + pushY * pushY);
    // Pushes from several neighbours can add up to more than one push's cap, so the sum is scaled
    // back: (0.6, 0.8) has length 1 and becomes (0.24, 0.32).
    if (len > 0.4) {
      pushX *= 0.4 / len;
      pushY *= 0.4 / len;
    }
    Swimlet& s = *who[i];
    double nxp = std::fmod(s.x + pushX + W, W);
    double nyp = std::fmod(s.y + pushY + H, H);
    if (nxp < 0) nxp += W;  // an anchor far outside the world still lands inside
    if (nyp < 0) nyp += H;
    // Adding W to a tiny negative remainder can round to W itself, which lies just outside [0, W).
    if (nxp >= W) nxp = 0;
    if (nyp >= H) nyp = 0;
    s.x = nxp;
    s.y = nyp;
    s.positionCells();
  }
}

int livingCount(const Pond& p) {
  int n = 0;
  for (int i = 0; i < p.numRozirozu; ++i)
    if (p.rozirozu[i] && p.rozirozu[i]->isAlive) ++n;
  return n;
}

int livingFamilies(const Pond& p) {
  std::set<int> lineages;
  for (int i = 0; i < p.numRozirozu; ++i)
    if (p.rozirozu[i] && p.rozirozu[i]->isAlive) lineages.insert(p.rozirozu[i]->lineage);
  return static_cast<int>(lineages.size());
}

void clearSlots(Pond& p) {
  // Goes over the whole array, not just the used part, so no slot past the count keeps holding a
  // creature.
  for (auto& s : p.rozirozu) s.reset();
  p.numRozirozu = 0;
}

}  // namespace game
