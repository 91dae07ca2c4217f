// Islands: shapes, landmasses, the land mask, line of sight, dropping, sinking, the animation
// clocks and the JSON form.
#include "game/islands/islands.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/mathutil.h"
#include "game/algae/algae.h"

namespace game {

namespace {

// Builds islands as outlines of radius factors around a centre and keeps pond.landMask as the
// pixel union of them, sinking ones included. A new island goes from newIsland to addIsland, which
// checks the limits, updates the mask, drowns algae and only then moves creatures and starts the
// splash. stepIslands runs lives down and starts the sinking; animateIslands later erases the sunk
// island and rebuilds the mask. Saved islands enter through islandsFromJson and loadIslands,
// already settled. After shiftWorld the mask is out of date until rebuildIslandMask runs.
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kContainsFactor = 1.4;  // the bound of land for a circle-like outline
constexpr double kMaxShapeFactor = 2.0;  // largest factor a saved shape may hold

// Smallest and largest radius factor of a shape (1 for a circle).
std::pair<double, double> shapeRange(const std::vector<double>& shape) {
  // An empty shape means a circle; minmax_element would give end iterators here, which must not be
  // dereferenced.
  if (shape.empty()) return {1.0, 1.0};
  const auto [lo, hi] = std::minmax_element(shape.begin(), shape.end());
  return {*lo, *hi};
}

// Interpolates linearly between the two samples around theta, the last sample joining up with the
// first. With 32 samples, a theta of pi/2 gives t = 8 and so shape[8]; -pi/2 gives -8, which wraps
// to 24.
double radiusOf(const std::vector<double>& shape, double r, double theta) {
  if (shape.empty()) return r;
  const int n = static_cast<int>(shape.size());
  double t = base::posModF(theta / kTwoPi * n, n);
  if (!std::isfinite(t)) t = 0;
  // Rounding can make t equal n. The index then stays at n - 1 with f = 1, which picks shape[0],
  // the right value at the seam.
  const int i = std::min(static_cast<int>(t), n - 1);
  const double f = t - i;
  return (f * shape[static_cast<std::size_t>((i + 1) % n)] + (1 - f) * shape[static_cast<std::size_t>(i)]) * r;
}

// A double coordinate truncated toward zero, clamped to a range the world loops can use.
int truncCoord(double v) { return base::toIntClamped(v, -(1 << 28), 1 << 28); }

}  // namespace

// The reason is worked out from the current count, not remembered by addIsland, so ask right after
// the refusal, before the list changes. The total is tested first, in the same order as in
// addIsland.
std::string islandLimitReached(const IslandField& field) {
  if (field.count() >= kMaxIslands) return fmt::format("({} in all)", kMaxIslands);
  return fmt::format("({})", kMaxLandmasses);
}

std::string tooManyIslandsText(const IslandField& field) { return "Too many islands " + islandLimitReached(field); }

// --- Island ---

double Island::radiusAt(double theta) const { return radiusOf(Shape, R, theta); }

double Island::reach() const { return std::max(kContainsFactor, shapeRange(Shape).second) * R; }

bool Island::contains(double x, double y) const {
  const double dx = x - X, dy = y - Y;
  const double d = std::sqrt(dx * dx + dy * dy);
  // The negated comparison also turns away a NaN distance, and far points skip the atan2.
  if (!(d <= reach())) return false;
  return d <= radiusAt(std::atan2(dy, dx));
}

// While dropping, a damped cosine grows the island from 0 past full size and back: at drop 12, t
// is 0.5 and the result about 1.10. Sinking is tested first and shrinks linearly, so sinking 30
// gives 0.5 and 60 gives 0, even for an island whose drop had not finished.
double Island::scale() const {
  if (sinking > 0) return std::max(0.0, 1.0 - sinking / static_cast<double>(kSinkFrames));
  if (drop >= kDropFrames) return 1.0;
  const double t = drop / static_cast<double>(kDropFrames);
  return 1.0 - std::cos(2.5 * std::numbers::pi * t) * std::exp(-4 * t);
}

// The order of draws is radius, seed, three amplitude and phase pairs, the sink choice, then the
// life if it sinks. Reordering them gives different islands for the same generator state.
IslandPtr newIsland(base::Rng& g, double x, double y) {
  auto is = std::make_shared<Island>();
  is->X = x;
  is->Y = y;
  const double u = g.U();
  is->R = kMinIslandRadius + (kMaxIslandRadius - kMinIslandRadius) * u;
  // The shift clears the top bit, so a full 64-bit draw still fits a non-negative signed seed.
  is->Seed = static_cast<std::int64_t>(g.next() >> 1);
  double amp[3], phase[3];
  for (int k = 0; k < 3; ++k) {
    amp[k] = 0.08 + 0.1 * g.U();
    phase[k] = kTwoPi * g.U();
  }
  is->Shape.resize(kIslandShapeSamples);
  for (int j = 0; j < kIslandShapeSamples; ++j) {
    double f = 1;
    // Sums waves of 2, 3 and 4 whole periods, so the outline closes without a step at the seam.
    // Amplitudes stay within 0.18 each, which keeps factors between 0.46 and 1.54, inside the
    // range fromJson accepts.
    for (int k = 0; k < 3; ++k) f += amp[k] * std::sin(kTwoPi * (k + 2) * j / kIslandShapeSamples + phase[k]);
    is->Shape[static_cast<std::size_t>(j)] = f;
  }
  if (g.random(2) == 0) {
    is->Sinks = true;
    is->Life = 7200 + g.random(7200);
  } else {
    is->Sinks = false;
    is->Life = 0;
  }
  is->drop = 0;
  is->sinking = 0;
  return is;
}

// Compares the centre distance with the two radii facing each other, b's being taken in the
// opposite direction. Two circles of radius 50 and 40 touch at distance 85 but not at 90. Equal
// centres give d = 0 and count as touching.
bool islandsTouch(const Island& a, const Island& b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double theta = std::atan2(dy, dx);
  return d < a.radiusAt(theta) + b.radiusAt(theta + std::numbers::pi);
}

// --- IslandField: the list ---

std::vector<std::vector<int>> IslandField::landmasses() const {
  // Union-find over every pair of islands. Sinking islands take part too, so one can still hold
  // two standing islands together as a single landmass until it is erased.
  const int n = count();
  std::vector<int> parent(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) parent[static_cast<std::size_t>(i)] = i;
  auto find = [&](int i) {
    while (parent[static_cast<std::size_t>(i)] != i) {
      auto& pi = parent[static_cast<std::size_t>(i)];
      pi = parent[static_cast<std::size_t>(pi)];  // path halving
      i = pi;
    }
    return i;
  };
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (islandsTouch(*islands_[static_cast<std::size_t>(i)], *islands_[static_cast<std::size_t>(j)]))
        parent[static_cast<std::size_t>(find(i))] = find(j);
  std::vector<std::vector<int>> groups;
  std::vector<int> groupOfRoot(static_cast<std::size_t>(n), -1);
  // Walking the indices upward and opening a group when its root is first met gives the documented
  // order of groups, whichever island ended up as root.
  for (int i = 0; i < n; ++i) {
    const int r = find(i);
    int& g = groupOfRoot[static_cast<std::size_t>(r)];
    if (g < 0) {
      g = static_cast<int>(groups.size());
      groups.emplace_back();
    }
    groups[static_cast<std::size_t>(g)].push_back(i);
  }
  return groups;
}

int IslandField::standingLandmasses() const {
  int n = 0;
  for (const auto& group : landmasses())
    if (std::any_of(group.begin(), group.end(), [&](int i) { return islands_[static_cast<std::size_t>(i)]->standing(); }))
      ++n;
  return n;
}

// --- land and sight ---

void IslandField::install(Pond& pond) const {
  // The hook holds plain pointers and reads the list and mask at each call, so it needs no new
  // install after islands change.
  const Pond* p = &pond;
  pond.hooks.sightBlocked = [this, p](double x0, double y0, double x1, double y1) {
    return sightBlocked(*p, x0, y0, x1, y1);
  };
}

namespace {

// atan2 within about 1e-5 radians (a polynomial for atan on [0, 1], then the octants).
inline double roughAtan2(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  const double mx = std::max(ax, ay), mn = std::min(ax, ay);
  if (mx == 0) return 0;
  // z lies in [0, 1], the range of the polynomial; the lines below unfold it to the full circle.
  // For (-1, -1), z = 1 gives about pi/4, then 3pi/4 for the negative x, then -3pi/4 for the
  // negative y.
  const double z = mn / mx, z2 = z * z;
  double a = z * (0.9998660 + z2 * (-0.3302995 + z2 * (0.1801410 + z2 * (-0.0851330 + z2 * 0.0208351))));
  if (ay > ax) a = std::numbers::pi / 2 - a;
  if (x < 0) a = std::numbers::pi - a;
  return y < 0 ? -a : a;
}

// The land test of one island, quick for most pixels and exactly Island::contains for all.
struct LandTest {
  const Island& is;
  double reach = 0, inner = 0, margin = 0;
  std::size_t n = 0;

