/*
 * Moves two kinds of short-lived particles: cells pulled toward a mouth and sparks that drift and
 * slow. Effects takes a particle from its pool, the pool's Get resets it, and it joins the end of
 * a live list. Each update ticks that list and hands finished particles back for reuse. Random
 * draws come from the caller's generator in a fixed order, so adding or reordering a draw changes
 * every later result from the same seed.
 */
#include "game/effects/effects.h"

#include <cmath>

namespace game {

namespace {

// One tick of every live particle, keeping the order; finished ones go back to the pool.
template <class P, class Pool>
void keepAlive(std::vector<std::unique_ptr<P>>& live, Pool& pool) {
  // Survivors slide down over the gaps: if B of A, B, C ends, C moves to slot 1 and the resize to
  // 2 drops an emptied slot.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < live.size(); ++i) {
    if (live[i]->Update()) {
      if (kept != i) live[kept] = std::move(live[i]);
      ++kept;
    } else {
      pool.Put(std::move(live[i]));
    }
  }
  live.resize(kept);
}

template <class P, class Pool>
void giveBackAll(std::vector<std::unique_ptr<P>>& live, Pool& pool) {
  for (auto& p : live) pool.Put(std::move(p));
  live.clear();
}

}  // namespace

// --- slurped cell ---

void SlurpedCell::Reset(Rgba c, double x0, double y0, double tx, double ty, double sz, base::Rng& rng) {
  x = x0;
  y = y0;
  const double theta = std::atan2(ty - y0, tx - x0);
  // Separate statements fix the order of the draws; inside one expression the compiler could
  // choose it.
  const double u1 = rng.U();
  const double u2 = rng.U();
  const double heading = theta + 0.5 * (u1 - 0.5);
  const double speed = 2 + 3 * u2;
  velocityX = speed * std::cos(heading);
  velocityY = speed * std::sin(heading);
  targetX = tx;
  targetY = ty;
  size = sz;
  color = c;
  lifetime = 0;
  maxLife = 30 + rng.random(15);
}

bool SlurpedCell::Update() {
  ++lifetime;
  const double dx = targetX - x, dy = targetY - y;
  const double d = std::hypot(dx, dy);
  // Written as a negation because NaN fails every comparison, so a NaN distance ends the cell too.
  // It also keeps the divisions by d below away from zero.
  if (!(d >= 5)) return false;  // at the mouth (or lost to a bad number)
  // The pull grows with age, from 0.32 on the first tick to 1.18 at tick 44.
  const double g = std::min(0.3 + 0.02 * lifetime, 2.0);
  velocityX += g * dx / d;
  velocityY += g * dy / d;
  x += velocityX;
  y += velocityY;
  velocityX *= 0.95;
  velocityY *= 0.95;
  return lifetime < maxLife;
}

int SlurpedCell::alpha() const {
  // Multiplying before dividing keeps the integer steps: with maxLife 30, lifetime 21 gives 9 *
  // 255 / 10 = 229.
  if (lifetime > maxLife - 10) return std::clamp((maxLife - lifetime) * 255 / 10, 0, 255);
  return 255;
}

// --- swarm particle ---

void BoidParticle::Reset(double x0, double y0, base::Rng& rng) {
  x = x0;
  y = y0;
  vx = (rng.U() - 0.5) * 2;
  vy = (rng.U() - 0.5) * 2;
  lifetime = 0;
  maxLife = 15 + rng.random(10);
  size = 2 + 2 * rng.U();
  color = kBoidParticleColor;
}

bool BoidParticle::Update() {
  ++lifetime;
  x += vx;
  y += vy;
  vx *= 0.95;
  vy *= 0.95;
  return lifetime < maxLife;
}

int BoidParticle::alpha() const {
  // A particle not yet reset has maxLife 0, which would divide by zero below.
  if (maxLife <= 0) return 0;
  return std::clamp((maxLife - lifetime) * 255 / maxLife, 0, 255);
}

// --- pools ---

std::unique_ptr<SlurpedCell> SlurpedCellPool::Get(Rgba c, double x, double y, double tx, double ty, double size,
                                                  base::Rng& rng) {
  // A recycled particle still holds its last state, so Reset must set every field that changes.
  auto p = take();
  p->Reset(c, x, y, tx, ty, size, rng);
  return p;
}

std::unique_ptr<BoidParticle> BoidParticlePool::Get(double x, double y, base::Rng& rng) {
  auto p = take();
  p->Reset(x, y, rng);
  return p;
}

