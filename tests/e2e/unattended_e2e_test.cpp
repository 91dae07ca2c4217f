// Alarms and nature's rescue, and the console, in the real window.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "harness.h"

using namespace e2e;

namespace {

class UnattendedEndToEnd : public ::testing::Test {
 protected:
  Xvfb x;
  TempHome home;
  void SetUp() override { ASSERT_TRUE(x.ok()) << "Xvfb did not start"; }
  // A saved world without creatures, to load with Ctrl+L.
  void writeEmptySave() {
    const fs::path dir = home.path() / ".config" / "Rozirozu";
    fs::create_directories(dir);
    std::ofstream(dir / "save.json") << R"({"world_width": 1280, "world_height": 800, "num_rozirozu": 0,)"
                                     << R"( "rozirozu": [], "timestamp": "2026-01-01T00:00:00Z"})";
  }
};

// Whether a row of the window shot holds a pixel of the creature alarm's red box.
bool redInRow(const fs::path& png, int y, int x0, int x1) {
  const std::string out = capture("convert '" + png.string() + "' -crop " + std::to_string(x1 - x0) + "x1+" +
                                  std::to_string(x0) + "+" + std::to_string(y) + " -depth 8 txt:- 2>/dev/null");
  std::size_t at = 0;
  while ((at = out.find("srgb", at)) != std::string::npos) {
    int r = 0, g = 0, b = 0;
    if (std::sscanf(out.c_str() + at, "srgb(%d,%d,%d", &r, &g, &b) == 3 && r > 140 && g < 70 && b < 70) return true;
    at += 4;
  }
  return false;
}

}  // namespace

TEST_F(UnattendedEndToEnd, AnExtinctPondShowsTheRedBoxAndIsRescuedAMinuteLater) {
  writeEmptySave();
  GameProcess game(home.path(), x.display(), {"-auto", "-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 30s));
  ASSERT_TRUE(game.keyUntilLog(win, "ctrl+l", "Game loaded!")) << game.log();
  ASSERT_TRUE(game.waitForLog("Alarm: Extinct! Add swimlets to bring life back", 30s)) << game.log();
  // The box sits at the bottom centre of the pond, a little above its edge.
  EXPECT_TRUE(waitUntil(
      [&] {
        const fs::path shot = game.windowShot(win, "alarm-extinct");
        for (int y = 740; y < 795; y += 3)
          if (redInRow(shot, y, 440, 840)) return true;
        return false;
      },
      20s))
      << "no red alarm box at the bottom centre";
  ASSERT_TRUE(game.waitForLog("Nature stepped in: ", 180s)) << game.log();
  EXPECT_TRUE(game.log().find("swimlets arrived") != std::string::npos) << game.log();
  game.signal(SIGINT);
  ASSERT_EQ(game.waitExit(30s), 0);
  // The last statistics line counts the alarm and the rescue (fields 8 and 9).
  std::string out = game.out();
  while (!out.empty() && out.back() == '\n') out.pop_back();
  const std::string last = out.substr(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
  EXPECT_EQ(last.substr(last.rfind(',')), ",1") << last;
  const std::string before = last.substr(0, last.rfind(','));
  EXPECT_GE(std::stoi(before.substr(before.rfind(',') + 1)), 1) << last;
}

TEST_F(UnattendedEndToEnd, ConsoleRunsCommandsKeepAliveWhilePausedAndItsHistory) {
  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("HEALTH: ", 30s)) << game.log();
  const auto typeLine = [&](const std::string& text) {
    game.xdotool("windowfocus " + win);
    game.xdotool("type --delay 60 '" + text + "'");
    game.keys(win, {"Return"});
  };
  game.keys(win, {"slash"});
  typeLine("mud C4");
  ASSERT_TRUE(game.waitForLog("Islands=1 ", 30s)) << game.log();
  game.keys(win, {"Escape"});
  ASSERT_TRUE(game.keyUntilLog(win, "p", "Paused: true")) << game.log();
  game.keys(win, {"slash"});
  typeLine("mud D5");  // paused: not run
  typeLine("keepalive 1");
  ASSERT_TRUE(game.waitForLog("Keepalive on: target ", 20s)) << game.log();
  typeLine("keepalive off");
  ASSERT_TRUE(game.waitForLog("Keepalive stopped", 20s)) << game.log();
  // Up, Up, Enter runs "!keepalive 1" again.
  game.keys(win, {"Up", "Up", "Return"});
  ASSERT_TRUE(game.waitForLog("Keepalive on: target ", 20s, 2)) << game.log();
  // P and Up typed into the console neither resume nor raise the capacity.
  game.keys(win, {"p", "Up", "Escape", "slash"});
  typeLine("keepalive off");
  ASSERT_TRUE(game.waitForLog("Keepalive stopped", 20s, 2)) << game.log();
  const int health = game.healthLines();
  ASSERT_TRUE(waitUntil([&] { return game.healthLines() > health; }, 20s));
  const std::string log = game.log();
  // The pause's own line ("Paused: false" at the end of a line), not the debug frame lines.
  EXPECT_EQ(log.find("Paused: false\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Carrying capacity increased"), std::string::npos) << log;
  EXPECT_EQ(log.rfind("Islands=1 "), log.rfind("Islands=")) << "the paused !mud D5 dropped an island";
  game.windowShot(win, "console-open");
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(30s), 0);
}

// Touches from the feed file go the whole way from the event queue: a tap adds a swimlet, a
// still finger drops mud, two fingers plant algae at their midpoint, a bad line is skipped.
TEST_F(UnattendedEndToEnd, TouchFeedDrivesTheTouchControls) {
  const fs::path feed = home.path() / "touches.txt";
  std::ofstream(feed).close();
  GameProcess game(home.path(), x.display(), {"-debug"}, {{"ROZIROZU_TOUCH_FEED", feed.string()}});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Touch feed: reading " + feed.string(), 30s)) << game.log();
  ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 30s));
  const auto send = [&](const std::string& lines) { std::ofstream(feed, std::ios::app) << lines; };
  send("down 1 640 300\nup 1\n");  // a quick tap: the lift reaches the game a tick after the touch
  EXPECT_TRUE(game.waitForLog("Touch: swimlet added at 640,300", 20s)) << game.log();
  send("down 2 400 450\n");
  EXPECT_TRUE(game.waitForLog("Touch: island dropped at 400,450", 20s)) << game.log();
  send("up 2\n");
  ASSERT_TRUE(game.waitForLog("Islands=1 ", 20s)) << game.log();
  send("down 3 300 200\ndown 4 400 200\n");
  EXPECT_TRUE(game.waitForLog("Touch: food planted at 350,200", 20s)) << game.log();
  send("up 3\nup 4\nwave 5 1 2\n");
  EXPECT_TRUE(game.waitForLog("Touch feed: skipped line \"wave 5 1 2\"", 20s)) << game.log();
  game.windowShot(win, "touch-bar");
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(30s), 0);
}
