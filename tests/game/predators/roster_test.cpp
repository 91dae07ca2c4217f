// The roster: colours and the lead, movement events, bumping, targeting, bites, kills,
// frenzies, keys and shifting with the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/log.h"
#include "game/predators/roster.h"
#include "helpers.h"

namespace game {
namespace {

using predtest::creatureAt;
using predtest::EventLog;
using predtest::standing;
using predtest::swarmAt;

// Gives every test a 1280 x 800 pond and an empty roster whose hooks write to an EventLog. Tests
// fill the roster through addPredator, which starts predators at random edges, or through put,
// which keeps chosen positions, and then call one phase of the update directly. A roster created
// inside a test has no hooks until a log is attached to it.
class RosterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Log output is discarded; these tests look at state and at the recorded hook calls.
    base::setLogSink([](std::string_view) {});
    pond.worldWidth = 1280;
    pond.worldHeight = 800;
    // The hooks keep a pointer to events, so the log has to stay in place while the roster is in
    // use.
    events.attach(roster);
  }
  void TearDown() override { base::setLogSink(nullptr); }

  // Appends hand-made predators, each in the next free colour.
  void put(std::initializer_list<PredatorPtr> ps) { putInto(roster, ps); }
  void putInto(PredatorRoster& r, std::initializer_list<PredatorPtr> ps) {
    for (const auto& p : ps) {
      // The colour must be chosen before the predator joins, because only members count as using a
      // colour. The first is therefore Blue, the second Purple, the third Magenta.
      p->SetColor(r.unusedPredatorColor(rng));
      // A failed ASSERT leaves only this helper; the calling test carries on.
      ASSERT_TRUE(r.adoptPredator(p));
    }
  }
  // An automatic hunter at (x, y).
  PredatorPtr hunter(double x, double y, double angle = 0) {
    auto p = standing(x, y, angle);
    p->autoMode = true;
    return p;
  }

  Pond pond;
  PredatorRoster roster;
  EventLog events;
  base::Rng rng{11};
};

// --- the roster ---

TEST_F(RosterTest, AddsUpToEightInTheLowestFreeColours) {
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(roster.addPredator(pond, rng));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(roster.predators()[static_cast<std::size_t>(i)]->colorIndex, i);
  // The first predator becomes the lead and is steered by the player; later ones hunt by
  // themselves.
  EXPECT_FALSE(roster.predators()[0]->autoMode);
  for (int i = 1; i < 8; ++i) EXPECT_TRUE(roster.predators()[static_cast<std::size_t>(i)]->autoMode);
  EXPECT_FALSE(roster.addPredator(pond, rng));
  EXPECT_EQ(roster.size(), 8);

  // The refused key press still reports the count, marked as the maximum, so the player gets an
  // answer.
  EXPECT_FALSE(roster.addPredatorByKey(pond, rng));
  EXPECT_TRUE(events.has("status:Predators: 8 (max)"));
}

TEST_F(RosterTest, NextColourFillsTheGap) {
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(roster.addPredator(pond, rng));
  // Blue, Purple, Red left: remove Amber (newest) then recolour Magenta's entry to Red.
  ASSERT_TRUE(roster.removeNewestPredator());
  // Colours 0, 1 and 3 are now in use. The lowest free one is 2, in the middle, so picking by the
  // number of members, which would give 3, fails here.
  roster.predators()[2]->SetColor(3);
  // Asking does not reserve the colour: the add that follows still gets 2, Magenta.
  EXPECT_EQ(roster.unusedPredatorColor(rng), 2);
  ASSERT_TRUE(roster.addPredatorByKey(pond, rng));
  EXPECT_STREQ(roster.predators().back()->colorName(), "Magenta");
  EXPECT_TRUE(events.has("status:Predators: 4"));
  EXPECT_TRUE(events.has("arrives:Magenta"));
}

