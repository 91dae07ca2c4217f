// The world save and the favourites in the real window: Ctrl+S and its backup, Ctrl+L of the
// committed full-pond save, a save of an impossible world refused, favourites added to the run.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <regex>

#include "base/json.h"
#include "harness.h"

using namespace e2e;

namespace {

// Each test starts the real game on its own virtual display with a temporary home, drives it with
// key presses, and judges it by its log, its standard output and the files in its data folder.
// Input files are written by the test itself, either before launch (favourites) or while the game
// runs (a save to load). Every step waits for the log line its key causes before the next check
// reads a file or a count.
const fs::path kFullPond = fs::path(ROZIROZU_SOURCE_DIR) / "bench/fixtures/full_pond.save.json";

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// key press makes the game read it.
void writeText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The text of a HEALTH line written after `after` of them.
std::string healthAfter(GameProcess& game, int after) {
  // Log counts cover the whole run, so asking for one more than `after` demands a line not yet
  // written at the call. On a timeout the result is empty, and the caller's search then fails.
  if (!game.waitForLog("HEALTH: ", 30s, after + 1)) return {};
  const std::string log = game.log();
  const auto at = log.rfind("HEALTH: ");
  return log.substr(at, log.find('\n', at) - at);
}

// A favourite of one creature of three cells.
std::string favorite(const std::string& name) {
  // The text stops right after "cell_type": so that each use below can append its own value: 1, 2
  // and 4 for cells 129, 130 and 149.
  const std::string cell = R"({"x": 0, "y": 0, "leg_length": 3, "leg_angle": 40, "leg_arc": 6, "leg_frequency": 6,
    "eye_color_r": 20, "eye_color_g": 200, "eye_color_b": 40, "eye_color_a": 255, "eye_range": 40,
    "cell_color_r": 150, "cell_color_g": 90, "cell_color_b": 200, "cell_color_a": 255, "size": 9, "max_size": 12,
    "mouth_size": 0, "breeder_countdown": 2, "breeder_count": 2, "breeder_type": 1, "cell_type": )";
  return R"({"name": ")" + name + R"(", "saved": "2025-03-01T14:05:09+01:00", "swimlet": {"cells": {"129": )" + cell +
         "1}, \"130\": " + cell + "2}, \"149\": " + cell + R"(4}}, "x": 0, "y": 0, "is_alive": true, "can_breed": true}})";
}

// The game is a local of each test, so it is destroyed before the display and the home it uses.
class PersistEndToEnd : public ::testing::Test {
 protected:
  Xvfb x;
  TempHome home;
  void SetUp() override { ASSERT_TRUE(x.ok()) << "Xvfb did not start"; }
  fs::path data() const { return home.path() / ".config" / "Rozirozu"; }
};

TEST_F(PersistEndToEnd, FavouritesJoinTheRunAndCtrlSSavesTheWorldKeepingABackup) {
  writeText(data() / "favorites.json",
            "{\"favorites\": [" + favorite("Moss") + ", " + favorite("Fern") + ", " + favorite("Reed") + "]}\n");
  GameProcess game(home.path(), x.display(), {});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Added 3 favorite swimlets to the new run", 20s)) << game.log();
  EXPECT_EQ(game.logCount("Loaded 3 favorite rozirozu"), 1);

  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+s", "Game saved!")) << game.log();
  auto save = base::parseJson(readFile(data() / "save.json"));
  ASSERT_TRUE(save.ok());
  EXPECT_EQ((*save)["world_width"], 1280);
  EXPECT_EQ((*save)["world_height"], 800);
  EXPECT_TRUE((*save)["run"].is_string());
  EXPECT_GE((*save)["num_rozirozu"].get<int>(), 3);  // at least the three favourites' copies
  // The home started without a save, so the first one had nothing to back up; the second replaces
  // it and must leave a readable copy.
  EXPECT_FALSE(fs::exists(data() / "save.json.bak"));

  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+s", "Game saved!")) << game.log();
  EXPECT_TRUE(base::parseJson(readFile(data() / "save.json.bak")).ok());
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}

TEST_F(PersistEndToEnd, CtrlLLoadsTheFullPondAndRefusesAnImpossibleWorld) {
  const std::string fixture = readFile(kFullPond);
  ASSERT_GT(fixture.size(), 1000000u);
  GameProcess game(home.path(), x.display(), {});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("HEALTH: ", 30s)) << game.log();

  // A world 100000 pixels wide: refused, and nothing changes.
  writeText(data() / "save.json", std::regex_replace(fixture, std::regex("\"world_width\": 1280"), "\"world_width\": 100000"));
  // The replacement needs the fixture's exact spelling and spacing: without a match the save would
  // stay valid and this wait would fail.
  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+l", "Error loading game:")) << game.log();
  // The capital L matters: the refusal's "Error loading game:" does not match.
  EXPECT_EQ(game.logCount("Loading game:"), 0);
  EXPECT_EQ(game.out(), "") << "no run ended";
  // Passing the current count gives a line written after the refusal. Islands=0 shows the game's
  // own pond is still there, as the fixture's has 8.
  const std::string after = healthAfter(game, game.healthLines());
  EXPECT_NE(after.find("World=1280x800 Islands=0"), std::string::npos) << after;

  // The committed full pond.
  writeText(data() / "save.json", fixture);
  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+l", "Game loaded!")) << game.log();
  EXPECT_EQ(game.logCount("Total swimlets loaded: 150"), 1) << game.log();
  EXPECT_EQ(game.logCount("Loading game: 150 swimlets from save file"), 1);
  // The run that ended printed its statistics line: one.
  const std::regex stats(R"(\d+,\d+,\d+,(5|25|50),\d+,\d+\.\d{3},[0-9a-f-]{36},\d+,\d+\n)");
  // Kept in a named string because the regex iterators point into it.
  const std::string out = game.out();
  EXPECT_EQ(std::distance(std::sregex_iterator(out.begin(), out.end(), stats), std::sregex_iterator()), 1) << out;
  const std::string loaded = healthAfter(game, game.healthLines());
  EXPECT_NE(loaded.find("World=1280x800 Islands=8"), std::string::npos) << loaded;
  game.windowShot(win, "persist-full-pond-loaded");
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}

}  // namespace
