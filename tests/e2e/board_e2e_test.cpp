// The leaderboard panel in the real window: a board file placed before the start shows on the
// all-time page, and its record holder's "+" keeps it as a favourite once.
#include <gtest/gtest.h>

#include <fstream>

#include "harness.h"

using namespace e2e;

namespace {

class BoardEndToEnd : public ::testing::Test {
 protected:
  Xvfb x;
  TempHome home;
  void SetUp() override { ASSERT_TRUE(x.ok()) << "Xvfb did not start"; }
};

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST_F(BoardEndToEnd, TheAllTimePageListsThePlacedRecordAndPlusKeepsItOnce) {
  const fs::path data = home.path() / ".config" / "Rozirozu";
  fs::create_directories(data);
  std::ofstream(data / "leaderboard.json")
      << R"({"oldest": {"name": "Old Timer", "lineage": "Moss", "value": 5000, "date": "2025-03-07",
             "swimlet": {"cells": {"131": {"type": 2, "size": 5, "max_size": 6}}}}})";

  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 20s));
  ASSERT_TRUE(game.keyUntilLog(win, "Tab", "Leaderboard panel: open")) << game.log();
  // At 1280 x 800 an interface unit is a pixel. The page buttons span y 26..41; "All-time"
  // from x 157. The all-time page without families: "None yet", then the "Records" heading,
  // the oldest record's row with its "+" centred at (310 - 17, 118).
  ASSERT_TRUE(waitUntil(
      [&] {
        game.click(win, 230, 33);
        return game.waitForLog("Leaderboard panel: all-time page", 1s);
      },
      20s))
      << game.log();
  const std::string added = "Leaderboard: added Old Timer to the favorites";
  ASSERT_TRUE(waitUntil(
      [&] {
        game.click(win, 293, 118);
        return game.waitForLog(added, 1s);
      },
      20s))
      << game.log();
  std::string saved;
  EXPECT_TRUE(waitUntil(
      [&] { return count(saved = readFile(data / "favorites.json"), "\"Old Timer\"") == 1; }, 10s))
      << saved;
  // Once kept, the button is gone: a second click there adds nothing. A click on the pond made
  // after it is reported, and input is handled in order.
  game.click(win, 293, 118);
  game.click(win, 600, 400);
  ASSERT_TRUE(game.waitForLog("Pointer: swimlet added at 600,400", 20s)) << game.log();
  EXPECT_EQ(game.logCount(added), 1);
  EXPECT_EQ(count(readFile(data / "favorites.json"), "\"Old Timer\""), 1);
}

}  // namespace