TEST_F(RosterTest, NewcomersTakeTheLeadsHuntMode) {
  ASSERT_TRUE(roster.addPredator(pond, rng));
  // Set before the second predator is added, because the mode is taken over on joining.
  roster.lead()->opportunistic = true;
  ASSERT_TRUE(roster.addPredator(pond, rng));
  EXPECT_TRUE(roster.predators()[1]->opportunistic);
}

TEST_F(RosterTest, BoardHooksSeeJoinsAndRemovals) {
  std::vector<std::string> board;
  // The EventLog does not fill the two board hooks, so setting them here replaces nothing.
  roster.events.registerOnBoard = [&](const PredatorPtr& p) { board.push_back(std::string("+") + p->colorName()); };
  roster.events.leaveBoard = [&](const PredatorPtr& p) { board.push_back(std::string("-") + p->colorName()); };
  ASSERT_TRUE(roster.addPredator(pond, rng));
  ASSERT_TRUE(roster.addPredator(pond, rng));
  EXPECT_TRUE(roster.removeNewestByKey());
  EXPECT_EQ(board, (std::vector<std::string>{"+Blue", "+Purple", "-Purple"}));
}

TEST_F(RosterTest, TheLeadCannotBeRemoved) {
  ASSERT_TRUE(roster.addPredator(pond, rng));
  // Removal works from the newest end and stops at one member, leaving the player a predator to
  // steer. The status line is still sent.
  EXPECT_FALSE(roster.removeNewestByKey());
  EXPECT_EQ(roster.size(), 1);
  EXPECT_TRUE(events.has("status:Predators: 1"));
}

TEST_F(RosterTest, RemovedPredatorIsNoLongerAnybodysTarget) {
  auto a = hunter(100, 100), b = hunter(400, 400), victim = standing(130, 100);
  // The victim goes in last because removal takes the newest member.
  put({a, b, victim});
  victim->state = 1;
  a->targetPredator = victim;
  b->targetPredator = victim;
  ASSERT_TRUE(roster.removeNewestPredator());
  // Both hunters must lose the pointer; otherwise they would go on chasing a predator that has
  // left the roster.
  EXPECT_FALSE(a->targetPredator);
  EXPECT_FALSE(b->targetPredator);
}

TEST_F(RosterTest, ResetKeepsCountAndModes) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(roster.addPredator(pond, rng));
  roster.lead()->autoMode = true;
  roster.lead()->opportunistic = true;
  // Holding the old lead keeps its memory in use, so the new lead cannot get the same address and
  // the inequality below means something.
  const PredatorPtr oldLead = roster.lead();
  roster.resetPredators(pond, rng);
  ASSERT_EQ(roster.size(), 3);
  EXPECT_NE(roster.lead(), oldLead);
  // Auto mode is carried over for the lead, while the hunt mode goes to every new member. All of
  // them start again with the entry walk.
  EXPECT_TRUE(roster.lead()->autoMode);
  for (const auto& p : roster.predators()) {
    EXPECT_TRUE(p->opportunistic);
    EXPECT_TRUE(p->enteringScreen);
  }

  PredatorRoster empty;
  // Resetting an empty roster still produces one predator, manual and locked.
  empty.resetPredators(pond, rng);
  EXPECT_EQ(empty.size(), 1);
  EXPECT_FALSE(empty.lead()->autoMode);
  EXPECT_FALSE(empty.lead()->opportunistic);
}

// --- movement and bumping ---

TEST_F(RosterTest, LeadTakesThePlayersInputsAndOthersDoNot) {
  auto a = standing(300, 300, 0), b = standing(600, 300, 0);
  put({a, b});
  b->autoMode = false;  // even a manual follower ignores the keys
  // steer only stores the pushes; the movement step below applies them to the lead, giving the
  // 3-degree turn of a right push.
  roster.steer(false, true, false);
  roster.updatePredatorMovement(pond, rng);
  EXPECT_DOUBLE_EQ(a->angle, 3);
  EXPECT_DOUBLE_EQ(b->angle, 0);
  EXPECT_TRUE(a->hasPrev);
  // The previous position is the one from before the move, still 300 although the lead has since
  // walked on.
  EXPECT_EQ(a->prevX, 300);
}

