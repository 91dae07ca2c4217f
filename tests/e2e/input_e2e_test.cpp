// Keys and the pointer in the real window, driven with xdotool.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "harness.h"

using namespace e2e;

static long lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

class InputEndToEnd : public ::testing::Test {
 protected:
  Xvfb x;
  TempHome home;
  void SetUp() override { ASSERT_TRUE(x.ok()) << "Xvfb did not start"; }
};

TEST_F(InputEndToEnd, KeysChangeSpeedCapacityTextAndPause) {
  ASSERT_TRUE(x.startWindowManager()) << "openbox did not start";  // fullscreen needs one
  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 20s));  // the loop runs
  // Each press is held until the game reports it, so a slow machine merges no two presses.
  for (int level = 3; level >= 0; --level)
    ASSERT_TRUE(game.keyUntilLog(win, "Left", "Speed decreased to level " + std::to_string(level))) << game.log();
  EXPECT_TRUE(game.keyUntilLog(win, "Right", "Speed increased to level 1"));
  EXPECT_TRUE(game.keyUntilLog(win, "Down", "Carrying capacity decreased to 140")) << game.log();
  EXPECT_TRUE(game.keyUntilLog(win, "minus", "Carrying capacity decreased to 130")) << game.log();
  EXPECT_TRUE(game.keyUntilLog(win, "Up", "Carrying capacity increased to 140"));
  EXPECT_TRUE(game.keyUntilLog(win, "equal", "Carrying capacity increased to 150"));
  game.keys(win, {"ctrl+equal"});
  EXPECT_TRUE(waitUntil(
      [&] { return readFile(game.dataDir() / "settings.json").find("\"text_size\": 2") != std::string::npos; }, 10s))
      << readFile(game.dataDir() / "settings.json");
  EXPECT_EQ(game.log().find("Carrying capacity increased to 160"), std::string::npos);

  // P pauses with the overlay, which dims the whole pond (its open water, left of the side panel,
  // which is drawn over it; the pause box and texts would move a mean); P again takes it away.
  const double running = waterBrightness(game.windowShot(win, "input-running"), 900);
  ASSERT_GT(running, 0);
  ASSERT_TRUE(game.keyUntilLog(win, "p", "Paused: true"));
  EXPECT_TRUE(waitUntil([&] { return waterBrightness(game.windowShot(win, "input-paused"), 900) < running * 0.8; }, 10s))
      << "the pond is not dimmed";
  ASSERT_TRUE(game.keyUntilLog(win, "p", "Paused: false"));
  EXPECT_TRUE(waitUntil([&] { return waterBrightness(game.windowShot(win, "input-resumed"), 900) > running * 0.9; }, 10s))
      << "the overlay stayed";

  // F11 and Escape toggle fullscreen.
  const auto geometryHas = [&](const char* size) {
    return game.xdotool("getwindowgeometry " + win).find(size) != std::string::npos;
  };
  game.keys(win, {"F11"});
  EXPECT_TRUE(waitUntil([&] { return geometryHas("1600x1000"); }, 10s)) << game.xdotool("getwindowgeometry " + win);
  game.keys(win, {"Escape"});
  EXPECT_TRUE(waitUntil([&] { return geometryHas("1280x800"); }, 10s)) << game.xdotool("getwindowgeometry " + win);

  // Shift+N opens the prompt; Y, held until the ending run's statistics are printed, starts a new world.
  game.keys(win, {"shift+n"});
  game.windowShot(win, "input-prompt");
  game.xdotool("keydown y");
  EXPECT_TRUE(waitUntil([&] { return lines(game.out()) >= 1; }, 10s));
  game.xdotool("keyup y");
  EXPECT_EQ(lines(game.out()), 1) << game.out();
  // The new run gets its statistics line at exit once the pond has been drawn in it.
  const int draws = game.logCount("Draw: Frame ");
  EXPECT_TRUE(game.waitForLog("Draw: Frame ", 20s, draws + 1)) << game.log();
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
  EXPECT_EQ(lines(game.out()), 2) << game.out();
}

TEST_F(InputEndToEnd, ClicksAndPaintingAddSwimlets) {
  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 20s));
  // Every swimlet the pointer adds is reported with where it went; the pond's own births are not.
  const std::string added = "Pointer: swimlet added at ";
  for (int i = 0; i < 3; ++i) {
    game.click(win, 300 + 150 * i, 300);
    EXPECT_TRUE(game.waitForLog(added + std::to_string(300 + 150 * i) + ",300", 10s)) << game.log();
  }
  EXPECT_EQ(game.logCount(added), 3) << game.log();

  // Paint mode: a left drag adds a swimlet on every tick the button is held.
  ASSERT_TRUE(game.keyUntilLog(win, "t", "Pointer: paint mode on"));
  game.xdotool("mousemove --window " + win + " 200 500");
  game.xdotool("mousedown 1");
  for (int i = 0; i < 10; ++i) game.xdotool("mousemove --window " + win + " " + std::to_string(200 + 30 * i) + " 500");
  EXPECT_TRUE(game.waitForLog(added, 20s, 3 + 10)) << game.log();
  game.xdotool("mouseup 1");
  game.windowShot(win, "input-painted");
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}

TEST_F(InputEndToEnd, DWithAClickDropsAnIslandAndWithARightClickSinksIt) {
  GameProcess game(home.path(), x.display(), {});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("HEALTH: ", 20s)) << game.log();
  game.xdotool("windowfocus " + win);
  game.xdotool("mousemove --window " + win + " 400 300");
  game.xdotool("keydown d");
  game.click(win, 400, 300, 1);
  game.xdotool("keyup d");
  ASSERT_TRUE(game.waitForLog("Islands=1 ", 20s)) << game.log();
  // The island falls in over a few ticks: look until the mud shows at the click.
  EXPECT_TRUE(waitUntil([&] { return pixelAt(game.windowShot(win, "input-island"), 400, 300).r > 100; }, 20s))
      << "no island drawn at the click";
  const int noIslandLines = game.logCount("Islands=0 ");
  game.xdotool("keydown d");
  game.click(win, 400, 300, 3);
  game.xdotool("keyup d");
  EXPECT_TRUE(game.waitForLog("Islands=0 ", 30s, noIslandLines + 1)) << game.log();
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}
