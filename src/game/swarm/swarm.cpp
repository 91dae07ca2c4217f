/*
 * Drives the flocking of creatures that carry the trait: they start swarming near a predator, from
 * a swarming neighbour or on request, then steer by flight, separation, alignment and cohesion
 * until they settle. updateSwarms is the step for the whole pond; at intervals it first starts new
 * swarmers, then moves each one that swarms. The state lives in the creature as an active flag, a
 * velocity and two counters. Creatures are moved one after another in slot order, so later ones
 * already see the new velocities of earlier ones.
 */
#include "game/swarm/swarm.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <fmt/printf.h>

#include "base/angles.h"
#include "base/mathutil.h"

namespace game {

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// (std::hypot is several times slower and its extra range is not needed here.)
double length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
double length2(Vec2 v) { return v.x * v.x + v.y * v.y; }

// Shortens v to length 1 when it is longer.
Vec2 atMostOne(Vec2 v) {
  const double l = length(v);
  if (l > 1) return {v.x / l, v.y / l};
  return v;
}

// Empty slots fail both of these tests, so loops that use them need no null check of their own.
bool calmCarrier(const SwimletPtr& s) { return s && s->isAlive && s->hasBoiding && !s->boidActive; }
bool swarming(const SwimletPtr& s) { return s && s->isAlive && s->boidActive; }

// Offset from (fromX, fromY) to (toX, toY), across the edges when shorter.
Vec2 offset(double fromX, double fromY, double toX, double toY, int W, int H) {
  return {wrapOffset(toX - fromX, W), wrapOffset(toY - fromY, H)};
}

// The clamp keeps the view within the slot array whatever the stored count says.
std::span<const SwimletPtr> usedSlots(const Pond& pond) {
  const int n = std::clamp(pond.numRozirozu, 0, kSwimletSlots);
  return {pond.rozirozu.data(), static_cast<std::size_t>(n)};
}

// The flight vector and whether the creature has to flee at all (0 < r < 150).
std::pair<Vec2, bool> flight(const Swimlet& s, const Predator* threat, int W, int H) {
  if (threat == nullptr) return {{}, false};
  const Vec2 a = offset(threat->x, threat->y, s.cx, s.cy, W, H);
  const double r = length(a);
  // At distance 0 there is no direction to flee in. Written as a negation, the test also turns
  // away a distance that is not a number.
  if (!(r > 0 && r < kFleeRadius)) return {{}, false};
  // Divides by r to get the direction and scales it by closeness: 75 from the predator with a
  // radius of 150 gives a vector of length 0.5, and the length nears 1 close by.
  const double k = (1 - r / kFleeRadius) / r;
  return {{a.x * k, a.y * k}, true};
}

}  // namespace

// In a world 100 wide an offset of 70 becomes -30, the shorter way across the edge. It corrects by
// one world size at most, so both positions should lie within the world.
double wrapOffset(double d, int size) {
  const double half = size / 2.0;
  if (d > half) return d - size;
  if (d < -half) return d + size;
  return d;
}

// --- one creature ---

void activateBoidBehavior(Swimlet& s, double dx, double dy, base::Rng& rng) {
  if (!s.isAlive || !s.hasBoiding) return;
  s.boidActive = true;
  s.boidTimer = 0;
  s.boidLonely = 0;
  // No direction given means a random one.
  if (dx == 0 && dy == 0) {
    const double a = 2 * std::numbers::pi * rng.U();
    dx = std::cos(a);
    dy = std::sin(a);
  }
  const double l = length({dx, dy});
  // A direction that is not finite would spread into the position, so it becomes a standstill
  // instead.
  if (l > 0 && std::isfinite(l)) {
    dx /= l;
    dy /= l;
  } else {
    dx = dy = 0;
  }
  // Only the direction of (dx, dy) counts; the starting speed is the same whatever its length.
  s.boidVX = dx * kSwarmMinSpeed;
  s.boidVY = dy * kSwarmMinSpeed;
}

void deactivateBoidBehavior(Swimlet& s) {
  s.boidActive = false;
  s.boidTimer = 0;
  s.boidLonely = 0;
  s.boidVX = 0;
  s.boidVY = 0;
}

Vec2 applyFlee(const Swimlet& s, const Predator* threat, int worldWidth, int worldHeight) {
  return flight(s, threat, worldWidth, worldHeight).first;
}