TEST_F(RosterTest, SteeringKeys) {
  roster.steer(true, false, true);
  EXPECT_TRUE(roster.predatorLeftPush);
  EXPECT_FALSE(roster.predatorRightPush);
  EXPECT_TRUE(roster.predatorReverse);
  // Reverse is kept only together with a push. The call also shows that steer overwrites the
  // earlier left push instead of adding to it.
  roster.steer(false, false, true);
  EXPECT_FALSE(roster.predatorReverse) << "Shift alone is not reverse";
  roster.steer(true, true, false);
  roster.clearSteering();
  EXPECT_FALSE(roster.predatorLeftPush || roster.predatorRightPush || roster.predatorReverse);
}

TEST_F(RosterTest, TunCurlAndWakeAreAnnounced) {
  auto a = standing(300, 300);
  put({a});
  // At the threshold the next movement step curls the predator, so one update is enough to see the
  // announcement.
  a->framesSinceEating = a->tunThreshold;
  roster.updatePredatorMovement(pond, rng);
  EXPECT_TRUE(events.has("highlight0:Predator Blue is starving and curls up into a tun"));
  EXPECT_TRUE(events.has("note:tun_curl:Blue predator=Blue"));
  // Feeding only marks the end of the tun. The wake-up is announced by the movement step in which
  // the state really changes, so that step has to run before the checks.
  a->OnSuccessfulFeed();
  roster.updatePredatorMovement(pond, rng);
  EXPECT_TRUE(events.has("highlight0:Predator Blue woke up hungry"));
  EXPECT_TRUE(events.has("note:tun_wake:Blue predator=Blue"));
}

TEST_F(RosterTest, BumpingSeparatesPredators) {
  struct Case {
    double ax, bx;
    bool aCurled, bCurled;
    double wantAx, wantBx;
  };
  // Predators closer than 36 pixels are pushed apart. At 30 the overlap is 6: two free ones move 3
  // each, while next to a curled one the free one moves all 6. If both are curled they share it
  // again. Two on the same point have no direction between them, so x is used, and they end 35
  // apart.
  const Case cases[] = {
      {100, 130, false, false, 97, 133},   // each moves half the overlap
      {100, 130, false, true, 94, 130},    // a curled one does not move
      {100, 130, true, false, 100, 136},
      {100, 130, true, true, 97, 133},
      {100, 100, false, false, 82.5, 117.5},  // the same point: apart along x
      {100, 136, false, false, 100, 136},  // 36 apart: untouched
  };
  for (const auto& c : cases) {
    // A new roster per row keeps earlier pairs from joining the collision. It also runs with no
    // hooks attached.
    PredatorRoster r;
    const auto a = standing(c.ax, 200, 0), b = standing(c.bx, 200, 180);
    a->state = c.aCurled ? 1 : 0;
    b->state = c.bCurled ? 1 : 0;
    putInto(r, {a, b});
    r.collidePredators();
    SCOPED_TRACE(::testing::Message() << c.ax << " " << c.bx << " " << c.aCurled << c.bCurled);
    EXPECT_DOUBLE_EQ(a->x, c.wantAx);
    EXPECT_DOUBLE_EQ(b->x, c.wantBx);
    // The push follows the line between the two, which is level here, so y must not change.
    EXPECT_EQ(a->y, 200);
  }
}

TEST_F(RosterTest, BumpingTurnsWalkersAwayUnlessHuntingTheOther) {
  // They face each other 30 pixels apart, so both are walking into the contact and both turn
  // round.
  auto a = standing(100, 200, 0), b = standing(130, 200, 180);
  put({a, b});
  roster.collidePredators();
  EXPECT_NEAR(a->angle, 180, 1e-9);
  EXPECT_NEAR(b->angle, 0, 1e-9);
  EXPECT_TRUE(events.has("note:predator_bump:Blue predator=Blue target=Purple"));

  auto hunterA = standing(100, 200, 0), prey = standing(130, 200, 180);
  prey->state = 1;
  hunterA->targetPredator = prey;
  // The fixture's roster still holds the first pair near the same spot, so the second pair gets
  // its own roster and its own log.
  PredatorRoster r;
  EventLog log;
  log.attach(r);
  putInto(r, {hunterA, prey});
  r.collidePredators();
  EXPECT_NEAR(hunterA->angle, 0, 1e-9) << "a hunter keeps heading for its curled prey";
  // The curled one keeps its heading too, although it faces the hunter.
  EXPECT_NEAR(prey->angle, 180, 1e-9);
  EXPECT_TRUE(log.lines.empty()) << "no bump narration with a curled predator";
}