  explicit LandTest(const Island& island) : is(island), n(island.Shape.size()) {
    const auto [lo, hi] = shapeRange(is.Shape);
    reach = std::max(kContainsFactor, hi) * is.R;
    // Inside the smallest factor every direction is land (a hair of margin for rounding).
    inner = std::max(0.0, lo) * is.R * (1 - 1e-9);
    // How far the radius can move when the angle is off by the rough atan2's error.
    double steep = 0;
    // Finds the largest step between neighbouring samples, the seam included. Times n / 2pi this
    // is the steepest change of the factor per radian, which the margin multiplies by an angle
    // error.
    for (std::size_t i = 0; i < n; ++i) steep = std::max(steep, std::fabs(is.Shape[(i + 1) % n] - is.Shape[i]));
    margin = std::fabs(is.R) * (steep * static_cast<double>(n) / kTwoPi * 4e-5 + 1e-7) + 1e-9;
  }

  // Needs at least one sample and a theta from -pi to pi, as roughAtan2 returns: a single added n
  // replaces the modulo of radiusOf.
  double roughRadius(double theta) const {
    double t = theta / kTwoPi * static_cast<double>(n);
    if (t < 0) t += static_cast<double>(n);
    std::size_t i = static_cast<std::size_t>(t);
    if (i >= n) i = n - 1;
    const double f = t - static_cast<double>(i);
    return (f * is.Shape[(i + 1) % n] + (1 - f) * is.Shape[i]) * is.R;
  }