Vec2 applySeparation(std::span<const Flockmate> mates) {
  Vec2 v;
  for (const Flockmate& m : mates) {
    if (!(m.d > 0 && m.d < kSeparationRadius)) continue;
    // The offsets point towards the mate, so subtracting them pushes away, harder the closer it
    // is. Mates at distance 0 were skipped above, which also keeps this division defined.
    const double k = (1 - m.d / kSeparationRadius) / m.d;
    v.x -= m.dx * k;
    v.y -= m.dy * k;
  }
  return atMostOne(v);
}

Vec2 applyAlignment(const Swimlet& s, std::span<const Flockmate> mates) {
  if (mates.empty()) return {};
  double vx = 0, vy = 0;
  for (const Flockmate& m : mates) {
    vx += m.b->boidVX;
    vy += m.b->boidVY;
  }
  const double n = static_cast<double>(mates.size());
  // Steers by the difference from the flock's mean velocity: a mean of 4 against an own 1 along x
  // gives (4 - 1) / 3 = 1, the most it can be.
  return atMostOne({(vx / n - s.boidVX) / 3, (vy / n - s.boidVY) / 3});
}

Vec2 applyCohesion(std::span<const Flockmate> mates) {
  if (mates.empty()) return {};
  double x = 0, y = 0;
  for (const Flockmate& m : mates) {
    x += m.dx;
    y += m.dy;
  }
  const double n = static_cast<double>(mates.size());
  // The mean offset as a share of the flock radius. Working with offsets instead of positions
  // keeps the centre right for a flock that lies across a world edge.
  return atMostOne({x / n / kFlockRadius, y / n / kFlockRadius});
}

// Stops at kMaxFlockmates in slot order, so in a crowd these are the first found, not the nearest.
// The entries hold plain pointers into the slots and are good only while those creatures live.
void findFlockmates(const Swimlet& s, std::span<const SwimletPtr> slots, int worldWidth, int worldHeight,
                    std::vector<Flockmate>& out) {
  out.clear();
  for (const SwimletPtr& o : slots) {
    if (!swarming(o) || o.get() == &s) continue;
    const Vec2 d = offset(s.cx, s.cy, o->cx, o->cy, worldWidth, worldHeight);
    const double len2 = length2(d);
    if (!(len2 < kFlockRadius * kFlockRadius)) continue;
    out.push_back({o.get(), d.x, d.y, std::sqrt(len2)});
    if (static_cast<int>(out.size()) >= kMaxFlockmates) break;
  }
}

bool applyBoidBehavior(Swimlet& s, std::span<const SwimletPtr> slots, int worldWidth, int worldHeight,
                       const Predator* threat) {
  std::vector<Flockmate> scratch;
  return applyBoidBehavior(s, slots, worldWidth, worldHeight, threat, scratch);
}

// Answers whether the creature is fleeing or has flockmates and is still swarming. `mates` is
// scratch space that is overwritten, so a caller can reuse it to save allocations.
bool applyBoidBehavior(Swimlet& s, std::span<const SwimletPtr> slots, int worldWidth, int worldHeight,
                       const Predator* threat, std::vector<Flockmate>& mates) {
  if (!s.boidActive || !s.hasBoiding || !s.isAlive) return false;
  findFlockmates(s, slots, worldWidth, worldHeight, mates);

  Vec2 steer;
  const auto [flee, fleeing] = flight(s, threat, worldWidth, worldHeight);
  if (fleeing) {
    steer.x += 2.5 * flee.x;
    steer.y += 2.5 * flee.y;
  }
  const bool flocking = !mates.empty();
  if (flocking) {
    const Vec2 sep = applySeparation(mates);
    const Vec2 ali = applyAlignment(s, mates);
    const Vec2 coh = applyCohesion(mates);
    steer.x += 1.5 * s.separation * sep.x + s.alignment * ali.x + s.cohesion * coh.x;
    steer.y += 1.5 * s.separation * sep.y + s.alignment * ali.y + s.cohesion * coh.y;
  }

  // A threat restarts the count of steps since the last flight. The lonely count runs only while
  // there is neither threat nor flockmate, so a flock together still settles once the first count
  // is full.
  s.boidTimer = fleeing ? 0 : s.boidTimer + 1;
  s.boidLonely = (fleeing || flocking) ? 0 : s.boidLonely + 1;
  // Checked before the velocity changes, so a creature that settles does not move in this step.
  if (s.boidTimer >= kSettleAfterFlight || s.boidLonely >= kSettleWhenLonely) {
    deactivateBoidBehavior(s);
    return false;
  }

  // Only a fifth of the steering goes into the velocity per step, so turns are gradual.
  s.boidVX += 0.2 * steer.x;
  s.boidVY += 0.2 * steer.y;
  const double speed = length({s.boidVX, s.boidVY});
  if (speed > kSwarmMaxSpeed) {
    s.boidVX *= kSwarmMaxSpeed / speed;
    // Scaling both parts by the same factor keeps the heading. A velocity of exactly zero has no
    // heading and stays zero.
    s.boidVY *= kSwarmMaxSpeed / speed;
  } else if (speed > 0 && speed < kSwarmMinSpeed) {
    s.boidVX *= kSwarmMinSpeed / speed;
    s.boidVY *= kSwarmMinSpeed / speed;
  }

  alignLegsToHeading(s);

  // Wrapped into [0, W) x [0, H) by a non-negative modulo, so that an anchor far outside the
  // world (read from a file) lands inside too.
  if (worldWidth > 0) s.x = base::posModF(s.x + s.boidVX, worldWidth);
  if (worldHeight > 0) s.y = base::posModF(s.y + s.boidVY, worldHeight);
  // Comes after both parts of the anchor are final, so the cells are placed from the wrapped
  // position.
  s.positionCells();
  return fleeing || flocking;
}