// --- targeting ---

TEST_F(RosterTest, TargetsOnlyEveryTenthStepAndOnlyInAutoMode) {
  auto a = hunter(100, 100), m = standing(400, 400);
  put({a, m});
  m->autoMode = false;
  auto s = creatureAt(pond, 150, 100);
  creatureAt(pond, 420, 400);
  // Step 7 is not a multiple of ten, so the search is skipped even though a creature stands 50
  // pixels away.
  pond.simSteps = 7;
  roster.updatePredatorTargets(pond);
  EXPECT_FALSE(a->targetSwimlet);
  pond.simSteps = 20;
  roster.updatePredatorTargets(pond);
  EXPECT_EQ(a->targetSwimlet, s);
  // The manual predator has a creature only 20 pixels away and still gets no target.
  EXPECT_FALSE(m->targetSwimlet);
}

TEST_F(RosterTest, VisionRadiusIs250) {
  auto a = hunter(100, 100);
  put({a});
  // 351 - 100 = 251, one pixel beyond the vision radius.
  auto far = creatureAt(pond, 351, 100);
  roster.updatePredatorTargets(pond);
  EXPECT_FALSE(a->targetSwimlet) << "251 pixels away is never chosen";

  a->targetSwimlet = far;  // a target that drifted out of sight is dropped and the loss narrated
  roster.updatePredatorTargets(pond);
  EXPECT_FALSE(a->targetSwimlet);
  EXPECT_TRUE(events.has("lost:far"));

  // Only x is moved, to 249 pixels away, while cx stays at 351. The expected target therefore
  // relies on sight being measured from x.
  far->x = 349;
  roster.updatePredatorTargets(pond);
  EXPECT_EQ(a->targetSwimlet, far);
}

TEST_F(RosterTest, SwarmsCountAsFartherAway) {
  auto a = hunter(500, 400);
  put({a});
  // A creature 100 pixels away in a swarm of five counts as 200 away; the loner at 150 wins.
  auto crowded = swarmAt(pond, 600, 400, 4, 0, 40);
  // The four mates are about 108 pixels away, also nearer than the loner, but each of them belongs
  // to the same swarm of five and is weighted in the same way.
  auto loner = creatureAt(pond, 500, 250);
  roster.updatePredatorTargets(pond);
  EXPECT_EQ(a->targetSwimlet, loner);
  // Four mates double the distance, 100 x 2 = 200, while a loner keeps its real one.
  EXPECT_DOUBLE_EQ(roster.swarmFactor(pond, *crowded), 2.0);
  EXPECT_DOUBLE_EQ(roster.swarmFactor(pond, *loner), 1.0);

  // The factor also weighs the current target: a swarmer at 100 (200 effective) loses to a
  // loner at 150 for an opportunist.
  a->opportunistic = true;
  // An opportunist compares weighted distances. With plain ones the current target at 100 would
  // beat the loner at 150 and nothing would change.
  a->targetSwimlet = crowded;
  roster.updatePredatorTargets(pond);
  EXPECT_EQ(a->targetSwimlet, loner);
}