  bool land(double dx, double dy) const {
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d <= reach)) return false;
    if (d <= inner) return true;
    if (n > 0) {
      // The rough radius decides only when d is clear of it by more than the margin. Pixels in the
      // narrow band between, and the edge of a circle, fall through to the exact test below.
      const double r = roughRadius(roughAtan2(dy, dx));
      if (d <= r - margin) return true;
      if (d > r + margin) return false;
    }
    return d <= is.radiusAt(std::atan2(dy, dx));
  }
};

// Marks the land of one island in a W x H mask.
void stampIsland(std::vector<std::uint8_t>& mask, int W, int H, const Island& is) {
  const LandTest test(is);
  // truncCoord limits each value to 2^28 either way, so the sums below stay near 2^29 and cannot
  // overflow an int.
  const int m = truncCoord(test.reach);
  const int cx = truncCoord(is.X), cy = truncCoord(is.Y);
  const int x0 = std::max(0, cx - m - 1), x1 = std::min(W, cx + m + 1);
  const int y0 = std::max(0, cy - m - 1), y1 = std::min(H, cy + m + 1);
  // The mask must already hold W * H bytes, since rows are addressed by pointer. Pixels are only
  // set, not cleared, so islands can be stamped in any order and overlaps do no harm.
  for (int py = y0; py < y1; ++py) {
    const double dy = py - is.Y;
    std::uint8_t* row = mask.data() + static_cast<std::size_t>(py) * W;
    for (int px = x0; px < x1; ++px)
      if (!row[px] && test.land(px - is.X, dy)) row[px] = 1;
  }
}

}  // namespace

void IslandField::rebuildIslandMask(Pond& pond) const {
  const int W = std::max(pond.worldWidth, 0), H = std::max(pond.worldHeight, 0);
  auto& mask = pond.landMask;
  if (islands_.empty()) {
    // No land: an empty mask, which every reader takes as water everywhere.
    mask.clear();
    return;
  }
  const std::size_t size = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
  // A mask of the right size is refilled in place; only a change of size needs assign.
  if (mask.size() != size) mask.assign(size, 0);
  else std::fill(mask.begin(), mask.end(), std::uint8_t{0});
  for (const auto& isp : islands_) stampIsland(mask, W, H, *isp);
}

bool IslandField::sightBlocked(const Pond& pond, double x0, double y0, double x1, double y1) const {
  if (islands_.empty() || pond.landMask.empty()) return false;
  const double dist = std::hypot(x1 - x0, y1 - y0);
  // Samples lie about 5 pixels apart: a distance of 50 gives n = 10 and points at 5, 10, up to 45.
  // Below 10 pixels n is at most 1, the loop does not run and sight is free.
  const int n = base::toIntClamped(dist / 5, 0, 1 << 20);
  const int W = pond.worldWidth, H = pond.worldHeight;
  for (int i = 1; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    const auto px = base::toIntChecked(x0 + t * (x1 - x0));
    const auto py = base::toIntChecked(y0 + t * (y1 - y0));
    // Samples outside the world have no mask entry and count as open water.
    if (!px || !py || *px < 0 || *py < 0 || *px >= W || *py >= H) continue;
    if (isLand(pond, *px, *py)) return true;
  }
  return false;
}

