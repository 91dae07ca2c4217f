#pragma once
// Short-lived particle effects: the slurp (a few of an eaten creature's cells flying into the
// predator's mouth and fading) and the pale-blue sparks swarming creatures shed. Both kinds are
// recycled through fixed-capacity pools, so steady play allocates nothing, and both live lists
// are bounded.
//
// A tick here is one update tick of the game loop; the game runs the updates only in ticks in
// which at least one simulation step ran. Drawing is in effects_draw.cpp.
#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/random.h"
#include "game/creatures/swimlet.h"
#include "game/predators/roster.h"

namespace platform {
class Canvas;
struct Color;
}  // namespace platform

namespace game {

inline constexpr int kSlurpPoolPrealloc = 100;
inline constexpr int kSlurpPoolMax = 500;
inline constexpr int kSlurpPoolWarnEvery = 500;
inline constexpr int kBoidPoolPrealloc = 200;
inline constexpr int kBoidPoolMax = 1000;
inline constexpr int kBoidPoolWarnEvery = 1000;
// Live slurped cells at which no new slurp starts (one effect may pass it by up to 6).
inline constexpr int kSlurpLiveLimit = 200;
// Live swarm particles kept after a tick (the newest).
inline constexpr int kBoidLiveLimit = 500;
inline constexpr Rgba kBoidParticleColor{100, 200, 255, 255};

// One cell of a slurp, flying toward the mouth that ate it.
struct SlurpedCell {
  double x = 0, y = 0;
  double velocityX = 0, velocityY = 0;  // pixels per tick
  double targetX = 0, targetY = 0;      // the mouth
  double size = 0;                      // diameter
  Rgba color;
  int lifetime = 0;
  int maxLife = 0;  // 30 to 44

  // Starts at (x, y) heading roughly toward the target (up to a quarter radian off) at 2 to 5
  // pixels per tick. Draws, in order: two uniforms (heading, speed), then the life.
  void Reset(Rgba c, double x0, double y0, double tx, double ty, double sz, base::Rng& rng);
  // One tick; false when it reached the mouth (within 5 pixels) or its life ended.
  bool Update();
  // Alpha: 255, fading over the last 10 ticks of life.
  int alpha() const;
  // The colour handed to the canvas: full RGB over the alpha, premultiplied (it glows as it
  // fades; drawn with Blend::Premultiplied).
  platform::Color drawColor() const;
  void Draw(platform::Canvas& screen) const;
};

// One spark of a swarm.
struct BoidParticle {
  double x = 0, y = 0;
  double vx = 0, vy = 0;
  int lifetime = 0;
  int maxLife = 0;  // 15 to 24
  double size = 0;  // side of the square, 2 to 4
  Rgba color = kBoidParticleColor;

  // Draws, in order: vx, vy, the life, the size.
  void Reset(double x0, double y0, base::Rng& rng);
  bool Update();
  // Alpha fading from 255 over the whole life.
  int alpha() const;
  // Full RGB over the alpha, premultiplied, as for the slurped cells.
  platform::Color drawColor() const;
  void Draw(platform::Canvas& screen) const;
};

struct PoolStats {
  int idle = 0;
  int created = 0;
  int recycled = 0;
};

// Idle particles kept for reuse, last in first out. `created` counts every particle ever made,
// the pre-allocated ones included; a warning is logged whenever it reaches a multiple of
// `warnEvery`, which reveals a pool that keeps running dry.
template <class P>
class ParticlePool {
 public:
  // Keeps the particle as idle when fewer than maxSize are idle; otherwise it is dropped.
  void Put(std::unique_ptr<P> p) {
    if (!p) return;
    if (static_cast<int>(pool_.size()) < maxSize_) pool_.push_back(std::move(p));
  }
  PoolStats Stats() const { return {static_cast<int>(pool_.size()), created_, recycled_}; }
  int maxSize() const { return maxSize_; }

