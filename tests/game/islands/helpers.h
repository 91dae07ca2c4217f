#pragma once
// Small builders shared by the island tests.
#include <memory>
#include <string>
#include <vector>

#include "game/islands/islands.h"
#include "game/world/pond.h"

namespace game::islandtest {

// A settled, standing island; a circle unless a shape is given.
inline IslandPtr island(double x, double y, double r, std::vector<double> shape = {}, std::int64_t seed = 7) {
  auto is = std::make_shared<Island>();
  is->X = x;
  is->Y = y;
  is->R = r;
  is->Shape = std::move(shape);
  is->Seed = seed;
  return is;
}

// A shape of 32 ones with factor f at sample j.
inline std::vector<double> lobe(int j, double f) {
  std::vector<double> s(kIslandShapeSamples, 1.0);
  s[static_cast<std::size_t>(j)] = f;
  return s;
}

// A pond of the given size (empty field, no creatures).
inline Pond pondOf(int w = 640, int h = 480) {
  Pond p;
  setPondSize(p, w, h);
  return p;
}

// A living creature of one Leg cell: its cell, anchor and body centre coincide.
inline SwimletPtr oneCell(Pond& pond, double x, double y, double legAngle = 0) {
  auto s = newSwimlet();
  s->x = x;
  s->y = y;
  Cell c;
  c.cellType = kLeg;
  c.size = 8;
  c.maxSize = 10;
  c.legAngle = legAngle;
  s->putCell(130, c);  // an even row: no offset from the anchor
  s->positionCells();
  pond.rozirozu[static_cast<std::size_t>(pond.numRozirozu++)] = s;
  return s;
}

// Records the narration hooks as lines.
struct Events {
  std::vector<std::string> lines;
  void attach(IslandField& f) {
    f.events.islandSink = [this](double x, double y, double r) {
      lines.push_back("sink " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) + " r" +
                      std::to_string(static_cast<int>(r)));
    };
    f.events.blockedIsland = [this](const SwimletPtr&) { lines.push_back("blocked_island"); };
    f.events.stuckAshore = [this](const SwimletPtr&) { lines.push_back("stuck_ashore"); };
  }
};

}  // namespace game::islandtest