TEST_F(RosterTest, SwarmMatesCountAcrossTheEdge) {
  auto s = creatureAt(pond, 5, 400);
  auto t = creatureAt(pond, 1275, 400);
  s->boidActive = t->boidActive = true;
  // At x = 5 and x = 1275 they are 1270 apart directly but only 10 across the edge of the
  // 1280-wide world. Mates must be counted the short way round, and only living ones.
  EXPECT_EQ(roster.swarmMatesOf(pond, *s), 1);
  t->isAlive = false;
  EXPECT_EQ(roster.swarmMatesOf(pond, *s), 0);
  roster.events.swarmMates = [](const Swimlet&) { return 7; };
  // Once set, the hook replaces the roster's own count, which would be 0 here because the other
  // creature is dead.
  EXPECT_EQ(roster.swarmMatesOf(pond, *s), 7);
}

TEST_F(RosterTest, LandBlocksSight) {
  auto a = hunter(100, 100);
  put({a});
  auto hidden = creatureAt(pond, 150, 100);
  auto visible = creatureAt(pond, 100, 200);
  // Land on the line x in (120, 130) near y = 100.
  pond.hooks.sightBlocked = [](double x0, double, double x1, double y1) {
    // Blocks a line that ends near y = 100 and crosses x = 125. That hides the creature 50 pixels
    // away and leaves the one 100 away at (100, 200) in view.
    return std::abs(y1 - 100) < 1 && std::min(x0, x1) < 125 && std::max(x0, x1) > 125;
  };
  SwimletPtr nearestSeen;
  roster.events.chatterTargets = [&](const PredatorPtr&, const SwimletPtr&, const SwimletPtr&, const SwimletPtr& n) {
    // The fourth argument is the nearest creature in view, so the narration must not be told about
    // the hidden one either.
    nearestSeen = n;
  };
  roster.updatePredatorTargets(pond);
  EXPECT_EQ(a->targetSwimlet, visible);
  EXPECT_EQ(nearestSeen, visible);

  // A target that has gone behind land is placed by hand. One update has to drop it, report the
  // loss as hidden, and choose the visible creature.
  a->targetSwimlet = hidden;
  EXPECT_TRUE(roster.preyHidden(*a, pond));
  roster.updatePredatorTargets(pond);
  EXPECT_TRUE(events.has("lost:hidden"));
  EXPECT_EQ(a->targetSwimlet, visible);
}

TEST_F(RosterTest, LockedKeepsItsTargetOpportunistSwitches) {
  auto locked = hunter(100, 100), opp = hunter(800, 100);
  // The two stand far enough apart, even across the edge, that neither has the other's creatures
  // within its 250-pixel sight.
  put({locked, opp});
  opp->opportunistic = true;
  auto first = creatureAt(pond, 300, 100);
  auto second = creatureAt(pond, 1000, 100);
  locked->targetSwimlet = first;  // 200 away
  opp->targetSwimlet = second;    // 200 away
  auto closeToLocked = creatureAt(pond, 150, 100);
  auto closeToOpp = creatureAt(pond, 850, 100);
  roster.updatePredatorTargets(pond);
  // A living target in view is kept although another creature is only 50 pixels away; the
  // opportunist in the same position switches.
  EXPECT_EQ(locked->targetSwimlet, first);
  EXPECT_EQ(opp->targetSwimlet, closeToOpp);
  (void)closeToLocked;
}

TEST_F(RosterTest, CurledRivalsAreHuntedWhenCloserThanCreatures) {
  auto a = hunter(100, 100), b = standing(160, 100), c = standing(900, 700);
  put({a, b, c});
  b->autoMode = false;
  b->state = 1;
  creatureAt(pond, 100, 200);
  roster.updatePredatorTargets(pond);
  // The curled rival at 60 pixels beats the creature at 100. Only one kind of target is set, which
  // matters because hasTarget and targetPoint look at the creature first.
  EXPECT_EQ(a->targetPredator, b);
  EXPECT_FALSE(a->targetSwimlet);
}

// --- bites ---

class BiteTest : public RosterTest {
 protected:
  // A biting automatic predator at (300, 300) facing +x: its mouth is at (325, 300).
  PredatorPtr biter() {
    auto p = hunter(300, 300, 0);
    p->isBiting = true;
    // Joins the roster first and is therefore its lead; predators that a test puts in later come
    // after it.
    put({p});
    return p;
  }
};

