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
  game.keys(win, {"Left", "Left", "Left", "Left", "Left"});
  EXPECT_TRUE(game.waitForLog("Speed decreased to level 0", 10s)) << game.log();
  game.keys(win, {"Right"});
  EXPECT_TRUE(game.waitForLog("Speed increased to level 1", 10s));
  game.keys(win, {"Down", "minus"});
  EXPECT_TRUE(game.waitForLog("Carrying capacity decreased to 130", 10s)) << game.log();
  game.keys(win, {"Up", "equal"});
  EXPECT_TRUE(game.waitForLog("Carrying capacity increased to 150", 10s));
  game.keys(win, {"ctrl+equal"});
  for (int i = 0; i < 50 && readFile(game.dataDir() / "settings.json").find("\"text_size\": 2") == std::string::npos; ++i)
    std::this_thread::sleep_for(100ms);
  EXPECT_NE(readFile(game.dataDir() / "settings.json").find("\"text_size\": 2"), std::string::npos);
  EXPECT_EQ(game.log().find("Carrying capacity increased to 160"), std::string::npos);

  // P pauses with the overlay: the middle of the pond shows the overlay's box.
  const Rgb before = pixelAt(game.windowShot(win, "input-running"), 5, 795);
  game.keys(win, {"p"});
  std::this_thread::sleep_for(300ms);
  const auto paused = game.windowShot(win, "input-paused");
  const Rgb dimmed = pixelAt(paused, 5, 795);
  EXPECT_LT(dimmed.b, before.b) << "the pond is not dimmed";
  game.keys(win, {"p"});
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(pixelAt(game.windowShot(win, "input-resumed"), 5, 795).b, before.b);

  // F11 and Escape toggle fullscreen.
  game.keys(win, {"F11"});
  std::this_thread::sleep_for(700ms);
  const std::string full = game.xdotool("getwindowgeometry " + win);
  game.keys(win, {"Escape"});
  std::this_thread::sleep_for(700ms);
  const std::string back = game.xdotool("getwindowgeometry " + win);
  EXPECT_NE(full.find("1600x1000"), std::string::npos) << full;
  EXPECT_NE(back.find("1280x800"), std::string::npos) << back;

  // Shift+N opens the prompt; Y starts a new world (the ending run's statistics are printed).
  game.keys(win, {"shift+n"});
  std::this_thread::sleep_for(300ms);
  game.windowShot(win, "input-prompt");
  game.keys(win, {"y"});
  for (int i = 0; i < 50 && game.out().empty(); ++i) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(lines(game.out()), 1) << game.out();
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
  EXPECT_EQ(lines(game.out()), 2) << game.out();
}

TEST_F(InputEndToEnd, ClicksAndPaintingAddSwimlets) {
  GameProcess game(home.path(), x.display(), {});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  std::this_thread::sleep_for(1s);
  game.keys(win, {"Left", "Left", "Left", "Left"});  // slowest speed: few births or deaths meanwhile
  const auto first = game.nextHealthCount(0, 20s);
  ASSERT_TRUE(first);
  for (int i = 0; i < 3; ++i) game.click(win, 300 + 150 * i, 300);
  const auto afterClicks = game.nextHealthCount(1, 20s);
  ASSERT_TRUE(afterClicks);
  EXPECT_GE(*afterClicks, *first + 2);
  EXPECT_LE(*afterClicks, *first + 4);

  // Paint mode: a left drag adds a swimlet on every tick.
  game.keys(win, {"t"});
  game.xdotool("mousemove --window " + win + " 200 500");
  game.xdotool("mousedown 1");
  for (int i = 0; i < 10; ++i) {
    game.xdotool("mousemove --window " + win + " " + std::to_string(200 + 30 * i) + " 500");
    std::this_thread::sleep_for(30ms);
  }
  game.xdotool("mouseup 1");
  const auto afterPaint = game.nextHealthCount(2, 20s);
  ASSERT_TRUE(afterPaint);
  EXPECT_GE(*afterPaint, *afterClicks + 10);
  game.windowShot(win, "input-painted");
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}

TEST_F(InputEndToEnd, DWithAClickDropsAnIslandAndWithARightClickSinksIt) {
  GameProcess game(home.path(), x.display(), {});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  std::this_thread::sleep_for(1s);
  game.xdotool("windowfocus " + win);
  game.xdotool("mousemove --window " + win + " 400 300");
  game.xdotool("keydown d");
  std::this_thread::sleep_for(150ms);
  game.click(win, 400, 300, 1);
  game.xdotool("keyup d");
  ASSERT_TRUE(game.waitForLog("Islands=1 ", 20s)) << game.log();
  const auto shot = game.windowShot(win, "input-island");
  const Rgb mud = pixelAt(shot, 400, 300);
  EXPECT_GT(mud.r, 100) << "no island drawn at the click";
  game.xdotool("keydown d");
  std::this_thread::sleep_for(150ms);
  game.click(win, 400, 300, 3);
  game.xdotool("keyup d");
  EXPECT_TRUE(game.waitForLog("Islands=0 ", 30s, 1) &&
              game.log().rfind("Islands=0 ") > game.log().rfind("Islands=1 "))
      << game.log();
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}