// --- the game's effects ---

Effects::Effects() : Effects(kSlurpPoolPrealloc, kSlurpPoolMax, kBoidPoolPrealloc, kBoidPoolMax) {}

Effects::Effects(int slurpPrealloc, int slurpMax, int boidPrealloc, int boidMax)
    : slurpedCellPool(slurpPrealloc, slurpMax), boidParticlePool(boidPrealloc, boidMax) {
  // The limit is checked once per effect, so 199 live cells plus 7 make 206, which still fits
  // without reallocating.
  slurpedCells.reserve(kSlurpLiveLimit + 16);
  boidParticles.reserve(2 * kBoidLiveLimit);
  candidates_.reserve(kGridSlots);
}

int Effects::createSlurpEffect(const Swimlet& victim, double mouthX, double mouthY, base::Rng& rng) {
  const int live = static_cast<int>(slurpedCells.size());
  if (live >= kSlurpLiveLimit) {
    base::debugf("WARNING: Skipping slurp effect, too many active cells (%d)", live);
    return 0;
  }
  const int k = 4 + rng.random(4);
  const double s = victim.rozirozuSize();
  candidates_.clear();
  // Every cell draws its two numbers, even those not picked later.
  for (const Cell& c : victim.cells()) {
    const double u = rng.U();
    const double v = rng.U();
    candidates_.push_back({victim.x + s * (u - 0.5), victim.y + s * (v - 0.5), c.size, c.cellColor});
  }
  int n = static_cast<int>(candidates_.size());
  if (n > k) {
    // A partial shuffle picks k distinct cells: with n = 10, step 3 swaps slot 3 with one of slots
    // 3 to 9.
    for (int j = 0; j < k; ++j) std::swap(candidates_[j], candidates_[j + rng.random(n - j)]);
    n = k;
  }
  for (int i = 0; i < n; ++i) {
    const Candidate& c = candidates_[i];
    slurpedCells.push_back(slurpedCellPool.Get(c.color, c.x, c.y, mouthX, mouthY, c.size, rng));
  }
  return n;
}

bool Effects::addPredatorSlurpParticle(const PredatorSlurpParticle& p, base::Rng& rng) {
  if (static_cast<int>(slurpedCells.size()) >= kSlurpLiveLimit) return false;
  slurpedCells.push_back(slurpedCellPool.Get({p.r, p.g, p.b, p.a}, p.x, p.y, p.toX, p.toY, p.size, rng));
  return true;
}

void Effects::addBoidParticle(double x, double y, base::Rng& rng) {
  // No limit applies here; the next updateBoidParticles trims the excess.
  boidParticles.push_back(boidParticlePool.Get(x, y, rng));
}

void Effects::updateSlurpedCells() { keepAlive(slurpedCells, slurpedCellPool); }

void Effects::updateBoidParticles() {
  keepAlive(boidParticles, boidParticlePool);
  const std::size_t n = boidParticles.size();
  if (n > static_cast<std::size_t>(kBoidLiveLimit)) {
    // New sparks join at the back and keepAlive preserves order, so the front holds the oldest:
    // with 530 live, the first 30 go.
    const std::size_t drop = n - kBoidLiveLimit;
    for (std::size_t i = 0; i < drop; ++i) boidParticlePool.Put(std::move(boidParticles[i]));
    boidParticles.erase(boidParticles.begin(), boidParticles.begin() + static_cast<std::ptrdiff_t>(drop));
  }
}

void Effects::clear() {
  giveBackAll(slurpedCells, slurpedCellPool);
  giveBackAll(boidParticles, boidParticlePool);
}

void Effects::shift(double dx, double dy) {
  for (auto& c : slurpedCells) {
    c->x += dx;
    c->y += dy;
    // The target moves too, or the cell would veer toward the mouth's old place.
    c->targetX += dx;
    c->targetY += dy;
  }
  for (auto& p : boidParticles) {
    p->x += dx;
    p->y += dy;
  }
}

std::array<int, 8> Effects::figures() const {
  const PoolStats s = slurpedCellPool.Stats();
  const PoolStats b = boidParticlePool.Stats();
  return {static_cast<int>(slurpedCells.size()), static_cast<int>(boidParticles.size()), s.idle, s.created,
          s.recycled, b.idle, b.created, b.recycled};
}

}  // namespace game