void alignLegsToHeading(Swimlet& s) {
  // Without this, atan2 of two zeros would give 0 and turn the legs of a resting creature towards
  // that heading.
  if (s.boidVX == 0 && s.boidVY == 0) return;
  const double h = std::atan2(s.boidVY, s.boidVX) * kRadToDeg;
  for (Cell& c : s.cells())
    if (c.cellType == kLeg) c.legAngle = base::turnToward(c.legAngle, h, 30);
}

// --- the pond ---

void updateSwarms(Pond& pond, const PredatorRoster& roster, const SwarmEvents& events, base::Rng& rng) {
  const auto slots = usedSlots(pond);
  const int W = pond.worldWidth, H = pond.worldHeight;
  auto note = [&](const char* trigger, const SwimletPtr& s, ChatterVars vars) {
    if (events.note) events.note(trigger, s, vars);
  };

  // Starting new swarms is limited to every kSwarmCheckEvery steps; the movement further down runs
  // each step.
  if (pond.simSteps % kSwarmCheckEvery == 0) {
    int active = 0;
    for (const SwimletPtr& s : slots)
      if (swarming(s)) ++active;

    // Panic starts near a predator.
    if (!roster.predators().empty()) {
      for (const SwimletPtr& s : slots) {
        // The limit counts those already swarming too, since `active` began with them.
        if (active >= kMaxAutoSwarming) break;
        if (!calmCarrier(s)) continue;
        const auto [p, dist] = roster.nearestThreat(s->cx, s->cy);
        if (!p || !(dist < kPanicRadius)) continue;
        activateBoidBehavior(*s, s->cx - p->x, s->cy - p->y, rng);
        note("panic_start", s, {{"predator", p->colorName()}});
        ++active;
      }
    }

    // Panic spreads from young panics to calm neighbours.
    int spread = 0;
    for (const SwimletPtr& a : slots) {
      if (spread >= kMaxSpreadsPerCheck || active >= kMaxAutoSwarming) break;
      if (!swarming(a) || a->boidTimer >= kSpreadMaxAge) continue;
      for (const SwimletPtr& b : slots) {
        if (spread >= kMaxSpreadsPerCheck || active >= kMaxAutoSwarming) break;
        if (b == a || !calmCarrier(b)) continue;
        const Vec2 d = offset(a->cx, a->cy, b->cx, b->cy, W, H);
        if (!(length2(d) < kSpreadRadius * kSpreadRadius)) continue;
        // The neighbour starts out along the heading of the one that alarmed it.
        activateBoidBehavior(*b, a->boidVX, a->boidVY, rng);
        // Set after the activation, which resets the timer to 0. Each hand-over adds 5 to the age,
        // so 10 passes on as 15 and then 20, and a chain dies out at kSpreadMaxAge.
        b->boidTimer = a->boidTimer + 5;
        note("panic_spread", b, {});
        ++active;
        ++spread;
      }
    }
  }

  // Kept between calls so that the list does not allocate anew for each creature.
  thread_local std::vector<Flockmate> mates;
  for (const SwimletPtr& s : slots) {
    if (!swarming(s)) continue;
    const auto threat = roster.nearestThreat(s->cx, s->cy).first;
    const bool engaged = applyBoidBehavior(*s, slots, W, H, threat.get(), mates);
    // Only swarming creatures get this far, so an inactive one has settled in this very step.
    if (!s->boidActive) note("swarm_settle", s, {});
    // The random number is drawn only for engaged creatures. Reordering these tests would change
    // the sequence that later draws from rng get.
    if (engaged && rng.U() < kSwarmParticleChance && events.addParticle) events.addParticle(s->cx, s->cy);
  }
}