TEST_F(BiteTest, OuterBiteLetsTightSwarmsSlipAway) {
  struct Case {
    double distance;
    int mates;
    bool eaten;
  };
  const Case cases[] = {
      {25, 3, false},  // outer part of the 30-pixel bite, 3 mates: slips away
      {25, 2, true},   {17, 3, true},  // inside 0.6 x 30 = 18 nothing escapes
      {18, 4, false},  {29.9, 0, true}, {30, 0, false},
  };
  for (const auto& c : cases) {
    // Each row starts with its own pond and roster, so creatures and bite counters from earlier
    // rows cannot interfere.
    Pond p;
    PredatorRoster r;
    auto pred = hunter(300, 300, 0);
    pred->isBiting = true;
    putInto(r, {pred});
    // Mates 45 pixels behind the prey, well outside the bite.
    auto s = swarmAt(p, 325, 300 - c.distance, c.mates, 0, -45);
    // The prey sits straight above the mouth at (325, 300) and its mates 45 pixels further up, so
    // only the prey can be caught. At exactly 18 it can still slip away, and at exactly 30 it is
    // out of reach.
    r.updatePredatorBites(p, rng);
    EXPECT_EQ(!s->isAlive, c.eaten) << c.distance << " with " << c.mates << " mates";
  }
}

TEST_F(BiteTest, KillCountsAndOneBitePerTick) {
  auto p = biter();
  // Both creatures are 5 pixels from the mouth, so distance cannot decide between them. The cell
  // counts 5 and 2 differ so that the feeding total shows what was eaten.
  auto s1 = creatureAt(pond, 330, 300, 5);
  auto s2 = creatureAt(pond, 320, 300, 2);
  p->framesSinceEating = 500;
  // Bites are limited by updateCount: the second call with 42 does nothing and is not counted, and
  // moving to 43 allows the next bite.
  pond.updateCount = 42;
  pond.simSteps = 1000;
  roster.updatePredatorBites(pond, rng);
  EXPECT_FALSE(s1->isAlive) << "the first reachable creature in slot order";
  EXPECT_TRUE(s2->isAlive);
  roster.updatePredatorBites(pond, rng);  // same update tick: no second bite
  EXPECT_TRUE(s2->isAlive);
  EXPECT_EQ(roster.predatorBites, 1);
  pond.updateCount = 43;
  roster.updatePredatorBites(pond, rng);
  EXPECT_FALSE(s2->isAlive);
  EXPECT_EQ(roster.predatorBites, 2);
  EXPECT_EQ(roster.predatorKills, 2);
  // Feedings count cells and not creatures: 5 + 2 = 7.
  EXPECT_EQ(roster.predatorFeedings, 7);
  EXPECT_EQ(p->kills, 2);
  // Eating clears the hunger counter, here from 500.
  EXPECT_EQ(p->framesSinceEating, 0);
  EXPECT_EQ(std::count(events.lines.begin(), events.lines.end(), "kill"), 2);

  roster.resetRunCounters();
  EXPECT_EQ(roster.predatorBites + roster.predatorKills + roster.predatorFeedings + roster.predatorsEaten, 0);
}

TEST_F(BiteTest, AMissNearTheTargetIsNarrated) {
  auto p = biter();
  auto s = creatureAt(pond, 380, 300);  // 55 from the mouth
  p->targetSwimlet = s;
  // The mouth is at 325, so the target at 380 is beyond the 30-pixel bite. The attempt still
  // counts as a bite, and having a living target nearby makes it a reported miss.
  roster.updatePredatorBites(pond, rng);
  EXPECT_TRUE(s->isAlive);
  EXPECT_TRUE(events.has("missed"));
  EXPECT_EQ(roster.predatorBites, 1);
}

