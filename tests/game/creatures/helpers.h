#pragma once
// Small builders shared by the creature tests.
#include "game/creatures/swimlet.h"
#include "game/world/pond.h"

namespace game::testing {

inline Cell makeCell(int type, double size = 10, double maxSize = 10) {
  Cell c;
  c.cellType = type;
  c.size = size;
  c.maxSize = maxSize;
  c.cellColor = {100, 120, 140, 255};
  c.eyeColor = {10, 20, 30, 255};
  c.legLength = 4;
  c.eyeRange = 30;
  return c;
}

// A creature with the given cells at (x, y), laid out.
inline SwimletPtr makeSwimlet(std::initializer_list<std::pair<int, Cell>> cells, double x = 100, double y = 100) {
  auto s = newSwimlet();
  s->x = x;
  s->y = y;
  for (const auto& [slot, c] : cells) s->putCell(slot, c);
  s->positionCells();
  return s;
}

inline int place(Pond& p, SwimletPtr s) {
  p.rozirozu[p.numRozirozu] = std::move(s);
  return p.numRozirozu++;
}

}  // namespace game::testing
