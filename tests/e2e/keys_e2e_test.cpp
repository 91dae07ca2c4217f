// The help page's key, shortcut chords sent at once and the first start, in the real window.
#include <gtest/gtest.h>
#include <signal.h>

#include "harness.h"

using namespace e2e;

namespace {

class KeysEndToEnd : public ::testing::Test {
 protected:
  Xvfb x;
  TempHome home;
  void SetUp() override { ASSERT_TRUE(x.ok()) << "Xvfb did not start"; }
  // Waits for `lines` more of the debug line written every 60 update ticks.
  static bool ticksPass(GameProcess& game, int lines = 2) {
    return game.waitForLog("Update: Frame ", 20s, game.logCount("Update: Frame ") + lines);
  }
};

TEST_F(KeysEndToEnd, IOpensTheHowToPageAndItStaysOpenUntilClosed) {
  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 20s)) << game.log();
  // The window tells the window manager how far it may shrink.
  EXPECT_NE(capture("DISPLAY=" + x.display() + " xprop -id " + win + " WM_NORMAL_HINTS").find("minimum size: 640 by 480"),
            std::string::npos)
      << capture("DISPLAY=" + x.display() + " xprop -id " + win + " WM_NORMAL_HINTS");

  ASSERT_TRUE(game.keyUntilLog(win, "i", "About: page 0 open")) << game.log();
  ASSERT_TRUE(ticksPass(game)) << game.log();
  EXPECT_EQ(game.logCount("About: closed"), 0) << "the press that opened the page closed it\n" << game.log();
  EXPECT_TRUE(game.keyUntilLog(win, "Escape", "About: closed")) << game.log();
  // I closes it as well.
  ASSERT_TRUE(game.keyUntilLog(win, "i", "About: page 0 open")) << game.log();
  ASSERT_TRUE(ticksPass(game, 1)) << game.log();
  EXPECT_EQ(game.logCount("About: closed"), 1) << game.log();
  EXPECT_TRUE(game.keyUntilLog(win, "i", "About: closed")) << game.log();

  // Debug highlights go to the log and standard error; standard output is for the statistics.
  EXPECT_NE(game.err().find("Highlight: A new run begins"), std::string::npos);
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
  EXPECT_EQ(game.out().find("Highlight:"), std::string::npos) << game.out();
}

TEST_F(KeysEndToEnd, ChordsSentAtOnceActAsChords) {
  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 20s)) << game.log();
  // As a macro pad sends them: the modifier goes down, and some ticks later the key goes down
  // and up and the modifier up, all at once. However the ticks fall, each acts once as itself.
  const auto chord = [&](const std::string& mod, const std::string& key) {
    game.xdotool("windowfocus " + win);
    game.xdotool("keydown " + mod + " sleep 0.2 key --delay 0 " + key + " keyup " + mod);
  };
  chord("ctrl", "s");
  EXPECT_TRUE(game.waitForLog("Game saved!", 20s)) << game.log();
  chord("ctrl", "l");
  EXPECT_TRUE(game.waitForLog("Game loaded!", 20s)) << game.log();
  // Shift+N asks for a new world, which Y confirms.
  chord("shift", "n");
  EXPECT_TRUE(game.keyUntilLog(win, "y", "init: Initialization complete")) << game.log();
  // The plain form of the tool sends the same at its own pace.
  game.xdotool("windowfocus " + win);
  game.xdotool("key ctrl+s");
  EXPECT_TRUE(game.waitForLog("Game saved!", 20s, 2)) << game.log();
  EXPECT_EQ(game.logCount("Game saved!"), 2);
  EXPECT_EQ(game.logCount("Game loaded!"), 1);
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}

TEST_F(KeysEndToEnd, FirstStartWaitsUntilTheHowToPageCloses) {
  GameProcess game(home.path(), x.display(), {"-debug"}, {}, /*firstStart=*/true);
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("About: page 0 open", 20s)) << game.log();
  // Every tick's report says paused while the page is open.
  ASSERT_TRUE(game.waitForLog("Paused: true, Capacity", 20s, 2)) << game.log();
  EXPECT_EQ(game.logCount("Paused: false, Capacity"), 0) << game.log();
  ASSERT_TRUE(game.keyUntilLog(win, "Escape", "About: closed")) << game.log();
  EXPECT_TRUE(game.waitForLog("Paused: false, Capacity", 20s)) << game.log();
  EXPECT_NE(readFile(game.dataDir() / "settings.json").find("\"seen_how_to\": true"), std::string::npos);
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}

}  // namespace
