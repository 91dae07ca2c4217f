// The game's side of the saved world (Ctrl+S, Ctrl+L) and of the favourites (F).
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "base/random.h"
#include "fakes/log_capture.h"
#include "fixtures/full_pond.h"
#include "game/creatures/breeding.h"
#include "game/files/data_dir.h"
#include "game/shell/game.h"
#include "game/sim/world_save.h"
#include "game/ui/hover_pick.h"
#include "game_fixture.h"

namespace {

using namespace game;

class SaveTest : public GameTest {
 protected:
  fs::path dataFile(const std::string& name) const { return *dataPath(name); }
  void placeSaveFile(const std::string& text) {
    // The data folder may not exist yet when a test places a file before the game has saved one.
    fs::create_directories(*dataDir());
    writeFile(dataFile("save.json"), text);
  }
  // A save of the evolved fixture at the given size, with two islands.
  std::string fixtureSave(int w, int h, const std::string& run = "saved-run-3") {
    World source;
    source.replacePond(fixtures::evolvedPond(1, w, h));
    // A generator of its own with a fixed start makes the islands the same on every call and
    // leaves the game's random numbers alone.
    base::Rng rng(2);
    std::vector<Island> islands;
    // The islands lie 150 to each side of the middle: at x 490 and 790 in a world 1280 wide.
    for (double x : {w / 2.0 - 150, w / 2.0 + 150}) {
      IslandPtr is = newIsland(rng, x, h / 2.0);
      // AFailedLoadChangesNothing looks for this radius in the text of the save, so the two have
      // to change together.
      is->R = 30;
      islands.push_back(*is);
    }
    // An EXPECT, because an ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(source.islands.loadIslands(source.pond, islands).ok());
    return base::toIndentedJson(toJson(takeSave(source, run, "2025-03-01T14:05:09+01:00")));
  }
  // What a failed load must leave alone.
  struct Snapshot {
    // These are compared as pointers: after a failed load the slots must hold the very same
    // creatures, not equal copies.
    std::vector<SwimletPtr> slots;
    int num = 0, w = 0, h = 0, islands = 0;
    std::vector<std::uint8_t> algae;
  };
  Snapshot snapshot() const {
    Snapshot s;
    const Pond& p = g->world.pond;
    s.slots.assign(p.rozirozu.begin(), p.rozirozu.end());
    s.num = p.numRozirozu;
    s.w = p.worldWidth;
    s.h = p.worldHeight;
    s.islands = g->world.islands.count();
    s.algae.assign(p.worldMap.values().begin(), p.worldMap.values().end());
    return s;
  }
  void expectUnchanged(const Snapshot& a) const {
    const Snapshot b = snapshot();
    EXPECT_EQ(a.slots, b.slots);
    EXPECT_EQ(a.num, b.num);
    EXPECT_EQ(a.w, b.w);
    EXPECT_EQ(a.h, b.h);
    EXPECT_EQ(a.islands, b.islands);
    // EXPECT_TRUE keeps the bytes of the map out of the failure message.
    EXPECT_TRUE(a.algae == b.algae);
  }
};

TEST_F(SaveTest, CtrlSWritesTheWorldAndKeepsTheOldSaveAsBackup) {
  g->layout(1280, 800);
  ASSERT_TRUE(g->dropIslandAt(300, 300));
  fakes::LogCapture log;
  press(Key::ControlLeft, true);
  press(Key::S, true);
  tick();
  // The key has to be let go for a tick so that the next press counts as a new one. Ctrl stays
  // down throughout, which makes the second S a save as well.
  press(Key::S, false);
  tick();
  EXPECT_TRUE(log.contains("Game saved!"));
  EXPECT_EQ(g->statusMsg, "Game saved");
  auto save = readSave(readFile(dataFile("save.json")));
  ASSERT_TRUE(save.ok()) << save.error().message;
  EXPECT_EQ(save->worldWidth, 1280);
  EXPECT_EQ(save->worldHeight, 800);
  EXPECT_EQ(save->numRozirozu, livingCount(g->world.pond));
  EXPECT_EQ(save->islands.size(), 1u);
  EXPECT_EQ(save->run, g->runKey());
  EXPECT_EQ(g->runKey(), g->runID + "-1");  // the first run
  EXPECT_TRUE(std::regex_match(save->timestamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d))")))
      << save->timestamp;
  // The first save finds nothing to keep. Only the second one, below, leaves a backup.
  EXPECT_FALSE(fs::exists(dataFile("save.json.bak")));

  press(Key::S, true);
  tick();
  EXPECT_EQ(log.count("Game saved!"), 2);
  EXPECT_TRUE(fs::exists(dataFile("save.json.bak")));
}

TEST_F(SaveTest, ASaveThatCannotBeWrittenSaysSo) {
  // A folder with something in it stands where the file belongs, so the save can't be written
  // there.
  fs::create_directories(dataFile("save.json") / "in-the-way");
  fakes::LogCapture log;
  g->saveGameByKey();
  EXPECT_TRUE(log.contains("Error saving game: "));
  EXPECT_EQ(g->statusMsg, "Save failed!");
}

TEST_F(SaveTest, CtrlLLoadsTheSaveIntoTheWindowsWorld) {
  g->layout(1280, 800);
  placeSaveFile(fixtureSave(1280, 800));
  fakes::LogCapture log;
  press(Key::ControlLeft, true);
  press(Key::L, true);
  tick();
  // The file is read on a task of its own: the press is taken at once, the load lands later.
  untilLoaded();
  ASSERT_TRUE(log.contains("Game loaded!")) << log.all();
  EXPECT_TRUE(log.contains("Loading game: 150 swimlets from save file"));
  // The creatures are counted from 0, so 149 is the last of the 150.
  EXPECT_TRUE(log.contains("Loaded swimlet 149 at position ("));
  EXPECT_TRUE(log.contains("Total swimlets loaded: 150"));
  EXPECT_EQ(g->statusMsg, "Game loaded");
  EXPECT_EQ(g->world.pond.numRozirozu, 150);
  EXPECT_EQ(g->islandCount(), 2);
  EXPECT_GT(g->world.pond.worldMap.nonZero(), 0u);
  EXPECT_TRUE(g->foodLevel >= 1 && g->foodLevel <= 3);
}

TEST_F(SaveTest, AFailedLoadChangesNothing) {
  g->layout(1280, 800);
  ASSERT_TRUE(g->dropIslandAt(400, 400));
  const std::string good = fixtureSave(1280, 800);
  struct Case {
    std::string what, text;
  };
  // The replacement changes every match, so both islands get the radius 3, which a load must
  // refuse. The pattern takes the number with or without ".0".
  const std::string lastIslandBad = std::regex_replace(good, std::regex(R"("r": 30(\.0)?)"), "\"r\": 3");
  // If the pattern found nothing, the case would load a good save and test something else.
  ASSERT_NE(lastIslandBad, good);
  const std::vector<Case> cases = {
      {"a 100000-wide world", std::regex_replace(good, std::regex(R"("world_width": 1280)"), "\"world_width\": 100000")},
      {"a bad island", lastIslandBad},
      {"cut short", good.substr(0, good.size() / 2)},
      {"not a save", "[]"},
  };
  for (const Case& c : cases) {
    placeSaveFile(c.text);
    const Snapshot before = snapshot();
    fakes::LogCapture log;
    // The end of a run prints its statistics line to standard output, so silence here means that
    // the run goes on. The capture has to last until the load has finished.
    testing::internal::CaptureStdout();
    g->loadGameByKey();
    untilLoaded();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what << ": no run ended";
    EXPECT_TRUE(log.contains("Error loading game: ")) << c.what;
    // The file has to be refused before the game reports that it is taking over the creatures.
    EXPECT_FALSE(log.contains("Loading game:")) << c.what;
    EXPECT_EQ(g->statusMsg, "Load failed!");
    expectUnchanged(before);
  }
  fs::remove(dataFile("save.json"));
  fakes::LogCapture log;
  g->loadGameByKey();
  untilLoaded();
  EXPECT_TRUE(log.contains("Error loading game: open ")) << log.all();
}

TEST_F(SaveTest, ALoadEndsTheRunAndStartsTheSavedOne) {
  g->layout(1280, 800);
  placeSaveFile(fixtureSave(1280, 800));
  g->speedLevel = 5;
  tick(20);  // the run draws nothing here, so count it as drawn once
  // The values set from here on are all different from those of a fresh run, so that the checks
  // after the load can see them go back.
  g->iterations = 5;
  ASSERT_TRUE(g->world.predators.lead());
  g->world.predators.lead()->targetSwimlet = g->world.pond.rozirozu[0];
  g->world.predators.predatorKills = 3;
  g->world.pond.numDescendants = 4;
  // Taken before the load, which sets these figures back.
  const auto oldRun = g->runStatsLine();

  testing::internal::CaptureStdout();
  // Unlike loadGameByKey, which needs untilLoaded() after it, loadGame has finished when it
  // returns, so the result can be checked at once.
  ASSERT_TRUE(g->loadGame().ok());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, oldRun + "\n");  // one statistics line, of the run that ended
  EXPECT_EQ(g->world.predators.lead()->targetSwimlet, nullptr);
  EXPECT_EQ(g->world.predators.predatorKills, 0);
  EXPECT_EQ(g->world.pond.numDescendants, 0);
  EXPECT_EQ(g->iterations, 0);
  EXPECT_EQ(g->maxCount, 0);
  EXPECT_LE(g->elapsedTime(), 0s + 1ms);
  // Nothing left to print until the loaded run has been drawn.
  testing::internal::CaptureStdout();
  g->printRunStats();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(SaveTest, ALoadRecordsTheEndedRunAndKeepsNewFamiliesAboveTheSavedRunsRecords) {
  g->layout(1280, 800);
  placeSaveFile(fixtureSave(1280, 800, "saved-run-3"));
  const std::string endedKey = g->runKey();
  // Finds the family of the first living creature. Together with the run's key it makes the key
  // under which the ended run's record must appear.
  int endedLineage = 0;
  for (int i = 0; i < g->world.pond.numRozirozu && endedLineage == 0; ++i)
    if (const SwimletPtr& s = g->world.pond.rozirozu[static_cast<std::size_t>(i)]; s && s->isAlive) endedLineage = s->lineage;
  ASSERT_GT(endedLineage, 0);
  // A family of the saved run that died before the save, recorded with a high number.
  AllTimeBoard board;
  // The key is the run's key and the family number, 900. The save knows nothing of this family, so
  // the number can only be learned from the leaderboard.
  board.families.push_back({"saved-run-3-900", "Gone", 1, 1, "2025-01-01", nullptr});
  g->leaderboard.setRecord(board);

  ASSERT_TRUE(g->loadGame().ok());
  // The leaderboard may still be on its way to the disk when loadGame returns.
  g->waitForFiles();
  auto written = readLeaderboard(readFile(dataFile("leaderboard.json")));
  ASSERT_TRUE(written.ok()) << written.error().message;
  const std::string endedFamily = endedKey + "-" + std::to_string(endedLineage);
  EXPECT_TRUE(std::any_of(written->families.begin(), written->families.end(),
                          [&](const FamilyRecord& f) { return f.key == endedFamily; }))
      << endedFamily;
  EXPECT_EQ(g->runKey(), "saved-run-3");
  // Counting on from a lower number could give a new family the key that "Gone" already has.
  EXPECT_GE(g->narration.lineages().lastLineage(), 900);
}

TEST_F(SaveTest, ALoadWhilePausedStartsTheRunClockAtZero) {
  placeSaveFile(fixtureSave(640, 480));
  clock.advance(30s);
  g->setPaused(true);
  clock.advance(10s);
  ASSERT_TRUE(g->loadGame().ok());
  EXPECT_TRUE(g->paused);
  EXPECT_EQ(g->elapsedTime(), 0s);
  clock.advance(5s);
  EXPECT_EQ(g->elapsedTime(), 0s);
  g->setPaused(false);
  clock.advance(2s);
  // Only the time after the pause counts: not the 30 s of the old run, nor the 10 s and 5 s that
  // passed while paused.
  EXPECT_EQ(g->elapsedTime(), 2s);
}

TEST_F(SaveTest, ABiggerSaveIsBroughtToTheWindowInsideTheLoad) {
  g->layout(1280, 800);
  placeSaveFile(fixtureSave(2560, 1600));
  ASSERT_TRUE(g->loadGame().ok());
  // The world is the window's before any tick runs.
  EXPECT_EQ(g->world.pond.worldWidth, 1280);
  EXPECT_EQ(g->world.pond.worldHeight, 800);
  EXPECT_EQ(g->world.pond.worldMap.width(), 1280);
  for (int i = 0; i < g->world.pond.numRozirozu; ++i) {
    const Swimlet& s = *g->world.pond.rozirozu[static_cast<std::size_t>(i)];
    // The upper edges are excluded: the map is 1280 wide, so its last column is 1279.
    EXPECT_TRUE(s.x >= 0 && s.x < 1280 && s.y >= 0 && s.y < 800) << i;
  }
  EXPECT_EQ(g->islandCount(), 2);  // near the middle: they stay
  // The world that was cut down must also run on for a few ticks.
  tick(3);
}

TEST_F(SaveTest, CreaturesWithoutAFamilyFoundOne) {
  g->layout(1280, 800);
  auto save = base::parseJson(fixtureSave(1280, 800));
  ASSERT_TRUE(save.ok());
  // Both fields are removed from every creature, which leaves a save that knows no families. Each
  // creature must then start at generation 1.
  for (auto& s : (*save)["rozirozu"]) {
    s.erase("lineage");
    s.erase("generation");
  }
  placeSaveFile(base::toIndentedJson(*save));
  ASSERT_TRUE(g->loadGame().ok());
  for (int i = 0; i < g->world.pond.numRozirozu; ++i)
    EXPECT_EQ(g->world.pond.rozirozu[static_cast<std::size_t>(i)]->generation, 1) << i;
}

// The first line where two long texts part, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  const std::size_t at = static_cast<std::size_t>(ia - a.begin());
  // The start of the line is looked up in a only; it holds for b too, because the texts are equal
  // up to the point where they part.
  const std::size_t from = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
  return "at byte " + std::to_string(at) + ": " + a.substr(from, a.find('\n', at) - from) + " | " +
         b.substr(from, b.find('\n', at) - from);
}

