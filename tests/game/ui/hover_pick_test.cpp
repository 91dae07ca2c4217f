// Which creature the pointer is over.
#include <gtest/gtest.h>

#include "game/ui/hover_pick.h"

namespace {

using namespace game;

// A living creature whose one cell (of the given type and size) sits at (x, y).
SwimletPtr creatureAt(Pond& p, double x, double y, double size, int type = kEye) {
  auto s = newSwimlet();
  Cell c;
  c.cellType = type;
  c.size = size;
  c.maxSize = size;
  s->putCell(130, c);
  s->x = x;
  s->y = y;
  s->positionCells();
  p.rozirozu[static_cast<std::size_t>(p.numRozirozu++)] = s;
  return s;
}

TEST(HoverPick, TheNearestWithinThreeSizesOfItsCentre) {
  Pond p;
  const SwimletPtr a = creatureAt(p, 100, 100, 10);  // reach 30
  const SwimletPtr b = creatureAt(p, 140, 100, 10);
  const SwimletPtr plain = creatureAt(p, 300, 300, 10, kPlain);  // no sized cell: never picked
  const SwimletPtr dead = creatureAt(p, 400, 400, 10);
  dead->isAlive = false;
  struct Case {
    double x, y;
    SwimletPtr want;
  };
  const std::vector<Case> cases = {
      {100, 100, a}, {119, 100, a}, {121, 100, b}, {100, 129.9, a}, {100, 130, nullptr},
      {300, 300, nullptr}, {400, 400, nullptr}, {600, 50, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(swimletUnderPointer(p, c.x, c.y), c.want) << c.x << "," << c.y;
}

}  // namespace