void ensureSwarmFounders(std::span<const SwimletPtr> slots, base::Rng& rng) {
  // A third of the slots, rounded up: 10 slots need (10 + 2) / 3 = 4. Empty slots count towards
  // the size, and creatures that already have the trait lower the need.
  int need = static_cast<int>((slots.size() + 2) / 3);
  std::vector<Swimlet*> candidates;
  for (const SwimletPtr& s : slots) {
    if (!s) continue;
    if (s->hasBoiding) --need;
    else candidates.push_back(s.get());
  }
  if (need <= 0) return;
  // A Fisher-Yates shuffle, so that the first n candidates are a random choice and not the lowest
  // slots.
  for (int i = static_cast<int>(candidates.size()) - 1; i > 0; --i) std::swap(candidates[i], candidates[rng.random(i + 1)]);
  const int n = std::min(need, static_cast<int>(candidates.size()));
  for (int i = 0; i < n; ++i) candidates[i]->hasBoiding = true;
}

void ensureSwarmFounders(Pond& pond, int first, int count, base::Rng& rng) {
  // Both ends are clamped to the slot array, and a negative count gives an empty range.
  const int lo = std::clamp(first, 0, kSwimletSlots);
  const int hi = std::clamp(first + std::max(count, 0), lo, kSwimletSlots);
  ensureSwarmFounders(std::span<const SwimletPtr>(pond.rozirozu.data() + lo, static_cast<std::size_t>(hi - lo)), rng);
}

// The limit here covers the creatures started by this call. With a predator at any distance they
// set off away from it, otherwise each in a random direction.
int triggerSwarm(Pond& pond, const PredatorRoster& roster, base::Rng& rng) {
  int started = 0;
  for (const SwimletPtr& s : usedSlots(pond)) {
    if (started >= kMaxAutoSwarming) break;
    if (!calmCarrier(s)) continue;
    const auto p = roster.nearestThreat(s->cx, s->cy).first;
    if (p) activateBoidBehavior(*s, s->cx - p->x, s->cy - p->y, rng);
    else activateBoidBehavior(*s, 0, 0, rng);
    ++started;
  }
  return started;
}

// Expects the count from triggerSwarm. When that is 0, the pond is tallied to say which reason
// applies: the limit, no calm carrier left, or no carrier at all.
std::string swarmResult(const Pond& pond, int started) {
  if (started > 0) return fmt::sprintf("Swarm! %d swimlets", started);
  int living = 0, carriers = 0, active = 0;
  for (const SwimletPtr& s : usedSlots(pond)) {
    if (!s || !s->isAlive) continue;
    ++living;
    if (s->hasBoiding) ++carriers;
    if (s->boidActive) ++active;
  }
  if (carriers > 0) {
    if (active >= kMaxAutoSwarming) return "No swarm: 60 swimlets are already swarming (the max)";
    return fmt::sprintf("No swarm: all %d swarmers are already swarming", carriers);
  }
  return fmt::sprintf("No swarm: none of the %d swimlets has the swarm trait", living);
}

// Counts every swarming creature within its own radius, kSwarmMateRadius, without the
// kMaxFlockmates limit used for steering. A calm creature has none.
int swarmMates(const Pond& pond, const Swimlet& s) {
  if (!s.boidActive) return 0;
  int m = 0;
  for (const SwimletPtr& o : usedSlots(pond)) {
    if (!swarming(o) || o.get() == &s) continue;
    const Vec2 d = offset(s.cx, s.cy, o->cx, o->cy, pond.worldWidth, pond.worldHeight);
    if (length2(d) < kSwarmMateRadius * kSwarmMateRadius) ++m;
  }
  return m;
}

}  // namespace game
