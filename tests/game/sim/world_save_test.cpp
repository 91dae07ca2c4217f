// The saved world: what is saved, the strict reading of a whole save, and placing a save into a
// world of the window's size.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/random.h"
#include "fixtures/full_pond.h"
#include "game/creatures/breeding.h"
#include "game/sim/world_save.h"

namespace {

using namespace game;

// Takes saves from worlds built on evolved fixture ponds, writes them as JSON, reads them back
// with readSave and hands the result to placeSave. The reading tests feed JSON built by
// minimalSave and look for a fragment of the error message, so an error has to name the field or
// list entry that failed. The placing tests compare the receiving world with the source world, and
// for a save of another size World::resize on the source gives the expected result. Whole saves
// are compared as text, so key order and number format count along with the values.
std::string text(const SaveData& s) { return base::toIndentedJson(toJson(s)); }

// A world of the given size with the evolved fixture's creatures and three islands, the middle
// one sinking.
void busyWorld(World& w, int width = 1280, int height = 800) {
  w.replacePond(fixtures::evolvedPond(1, width, height));
  base::Rng g(4);
  std::vector<Island> islands;
  for (int i = 0; i < 3; ++i) {
    // The centres come out at x = 200, 600 and 1000, so with R = 40 the islands stand well apart.
    IslandPtr is = newIsland(g, 200.0 + 400 * i, 300);
    is->R = 40;
    islands.push_back(*is);
  }
  // A failed ASSERT in a helper returns from the helper only: the test is marked as failed, but
  // its caller runs on.
  ASSERT_TRUE(w.islands.loadIslands(w.pond, islands).ok());
  // 600, 300 is the centre of the middle island (i = 1), so those at 200 and 1000 stay standing.
  w.islands.removeIslandAt(600, 300);
}

TEST(WorldSave, KeepsLivingCreaturesAndStandingIslandsAndReadsBackTheSame) {
  World w;
  busyWorld(w);
  // One dead creature of the 150 gives the 149 expected below.
  w.pond.rozirozu[3]->isAlive = false;
  const SaveData save = takeSave(w, "run-key-7", "2025-03-01T14:05:09+01:00");
  EXPECT_EQ(save.numRozirozu, 149);
  ASSERT_EQ(save.rozirozu.size(), 149u);
  EXPECT_EQ(save.rozirozu[3], w.pond.rozirozu[4]);  // slot order, the dead one left out
  // The island that was sinking would come back standing: it is not saved.
  ASSERT_EQ(save.islands.size(), 2u);
  EXPECT_DOUBLE_EQ(save.islands[0].X, 200);
  EXPECT_DOUBLE_EQ(save.islands[1].X, 1000);

  const std::string written = text(save);
  auto read = readSave(written);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(text(*read), written);
  EXPECT_EQ(read->worldWidth, 1280);
  EXPECT_EQ(read->run, "run-key-7");
}

TEST(WorldSave, KeyOrderAndLeftOutKeys) {
  World w;
  w.replacePond(fixtures::evolvedPond(2, 640, 480));
  SaveData save = takeSave(w, "", "t");
  // The count is cut by hand to match the list, because takeSave has already set it.
  save.rozirozu.resize(1);
  save.numRozirozu = 1;
  const base::OrderedJson j = toJson(save);
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  // An empty run key and an empty island list leave their keys out altogether instead of writing
  // empty values.
  EXPECT_EQ(keys, (std::vector<std::string>{"rozirozu", "num_rozirozu", "world_width", "world_height", "timestamp"}));
  save.run = "r";
  save.islands.push_back(*newIsland(base::sharedRng(), 100, 100));
  keys.clear();
  const base::OrderedJson full = toJson(save);
  for (const auto& [k, v] : full.items()) keys.push_back(k);
  EXPECT_EQ(keys.back(), "run");
  EXPECT_EQ(keys[keys.size() - 2], "islands");
}

// Gives the smallest save the reader accepts, the two sizes alone, plus `extra` as raw JSON
// members without a leading comma. The comma is added only when `extra` has text, as a trailing
// one would make the JSON invalid.
std::string minimalSave(const std::string& extra, int w = 1280, int h = 800) {
  return "{\"world_width\": " + std::to_string(w) + ", \"world_height\": " + std::to_string(h) +
         (extra.empty() ? "" : ", " + extra) + "}";
}

const char* kCreature = R"({"cells": {"130": {"cell_type": 2, "size": 8, "max_size": 10}}, "x": 10, "y": 20, "is_alive": true})";
const char* kIsland = R"({"x": 100, "y": 100, "r": 30})";

TEST(WorldSave, RefusesABadSaveWhole) {
  // `error` is a fragment to be found in the message, so the wording around it may change.
  struct Case {
    std::string what, text, error;
  };
  // The size cases lie one step outside the limits that the next test accepts: 639 against 640,
  // 479 against 480, 16385 against 16384. Bad list entries stand after good ones, so the index in
  // the error shows that reading went past the first.
  const std::vector<Case> cases = {
      {"not JSON", "{\"world_width\": ", "invalid JSON"},
      {"not an object", "[1, 2]", "expected an object"},
      {"no width", R"({"world_height": 800})", "missing \"world_width\""},
      {"no height", R"({"world_width": 1280})", "missing \"world_height\""},
      {"a huge world", minimalSave("", 100000, 100000), "found 100000 x 100000"},
      {"too narrow", minimalSave("", 639, 800), "found 639 x 800"},
      {"too low", minimalSave("", 1280, 479), "found 1280 x 479"},
      {"one side too long", minimalSave("", 16385, 800), "found 16385 x 800"},
      {"a fractional width", R"({"world_width": 800.5, "world_height": 600})", "\"world_width\""},
      {"a text width", R"({"world_width": "800", "world_height": 600})", "\"world_width\""},
      {"a negative count", minimalSave("\"num_rozirozu\": -1"), "\"num_rozirozu\""},
      {"creatures not a list", minimalSave("\"rozirozu\": {}"), "\"rozirozu\": expected a list"},
      {"a bad third creature",
       minimalSave(std::string("\"rozirozu\": [") + kCreature + ", " + kCreature + R"(, {"x": "left"}])"),
       "rozirozu[2]"},
      {"a bad last island", minimalSave(std::string("\"islands\": [") + kIsland + R"(, {"x": 1, "y": 2, "r": 5}])"),
       "islands[1]"},
      {"a run key with a line break", minimalSave("\"run\": \"a\\nb\""), "control characters"},
      {"a run key too long", minimalSave("\"run\": \"" + std::string(200, 'k') + "\""), "\"run\" is too long"},
      {"a run key that is a number", minimalSave("\"run\": 7"), "\"run\""},
      {"a long timestamp", minimalSave("\"timestamp\": \"" + std::string(100, '1') + "\""), "\"timestamp\""},
  };
  for (const Case& c : cases) {
    auto read = readSave(c.text);
    ASSERT_FALSE(read.ok()) << c.what;
    EXPECT_NE(read.error().message.find(c.error), std::string::npos) << c.what << ": " << read.error().message;
  }
}

TEST(WorldSave, AcceptsTheLimitsAndAnEmptyOrNullList) {
  // The last pair joins the shortest width to the greatest height, so each side is bounded on its
  // own and not by the shape.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{640, 480}, {16384, 16384}, {640, 16384}}) {
    auto read = readSave(minimalSave("", w, h));
    ASSERT_TRUE(read.ok()) << w << "x" << h << ": " << read.error().message;
    EXPECT_EQ(read->worldWidth, w);
    EXPECT_TRUE(read->rozirozu.empty());
  }
  // Null counts as an empty list here, while the {} of the test above is refused.
  auto nullList = readSave(minimalSave("\"rozirozu\": null, \"num_rozirozu\": 0"));
  ASSERT_TRUE(nullList.ok());
  EXPECT_TRUE(nullList->rozirozu.empty());
}