bool IslandField::islandAtIndex(const Pond& pond, std::int64_t idx) {
  if (idx < 0 || static_cast<std::uint64_t>(idx) >= pond.landMask.size()) return false;
  return pond.landMask[static_cast<std::size_t>(idx)] != 0;
}

// --- dropping and sinking ---

bool IslandField::dropIsland(Pond& pond, std::span<const PredatorPtr> predators, double x, double y, base::Rng& g) {
  // The island is drawn before any limit is checked, so a refused drop still advances g.
  return addIsland(pond, predators, newIsland(g, x, y));
}

bool IslandField::addIsland(Pond& pond, std::span<const PredatorPtr> predators, IslandPtr island) {
  if (!island || count() >= kMaxIslands) return false;
  // Only standing neighbours count. With 12 standing landmasses, a drop touching one of them is
  // accepted, while a drop touching just a sinking island would be a 13th and is refused.
  const bool joinsStanding = std::any_of(islands_.begin(), islands_.end(), [&](const IslandPtr& o) {
    return o->standing() && islandsTouch(*island, *o);
  });
  if (!joinsStanding && standingLandmasses() >= kMaxLandmasses) return false;
  islands_.push_back(island);
  // The mask is the union of all islands: a current mask only needs the new one added.
  const std::size_t size = static_cast<std::size_t>(std::max(pond.worldWidth, 0)) *
                           static_cast<std::size_t>(std::max(pond.worldHeight, 0));
  // The first island finds no mask to add to and takes the full rebuild.
  if (islands_.size() > 1 && pond.landMask.size() == size) stampIsland(pond.landMask, pond.worldWidth, pond.worldHeight, *island);
  else rebuildIslandMask(pond);
  // Algae on land drowns.
  if (pond.landMask.size() == pond.worldMap.size()) {
    // Both arrays are indexed by the same pixel number, hence the size check before this loop.
    const std::size_t n = pond.landMask.size();
    for (std::size_t i = 0; i < n; ++i)
      if (pond.landMask[i] && pond.worldMap.at(i) != 0) pond.worldMap.set(i, 0);
  }
  // The ring comes after the drowning pass, which would wipe any ring pixel lying on land. Pushing
  // ashore needs the finished mask, because the land test reads it.
  placeFringe(pond, *island);
  pushEverythingAshore(pond, predators);
  kerplop(*island);
  return true;
}

void IslandField::kerplop(Island& island) {
  // Restarts the drop animation even for an island handed to addIsland as settled.
  island.drop = 0;
  ripples_.push_back(Ripple{island.X, island.Y, island.R, island.Shape, 0, false});
  // A generator of its own, seeded from the island, makes the splash repeatable and leaves the
  // shared random sequence untouched.
  base::Rng g(island.seedPlus(0));
  for (int i = 0; i < 18; ++i) {
    const double theta = kTwoPi * g.U();
    const double speed = 1.5 + 2.5 * g.U();
    const int l = g.random(20);
    Droplet d;
    // Droplets start at 0.7 R and fly straight outward at 1.5 to 4 pixels per tick, with lives of
    // 20 to 39. Every third one is mud, 6 of the 18.
    d.x = island.X + std::cos(theta) * 0.7 * island.R;
    d.y = island.Y + std::sin(theta) * 0.7 * island.R;
    d.vx = std::cos(theta) * speed;
    d.vy = std::sin(theta) * speed;
    d.life = 20 + l;
    d.mud = i % 3 == 0;
    droplets_.push_back(d);
  }
}

void IslandField::startSinking(Island& island) {
  // From here standing() is false, which is how callers avoid starting the same island twice. Its
  // land stays in the mask until animateIslands erases it.
  island.sinking = 1;
  ripples_.push_back(Ripple{island.X, island.Y, island.R, island.Shape, 0, true});
}

void IslandField::noteSink(const Island& island) const {
  // Calling an empty std::function throws, hence the test.
  if (events.islandSink) events.islandSink(island.X, island.Y, island.R + 150);
}

