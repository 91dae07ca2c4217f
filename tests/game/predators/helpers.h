#pragma once
// Small builders shared by the predator tests.
#include <string>
#include <vector>

#include "game/predators/roster.h"
#include "game/world/pond.h"

namespace game::predtest {

// A predator standing still at (x, y), awake, done with its entry walk.
inline PredatorPtr standing(double x, double y, double angle = 0) {
  auto p = std::make_shared<Predator>();
  p->x = x;
  p->y = y;
  p->angle = angle;
  return p;
}

// A living creature of `cells` plain cells anchored at (x, y), with its body centre there too.
inline SwimletPtr creatureAt(Pond& pond, double x, double y, int cells = 3) {
  auto s = newSwimlet();
  s->x = x;
  s->y = y;
  Cell c;
  c.size = 8;
  c.maxSize = 10;
  for (int i = 0; i < cells; ++i) s->putCell(149 + i, c);
  s->positionCells();
  s->cx = x;
  s->cy = y;
  pond.rozirozu[static_cast<std::size_t>(pond.numRozirozu++)] = s;
  return s;
}

// A swarming creature at (x, y) with `mates` swarming neighbours about 40 pixels away, offset
// by (dx, dy).
inline SwimletPtr swarmAt(Pond& pond, double x, double y, int mates, double dx = 0, double dy = 40) {
  auto s = creatureAt(pond, x, y);
  s->boidActive = true;
  for (int i = 0; i < mates; ++i) creatureAt(pond, x + dx + i * 0.5, y + dy)->boidActive = true;
  return s;
}

// Records every hook call as a line of text.
struct EventLog {
  std::vector<std::string> lines;
  void attach(PredatorRoster& r) {
    r.events.setStatus = [this](const std::string& t) { lines.push_back("status:" + t); };
    r.events.addHighlight = [this](int k, const std::string& t) { lines.push_back("highlight" + std::to_string(k) + ":" + t); };
    r.events.note = [this](const std::string& trig, const PredatorPtr& p, const ChatterVars& v) {
      std::string s = "note:" + trig + ":" + (p ? p->colorName() : "-");
      for (const auto& [k, val] : v) s += " " + k + "=" + val;
      lines.push_back(s);
    };
    r.events.chatterLostPrey = [this](const PredatorPtr&, const SwimletPtr&, bool hidden) {
      lines.push_back(hidden ? "lost:hidden" : "lost:far");
    };
    r.events.chatterKill = [this](const PredatorPtr&, const SwimletPtr&) { lines.push_back("kill"); };
    r.events.chatterMissed = [this](const PredatorPtr&, const SwimletPtr&) { lines.push_back("missed"); };
    r.events.chatterPredatorEaten = [this](const PredatorPtr& e, const PredatorPtr& v) {
      lines.push_back(std::string("eaten:") + e->colorName() + ">" + v->colorName());
    };
    r.events.chatterPredatorArrives = [this](const PredatorPtr& p, const std::string&) {
      lines.push_back(std::string("arrives:") + p->colorName());
    };
  }
  bool has(const std::string& line) const {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }
};

}  // namespace game::predtest
