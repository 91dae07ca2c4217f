#pragma once
// Small builders shared by the swarm tests: creatures whose body centre is their anchor, and
// predators standing still.
#include <string>
#include <vector>

#include "game/predators/roster.h"
#include "game/swarm/swarm.h"
#include "game/world/pond.h"

namespace game::swarmtest {

// A living creature of plain cells at (x, y) (a body of plain cells is laid out on its anchor,
// so its centre is (x, y) and stays there as it moves).
inline SwimletPtr creatureAt(Pond& pond, double x, double y, bool trait = true, int cells = 3) {
  auto s = newSwimlet();
  s->x = x;
  s->y = y;
  s->hasBoiding = trait;
  s->separation = s->alignment = s->cohesion = 0.5;
  Cell c;
  c.size = 8;
  c.maxSize = 10;
  for (int i = 0; i < cells; ++i) s->putCell(149 + i, c);
  s->positionCells();
  pond.rozirozu[static_cast<std::size_t>(pond.numRozirozu++)] = s;
  return s;
}

inline SwimletPtr swarmerAt(Pond& pond, double x, double y, double vx = 1.5, double vy = 0) {
  auto s = creatureAt(pond, x, y);
  s->boidActive = true;
  s->boidVX = vx;
  s->boidVY = vy;
  return s;
}

// A predator standing still at (x, y), awake, in colour `color`.
inline PredatorPtr predatorAt(PredatorRoster& roster, double x, double y, int color = 0) {
  auto p = std::make_shared<Predator>();
  p->x = x;
  p->y = y;
  p->SetColor(color);
  roster.adoptPredator(p);
  return p;
}

inline std::span<const SwimletPtr> slotsOf(const Pond& pond) {
  return {pond.rozirozu.data(), static_cast<std::size_t>(pond.numRozirozu)};
}

// Records the swarm's narration and particles.
struct Recorder {
  std::vector<std::string> notes;
  int particles = 0;
  SwarmEvents events() {
    SwarmEvents e;
    e.note = [this](const std::string& trigger, const SwimletPtr&, const ChatterVars& vars) {
      std::string line = trigger;
      for (const auto& [k, v] : vars) line += " " + k + "=" + v;
      notes.push_back(line);
    };
    e.addParticle = [this](double, double) { ++particles; };
    return e;
  }
  int count(const std::string& line) const {
    int n = 0;
    for (const auto& l : notes) n += l == line;
    return n;
  }
};

}  // namespace game::swarmtest
