/*
 * Tests a creature's body in memory: random creation, layout, size queries and cell edits. putCell
 * keeps cells sorted by slot, positionCells turns slots into positions relative to the anchor x, y
 * and sets the centre, and queries such as bodyRadius build on that result. A body edited by hand
 * therefore needs positionCells before its positions mean anything.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/random.h"
#include "game/creatures/breeding.h"
#include "game/creatures/swimlet.h"
#include "helpers.h"

namespace game {
namespace {

using testing::makeCell;
using testing::makeSwimlet;

TEST(SwimletModel, RandomCreatureHasTheEightRingedCellsWithSharedGenes) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    base::Rng rng(seed);
    Swimlet s;
    s.createRandomSwimlet(300, 200, 0, rng);
    ASSERT_EQ(s.cellCount(), 8);
    for (int slot : kRingedSlots) ASSERT_TRUE(s.hasCell(slot)) << slot;
    const Cell& first = s.cells()[0];
    // The bounds start inverted, so the first cell sets both and each later one can only widen the
    // spread.
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (const Cell& c : s.cells()) {
      EXPECT_NE(c.cellType, kPlain);
      EXPECT_EQ(c.maxSize, first.maxSize);
      EXPECT_EQ(c.legAngle, first.legAngle);
      // A cell with maxSize 12 starts at 9.6, under the 10.8 it must exceed to count as mature, so
      // a new creature still has to grow.
      EXPECT_DOUBLE_EQ(c.size, 0.8 * c.maxSize);
      EXPECT_GE(c.maxSize, 10);
      EXPECT_LT(c.maxSize, 15);
      // The eye range follows the cell's own maxSize (the field was still 0 when it was drawn).
      EXPECT_GE(c.eyeRange, c.maxSize);
      EXPECT_LT(c.eyeRange, c.maxSize + 55);
      EXPECT_GE(c.breederCountdown, 1);
      EXPECT_LE(c.breederCountdown, 5);
      EXPECT_EQ(c.breederCount, c.breederCountdown);
      const int comp[3] = {c.cellColor.r, c.cellColor.g, c.cellColor.b};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], comp[k]);
        hi[k] = std::max(hi[k], comp[k]);
      }
    }
    for (int k = 0; k < 3; ++k) EXPECT_LT(hi[k] - lo[k], 40);  // within 20 of a common base
    EXPECT_TRUE(s.isAlive);
    EXPECT_FALSE(s.boidActive);
  }
}

// Rows hold 20 slots. Slot 21 is row 1 and starts at 50 + 3.25 = 53.25; slot 100 is row 5 but only
// the third occupied row, so its y is 60 + 13 = 73.
TEST(SwimletModel, LayoutPacksEachRowFromTheLeftAndSkipsEmptyRows) {
  // Slots 0 and 19 sit side by side; row 1 (odd) starts half a spacing in; rows 2-4 are empty
  // and take no height.
  auto s = makeSwimlet({{0, makeCell(kEye, 10)}, {19, makeCell(kLeg)}, {21, makeCell(kMouth)}, {100, makeCell(kBrain)}},
                       50, 60);
  const double sp = 6.5;
  EXPECT_DOUBLE_EQ(s->cellAt(0)->x, 50);
  EXPECT_DOUBLE_EQ(s->cellAt(19)->x, 50 + sp);
  EXPECT_DOUBLE_EQ(s->cellAt(19)->y, 60);
  EXPECT_DOUBLE_EQ(s->cellAt(21)->x, 50 + 0.5 * sp);
  EXPECT_DOUBLE_EQ(s->cellAt(21)->y, 60 + sp);
  EXPECT_DOUBLE_EQ(s->cellAt(100)->x, 50 + 0.5 * sp);  // row 5: odd, third occupied row
  EXPECT_DOUBLE_EQ(s->cellAt(100)->y, 60 + 2 * sp);
  const auto [mx, my] = s->cellCenter();
  EXPECT_DOUBLE_EQ(s->cx, mx);
  EXPECT_DOUBLE_EQ(s->cy, my);
}

TEST(SwimletModel, QueriesOnEdgeBodies) {
  Swimlet empty;
  empty.x = 7;
  empty.y = 9;
  empty.positionCells();
  EXPECT_EQ(empty.rozirozuSize(), 0);
  EXPECT_EQ(empty.bodyRadius(), 0);
  // With no cells to average, the centre falls back to the anchor.
  EXPECT_EQ(empty.cellCenter(), std::make_pair(7.0, 9.0));
  EXPECT_FALSE(empty.isMature());

  // All Plain: spacing 0, every cell on the anchor.
  auto plain = makeSwimlet({{0, makeCell(kPlain)}, {45, makeCell(kPlain)}}, 30, 40);
  EXPECT_EQ(plain->cellAt(45)->x, 30);
  EXPECT_EQ(plain->cellAt(45)->y, 40);

  auto s = makeSwimlet({{3, makeCell(kPlain, 4, 10)}, {5, makeCell(kEye, 9, 10)}, {6, makeCell(kLeg, 8, 10)}});
  EXPECT_EQ(s->rozirozuSize(), 9);  // the first non-Plain cell
}

// At maxSize 10 a size of exactly 9 is not enough, while 9.01 is.
TEST(SwimletModel, MaturityIsStrictlyAboveNinetyPercent) {
  auto atEdge = makeSwimlet({{0, makeCell(kEye, 9, 10)}});
  EXPECT_FALSE(atEdge->isMature());
  auto above = makeSwimlet({{0, makeCell(kEye, 9.01, 10)}});
  EXPECT_TRUE(above->isMature());
}

TEST(SwimletModel, BodyRadiusCoversTheFarthestCell) {
  auto s = makeSwimlet({{0, makeCell(kEye, 10)}, {1, makeCell(kEye, 10)}}, 0, 0);
  // Two cells 6.5 apart: the centre lies between them.
  EXPECT_DOUBLE_EQ(s->bodyRadius(), 3.25 + 5);
}

// Slots put in as 200, 5, 100 are held as 5, 100, 200, with the cells moved along in step.
TEST(SwimletModel, CellEditsKeepSlotOrder) {
  Swimlet s;
  s.putCell(200, makeCell(kLeg));
  s.putCell(5, makeCell(kEye));
  s.putCell(100, makeCell(kMouth));
  ASSERT_EQ(s.cellCount(), 3);
  EXPECT_EQ(s.slots()[0], 5);
  EXPECT_EQ(s.slots()[1], 100);
  EXPECT_EQ(s.slots()[2], 200);
  EXPECT_EQ(s.cellAt(200)->cellType, kLeg);
  s.removeCell(100);
  EXPECT_EQ(s.cellCount(), 2);
  EXPECT_EQ(s.cellAt(200)->cellType, kLeg);
  // Removing slot 100 shifts slot 200 from index 2 to 1, so an index kept across an edit goes
  // stale; the slot number stays valid.
  EXPECT_EQ(s.indexOf(200), 1);
  EXPECT_EQ(s.cellAt(100), nullptr);
  EXPECT_EQ(s.cellAt(280), nullptr);
  EXPECT_EQ(s.cellAt(-1), nullptr);
  // Slots end at 279. Outside that range a lookup gives null and putCell gives -1 in place of an
  // index.
  EXPECT_EQ(s.putCell(280, makeCell(kLeg)), -1);
}

}  // namespace
}  // namespace game