bool IslandField::removeIslandAt(double x, double y) {
  int hit = -1;
  for (int i = 0; i < count(); ++i)
    if (islands_[static_cast<std::size_t>(i)]->contains(x, y)) {
      hit = i;
      break;
    }
  // The first island in list order that contains the point decides. If it is already sinking the
  // call fails.
  if (hit < 0 || !islands_[static_cast<std::size_t>(hit)]->standing()) return false;
  for (const auto& group : landmasses()) {
    if (std::find(group.begin(), group.end(), hit) == group.end()) continue;
    for (int i : group) {
      Island& is = *islands_[static_cast<std::size_t>(i)];
      // Members already sinking keep their own clock; restarting it would make them jump back to
      // nearly full size.
      if (is.standing()) startSinking(is);
    }
    break;
  }
  // One event for the whole landmass, placed at the island that was hit.
  noteSink(*islands_[static_cast<std::size_t>(hit)]);
  return true;
}

void IslandField::stepIslands() {
  // Copy: a narration hook must not be able to change the list under this loop.
  const std::vector<IslandPtr> list = islands_;
  for (const auto& isp : list) {
    Island& is = *isp;
    // Life does not run during the drop animation. When it runs out only this island sinks, not
    // the landmass around it.
    if (!is.Sinks || !is.standing() || !is.settled()) continue;
    // Decrementing the smallest int would be undefined behaviour.
    if (is.Life > std::numeric_limits<int>::min()) --is.Life;
    if (is.Life <= 0) {
      startSinking(is);
      noteSink(is);
    }
  }
}

void IslandField::animateIslands(Pond& pond) {
  for (const auto& isp : islands_) {
    Island& is = *isp;
    if (is.drop < kDropFrames) {
      ++is.drop;
      // The equality holds on a single tick, when drop goes from 23 to 24, so the patches are
      // started once. Loaded islands begin at 24 and skip this; loadIslands grows their shores
      // itself.
      if (is.drop == kDropFrames) sproutShore(pond, is);
    }
    if (is.sinking > 0) ++is.sinking;
  }
  // sinking starts at 1 and must pass 60, so an island goes after 60 ticks. The mask needs a full
  // rebuild then, since pixels it shared with a neighbour must remain land.
  const std::size_t removed =
      std::erase_if(islands_, [](const IslandPtr& is) { return is->sinking > kSinkFrames; });
  if (removed > 0) rebuildIslandMask(pond);

  for (auto& r : ripples_) ++r.age;
  std::erase_if(ripples_, [](const Ripple& r) { return r.age >= r.frames(); });

  // Removal comes before the move, so a droplet with life 20 moves 19 times. The 0.92 drag keeps
  // even the fastest, at 4 pixels per tick, within 50 pixels of its start.
  std::erase_if(droplets_, [](const Droplet& d) { return d.life < 2; });
  for (auto& d : droplets_) {
    d.x += d.vx;
    d.y += d.vy;
    d.vx *= 0.92;
    d.vy *= 0.92;
    --d.life;
  }
}

void IslandField::clearIslands(Pond& pond) {
  islands_.clear();
  ripples_.clear();
  droplets_.clear();
  // Must follow the clearing of the list, which the rebuild reads; with no islands it empties the
  // mask.
  rebuildIslandMask(pond);
}

// Tests the square of side 2 * reach() around the centre, so an island near a corner may be kept
// although its outline misses the world. With reach 70 and W = 800, a centre at x = 870 is outside
// and 869 is not.
bool islandOutsideWorld(const Island& is, int W, int H) {
  const double m = is.reach();
  return is.X + m < 0 || is.Y + m < 0 || is.X - m >= W || is.Y - m >= H;
}

base::Status checkIslandCount(std::size_t n) {
  if (n > static_cast<std::size_t>(kMaxIslands))
    return base::makeError(fmt::format("islands: too many islands ({}, at most {})", n, kMaxIslands));
  return {};
}

