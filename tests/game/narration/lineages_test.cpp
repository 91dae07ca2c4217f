#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "base/random.h"
#include "game/creatures/breeding.h"
#include "game/narration/lineages.h"
#include "game/narration/names.h"
#include "game/sim/world.h"

namespace game {
namespace {

// A grey all-plain body: every such founder earns "Slate Drifter".
SwimletPtr greyDrifter(double x = 100, double y = 100) {
  auto s = newSwimlet();
  s->x = x;
  s->y = y;
  Cell c;
  c.cellColor = {128, 128, 128, 255};
  c.size = c.maxSize = 12;
  for (int slot : kRingedSlots) s->putCell(slot, c);
  s->positionCells();
  return s;
}

SwimletPtr place(Pond& p, SwimletPtr s) {
  p.rozirozu[static_cast<std::size_t>(p.numRozirozu++)] = s;
  return s;
}

TEST(LineageCounter, OnlyRisesAndSkipsNumbersHeldInTheSlots) {
  LineageCounter c;
  std::vector<SwimletPtr> slots;
  EXPECT_EQ(c.next(slots), 1);
  EXPECT_EQ(c.next(slots), 2);
  c.raiseTo(1);  // never lowers
  EXPECT_EQ(c.next(slots), 3);
  c.raiseTo(40);
  EXPECT_EQ(c.next(slots), 41);
  auto held = newSwimlet();
  held->lineage = 57;
  slots.push_back(held);
  slots.push_back(nullptr);
  EXPECT_EQ(c.next(slots), 58) << "a number a creature holds is never handed out";
  c.raiseTo(-5);
  EXPECT_EQ(c.last(), 58);
}

TEST(LineageCounter, StopsAtTheCeilingWithoutOverflow) {
  LineageCounter c;
  c.raiseTo(std::numeric_limits<int>::max());
  EXPECT_EQ(c.last(), kMaxLineage);
  EXPECT_EQ(c.next({}), kMaxLineage);
  EXPECT_EQ(c.next({}), kMaxLineage);
}

TEST(Lineages, FoundersAndChildren) {
  Pond p;
  Lineages names(7);
  auto a = place(p, greyDrifter());
  names.startLineage(p, *a);
  EXPECT_EQ(a->lineage, 1);
  EXPECT_EQ(a->generation, 1);
  EXPECT_FALSE(a->ownName.empty());
  EXPECT_EQ(a->familyName, "Slate Drifter");
  EXPECT_EQ(a->scienceName, "Vagulus cinereus");
  EXPECT_TRUE(isFamilyVoice(a->voice));
  auto b = place(p, greyDrifter());
  names.startLineage(p, *b);
  b->generation = 5;
  b->familyByViewer = true;
  auto child = newSwimlet();
  names.inheritLineage(*child, *b, *a);
  EXPECT_EQ(child->lineage, b->lineage);
  EXPECT_EQ(child->generation, 6);
  EXPECT_EQ(child->familyName, b->familyName);
  EXPECT_EQ(child->scienceName, b->scienceName);
  EXPECT_TRUE(child->familyByViewer);
  EXPECT_EQ(child->voice, b->voice);
  EXPECT_FALSE(child->ownName.empty());
  b->generation = kMaxGeneration;
  names.inheritLineage(*child, *b, *a);
  EXPECT_EQ(child->generation, kMaxGeneration) << "generations stop at the ceiling";
}

TEST(Lineages, SameBodyFamiliesTakeNumerals) {
  Pond p;
  Lineages names(3);
  std::vector<std::string> got;
  for (int i = 0; i < 3; ++i) {
    auto s = place(p, greyDrifter());
    names.startLineage(p, *s);
    got.push_back(s->familyName);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"Slate Drifter", "Slate Drifter II", "Slate Drifter III"}));
}

TEST(Lineages, SameSeedSameNamesAndVoices) {
  auto run = [](std::uint64_t seed) {
    Pond p;
    Lineages names(seed);
    std::vector<std::string> out;
    for (int i = 0; i < 20; ++i) {
      auto s = place(p, greyDrifter());
      names.startLineage(p, *s);
      out.push_back(s->ownName + "/" + s->voice);
    }
    return out;
  };
  EXPECT_EQ(run(11), run(11));
  EXPECT_NE(run(11), run(12));
}

