#pragma once
// The whole simulation of one pond without a window: the pond's data, the predators, the
// islands, the particle effects and the swarm events, wired to each other once, and the one
// simulation step in the order the game runs it. The game, the tests and the benchmarks all
// build a World and call step(); nothing else spells out the order.
#include <utility>

#include "game/effects/effects.h"
#include "game/islands/islands.h"
#include "game/predators/roster.h"
#include "game/swarm/swarm.h"
#include "game/world/pond.h"

namespace game {

class World {
 public:
  // Joins the subsystems' hooks: line of sight and shores (islands), hunting and bites
  // (predators), the swarm step and founders, sparks and slurps (effects).
  World() : World(Pond{}) {}
  // A world around a pond made elsewhere (a fixture, a loaded world); its hooks are replaced.
  explicit World(Pond start);
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // One simulation step: predators move, push each other apart and are moved off land; the
  // pond steps (food patches, seeding and growth, breeding, every creature feeds, hunts and
  // moves, predators hunt and bite, swarms, bodies spread apart); creatures are moved off
  // land; islands age and sink. The caller counts pond.simSteps and pond.updateCount.
  void step();

  // Puts another pond in place of this one (a restored copy, a loaded world), keeping the
  // world's hooks.
  void replacePond(Pond next);

  // Resizes the world to w x h keeping its content centred, moves islands, predators, effects
  // and food patches with it and rebuilds the land mask. Gives the shift applied.
  std::pair<int, int> resize(int w, int h);
  // Moves everything that has a position by (dx, dy) (after the pond itself was re-made).
  void shift(int dx, int dy);

  Pond pond;
  // Up to eight predators, their counters and the lead's steering.
  PredatorRoster predators;
  // Mud islands, their land mask, ripples and droplets.
  IslandField islands;
  // Slurped cells and swarm particles, from their two pools.
  Effects effects;
  // What the swarm step reports (sparks; narration listens here too).
  SwarmEvents swarmEvents;
};

// The pond's share of one simulation step, in order: food patches grow, random seeding (1%),
// a growth pass (3%), then with creatures: breeding, every creature feeds, hunts and moves
// (counted in numStarved and told to chatterStarved when they starve), predators hunt, swarms
// update, bodies spread apart.
// World::step runs predator movement before it and shores and islands after.
void stepPond(Pond& p);

// How content moves when a w0 x h0 world becomes w x h, keeping it centred: by (dx, dy), and
// when the world shrinks in some direction (shrink), creatures are wrapped into the new world.
struct ResizeShift {
  int dx = 0, dy = 0;
  bool shrink = false;
};
ResizeShift resizeShift(int w0, int h0, int w, int h);
// A creature anchor moved as resizePond moves it.
void shiftAnchor(Swimlet& s, const ResizeShift& shift, int w, int h);

// Resizes the pond to w x h (at least 1 x 1): the algae field is re-made keeping its content
// centred, creature anchors move with it (wrapped into the new world). Returns the shift that
// the rest of the world (islands, predators, food patches: see shiftPond) must be moved by.
std::pair<int, int> resizePond(Pond& p, int w, int h);

// The pond's part of shifting the world after a resize: food patch centres move by (dx, dy)
// and every creature lays out its cells again.
void shiftPond(Pond& p, int dx, int dy);

}  // namespace game