base::Status IslandField::loadIslands(Pond& pond, std::vector<Island> loaded) {
  // Counts before the filter, so 65 islands are refused even if some lie outside. Nothing below
  // can fail, so a refusal leaves the field as it was.
  if (auto st = checkIslandCount(loaded.size()); !st) return st;
  std::erase_if(loaded, [&](const Island& is) { return islandOutsideWorld(is, pond.worldWidth, pond.worldHeight); });
  islands_.clear();
  for (auto& is : loaded) {
    is.drop = kDropFrames;
    is.sinking = 0;
    // Shore points are dropped so that they are made again from the seed.
    is.fringePts.clear();
    islands_.push_back(std::make_shared<Island>(std::move(is)));
  }
  ripples_.clear();
  droplets_.clear();
  rebuildIslandMask(pond);
  if (pond.landMask.size() == pond.worldMap.size()) {
    const std::size_t n = pond.landMask.size();
    for (std::size_t i = 0; i < n; ++i)
      if (pond.landMask[i] && pond.worldMap.at(i) != 0) pond.worldMap.set(i, 0);
  }
  // A second loop, so that the mask holds every island before the first shore is painted. Unlike
  // addIsland, loading moves no creatures and starts no splash.
  for (const auto& isp : islands_) {
    placeFringe(pond, *isp);
    growShoreNow(pond, *isp);
  }
  return {};
}

void IslandField::shiftWorld(double dx, double dy, int W, int H) {
  for (auto& isp : islands_) {
    isp->X += dx;
    isp->Y += dy;
    // The cached points are world positions and would stay behind when the island moves.
    isp->fringePts.clear();
  }
  std::erase_if(islands_, [W, H](const IslandPtr& is) { return islandOutsideWorld(*is, W, H); });
  for (auto& r : ripples_) {
    r.x += dx;
    r.y += dy;
  }
  for (auto& d : droplets_) {
    d.x += dx;
    d.y += dy;
  }
}

// --- JSON ---

base::OrderedJson toJson(const Island& is) {
  base::OrderedJson j;
  j["x"] = is.X;
  j["y"] = is.Y;
  j["r"] = is.R;
  // A circle is written as an empty list, which fromJson reads back as a circle.
  j["shape"] = base::OrderedJson::array();
  for (double f : is.Shape) j["shape"].push_back(f);
  j["sinks"] = is.Sinks;
  j["life"] = is.Life;
  j["seed"] = is.Seed;
  return j;
}

base::OrderedJson IslandField::toJson() const {
  base::OrderedJson list = base::OrderedJson::array();
  // The qualifier is needed because the member toJson hides the free function of that name.
  for (const auto& is : islands_) list.push_back(game::toJson(*is));
  return list;
}

base::Status fromJson(Island& out, const base::Json& j) {
  // Everything is read into a local island and moved to out at the very end, which keeps out
  // unchanged on failure.
  Island is;
  base::ObjectReader rd(j, "island");
  rd.require("x").require("y").require("r");
  rd.doubleField("x", is.X, -kMaxIslandCoord, kMaxIslandCoord).doubleField("y", is.Y, -kMaxIslandCoord, kMaxIslandCoord);
  rd.doubleField("r", is.R, kMinIslandRadius, kMaxIslandRadius);
  rd.boolField("sinks", is.Sinks).intField("life", is.Life, 0, kMaxIslandLife).int64Field("seed", is.Seed);
  if (!rd.ok()) return rd.status();
  if (const base::Json* shape = rd.child("shape")) {
    if (!shape->is_array()) return base::makeError("island: \"shape\" must be a list of numbers");
    if (!shape->empty() && shape->size() != static_cast<std::size_t>(kIslandShapeSamples))
      return base::makeError(
          fmt::format("island: \"shape\" must hold {} factors or none, found {}", kIslandShapeSamples, shape->size()));
    for (const auto& v : *shape) {
      auto f = base::readDouble(v, "shape");
      if (!f) return base::makeError("island: " + f.error().message);
      // Written as a negation so that NaN fails too. The upper bound of 2 with a radius of at most
      // 100 limits reach() to 200 pixels.
      if (!(*f > 0 && *f <= kMaxShapeFactor))
        return base::makeError(fmt::format("island: \"shape\" factors must be above 0 and at most {}, found {}", kMaxShapeFactor, *f));
      is.Shape.push_back(*f);
    }
  }
  out = std::move(is);
  return {};
}

base::Result<std::vector<Island>> islandsFromJson(const base::Json& list, int W, int H) {
  if (!list.is_array()) return base::makeError("islands: expected a list");
  // Checked before memory is reserved or any entry is read.
  if (auto st = checkIslandCount(list.size()); !st) return st.error();
  std::vector<Island> out;
  out.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    Island is;
    // One bad entry fails the whole list, even if it lies outside the world, and the message names
    // its index. Only well-formed islands outside the world are dropped quietly.
    if (auto st = fromJson(is, list[i]); !st.ok())
      return base::makeError(fmt::format("islands[{}]: {}", i, st.message()));
    if (!islandOutsideWorld(is, W, H)) out.push_back(std::move(is));
  }
  return out;
}

}  // namespace game