TEST_F(BiteTest, FeedingFrenzyWindow) {
  struct Case {
    std::vector<std::int64_t> steps;
    bool frenzy;
  };
  // All three kills must fall within less than 600 steps: 100 to 699 spans 599 and counts, 100 to
  // 700 does not. In the last row neighbouring kills are 599 apart, but the first and the last are
  // 1198 apart.
  const Case cases[] = {{{100, 400, 699}, true}, {{100, 400, 700}, false}, {{100, 699, 1298}, false}};
  for (const auto& c : cases) {
    // The rows share one roster and one log, so an earlier frenzy line would otherwise be found
    // again.
    events.lines.clear();
    // A new predator per row starts with an empty kill list. It is passed in directly and does not
    // need to be a member.
    auto p = standing(0, 0);
    for (auto step : c.steps) roster.predatorKilled(p, step);
    EXPECT_EQ(events.has("highlight0:Predator Blue is on a feeding frenzy!"), c.frenzy) << c.steps[2];
    EXPECT_EQ(events.has("note:feeding_frenzy:Blue count=3 predator=Blue"), c.frenzy);
    if (c.frenzy) {
      // Without clearing the list a fourth kill soon after would announce a second frenzy.
      EXPECT_TRUE(p->recentKills.empty()) << "counting starts afresh";
    }
  }
}

TEST_F(BiteTest, EatsACurledRivalAndTheLeadPassesOn) {
  // The player's lead is curled up next to a biting automatic predator.
  auto lead = standing(360, 300), eater = hunter(300, 300, 0);
  put({lead, eater});
  lead->autoMode = false;
  lead->state = 1;
  eater->isBiting = true;
  // Gives the eater a living target, so the check for no target after the takeover has something
  // to find.
  eater->targetSwimlet = creatureAt(pond, 900, 700);
  std::vector<PredatorSlurpParticle> particles;
  roster.events.addPredatorSlurpParticle = [&](const PredatorSlurpParticle& part) {
    particles.push_back(part);
    // The fourth particle is taken and answered with false, which must stop the stream; exactly
    // four are expected.
    return particles.size() < 4;  // the pool fills after four
  };
  roster.updatePredatorBites(pond, rng);
  EXPECT_TRUE(lead->eaten);
  EXPECT_EQ(roster.predatorsEaten, 1);
  EXPECT_EQ(eater->predatorsAte, 1);
  EXPECT_EQ(particles.size(), 4u);
  // Particles start around the victim at x = 360 and head for the eater's mouth at 300 + 25 = 325.
  EXPECT_NEAR(particles[0].x, 360, 15);
  EXPECT_EQ(particles[0].toX, 325);
  EXPECT_TRUE(events.has("highlight0:Predator Purple ate Predator Blue"));
  EXPECT_TRUE(events.has("eaten:Purple>Blue"));
  ASSERT_EQ(roster.size(), 1);
  EXPECT_EQ(roster.lead(), eater);
  // Taking over the lead switches off auto mode and drops the old target, so the new lead does not
  // go on hunting against the player's steering.
  EXPECT_FALSE(eater->autoMode) << "the player steers the new lead";
  EXPECT_FALSE(eater->hasTarget());
  EXPECT_TRUE(events.has("status:Your predator was eaten! Next one takes over"));
}

TEST_F(BiteTest, PredatorReachIsTheBitePlus20) {
  auto p = biter();
  // Against predators the reach is 30 + 20 = 50 pixels from the mouth. One stands 49.9 ahead and
  // is eaten; the other is exactly 50 below and is spared.
  auto near = standing(325 + 49.9, 300), far = standing(325, 350);
  // The one out of reach comes first in the roster, so the search has to go past it to find the
  // meal.
  put({far, near});
  near->state = far->state = 1;
  roster.updatePredatorBites(pond, rng);
  EXPECT_TRUE(near->eaten);
  EXPECT_FALSE(far->eaten) << "50 away is out of reach";
  EXPECT_EQ(roster.size(), 2);
}

// --- queries and geometry ---