TEST_F(SaveTest, LoadingTwiceGivesTheSameCreatures) {
  g->layout(1280, 800);
  placeSaveFile(fixtureSave(1280, 800));
  // The fixture's creatures carry no names; the first load names them and the save keeps them.
  ASSERT_TRUE(g->loadGame().ok());
  ASSERT_TRUE(g->saveGame().ok());
  ASSERT_TRUE(g->loadGame().ok());
  // A fixed run name and time, so that the two texts can differ only through the world.
  const std::string first = base::toIndentedJson(toJson(takeSave(g->world, "k", "t")));
  const auto algae1 = g->world.pond.worldMap.nonZero();
  ASSERT_TRUE(g->loadGame().ok());
  const std::string second = base::toIndentedJson(toJson(takeSave(g->world, "k", "t")));
  // EXPECT_TRUE with firstDifference shows one line instead of two whole saves.
  EXPECT_TRUE(second == first) << firstDifference(first, second);
  EXPECT_GE(g->world.pond.worldMap.nonZero(), algae1);
}

TEST_F(SaveTest, FWhilePausedKeepsTheCreatureUnderThePointer) {
  g->layout(1280, 800);
  // With the side panel hidden, it can't lie over the creature under the pointer.
  g->sidePanel.panelHidden = true;
  const SwimletPtr first = g->world.pond.rozirozu[0];
  ASSERT_TRUE(first && first->isAlive);
  const int x = static_cast<int>(first->cx), y = static_cast<int>(first->cy);
  // Where creatures overlap, the one picked at this point may not be the first, so the name is
  // given to the one that the key will find.
  const SwimletPtr s = swimletUnderPointer(g->world.pond, x, y);
  ASSERT_TRUE(s);
  s->ownName = "Zorak";
  mouse(x, y);
  press(Key::F, true);
  tick();
  // Letting go here makes the press after the pause a new one. Otherwise the key would count as
  // held, which saves nothing.
  press(Key::F, false);
  tick();
  EXPECT_EQ(g->favorites.count(), 0) << "not while running";

  g->setPaused(true);
  press(Key::F, true);
  tick();
  ASSERT_EQ(g->favorites.count(), 1);
  EXPECT_EQ(g->favorites.list()[0].name, "Zorak");
  EXPECT_EQ(g->statusMsg, "Saved favorite: Zorak");
  EXPECT_TRUE(fs::exists(dataFile("favorites.json")));
  tick(5);  // held: once
  EXPECT_EQ(g->favorites.count(), 1);
}

TEST_F(SaveTest, FavouritesJoinEveryNewWorld) {
  Swimlet s;
  s.createRandomSwimlet(0, 0, 0, base::sharedRng());
  g->favorites.addNamed(s, "One");
  g->favorites.addNamed(s, "Two");
  // The capture has to stand before init(), which writes the line.
  fakes::LogCapture log;
  g->init();
  EXPECT_TRUE(log.contains("Added 2 favorite swimlets to the new run")) << log.all();
  int named = 0;
  for (int i = 0; i < g->world.pond.numRozirozu; ++i)
    if (g->world.pond.rozirozu[static_cast<std::size_t>(i)]->cardName == "One") ++named;
  EXPECT_EQ(named, 1);
  // The favourites take places among the starting creatures and do not add to their number.
  EXPECT_EQ(livingCount(g->world.pond), g->initRozirozu);
}

}  // namespace
