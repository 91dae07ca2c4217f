/*
 * Checks how creatures in a pond breed, how breeder cells grow, how overlapping bodies are pushed
 * apart and how survival is scored. Tests build creatures from cells in grid slots, place them in
 * a Pond, run one pass over it and read positions, sizes and counters. The passes over a pond draw
 * from the shared random generator, so tests seed it first; functions that take a generator get a
 * local one. The last test works out the pushes a second time by plain arithmetic and demands
 * exactly equal results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/random.h"
#include "game/creatures/breeding.h"
#include "game/world/pond.h"
#include "helpers.h"

namespace game {
namespace {

using testing::makeCell;
using testing::makeSwimlet;
using testing::place;

// A mature, fertile founder with the eight ringed cells.
SwimletPtr parent(double x, double y, int type = kBrain) {
  auto s = newSwimlet();
  s->x = x;
  s->y = y;
  for (int slot : kRingedSlots) s->putCell(slot, makeCell(type, 10, 10));
  s->canBreed = true;
  s->generation = 1;
  // Called last, once the position and the cells are both in place.
  s->positionCells();
  return s;
}

TEST(Breeding, PairsCloserThanFortyBreed) {
  struct Case {
    double dx;
    bool born;
  };
  // The limit itself is excluded: 39.99 gives a child and 40 doesn't. The pond then holds three
  // creatures, since the parents stay.
  for (const Case c : {Case{39, true}, Case{40, false}, Case{39.99, true}}) {
    base::sharedRng().seed(11);
    Pond p;
    place(p, parent(100, 100));
    place(p, parent(100 + c.dx, 100));
    breedRozirozu(p);
    EXPECT_EQ(p.numDescendants, c.born ? 1 : 0) << c.dx;
    EXPECT_EQ(p.numRozirozu, c.born ? 3 : 2) << c.dx;
  }
}

TEST(Breeding, ChildAndParentsAfterABirth) {
  base::sharedRng().seed(12);
  Pond p;
  SwimletPtr a = parent(100, 100), b = parent(120, 110);
  // Different generations show which rule the child follows: it gets the higher one plus one, 6 +
  // 1 = 7. Lineage and family name come from the first parent.
  a->generation = 4;
  a->lineage = 9;
  a->familyName = "Drifters";
  b->generation = 6;
  place(p, a);
  place(p, b);
  SwimletPtr bornParent, bornChild;
  // Keeps what the hook was given, so the test can check that it names the first parent and the
  // very child stored in the pond.
  p.hooks.chatterBirth = [&](const SwimletPtr& par, const SwimletPtr& ch) {
    bornParent = par;
    bornChild = ch;
  };
  breedRozirozu(p);
  ASSERT_EQ(p.numDescendants, 1);  // both parents are spent after one birth
  // The parents fill slots 0 and 1, so the child is in slot 2. The assertion above makes sure
  // there was a birth.
  const SwimletPtr child = p.rozirozu[2];
  ASSERT_TRUE(child);
  EXPECT_EQ(bornParent, a);
  EXPECT_EQ(bornChild, child);
  EXPECT_LE(child->cellCount(), 8);
  for (const Cell& c : child->cells()) EXPECT_DOUBLE_EQ(c.size, 0.3 * c.maxSize);
  // A birth costs both parents: their cells started full at 10 and are now at half. The child
  // starts smaller still, at 0.3 of each cell's maximum.
  for (const Cell& c : a->cells()) EXPECT_DOUBLE_EQ(c.size, 0.5 * c.maxSize);
  for (const Cell& c : b->cells()) EXPECT_DOUBLE_EQ(c.size, 0.5 * c.maxSize);
  // The child appears midway between its parents: (100 + 120) / 2 and (100 + 110) / 2.
  EXPECT_EQ(child->x, 110);
  EXPECT_EQ(child->y, 105);
  EXPECT_EQ(a->children, 1);
  EXPECT_EQ(b->children, 1);
  // Without a narration system the child still joins the first parent's family.
  EXPECT_EQ(child->generation, 7);
  EXPECT_EQ(child->lineage, 9);
  EXPECT_EQ(child->familyName, "Drifters");
  EXPECT_TRUE(child->canBreed);  // it inherited Brain cells
}

TEST(Breeding, CapacityStopsThePassOneBelowAtOneChild) {
  base::sharedRng().seed(13);
  Pond p;
  // The six stand at most 25 apart, so any two are near enough to breed and up to three births
  // would be possible. The capacity of 7 leaves room for one, so the limit must be checked during
  // the pass and not just before it.
  for (int i = 0; i < 6; ++i) place(p, parent(100 + 5 * i, 100));
  p.carryingCapacity = 7;
  breedRozirozu(p);
  EXPECT_EQ(p.numDescendants, 1);
  p.carryingCapacity = 7;
  breedRozirozu(p);
  EXPECT_EQ(p.numDescendants, 1);  // at capacity: nothing
}

TEST(Breeding, ParentsWithoutRingedCellsHaveNoChildAndLoseNothing) {
  base::sharedRng().seed(14);
  Pond p;
  // Near enough and fertile, but their only cell is outside the ringed slots, so there is nothing
  // to pass on.
  auto a = makeSwimlet({{0, makeCell(kBrain, 10, 10)}}, 100, 100);
  auto b = makeSwimlet({{0, makeCell(kBrain, 10, 10)}}, 110, 100);
  a->canBreed = b->canBreed = true;
  place(p, a);
  place(p, b);
  breedRozirozu(p);
  EXPECT_EQ(p.numDescendants, 0);
  // The size is still 10, not 5: the cost must not be taken until it is certain that there is a
  // child.
  EXPECT_EQ(a->cellAt(0)->size, 10);
}

TEST(Breeding, FreeSlotsReuseTheDeadWithoutInvalidatingOldReferences) {
  base::sharedRng().seed(15);
  Pond p;
  for (int i = 0; i < kSwimletSlots; ++i) ASSERT_TRUE(addSwimletAt(p, 10.0 * (i % 50), 100));
  EXPECT_EQ(p.numRozirozu, kSwimletSlots);
  // With every slot holding a living creature, both ways of adding return null, so callers have to
  // check the result.
  EXPECT_EQ(addSwimletAt(p, 1, 1), nullptr);
  EXPECT_EQ(addSwimletCentered(p, 0, 0), nullptr);

  // A predator, bubble or record may still hold the creature in slot 42 after it dies.
  SwimletPtr kept = p.rozirozu[42];
  // Death alone frees the slot; the creature stays in the table until a newcomer takes its place.
  kept->isAlive = false;
  kept->name = "Remembered";
  SwimletPtr fresh = addSwimletAt(p, 5, 5);
  ASSERT_TRUE(fresh);
  // The slot now points to a new object. Writing the newcomer into the old object instead would
  // change it for everyone still holding it, and the name check below would fail.
  EXPECT_EQ(p.rozirozu[42], fresh);
  EXPECT_EQ(kept->name, "Remembered");  // still a valid record
  EXPECT_EQ(fresh->generation, 1);
}

TEST(Breeding, CenteredNewcomersLandInTheMiddleBox) {
  base::sharedRng().seed(16);
  Pond p;
  for (int i = 0; i < 50; ++i) {
    auto s = addSwimletCentered(p, 320, 160);
    ASSERT_TRUE(s);
    // The box is 400 wide and 300 high around (640, 400), with its right and lower edges excluded.
    // Fifty draws give a stray position a fair chance to show.
    EXPECT_GE(s->x, 440);
    EXPECT_LT(s->x, 840);
    EXPECT_GE(s->y, 250);
    EXPECT_LT(s->y, 550);
  }
}

TEST(Breeding, BreederGrowsItsChainAndStops) {
  base::Rng rng(17);
  Cell bd = makeCell(kBreeder, 8, 10);
  // A count of 3 makes a chain: each breeder adds another with one less, and the one at 1 adds the
  // final type. That gives three breeders and one mouth.
  bd.breederCount = bd.breederCountdown = 3;
  bd.breederType = kMouth;
  auto s = makeSwimlet({{150, bd}});
  s->canBreed = false;
  // Grow until nothing changes any more (each breeder only grows once).
  for (int i = 0; i < 2000; ++i)
    for (int k = 0; k < s->cellCount(); ++k)
      if (s->cells()[k].cellType == kBreeder) {
        // Turns the slot back into column and row. Cells are looked up by index on each step, as
        // breedCell may add to the list while it is being walked.
        const int slot = s->slots()[k];
        breedCell(*s, slot % kGridCols, slot / kGridCols, rng);
      }
  ASSERT_EQ(s->cellCount(), 4);
  int breeders = 0, mouths = 0;
  for (const Cell& c : s->cells()) {
    if (c.cellType == kBreeder) ++breeders;
    if (c.cellType == kMouth) ++mouths;
    EXPECT_EQ(c.breederCount, 0);
    EXPECT_EQ(c.breederCountdown, 3);  // the inherited count never changes
    EXPECT_EQ(c.size, 8);
  }
  EXPECT_EQ(breeders, 3);
  EXPECT_EQ(mouths, 1);
  EXPECT_FALSE(s->canBreed);

  Cell brainMaker = bd;
  brainMaker.breederCount = 1;
  brainMaker.breederType = kBrain;
  auto t = makeSwimlet({{150, brainMaker}});
  // A single call may grow nothing, so it is repeated until a second cell appears, at most 100
  // times.
  for (int i = 0; i < 100 && t->cellCount() == 1; ++i) breedCell(*t, 10, 7, rng);
  EXPECT_EQ(t->cellCount(), 2);
  EXPECT_TRUE(t->canBreed);  // growing a Brain makes it fertile
}

TEST(Breeding, BreederOnTheTopRowNeverGrowsUpward) {
  base::Rng rng(18);
  for (int i = 0; i < 300; ++i) {
    Cell bd = makeCell(kBreeder);
    bd.breederCount = 2;
    auto s = makeSwimlet({{5, bd}});
    // A negative result means nothing grew. From row 0 a new cell may land in row 0 or 1, and 300
    // rounds let the random directions vary.
    const int slot = breedCell(*s, 5, 0, rng);
    if (slot >= 0) {
      EXPECT_GE(slot / kGridCols, 0);
      EXPECT_LE(slot / kGridCols, 1);
    }
    Cell corner = bd;
    // The opposite corner: from the last slot, a step right or down would leave the grid.
    auto c = makeSwimlet({{kGridSlots - 1, corner}});
    const int grown = breedCell(*c, kGridCols - 1, kGridRows - 1, rng);
    if (grown >= 0) {
      EXPECT_LT(grown, kGridSlots);
    }
  }
}

TEST(Breeding, FertilityWithoutABrainIsOneInFour) {
  base::Rng rng(19);
  int fertile = 0;
  for (int i = 0; i < 4000; ++i) {
    auto s = makeSwimlet({{0, makeCell(kEye)}});
    initReproductionCapability(*s, rng);
    if (s->canBreed) ++fertile;
  }
  // One in four of 4000 is 1000. The spread of such a count is about 27, so a margin of 150
  // catches a wrong chance without being sensitive to the seed.
  EXPECT_GT(fertile, 850);
  EXPECT_LT(fertile, 1150);
  auto brainy = makeSwimlet({{0, makeCell(kBrain)}});
  initReproductionCapability(*brainy, rng);
  EXPECT_TRUE(brainy->canBreed);
}

TEST(Breeding, CrossingMixesGenes) {
  base::Rng rng(20);
  Cell a = makeCell(kEye, 10, 4), b = makeCell(kLeg, 10, 3);
  a.legAngle = 350;
  b.legAngle = 10;
  a.eyeColor = {255, 0, 7, 255};
  b.eyeColor = {0, 255, 8, 255};
  a.breederCountdown = 4;
  a.breederCount = 0;
  b.breederCountdown = 2;
  Cell c;
  crossCells(c, a, b, rng);
  EXPECT_EQ(c.legAngle, 180);  // the plain mean, even across 0
  // Each channel is averaged and rounded down: 255 and 0 give 127, 7 and 8 give 7.
  EXPECT_EQ(c.eyeColor, (Rgba{127, 127, 7, 255}));
  // The mean of 4 and 3 would be 3.5, so the lower limit applies. The starting size follows from
  // the raised value: 0.3 * 5 = 1.5.
  EXPECT_EQ(c.maxSize, 5);  // at least 5
  EXPECT_DOUBLE_EQ(c.size, 1.5);
  // One parent's count was used up, at 0 of 4. The child starts with a full count instead of
  // inheriting that.
  EXPECT_EQ(c.breederCount, c.breederCountdown);
  EXPECT_TRUE(c.cellType == kEye || c.cellType == kLeg);
  for (int i = 0; i < 1000; ++i) {
    // Parents this close to 1 leave little room for a random rise, so the upper limit is put to
    // the test.
    const double v = inheritStrength(0.95, 1.0, rng);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 1);
  }
}

TEST(Spreading, OverlappingBodiesArePushedApartGently) {
  base::sharedRng().seed(21);
  Pond p;
  auto a = makeSwimlet({{0, makeCell(kEye, 20, 20)}}, 200, 200);
  // Identical centres give no direction to push in, so a random one must be chosen; dividing by
  // the distance would give NaN.
  auto b = makeSwimlet({{0, makeCell(kEye, 20, 20)}}, 200, 200);  // identical centres
  auto far = makeSwimlet({{0, makeCell(kEye, 20, 20)}}, 500, 400);
  place(p, a);
  place(p, b);
  place(p, far);
  spreadRozirozu(p);
  const double da = std::hypot(a->x - 200, a->y - 200), db = std::hypot(b->x - 200, b->y - 200);
  EXPECT_GT(da, 0);
  EXPECT_LE(da, 0.4 + 1e-12);
  EXPECT_LE(db, 0.4 + 1e-12);
  // Both move by the same amount in opposite directions, so the pair's midpoint stays where it
  // was.
  EXPECT_NEAR(a->x - 200, -(b->x - 200), 1e-12);  // opposite directions
  EXPECT_EQ(far->x, 500);

  // Across the left/right edge the nearer copy counts.
  Pond q;
  // Straight across the pond the two are almost its whole width apart, but over the edge just 5.
  // Each must therefore move away from the edge, towards the middle.
  auto left = makeSwimlet({{0, makeCell(kEye, 20, 20)}}, 2, 100);
  auto right = makeSwimlet({{0, makeCell(kEye, 20, 20)}}, q.worldWidth - 3, 100);
  place(q, left);
  place(q, right);
  spreadRozirozu(q);
  EXPECT_GT(left->x, 2);
  EXPECT_LT(right->x, q.worldWidth - 3);
  // Swarming creatures are left alone.
  Pond r;
  auto s1 = makeSwimlet({{0, makeCell(kEye, 20, 20)}}, 100, 100);
  auto s2 = makeSwimlet({{0, makeCell(kEye, 20, 20)}}, 101, 100);
  // One swarming member is enough to skip the pair: the other doesn't move either.
  s1->boidActive = true;
  place(r, s1);
  place(r, s2);
  spreadRozirozu(r);
  EXPECT_EQ(s1->x, 100);
  EXPECT_EQ(s2->x, 101);
}

// A body whose centre or size is not a finite number (never read from a file, but a fault
// elsewhere could make one) takes no part: it is not bucketed or pushed, and the others are
// pushed exactly as without it.
TEST(Spreading, BodiesThatAreNotFiniteNumbersTakeNoPart) {
  // Builds the same pond with or without the odd bodies. The normal pair is placed first, so it
  // has indices 0 and 1 in both ponds and can be compared directly; the odd ones follow at 2 to 4.
  auto pondWith = [](bool odd) {
    Pond p;
    place(p, makeSwimlet({{0, makeCell(kEye, 20, 20)}}, 200, 200));
    place(p, makeSwimlet({{0, makeCell(kEye, 20, 20)}}, 205, 200));
    if (odd) {
      auto nanCentre = makeSwimlet({{0, makeCell(kEye, 20, 20)}}, 203, 200);
      // The centre is spoiled after the creature is built, while x stays finite, so the test can
      // still tell whether it was pushed.
      nanCentre->cx = std::numeric_limits<double>::quiet_NaN();
      place(p, nanCentre);
      auto infSize = makeSwimlet({{0, makeCell(kEye, 20, 20)}}, 202, 201);
      infSize->cells()[0].size = std::numeric_limits<double>::infinity();
      place(p, infSize);
      auto farOff = makeSwimlet({{0, makeCell(kEye, 20, 20)}}, 201, 199);
      farOff->cy = -std::numeric_limits<double>::infinity();
      place(p, farOff);
    }
    // The same seed for both ponds, so a difference can't come from the random draws.
    base::sharedRng().seed(25);
    spreadRozirozu(p);
    return p;
  };
  const Pond plain = pondWith(false), odd = pondWith(true);
  for (int i = 0; i < 2; ++i) {
    // Exact equality is meant: even a tiny contribution from an odd body would show.
    EXPECT_EQ(odd.rozirozu[i]->x, plain.rozirozu[i]->x) << i;
    EXPECT_EQ(odd.rozirozu[i]->y, plain.rozirozu[i]->y) << i;
  }
  EXPECT_NE(plain.rozirozu[0]->x, 200);  // they did push each other
  EXPECT_EQ(odd.rozirozu[2]->x, 203);
  EXPECT_EQ(odd.rozirozu[3]->x, 202);
  EXPECT_EQ(odd.rozirozu[4]->y, 199);
}

TEST(Survival, ScoreFollowsFullness) {
  base::Rng rng(22);
  auto full = makeSwimlet({{0, makeCell(kEye, 10, 10)}});
  auto half = makeSwimlet({{0, makeCell(kEye, 5, 10)}});
  Swimlet none;
  for (int i = 0; i < 100; ++i) {
    const double f = calculateSurvivalScore(*full, rng), h = calculateSurvivalScore(*half, rng);
    // Fullness gives up to 80 points and chance adds less than 20, so a half-full creature scores
    // from 40 to just under 60.
    ASSERT_GE(f, 80);
    ASSERT_LT(f, 100);
    ASSERT_GE(h, 40);
    ASSERT_LT(h, 60);
  }
  // Without cells there is no fullness to work out, and no random part is added: the score is
  // exactly 0.
  EXPECT_EQ(calculateSurvivalScore(none, rng), 0);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The pushes of a crowded pond are exactly those of a plain walk over all pairs, wherever the
// bodies sit (edges, identical centres, clusters).
TEST(Spreading, CrowdedPondMatchesTheWalkOverAllPairs) {
  base::Rng layout(23);
  Pond p;
  setPondSize(p, 1000, 700);
  for (int i = 0; i < kSwimletSlots; ++i) {
    // The first 20 stand in a strip at the right edge, from 990 up to the cap of 999 below. The
    // next 20 share x = 300 and three values of y, so many centres coincide. The rest are spread
    // over the pond.
    const double x = i < 20 ? 995 + 10 * layout.U() - 5 : (i < 40 ? 300 : 1000 * layout.U());
    const double y = i < 20 ? 700 * layout.U() : (i < 40 ? 300 + (i % 3) : 700 * layout.U());
    Cell c = testing::makeCell(kEye, 8 + 10 * layout.U(), 20);
    auto s = testing::makeSwimlet({{0, c}, {1, c}, {21, c}}, std::min(x, 999.0), y);
    // Some creatures swarm and some are dead, mixed in among the others, so the pass has to skip
    // them in the middle of a crowd.
    s->boidActive = i % 17 == 0;
    s->isAlive = i % 23 != 0;
    testing::place(p, s);
  }
  // Reference: the rules as written, on copies of the creatures.
  struct Ref {
    // A creature's state before the pass, with its pushes summed in px and py. Nothing moves until
    // every pair has been visited, so a push never depends on an earlier one.
    double x, y, cx, cy, r, px = 0, py = 0;
    bool in;
  };
  std::vector<Ref> ref;
  for (int i = 0; i < p.numRozirozu; ++i) {
    const Swimlet& s = *p.rozirozu[i];
    ref.push_back({s.x, s.y, s.cx, s.cy, s.bodyRadius(), 0, 0, s.isAlive && !s.boidActive});
  }
  base::Rng refRng(24);
  const double W = 1000, H = 700;
  // The order of pairs matters: it decides which random draw goes to which pair and in what order
  // the sums are rounded, and the results are compared exactly.
  for (std::size_t i = 0; i < ref.size(); ++i)
    for (std::size_t j = i + 1; j < ref.size(); ++j) {
      if (!ref[i].in || !ref[j].in) continue;
      double dx = ref[j].cx - ref[i].cx, dy = ref[j].cy - ref[i].cy;
      // Takes the nearer way round. With a width of 1000, a dx of 990 becomes -10, a neighbour
      // just across the left edge.
      if (dx > W / 2) dx -= W;
      else if (dx < -W / 2) dx += W;
      if (dy > H / 2) dy -= H;
      else if (dy < -H / 2) dy += H;
      const double R = ref[i].r + ref[j].r;
      if (std::abs(dx) >= R || std::abs(dy) >= R) continue;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (R - d <= 0) continue;
      double ux = dx / d, uy = dy / d;
      // For coinciding centres the division above gives NaN; it is replaced here before it is
      // used.
      if (d < 0.01) {
        const double a = 2 * M_PI * refRng.U();
        ux = std::cos(a);
        uy = std::sin(a);
      }
      // A twentieth of the overlap, at most 0.4: an overlap of 4 gives 0.2, and from 8 upwards the
      // limit holds.
      const double amount = std::min((R - d) * 0.05, 0.4);
      ref[i].px -= ux * amount;
      ref[i].py -= uy * amount;
      ref[j].px += ux * amount;
      ref[j].py += uy * amount;
    }
  base::sharedRng().seed(24);
  spreadRozirozu(p);
  // Both generators began with seed 24, so an equal next value shows that the pass made as many
  // draws as the reference.
  EXPECT_EQ(base::sharedRng().next(), refRng.next());
  int moved = 0;
  for (int i = 0; i < p.numRozirozu; ++i) {
    Ref& r = ref[i];
    double x = r.x, y = r.y;
    if (r.in && (r.px != 0 || r.py != 0)) {
      // The limit applies again to the sum. A creature pushed by several neighbours still moves at
      // most 0.4, with its direction kept.
      const double len = std::sqrt(r.px * r.px + r.py * r.py);
      if (len > 0.4) {
        r.px *= 0.4 / len;
        r.py *= 0.4 / len;
      }
      // Adding the width before fmod keeps the result from going negative: 0.1 - 0.3 + 1000 wraps
      // to 999.8.
      x = std::fmod(x + r.px + W, W);
      y = std::fmod(y + r.py + H, H);
      ++moved;
    }
    ASSERT_EQ(p.rozirozu[i]->x, x) << i;
    ASSERT_EQ(p.rozirozu[i]->y, y) << i;
  }
  // Guards against an empty success: if hardly anything overlapped, the comparison would prove
  // little.
  EXPECT_GT(moved, 40);
}

}  // namespace
}  // namespace game