TEST(WorldSave, KeepsTheFirst150CreaturesAndChecksTheRest) {
  std::string list;
  for (int i = 0; i < 160; ++i) list += std::string(i ? ", " : "") + kCreature;
  auto read = readSave(minimalSave("\"rozirozu\": [" + list + "]"));
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(read->rozirozu.size(), 150u);
  EXPECT_EQ(read->beyondSlots, 10);
  // The text gives no count, so this one comes from the list: the 160 read, not the 150 kept.
  EXPECT_EQ(read->numRozirozu, 160);
  // A bad creature beyond the slots still fails the save.
  auto bad = readSave(minimalSave("\"rozirozu\": [" + list + R"(, {"x": "left"}])"));
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().message.find("rozirozu[160]"), std::string::npos);
}

TEST(PlaceSave, FillsTheSlotsInOrderWithIslandsOnDryLandAndForgetsOldTargets) {
  World source;
  busyWorld(source);
  const SaveData save = takeSave(source, "k", "t");
  // Going through the text makes the placed values the ones a file would give.
  auto read = readSave(text(save));
  ASSERT_TRUE(read.ok());

  World w;
  w.replacePond(fixtures::evolvedPond(5, 1280, 800));
  ASSERT_TRUE(w.predators.addPredator(w.pond));
  // The target belongs to the pond that is about to be replaced. Kept after placing, it would lead
  // the predator to a creature no longer in the world.
  w.predators.lead()->targetSwimlet = w.pond.rozirozu[0];
  std::vector<std::string> placedLog;
  const PlacedSave placed = placeSave(w, std::move(*read), [&](int slot, const Swimlet& s) {
    placedLog.push_back(std::to_string(slot) + "@" + std::to_string(static_cast<int>(s.x)));
  });
  EXPECT_EQ(placed.loaded, 150);
  EXPECT_EQ(w.pond.numRozirozu, 150);
  // Both worlds are 1280 x 800, so nothing moves and positions can be compared directly.
  EXPECT_EQ(placed.shift, (std::pair<int, int>{0, 0}));
  ASSERT_EQ(placedLog.size(), 150u);
  EXPECT_EQ(placedLog[0], "0@" + std::to_string(static_cast<int>(source.pond.rozirozu[0]->x)));
  for (int i = 0; i < 150; ++i) {
    const Swimlet& a = *source.pond.rozirozu[static_cast<std::size_t>(i)];
    const Swimlet& b = *w.pond.rozirozu[static_cast<std::size_t>(i)];
    // Compared exactly, without a tolerance: the JSON has to carry a double without loss.
    EXPECT_EQ(b.x, a.x);
    EXPECT_EQ(b.lineage, a.lineage);
    EXPECT_EQ(b.cellCount(), a.cellCount());
    EXPECT_FALSE(b.boidActive);
  }
  EXPECT_EQ(placed.highestLineage, 20);
  EXPECT_EQ(w.predators.lead()->targetSwimlet, nullptr);

  ASSERT_EQ(w.islands.count(), 2);
  for (const IslandPtr& is : w.islands.islands()) {
    // Settled and standing straight after placing, with no tick in between.
    EXPECT_TRUE(is->settled());
    EXPECT_TRUE(is->standing());
  }
  // No algae under land.
  const std::size_t n = w.pond.landMask.size();
  // One index serves both maps in the loop below, so their lengths must agree.
  ASSERT_EQ(n, w.pond.worldMap.size());
  for (std::size_t i = 0; i < n; ++i)
    if (w.pond.landMask[i]) {
      ASSERT_EQ(w.pond.worldMap.at(i), 0) << i;
    }
}

