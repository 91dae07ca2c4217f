/*
 * Tests the JSON form of creatures and their cells: toJson writes a Swimlet, fromJson reads one
 * into an existing object and returns a status. The first tests send a creature through text and
 * back and settle what missing, older or off-grid keys mean. The later ones feed values outside
 * the allowed ranges and require a failed read to leave its target untouched, then check the
 * limits themselves and the error text. The last test fills a pond with creatures at those limits
 * and steps it, tying the accepted ranges to what the simulation can compute with.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/json.h"
#include "base/random.h"
#include "game/sim/world.h"
#include "game/creatures/swimlet.h"
#include "game/world/pond.h"
#include "helpers.h"

namespace game {
namespace {

// Goes through indented text rather than handing the value straight over, so printing and parsing
// of numbers and strings are part of what the round trip proves.
base::Json roundTrip(const base::OrderedJson& j) { return *base::parseJson(base::toIndentedJson(j)); }

// The fixed seed makes each call build the same creature. Nearly every saved field then gets a
// value of its own, so a key that is dropped or swapped with another shows up in a comparison.
SwimletPtr namedRandom() {
  base::Rng rng(99);
  auto s = newSwimlet();
  s->createRandomSwimlet(321.5, 123.25, 0, rng);
  s->putCell(0, testing::makeCell(kPlain, 3, 7));
  // cellAt gives null for an empty slot, so these two lines rely on createRandomSwimlet having
  // filled slot 150.
  s->cellAt(150)->mouthSize = 3;
  s->cellAt(150)->breederCount = 0;
  // Must come after the cell edits: adding slot 0 changes the layout, and the round trip compares
  // both the cell positions and the centre cx, cy that this call sets.
  s->positionCells();
  s->lineage = 7;
  s->generation = 3;
  s->name = "Bubbles";
  s->cardName = "Favourite <1>";
  s->ownName = "Pim";
  s->familyName = "Glimmers";
  s->scienceName = "Natator lucens";
  s->familyByViewer = true;
  s->voice = "grumpy";
  s->age = 1234;
  s->children = 5;
  s->legPhase = 12.5;
  // Swarm state is set to non-zero values on purpose, so that finding it cleared after the read
  // means it was not carried through the file.
  s->boidActive = true;
  s->boidTimer = 40;
  s->boidLonely = 3;
  return s;
}

TEST(SwimletJson, RoundTripKeepsGenesCellsAndNamesAndStartsCalm) {
  const auto s = namedRandom();
  const base::OrderedJson j = toJson(*s);
  // Key order of the creature object.
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  // The comparison is sensitive to order as well as content. cx, cy and the swarm timers are
  // absent here because they are not saved; a new saved key has to be added at its exact place.
  const std::vector<std::string> want = {"cells", "x", "y", "angle", "is_alive", "leg_phase", "has_boiding",
                                         "separation", "alignment", "cohesion", "can_breed", "lineage",
                                         "generation", "name", "card_name", "age", "children", "own_name",
                                         "family_name", "science_name", "family_by_viewer", "voice"};
  EXPECT_EQ(keys, want);
  EXPECT_TRUE(j["cells"].contains("0"));
  EXPECT_TRUE(j["cells"].contains("152"));

  Swimlet back;
  ASSERT_TRUE(fromJson(back, roundTrip(j)).ok());
  ASSERT_EQ(back.cellCount(), s->cellCount());
  for (int k = 0; k < s->cellCount(); ++k) {
    // Index k can be compared on both sides because a creature keeps its cells sorted by slot,
    // whatever order they were put in.
    EXPECT_EQ(back.slots()[k], s->slots()[k]);
    EXPECT_EQ(back.cells()[k], s->cells()[k]) << "cell " << s->slots()[k];
  }
  EXPECT_EQ(back.x, s->x);
  EXPECT_EQ(back.y, s->y);
  EXPECT_EQ(back.hasBoiding, s->hasBoiding);
  EXPECT_EQ(back.separation, s->separation);
  EXPECT_EQ(back.alignment, s->alignment);
  EXPECT_EQ(back.cohesion, s->cohesion);
  EXPECT_EQ(back.canBreed, s->canBreed);
  EXPECT_EQ(back.legPhase, 12.5);
  EXPECT_EQ(back.lineage, 7);
  EXPECT_EQ(back.generation, 3);
  EXPECT_EQ(back.name, "Bubbles");
  EXPECT_EQ(back.cardName, "Favourite <1>");
  EXPECT_EQ(back.ownName, "Pim");
  EXPECT_EQ(back.familyName, "Glimmers");
  EXPECT_EQ(back.scienceName, "Natator lucens");
  EXPECT_TRUE(back.familyByViewer);
  EXPECT_EQ(back.voice, "grumpy");
  EXPECT_EQ(back.age, 1234);
  EXPECT_EQ(back.children, 5);
  EXPECT_FALSE(back.boidActive);
  EXPECT_EQ(back.boidTimer, 0);
  EXPECT_EQ(back.boidLonely, 0);
  // The centre has no key of its own, so it can match only if the reader works it out again from
  // the cells it has read.
  EXPECT_EQ(back.cx, s->cx);
  EXPECT_EQ(back.cy, s->cy);
  // The older boolean keys are never written.
  EXPECT_FALSE(j.contains("has_alignment"));
}

TEST(SwimletJson, OptionalKeysAreLeftOutWhenEmpty) {
  Swimlet s;
  const auto j = toJson(s);
  for (const char* k : {"lineage", "generation", "name", "card_name", "age", "children", "own_name", "family_name",
                        "science_name", "family_by_viewer", "voice"})
    EXPECT_FALSE(j.contains(k)) << k;
  // Unlike the optional keys, "cells" is written even for a creature without cells, as an empty
  // object.
  EXPECT_TRUE(j["cells"].is_object());
}

// A numeric strength is clamped to 0..1 instead of refused, so 1.7 reads as 1.0 and -0.3 as 0.0.
// The older flag maps true to 0.8 and false to 0.2, the same as no key at all, and the number wins
// when both are present.
TEST(SwimletJson, SwarmStrengthsFromNewAndOlderKeys) {
  struct Case {
    const char* json;
    double want;
  };
  const Case cases[] = {
      {R"({"has_alignment": true})", 0.8},
      {R"({"has_alignment": false})", 0.2},
      {R"({})", 0.2},
      {R"({"alignment": 1.7})", 1.0},
      {R"({"alignment": -0.3})", 0.0},
      {R"({"alignment": 0.35, "has_alignment": true})", 0.35},
  };
  for (const auto& c : cases) {
    Swimlet s;
    ASSERT_TRUE(fromJson(s, *base::parseJson(c.json)).ok()) << c.json;
    EXPECT_DOUBLE_EQ(s.alignment, c.want) << c.json;
    // No case names separation, so it must stay at the default 0.2 whatever the alignment keys
    // say.
    EXPECT_DOUBLE_EQ(s.separation, 0.2);
  }
}

// Slots run from 0 to 279. The keys "280" and "-1" are proper integers off the grid, so they are
// skipped and the read succeeds; a key that is no integer, such as "12a", fails the read in the
// next test.
TEST(SwimletJson, CellKeysOutsideTheGridAreDroppedAndMissingFieldsAreZero) {
  Swimlet s;
  const auto j = *base::parseJson(
      R"({"cells": {"280": {"max_size": 5}, "-1": {"max_size": 5}, "7": {"max_size": 5, "cell_type": 2}}, "x": 4})");
  ASSERT_TRUE(fromJson(s, j).ok());
  ASSERT_EQ(s.cellCount(), 1);
  const Cell* c = s.cellAt(7);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->cellType, kLeg);
  EXPECT_EQ(c->cellColor, (Rgba{0, 0, 0, 0}));
  EXPECT_FALSE(s.isAlive);  // a missing is_alive reads as false
  // Cell positions are taken as they are, not laid out again.
  EXPECT_EQ(c->x, 0);
  // The centre comes from the stored cell positions, here 0 for want of an "x" in the cell, and
  // not from the creature's own x of 4.
  EXPECT_EQ(s.cx, 0);
}

// Files come from outside (saves, favourites, the leaderboard): anything out of shape fails the
// whole read and leaves the record as it was.
TEST(SwimletJson, BadInputFailsTheWholeReadAndChangesNothing) {
  // Shows that the shape shared by the bad rows is acceptable, with cell_type, breeder_type and a
  // colour inside their ranges. Without it the refusals below could have some other cause.
  const char* good = R"({"max_size": 10, "size": 5, "cell_type": 1, "breeder_type": 4, "eye_color_r": 255})";
  ASSERT_TRUE([&] {
    Cell c;
    return fromJson(c, *base::parseJson(good)).ok();
  }());
  // Each row must still parse as JSON, since the parse result is used unchecked. The last two rows
  // need a range check before any narrowing to int: cut to 32 bits, -9223372036854775808 would
  // become 0 and pass as a colour.
  const char* badCells[] = {
      R"({"max_size": 10, "cell_type": 6})",
      R"({"max_size": 10, "cell_type": -1})",
      R"({"max_size": 10, "breeder_type": 5})",
      R"({"max_size": 10, "eye_color_g": 256})",
      R"({"max_size": 10, "cell_color_a": -1})",
      R"({"max_size": 10, "mouth_size": 2.5})",
      R"({"max_size": 10, "breeder_count": 1e3})",
      R"({"max_size": 10, "size": "big"})",
      R"({"max_size": 0})",
      R"({"max_size": -4})",
      R"({"size": 4})",
      R"({"max_size": 10, "cell_type": true})",
      R"([1, 2])",
      // Numbers beyond anything the game makes (cells grow to 20, legs reach 8, eyes see 70).
      R"({"max_size": 1e200})",
      R"({"max_size": 10, "size": 1e200})",
      R"({"max_size": 100.5})",
      R"({"max_size": 0.05})",
      R"({"max_size": 10, "size": -1})",
      R"({"max_size": 10, "leg_length": 101})",
      R"({"max_size": 10, "leg_length": -0.5})",
      R"({"max_size": 10, "leg_angle": 3601})",
      R"({"max_size": 10, "leg_angle": -1e300})",
      R"({"max_size": 10, "leg_arc": 1e9})",
      R"({"max_size": 10, "leg_frequency": -1})",
      R"({"max_size": 10, "eye_range": 1001})",
      R"({"max_size": 10, "x": 1000001})",
      R"({"max_size": 10, "y": -1e7})",
      R"({"max_size": 10, "mouth_size": 101})",
      R"({"max_size": 10, "mouth_size": -1})",
      R"({"max_size": 10, "breeder_count": 281})",
      R"({"max_size": 10, "breeder_countdown": -1})",
      R"({"max_size": 10, "breeder_countdown": 18446744073709551615})",
      R"({"max_size": 10, "eye_color_b": -9223372036854775808})",
  };
  const auto before = namedRandom();
  const std::string beforeText = toJson(*before).dump();
  for (const char* bad : badCells) {
    // Starts from non-zero fields, so that even a partly stored bad cell would differ from the
    // copy.
    Cell c = testing::makeCell(kEye);
    const Cell keep = c;
    EXPECT_FALSE(fromJson(c, *base::parseJson(bad)).ok()) << bad;
    EXPECT_EQ(c, keep) << bad;

    // The bad cell sits beside a valid x, is_alive and cell 129. A reader that stored values while
    // still checking would leave those in the creature, and the text comparison would show it.
    base::Json sj = *base::parseJson(R"({"x": 1, "is_alive": true, "cells": {"129": {"max_size": 10}}})");
    sj["cells"]["130"] = *base::parseJson(bad);
    Swimlet s = *before;
    EXPECT_FALSE(fromJson(s, sj).ok()) << bad;
    EXPECT_EQ(toJson(s).dump(), beforeText) << bad;
  }
  // Cell keys are parsed strictly: trailing letters, a leading space or a number too large for an
  // integer fail the read. Types are strict too, so 1 is no boolean and 1.5 no generation.
  const char* badSwimlets[] = {
      R"({"cells": {"12a": {"max_size": 10}}})",
      R"({"cells": {" 12": {"max_size": 10}}})",
      R"({"cells": {"99999999999999999999": {"max_size": 10}}})",
      R"({"cells": [1]})",
      R"({"x": "left"})",
      R"({"is_alive": 1})",
      R"({"generation": 1.5})",
      // Lineage and generation stay within what the family counters can count past.
      R"({"lineage": -1})",
      R"({"lineage": 2000000001})",
      R"({"generation": -3})",
      R"({"generation": 2147483647})",
      R"({"name": 5})",
      R"({"separation": "high"})",
      R"({"has_cohesion": "yes"})",
      R"("swimlet")",
      R"({"x": 1e200})",
      R"({"y": -1000001})",
      R"({"angle": 3600.5})",
      R"({"leg_phase": -1})",
      R"({"leg_phase": 1e5})",
      R"({"lineage": -1})",
      R"({"generation": 2147483647})",  // a child's generation is one more
      R"({"age": 2000000001})",
      R"({"children": -5})",
  };
  for (const char* bad : badSwimlets) {
    Swimlet s = *before;
    EXPECT_FALSE(fromJson(s, *base::parseJson(bad)).ok()) << bad;
    EXPECT_EQ(toJson(s).dump(), beforeText) << bad;
  }
  // Names beyond 1000 bytes.
  for (const char* key : {"name", "card_name", "own_name", "family_name", "science_name", "voice"}) {
    base::Json j = base::Json::object();
    j[key] = std::string(1000, 'a');
    Swimlet s = *before;
    EXPECT_TRUE(fromJson(s, j).ok()) << key;
    j[key] = std::string(1001, 'a');
    // The accepted read above has changed the creature, so it is restored before checking that the
    // refusal changes nothing.
    s = *before;
    EXPECT_FALSE(fromJson(s, j).ok()) << key;
    EXPECT_EQ(toJson(s).dump(), beforeText) << key;
  }
  // Numbers that are not finite can only come from a value built in code, never from text.
  base::Json nan = *base::parseJson(good);
  // NaN compares false with both bounds, so a check written only as "below the minimum or above
  // the maximum" would let it through.
  nan["leg_angle"] = std::numeric_limits<double>::quiet_NaN();
  Cell c;
  EXPECT_FALSE(fromJson(c, nan).ok());
  base::Json inf = *base::parseJson(R"({"cells": {}})");
  inf["y"] = std::numeric_limits<double>::infinity();
  Swimlet s;
  EXPECT_FALSE(fromJson(s, inf).ok());
}

// The limits themselves are accepted, and a refusal names the place, the limits and the value.
TEST(SwimletJson, LimitsAreAcceptedAndARefusalSaysWhereAndWhy) {
  // These pair with the refused values above: 100 passes where 101 or 100.5 fails, 280 where 281
  // fails. The smallest max_size is 0.1, not 0, and leg_angle may have either sign.
  const char* atLimits[] = {
      R"({"max_size": 100, "size": 100, "leg_length": 100, "leg_arc": 100, "leg_frequency": 100,
          "leg_angle": -3600, "eye_range": 1000, "x": -1000000, "y": 1000000, "mouth_size": 100,
          "breeder_count": 280, "breeder_countdown": 280})",
      R"({"max_size": 0.1, "size": 0, "leg_length": 0, "leg_arc": 0, "leg_frequency": 0, "leg_angle": 3600,
          "eye_range": 0, "mouth_size": 0, "breeder_count": 0, "breeder_countdown": 0})",
  };
  for (const char* text : atLimits) {
    Cell c;
    const auto st = fromJson(c, *base::parseJson(text));
    EXPECT_TRUE(st.ok()) << st.message();
  }
  Swimlet s;
  const auto ok = fromJson(s, *base::parseJson(R"({"x": 1e6, "y": -1e6, "angle": 3600, "leg_phase": 10000,
      "lineage": 2000000000, "generation": 2000000000, "age": 2000000000, "children": 2000000000})"));
  EXPECT_TRUE(ok.ok()) << ok.message();

  const auto huge = *base::parseJson(
      R"({"cells": {"129": {"max_size": 10}, "130": {"max_size": 10, "size": 1e200}}, "is_alive": true})");
  const auto st = fromJson(s, huge);
  ASSERT_FALSE(st.ok());
  // The message names the place from the outside in, creature, then slot, then field. Cell 129 is
  // valid, so it must point at 130.
  EXPECT_EQ(st.message(), R"(swimlet: cells["130"]: cell: "size" must be between 0 and 100, found 1e+200)");
  // The key holds a real newline once parsed; the message shows it escaped, which keeps the error
  // on one line.
  const auto key = fromJson(s, *base::parseJson(R"({"cells": {"1\n2": {"max_size": 10}}})"));
  EXPECT_EQ(key.message(), R"(swimlet: cell key "1\n2" is not an integer)");
}

// The largest creature a file may hold (every slot filled, every cell at the limits) in a
// pond with others: the push-apart and the life step keep every position a finite number.
TEST(SwimletJson, ThePondStepsWithTheLargestCreatureAFileMayHold) {
  base::Json cells = base::Json::object();
  for (int slot = 0; slot < kGridSlots; ++slot) {
    base::Json c = *base::parseJson(R"({"max_size": 100, "size": 100, "leg_length": 100, "eye_range": 1000,
        "cell_type": 2, "leg_angle": 45, "breeder_count": 280, "breeder_countdown": 280, "breeder_type": 4})");
    // Cycles through types 1 to 5 over the 280 slots, replacing the type 2 given in the text.
    c["cell_type"] = 1 + slot % 5;
    cells[std::to_string(slot)] = c;
  }
  base::Json big = base::Json::object();
  big["cells"] = cells;
  big["is_alive"] = true;
  big["x"] = 1e6;
  big["y"] = -1e6;
  Pond pond;
  for (int i = 0; i < 6; ++i) {
    auto s = newSwimlet();
    ASSERT_TRUE(fromJson(*s, big).ok());
    // Bodies 1, 3 and 5 are rebuilt at (100, 80), (300, 240) and (500, 400). Bodies 0, 2 and 4
    // start on exactly the same spot, where the distance between centres is zero and a careless
    // push-apart would divide by it.
    if (i % 2) s->createRandomSwimlet(100 * i, 80 * i, 0, base::sharedRng());
    // Reading does not lay cells out, and these cells carry no x or y, so without this call they
    // would all lie at 0, far from the anchor.
    s->positionCells();
    pond.rozirozu[i] = s;
  }
  pond.numRozirozu = 6;
  base::sharedRng().seed(11);
  for (int step = 0; step < 20; ++step) {
    stepPond(pond);
    // The count is read afresh after each step, as stepping may change how many bodies there are.
    for (int i = 0; i < pond.numRozirozu; ++i) {
      const Swimlet& s = *pond.rozirozu[i];
      ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y)) << "step " << step << " body " << i;
      ASSERT_TRUE(std::isfinite(s.cx) && std::isfinite(s.cy)) << "step " << step << " body " << i;
      for (const Cell& c : s.cells()) ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.size));
    }
  }
}

}  // namespace
}  // namespace game
