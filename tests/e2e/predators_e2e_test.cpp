// The lead predator in the real window: auto mode, hunt mode, and a kill.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "harness.h"

using namespace e2e;

TEST(PredatorsEndToEnd, OnAutoTheLeadHuntsAndEatsSwimlets) {
  Xvfb x;
  ASSERT_TRUE(x.ok());
  TempHome home;
  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 20s));
  game.keys(win, {"a"});
  EXPECT_TRUE(game.waitForLog("Predator: Auto mode ENABLED", 10s)) << game.log();
  game.keys(win, {"m"});
  EXPECT_TRUE(game.waitForLog("Predator: Mode ", 10s));
  // Plenty of prey in the middle, and the fastest speed.
  game.keys(win, {"t"});
  game.xdotool("mousemove --window " + win + " 450 350");
  game.xdotool("mousedown 1");
  for (int i = 0; i < 12; ++i) {
    game.xdotool("mousemove --window " + win + " " + std::to_string(450 + 25 * i) + " " + std::to_string(350 + 10 * i));
    std::this_thread::sleep_for(30ms);
  }
  game.xdotool("mouseup 1");
  game.keys(win, {"Right", "Right", "Right", "Right", "Right", "Right"});
  EXPECT_TRUE(game.waitForLog(" eaten! Cells: ", 60s)) << game.log();
  // The kill's slurped cells come from their pool and go back to it: the next HEALTH line counts
  // them as recycled.
  const int healthSoFar = game.healthLines();
  ASSERT_TRUE(game.waitForLog("HEALTH: ", 15s, healthSoFar + 1));
  const std::string log = game.log();
  const auto pools = log.find("Slurp[", log.rfind("HEALTH: "));
  ASSERT_NE(pools, std::string::npos);
  int idle = 0, created = 0, recycled = 0;
  std::sscanf(log.c_str() + pools, "Slurp[%d/%d/%d]", &idle, &created, &recycled);
  EXPECT_GT(recycled, 0) << log.substr(pools, 40);
  // B starts a swarm and tells the result on the status line and in the log.
  game.keys(win, {"b"});
  EXPECT_TRUE(game.waitForLog("Swarm! ", 5s) || game.waitForLog("No swarm: ", 5s)) << game.log();
  game.windowShot(win, "predators-hunting");
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}