 protected:
  ParticlePool(const char* name, const char* noun, int prealloc, int maxSize, int warnEvery)
      : name_(name), noun_(noun), maxSize_(std::max(maxSize, 0)), warnEvery_(std::max(warnEvery, 1)) {
    prealloc = std::max(prealloc, 0);
    pool_.reserve(static_cast<std::size_t>(std::max(prealloc, maxSize_)));
    for (int i = 0; i < prealloc; ++i) pool_.push_back(std::make_unique<P>());
    created_ = prealloc;
    base::logf("%s initialized: %d pre-allocated, %d max", name_, prealloc, maxSize_);
  }
  // An idle particle, or a new one; not yet reset.
  std::unique_ptr<P> take() {
    if (!pool_.empty()) {
      auto p = std::move(pool_.back());
      pool_.pop_back();
      ++recycled_;
      return p;
    }
    ++created_;
    if (created_ % warnEvery_ == 0)
      base::logf("WARNING: %s created %d %s total (recycled %d)", name_, created_, noun_, recycled_);
    return std::make_unique<P>();
  }

 private:
  const char* name_;
  const char* noun_;
  int maxSize_;
  int warnEvery_;
  std::vector<std::unique_ptr<P>> pool_;
  int created_ = 0;
  int recycled_ = 0;
};

class SlurpedCellPool : public ParticlePool<SlurpedCell> {
 public:
  SlurpedCellPool(int prealloc = kSlurpPoolPrealloc, int maxSize = kSlurpPoolMax)
      : ParticlePool("SlurpedCellPool", "cells", prealloc, maxSize, kSlurpPoolWarnEvery) {}
  std::unique_ptr<SlurpedCell> Get(Rgba c, double x, double y, double tx, double ty, double size,
                                   base::Rng& rng = base::sharedRng());
};

class BoidParticlePool : public ParticlePool<BoidParticle> {
 public:
  BoidParticlePool(int prealloc = kBoidPoolPrealloc, int maxSize = kBoidPoolMax)
      : ParticlePool("BoidParticlePool", "particles", prealloc, maxSize, kBoidPoolWarnEvery) {}
  std::unique_ptr<BoidParticle> Get(double x, double y, base::Rng& rng = base::sharedRng());
};

// The two pools and the live particles of the game.
class Effects {
 public:
  // Pools of 100 (at most 500 idle) slurped cells and 200 (at most 1000 idle) swarm particles.
  Effects();
  Effects(int slurpPrealloc, int slurpMax, int boidPrealloc, int boidMax);

  // The slurp of an eaten creature, toward the mouth (call before it is marked dead): 4 to 7 of
  // its cells (all of them when it has fewer), starting in a square of the creature's size
  // around its anchor. Nothing while 200 or more slurped cells are alive. Gives how many.
  int createSlurpEffect(const Swimlet& victim, double mouthX, double mouthY, base::Rng& rng = base::sharedRng());
  // One particle of an eaten predator; false (and nothing added) while 200 or more slurped
  // cells are alive.
  bool addPredatorSlurpParticle(const PredatorSlurpParticle& p, base::Rng& rng = base::sharedRng());
  // A swarm spark at (x, y).
  void addBoidParticle(double x, double y, base::Rng& rng = base::sharedRng());

  // One tick of every live particle; finished ones go back to their pool. Swarm particles
  // beyond the newest 500 go back too.
  void updateSlurpedCells();
  void updateBoidParticles();

  // A new world: every live particle goes back to its pool.
  void clear();
  // The world moved by (dx, dy) (a window resize): particles and the mouths they fly to move
  // with it.
  void shift(double dx, double dy);

  // For the HEALTH line: live slurped cells, live swarm particles, then idle/created/recycled
  // of the slurp pool and of the particle pool.
  std::array<int, 8> figures() const;

  // All slurped cells, then all swarm particles, in list order (effects_draw.cpp).
  void draw(platform::Canvas& screen) const;

  std::vector<std::unique_ptr<SlurpedCell>> slurpedCells;
  std::vector<std::unique_ptr<BoidParticle>> boidParticles;
  SlurpedCellPool slurpedCellPool;
  BoidParticlePool boidParticlePool;

 private:
  struct Candidate {
    double x = 0, y = 0, size = 0;
    Rgba color;
  };
  std::vector<Candidate> candidates_;
};

}  // namespace game
