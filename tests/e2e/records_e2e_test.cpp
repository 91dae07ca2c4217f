// The run's records in the real window: a load ends the run going on (its statistics line, its
// families in the leaderboard, no milestone for what the save brought), an unreadable board is
// kept aside and a good one written at exit, and a new world shows the summary of the last one.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <regex>

#include "base/json.h"
#include "harness.h"

using namespace e2e;

namespace {

const fs::path kFullPond = fs::path(ROZIROZU_SOURCE_DIR) / "bench/fixtures/full_pond.save.json";

void writeText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The run IDs of the statistics lines printed so far.
std::vector<std::string> statRunIDs(const std::string& out) {
  const std::regex stats(R"(\d+,\d+,\d+,(?:5|25|50),\d+,\d+\.\d{3},([0-9a-f-]{36}),\d+,\d+\n)");
  std::vector<std::string> ids;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), stats); it != std::sregex_iterator(); ++it)
    ids.push_back((*it)[1]);
  return ids;
}

class RecordsEndToEnd : public ::testing::Test {
 protected:
  Xvfb x;
  TempHome home;
  void SetUp() override { ASSERT_TRUE(x.ok()) << "Xvfb did not start"; }
  fs::path data() const { return home.path() / ".config" / "Rozirozu"; }
};

TEST_F(RecordsEndToEnd, ALoadEndsTheRunIntoTheLeaderboardAndAnnouncesNothingItBrought) {
  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("HEALTH: ", 30s)) << game.log();
  writeText(data() / "save.json", readFile(kFullPond));
  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+l", "Game loaded!")) << game.log();

  // One statistics line, for the run that ended.
  const std::vector<std::string> ended = statRunIDs(game.out());
  ASSERT_EQ(ended.size(), 1u) << game.out();
  // Its families are in the board file, under its run key "<runID>-1".
  auto board = base::parseJson(readFile(data() / "leaderboard.json"));
  ASSERT_TRUE(board.ok());
  ASSERT_TRUE((*board)["families"].is_array());
  int endedFamilies = 0;
  for (const auto& f : (*board)["families"])
    if (f["key"].get<std::string>().rfind(ended[0] + "-1-", 0) == 0) ++endedFamilies;
  EXPECT_GT(endedFamilies, 0) << readFile(data() / "leaderboard.json");

  // The loaded pond of 150 has passed many milestone checks by the next HEALTH line (every
  // 300 ticks; a check every 30): none announced a population peak.
  const std::size_t loadedAt = game.log().find("Game loaded!");
  ASSERT_TRUE(game.waitForLog("HEALTH: ", 30s, game.healthLines() + 1)) << game.log();
  EXPECT_EQ(game.log().find("Highlight: New population peak", loadedAt), std::string::npos) << game.log();

  // The loaded run is the same program run: its statistics line at exit has the same runID.
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
  const std::vector<std::string> all = statRunIDs(game.out());
  ASSERT_EQ(all.size(), 2u) << game.out();
  EXPECT_EQ(all[1], all[0]);
}

TEST_F(RecordsEndToEnd, AnUnreadableBoardIsKeptAsideAndAGoodOneWrittenAtExit) {
  writeText(data() / "leaderboard.json", "{\"families\": [ not json");
  GameProcess game(home.path(), x.display(), {});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  const std::string aside = (data() / "leaderboard.json.corrupt").string();
  ASSERT_TRUE(game.waitForLog("kept it as " + aside, 20s)) << game.log();
  EXPECT_EQ(game.logCount("Leaderboard: can't read "), 1);
  ASSERT_TRUE(game.waitForLog("HEALTH: ", 30s)) << game.log();
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
  EXPECT_EQ(readFile(aside), "{\"families\": [ not json");
  auto board = base::parseJson(readFile(data() / "leaderboard.json"));
  ASSERT_TRUE(board.ok()) << readFile(data() / "leaderboard.json");
  EXPECT_TRUE((*board)["families"].is_array());
  EXPECT_TRUE((*board)["predators"].is_array());
}

TEST_F(RecordsEndToEnd, ANewWorldShowsTheLastWorldCardAndANewRunBegins) {
  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("HEALTH: ", 30s)) << game.log();
  EXPECT_EQ(game.logCount("Highlight: A new run begins with "), 1);
  EXPECT_EQ(game.logCount("Card: The last world"), 0);
  game.keys(win, {"shift+n"});
  // Y, held until the ending run's statistics are printed, confirms.
  game.xdotool("keydown y");
  ASSERT_TRUE(game.waitForLog("Card: The last world", 10s)) << game.log();
  game.xdotool("keyup y");
  EXPECT_TRUE(game.waitForLog("Highlight: A new run begins with ", 10s, 2)) << game.log();
  EXPECT_EQ(game.logCount("Card: The last world"), 1);
  game.windowShot(win, "records-last-world");
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}

}  // namespace