// A save of another size lands in the window's world exactly as World::resize would move a world
// of the saved size: creatures (wrapped into a smaller world), islands (those wholly outside
// dropped).
TEST(PlaceSave, ASaveOfAnotherSizeMovesAsAResizeWould) {
  struct Case {
    int savedW, savedH;
  };
  // Against 1280 x 800 these are larger both ways, smaller both ways, and wider but lower.
  for (const Case c : {Case{2560, 1600}, Case{640, 480}, Case{1920, 600}}) {
    World saved;
    saved.replacePond(fixtures::evolvedPond(3, c.savedW, c.savedH));
    std::vector<Island> islands;
    base::Rng g(9);
    // The first island lies 15 from the left and top edges (40 less R = 25), so it is the first to
    // go when those sides are cut; the other is in the middle.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{40, 40}, {c.savedW / 2.0, c.savedH / 2.0}}) {
      IslandPtr is = newIsland(g, x, y);
      is->R = 25;
      islands.push_back(*is);
    }
    ASSERT_TRUE(saved.islands.loadIslands(saved.pond, islands).ok());
    // The save must be taken before the resize below, which changes `saved` in place.
    auto read = readSave(text(takeSave(saved, "k", "t")));
    ASSERT_TRUE(read.ok());

    World w;
    w.replacePond(fixtures::evolvedPond(4, 1280, 800));
    const PlacedSave placed = placeSave(w, std::move(*read));
    EXPECT_EQ(w.pond.worldWidth, 1280);
    EXPECT_EQ(w.pond.worldHeight, 800);

    // From here on `saved` is the expected result, and the returned shift is the one placeSave has
    // to report.
    const auto [dx, dy] = saved.resize(1280, 800);
    EXPECT_EQ(placed.shift, (std::pair<int, int>{dx, dy})) << c.savedW;
    for (int i = 0; i < 150; ++i) {
      const Swimlet& a = *saved.pond.rozirozu[static_cast<std::size_t>(i)];
      const Swimlet& b = *w.pond.rozirozu[static_cast<std::size_t>(i)];
      ASSERT_DOUBLE_EQ(b.x, a.x) << c.savedW << " slot " << i;
      ASSERT_DOUBLE_EQ(b.y, a.y) << c.savedW << " slot " << i;
      ASSERT_DOUBLE_EQ(b.cx, a.cx);
    }
    ASSERT_EQ(w.islands.count(), saved.islands.count()) << c.savedW;
    for (int i = 0; i < w.islands.count(); ++i) {
      EXPECT_DOUBLE_EQ(w.islands.islands()[i]->X, saved.islands.islands()[i]->X);
      EXPECT_DOUBLE_EQ(w.islands.islands()[i]->Y, saved.islands.islands()[i]->Y);
    }
    // Comparing the whole mask shows that the land cells moved along with the island centres.
    EXPECT_EQ(w.pond.landMask, saved.pond.landMask) << c.savedW;
  }
}

TEST(PlaceSave, AnEmptySaveLeavesNoCreatures) {
  World w;
  w.replacePond(fixtures::evolvedPond(5, 1280, 800));
  auto read = readSave(minimalSave("\"rozirozu\": [], \"num_rozirozu\": 0"));
  ASSERT_TRUE(read.ok());
  placeSave(w, std::move(*read));
  EXPECT_EQ(w.pond.numRozirozu, 0);
  // Checked apart from the count, since a creature left in a slot would not show in numRozirozu.
  EXPECT_EQ(livingCount(w.pond), 0);
  EXPECT_EQ(w.islands.count(), 0);
}

}  // namespace
