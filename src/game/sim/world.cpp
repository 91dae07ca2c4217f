/*
 * Runs the simulation of one pond and keeps its parts in step. The constructor ties the subsystems
 * together with callbacks, through which stepPond() reaches predators and swarms without knowing
 * World. step() wraps that pond step in predator movement and island work. A resize first re-makes
 * the pond and its creature anchors, then shifts the rest by the same amount, and last rebuilds
 * the land mask.
 */
#include "game/sim/world.h"

#include <algorithm>

#include "base/mathutil.h"
#include "base/random.h"
#include "game/algae/algae.h"
#include "game/creatures/breeding.h"
#include "game/creatures/life.h"

namespace game {

World::World(Pond start) : pond(std::move(start)) {
  // Clears hooks that came with the pond, before the new ones go in. The lambdas below capture
  // this, so the World must stay at its address.
  pond.hooks = PondHooks{};
  pond.hooks.predatorsHunt = [this] {
    predators.updatePredatorTargets(pond);
    predators.updatePredatorBites(pond);
  };
  islands.install(pond);
  pond.hooks.updateSwarms = [this] { updateSwarms(pond, predators, swarmEvents); };
  pond.hooks.ensureSwarmFounders = [this](int first, int count) { ensureSwarmFounders(pond, first, count); };
  swarmEvents.addParticle = [this](double x, double y) { effects.addBoidParticle(x, y); };
  predators.events.swarmMates = [this](const Swimlet& s) { return swarmMates(pond, s); };
  predators.events.createSlurpEffect = [this](const SwimletPtr& victim, double mx, double my) {
    effects.createSlurpEffect(*victim, mx, my);
  };
  predators.events.addPredatorSlurpParticle = [this](const PredatorSlurpParticle& p) {
    return effects.addPredatorSlurpParticle(p);
  };
}

void World::step() {
  predators.updatePredatorMovement(pond);
  predators.collidePredators();
  islands.predatorsAshore(pond, predators.predators());
  stepPond(pond);
  if (islands.count() > 0) islands.swimletsAshore(pond);
  islands.stepIslands();
}

void World::replacePond(Pond next) {
  // Taken out first because the assignment overwrites the pond's hooks; those of the incoming pond
  // are dropped.
  PondHooks hooks = std::move(pond.hooks);
  pond = std::move(next);
  pond.hooks = std::move(hooks);
}

std::pair<int, int> World::resize(int w, int h) {
  const auto [dx, dy] = resizePond(pond, w, h);
  // Must follow resizePond(), since shift() hands the pond's new width and height to the
  // subsystems.
  shift(dx, dy);
  islands.rebuildIslandMask(pond);
  return {dx, dy};
}

void World::shift(int dx, int dy) {
  islands.shiftWorld(dx, dy, pond.worldWidth, pond.worldHeight);
  predators.shiftWorld(dx, dy, pond.worldWidth, pond.worldHeight);
  effects.shift(dx, dy);
  shiftPond(pond, dx, dy);
}

void stepPond(Pond& p) {
  base::Rng& rng = base::sharedRng();
  growFoodSprouts(p);
  if (rng.U() < 0.01) {
    const int x = rng.random(p.worldWidth);
    const int y = rng.random(p.worldHeight);
    plantASeed(p, x, y);
    plantASeed(p, 160, 240);
    plantASeed(p, 320, 240);
    plantASeed(p, 480, 240);
  }
  if (rng.U() < 0.03) growPlants(p);
  // An empty pond still grows plants, but the hunting and swarm hooks do not run.
  if (p.numRozirozu <= 0) return;

  breedRozirozu(p);
  for (int i = 0; i < p.numRozirozu; ++i) {
    const SwimletPtr& s = p.rozirozu[i];
    if (!s) continue;
    s->prevX = s->x;
    s->prevY = s->y;
    s->hasPrev = true;
    // Read before feeding and moving, so a death counts once, in the step where it happens, and a
    // creature already dead is not counted again.
    const bool wasAlive = s->isAlive;
    const double food = feedSwimlet(p, *s);
    const double heading = swimletHunts(p, *s);
    moveSwimlet(p, *s, food, heading);
    if (wasAlive && !s->isAlive) {
      ++p.numStarved;
      if (p.hooks.chatterStarved) p.hooks.chatterStarved(s);
    }
  }
  // Predators hunt after the whole creature loop, so they meet creatures at this step's positions.
  if (p.hooks.predatorsHunt) p.hooks.predatorsHunt();
  if (p.hooks.updateSwarms) p.hooks.updateSwarms();
  spreadRozirozu(p);
}

// One smaller side is enough to choose the shrinking case for both. From 1280x800 to 1000x900, dx
// is -(640 - 500) = -140 and dy is -(400 - 450) = 50.
ResizeShift resizeShift(int w0, int h0, int w, int h) {
  if (w < w0 || h < h0) return {-(w0 / 2 - w / 2), -(h0 / 2 - h / 2), true};
  return {(w - w0) / 2, (h - h0) / 2, false};
}

void shiftAnchor(Swimlet& s, const ResizeShift& shift, int w, int h) {
  s.x += shift.dx;
  s.y += shift.dy;
  if (shift.shrink) {
    // In a world shrunk to 1000 wide with dx -140, an anchor at 100 goes to -40 and wraps to 960.
    s.x = base::posModF(s.x, w);
    s.y = base::posModF(s.y, h);
  }
}

std::pair<int, int> resizePond(Pond& p, int w, int h) {
  w = std::max(1, w);
  h = std::max(1, h);
  const int w0 = p.worldWidth, h0 = p.worldHeight;
  // Moved out because the new field is filled from the old one below.
  const AlgaeMap old = std::move(p.worldMap);
  p.worldMap = AlgaeMap();
  p.worldMap.reset(w, h);
  p.worldWidth = w;
  p.worldHeight = h;
  p.plantChanges.clear();

  // New pixel (x, y) takes old pixel (x - dx, y - dy): a centre crop when the world shrinks in
  // some direction, a move when it grows or stays in both.
  const ResizeShift shift = resizeShift(w0, h0, w, h);
  // The loop walks new pixels and looks back: with dx -140, new column 0 reads old column 140.
  const int sx = -shift.dx, sy = -shift.dy;
  for (int y = 0; y < h; ++y) {
    const int oy = y + sy;
    if (oy < 0 || oy >= old.height()) continue;
    for (int x = 0; x < w; ++x) {
      const int v = old.read(x + sx, oy);
      if (v > 0) p.worldMap.set(x, y, static_cast<std::uint8_t>(v));
    }
  }
  for (int i = 0; i < p.numRozirozu; ++i)
    if (Swimlet* s = p.rozirozu[i].get()) shiftAnchor(*s, shift, w, h);
  return {shift.dx, shift.dy};
}

void shiftPond(Pond& p, int dx, int dy) {
  for (FoodSprout& f : p.foodSprouts) {
    f.x += dx;
    f.y += dy;
  }
  // Anchors were already moved by resizePond(), so adding dx and dy here would move them twice;
  // only the cells are laid out again around them.
  for (int i = 0; i < p.numRozirozu; ++i)
    if (p.rozirozu[i]) p.rozirozu[i]->positionCells();
}

}  // namespace game
