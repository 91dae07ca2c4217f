// The lead predator in the real window: auto mode, hunt mode, and a kill.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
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
  EXPECT_TRUE(game.keyUntilLog(win, "a", "Predator: Auto mode ENABLED")) << game.log();
  EXPECT_TRUE(game.keyUntilLog(win, "m", "Predator: Mode "));
  // The walk-in ends near the middle of the pond whatever edge the lead enters from: a crowd of
  // prey painted around the middle is in reach when it arrives, at the starting speed (the prey
  // lives for minutes there, so nothing starves before the lead comes).
  ASSERT_TRUE(game.keyUntilLog(win, "t", "Pointer: paint mode on"));
  game.xdotool("mousemove --window " + win + " 560 330");
  game.xdotool("mousedown 1");
  for (int ring = 0; ring < 4; ++ring)
    for (int i = 0; i < 12; ++i) {
      const double a = i * 3.14159265 / 6, r = 20.0 + 30.0 * ring;
      game.xdotool("mousemove --window " + win + " " + std::to_string(640 + static_cast<int>(r * std::cos(a))) + " " +
                   std::to_string(400 + static_cast<int>(r * std::sin(a))));
    }
  ASSERT_TRUE(game.waitForLog("Pointer: swimlet added at ", 20s, 40)) << game.log();
  game.xdotool("mouseup 1");
  EXPECT_TRUE(game.waitForLog(" eaten! Cells: ", 180s)) << game.log();
  // The kill's slurped cells come from their pool and go back to it: a later HEALTH line counts
  // them as recycled.
  const auto recycled = [&] {
    const std::string log = game.log();
    const auto pools = log.find("Slurp[", log.rfind("HEALTH: "));
    int idle = 0, created = 0, back = 0;
    if (pools == std::string::npos) return 0;
    std::sscanf(log.c_str() + pools, "Slurp[%d/%d/%d]", &idle, &created, &back);
    return back;
  };
  EXPECT_TRUE(waitUntil([&] { return recycled() > 0; }, 60s)) << game.log();
  // B starts a swarm and tells the result on the status line and in the log.
  const int swarmLines = game.logCount("Swarm! ") + game.logCount("No swarm: ");
  game.keys(win, {"b"});
  EXPECT_TRUE(waitUntil([&] { return game.logCount("Swarm! ") + game.logCount("No swarm: ") > swarmLines; }, 20s))
      << game.log();
  game.windowShot(win, "predators-hunting");
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}