TEST_F(RosterTest, NearestThreatSkipsCurledPredators) {
  auto a = standing(100, 100), b = standing(200, 100), c = standing(300, 100);
  put({a, b, c});
  b->state = 1;
  // The curled predator is only 10 pixels away but is no threat. Of the others, 90 pixels to the
  // right beats 110 to the left.
  auto [p, d] = roster.nearestThreat(210, 100);
  EXPECT_EQ(p, c);
  EXPECT_DOUBLE_EQ(d, 90);
  auto [tie, _] = roster.nearestThreat(200, 100);
  EXPECT_EQ(tie, a) << "ties keep the earlier";
  PredatorRoster none;
  EXPECT_FALSE(none.nearestThreat(0, 0).first);
  // Infinity means that a caller comparing distances finds no threat close, without a separate
  // check for null.
  EXPECT_EQ(none.nearestThreat(0, 0).second, std::numeric_limits<double>::infinity());
}

TEST_F(RosterTest, ShiftWorldMovesTheEntryWalkTarget) {
  // The size has to be set before the predator is added, because its walk target is taken from the
  // world's middle: 640 / 2 = 320.
  pond.worldWidth = 640;
  pond.worldHeight = 480;
  ASSERT_TRUE(roster.addPredator(pond, rng));
  auto p = roster.lead();
  ASSERT_TRUE(p->enteringScreen);
  EXPECT_EQ(p->worldCenterX, 320);
  // The first layout grows the world to 1280 x 800.
  roster.shiftWorld(320, 160, 1280, 800);
  // The target moves by the same offset as everything else: 320 + 320 = 640 and 240 + 160 = 400.
  // Left unshifted, the predator would walk to a point off the new middle.
  EXPECT_EQ(p->worldCenterX, 640);
  EXPECT_EQ(p->worldCenterY, 400);
  EXPECT_GE(p->x, 0);
  EXPECT_LT(p->x, 1280);
  EXPECT_GE(p->y, 0);
  EXPECT_LT(p->y, 800);
  // The previous position is set to the shifted one, so the shift does not look like a sudden move
  // of 320 pixels.
  EXPECT_EQ(p->prevX, p->x);
  for (int i = 0; i < 2000 && p->enteringScreen; ++i) p->UpdateManual(false, false, false, 1280, 800, rng);
  EXPECT_LT(std::hypot(p->x - 640, p->y - 400), 105) << "it walks to the new middle";

  auto q = standing(1270, -30);
  put({q});
  roster.shiftWorld(20, 10, 1280, 800);
  // The shift wraps at the plain edges, without the 100-pixel margin used for walking: 1270 + 20 -
  // 1280 = 10, and -30 + 10 + 800 = 780.
  EXPECT_DOUBLE_EQ(q->x, 10);
  EXPECT_DOUBLE_EQ(q->y, 780);
}

// --- the other keys ---

TEST_F(RosterTest, LeadKeys) {
  // With no lead the three keys report false and must not touch a missing predator.
  EXPECT_FALSE(roster.leadBite());
  EXPECT_FALSE(roster.toggleLeadAuto());
  EXPECT_FALSE(roster.toggleLeadHuntMode());
  auto a = standing(100, 100), b = hunter(500, 500);
  put({a, b});
  EXPECT_TRUE(roster.leadBite());
  EXPECT_TRUE(a->isBiting);
  // Returns false when no new bite begins, so a caller can tell a press that had an effect from
  // one that did not.
  EXPECT_FALSE(roster.leadBite()) << "already biting";
  EXPECT_TRUE(roster.toggleLeadAuto());
  EXPECT_TRUE(a->autoMode);
  EXPECT_TRUE(roster.toggleLeadHuntMode());
  // The hunt mode changes for the whole roster, whereas the auto toggle above concerns the lead.
  EXPECT_TRUE(a->opportunistic && b->opportunistic);
  EXPECT_TRUE(events.has("status:Predator Mode: Opportunistic"));
  roster.toggleLeadHuntMode();
  EXPECT_TRUE(events.has("status:Predator Mode: Locked"));
  // Toggling back must reach the followers too, or the roster would be left with mixed modes.
  EXPECT_FALSE(b->opportunistic);
}

}  // namespace
}  // namespace game