TEST(Lineages, FoundingLeavesTheSimulationSequenceAlone) {
  Pond p;
  Lineages names(1);
  base::sharedRng().seed(4242);
  const std::uint64_t expected = base::Rng(4242).next();
  auto s = place(p, greyDrifter());
  names.startLineage(p, *s);
  auto child = newSwimlet();
  names.inheritLineage(*child, *s, *s);
  EXPECT_EQ(base::sharedRng().next(), expected);
}

// The fault: founders named before a run starts lost their names to the emptied set, so a
// dead founder's name came back within the run.
TEST(Lineages, StartingARunKeepsTheNamesOfCreaturesInTheSlots) {
  Pond p;
  Lineages names(5);
  auto first = place(p, greyDrifter());
  names.startLineage(p, *first);  // named before the run starts, as init does
  names.startRun(p);
  first->isAlive = false;  // the founder dies; its family's name stays taken in this run
  auto second = place(p, greyDrifter());
  names.startLineage(p, *second);
  EXPECT_EQ(first->familyName, "Slate Drifter");
  EXPECT_EQ(second->familyName, "Slate Drifter II");

  // A new run with other creatures forgets the old names.
  Pond next;
  names.startRun(next);
  auto third = place(next, greyDrifter());
  names.startLineage(next, *third);
  EXPECT_EQ(third->familyName, "Slate Drifter");
}

// The fault: lineage numbers restarted or were raised only past living creatures, so a new
// family could take a dead family's number.
TEST(Lineages, NumbersAreNeverReusedAcrossRunsAndLoads) {
  World w;
  Lineages names(9);
  w.pond.hooks.startLineage = [&](const SwimletPtr& s) { names.startLineage(w.pond, *s); };
  std::set<int> seen;
  for (int run = 0; run < 3; ++run) {
    clearSlots(w.pond);
    names.startRun(w.pond);
    for (int i = 0; i < 5; ++i) {
      const SwimletPtr s = addSwimletAt(w.pond, 100 + 20 * i, 100);
      ASSERT_TRUE(s);
      EXPECT_TRUE(seen.insert(s->lineage).second) << "lineage " << s->lineage << " handed out twice";
    }
  }
  // A loaded world whose creatures carry high numbers, one of them dead.
  Pond loaded;
  auto old = place(loaded, greyDrifter());
  old->lineage = 300;
  old->isAlive = false;
  auto unnumbered = place(loaded, greyDrifter());
  names.adoptLoadedWorld(loaded);
  EXPECT_EQ(unnumbered->lineage, 301);
  // Numbers recorded elsewhere (a continued run's records) raise it too.
  names.raiseLineagesTo(500);
  auto s = place(loaded, greyDrifter());
  names.startLineage(loaded, *s);
  EXPECT_EQ(s->lineage, 501);
}

TEST(Lineages, LoadedWorldGetsNamesAndSharedVoices) {
  Pond p;
  Lineages names(13);
  auto young = place(p, greyDrifter());
  young->lineage = 4;
  young->age = 10;
  young->voice = "shouty";  // not a family voice: counts as missing
  auto eldest = place(p, greyDrifter());
  eldest->lineage = 4;
  eldest->age = 900;
  auto voiced = place(p, greyDrifter());
  voiced->lineage = 4;
  voiced->age = 50;
  voiced->voice = "cute";
  auto other = place(p, greyDrifter());
  other->lineage = 6;
  other->familyName = "Slate Drifter";  // already named: keeps its name, and the name is taken
  names.adoptLoadedWorld(p);
  for (const auto& s : {young, eldest, voiced, other}) EXPECT_FALSE(s->ownName.empty());
  EXPECT_EQ(eldest->familyName, "Slate Drifter II");
  EXPECT_EQ(young->familyName, "Slate Drifter II");
  EXPECT_EQ(young->scienceName, "Vagulus cinereus");
  EXPECT_EQ(young->voice, "cute");
  EXPECT_EQ(eldest->voice, "cute");
  EXPECT_TRUE(isFamilyVoice(other->voice));
  EXPECT_EQ(names.lastLineage(), 6);
}

}  // namespace
}  // namespace game
