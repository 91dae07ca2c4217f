// The game object without a window: speed levels, pause, status, prompt, statistics, layout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "base/random.h"
#include "game/creatures/breeding.h"
#include "game/shell/game.h"
#include "game/ui/settings.h"
#include "game_fixture.h"

using namespace std::chrono_literals;
using platform::Key;



TEST_F(GameTest, NewGameStartsARunInTheCentre) {
  EXPECT_GE(g->initRozirozu, 2);
  EXPECT_LE(g->initRozirozu, 16);
  EXPECT_EQ(game::livingCount(g->world.pond), g->initRozirozu);
  EXPECT_EQ(g->speedLevel, 4);
  EXPECT_EQ(g->world.pond.carryingCapacity, 150);
  EXPECT_EQ(g->runID.size(), 36u);
  EXPECT_TRUE(g->foodLevel >= 1 && g->foodLevel <= 3);
}

TEST_F(GameTest, SpeedLevelsSetStepsPerSecond) {
  const std::pair<int, int> cases[] = {{0, 6}, {1, 7}, {2, 10}, {3, 15}, {4, 30}, {5, 60}, {6, 120}, {10, 360}};
  for (auto [level, perSecond] : cases) {
    g->speedLevel = level;
    g->frameCounter = 0;
    int steps = 0;
    for (int t = 0; t < 60; ++t) steps += g->stepsThisFrame();
    EXPECT_EQ(steps, perSecond) << "level " << level;
  }
}

// The speed level only decides how many simulation steps a tick runs: each step burns
// 0.002 x maxSize of every cell once, whatever the level. A creature without mouths never eats,
// so its cells shrink by exactly that per step; it sits in a corner without legs.
TEST_F(GameTest, EveryStepBurnsOneStepOfSizeAtEverySpeed) {
  struct Row {
    int level, ticks, steps;
  };
  const Row rows[] = {{0, 60, 6}, {4, 60, 30}, {5, 20, 20}, {10, 20, 120}};
  for (const Row& r : rows) {
    game::Pond& pond = g->world.pond;
    game::clearSlots(pond);
    auto s = game::newSwimlet();
    s->x = 30;
    s->y = 30;
    s->canBreed = false;
    const std::pair<double, double> cells[] = {{12, 12.5}, {11.5, 12.5}, {9.5, 10}};  // size, maxSize
    for (int k = 0; k < 3; ++k) {
      game::Cell c;
      c.cellType = k < 2 ? game::kEye : game::kPlain;
      c.size = cells[k].first;
      c.maxSize = cells[k].second;
      c.eyeRange = 20;
      s->putCell(149 + k, c);
    }
    s->positionCells();
    pond.rozirozu[0] = s;
    pond.numRozirozu = 1;
    // Predators start in the far corner: none comes within a bite in 120 steps.
    for (const auto& p : g->world.predators.predators()) {
      p->x = pond.worldWidth - 30;
      p->y = pond.worldHeight - 30;
    }
    g->speedLevel = r.level;
    g->frameCounter = 0;
    const auto steps0 = g->simSteps;
    tick(r.ticks);
    EXPECT_EQ(g->simSteps - steps0, r.steps) << "level " << r.level;
    ASSERT_TRUE(s->isAlive) << "level " << r.level;
    EXPECT_EQ(s->age, r.steps) << "level " << r.level;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(s->cells()[k].size, cells[k].first - r.steps * 0.002 * cells[k].second, 1e-9)
          << "level " << r.level << ", cell " << k;
  }
}

TEST_F(GameTest, PausedTicksRunNoStepsAndPauseTimeIsNotPlayTime) {
  g->speedLevel = 5;
  tick(10);
  EXPECT_EQ(g->simSteps, 10);
  g->setPaused(true);
  g->setPaused(true);  // no change, no second start time
  tick(30);
  EXPECT_EQ(g->simSteps, 10);
  const auto played = g->elapsedTime();
  clock.advance(10s);
  EXPECT_EQ(g->elapsedTime(), played);
  g->setPaused(false);
  clock.advance(1s);
  EXPECT_EQ(g->elapsedTime(), played + 1s);
}

TEST_F(GameTest, StatusShowsTwoSecondsAndANewOneRestartsIt) {
  g->setStatus("first");
  clock.advance(1500ms);
  g->setStatus("second");
  clock.advance(1500ms);
  EXPECT_EQ(g->statusMsg, "second");
  EXPECT_LE(clock.now() - g->statusTime, 2s);
}

TEST_F(GameTest, PromptKeepsTheWorldOnNOrTimeoutAndStartsANewOneOnY) {
  g->openNewWorldPrompt();
  press(Key::N, true);
  tick();
  EXPECT_FALSE(g->prompt.isOpen());
  EXPECT_EQ(g->statusMsg, "Kept this world");
  press(Key::N, false);

  g->statusMsg.clear();
  g->openNewWorldPrompt();
  const int steps = g->simSteps;
  clock.advance(5s);
  tick();
  EXPECT_FALSE(g->prompt.isOpen());
  EXPECT_EQ(g->statusMsg, "Kept this world");
  EXPECT_EQ(g->simSteps, steps);

  const std::string id = g->runID;
  g->speedLevel = 7;
  g->openNewWorldPrompt();
  press(Key::Y, true);
  tick();
  EXPECT_FALSE(g->prompt.isOpen());
  EXPECT_EQ(g->statusMsg, "New world");
  EXPECT_EQ(g->runID, id);
  EXPECT_EQ(g->speedLevel, 7);
  // Y still held: the latch keeps a prompt opened again right away from being confirmed.
  g->openNewWorldPrompt();
  tick();
  EXPECT_TRUE(g->prompt.isOpen());
  press(Key::Y, false);
  tick();
  press(Key::Y, true);
  tick();
  EXPECT_FALSE(g->prompt.isOpen());
}

TEST_F(GameTest, NewRunKeepsTheAlgaeAndAddsSeeds) {
  auto algae = [&] {
    long n = 0;
    for (int y = 0; y < g->world.pond.worldHeight; ++y)
      for (int x = 0; x < g->world.pond.worldWidth; ++x) n += g->world.pond.worldMap.read(x, y) != 0;
    return n;
  };
  const long before = algae();
  ASSERT_GT(before, 0);
  g->init();
  EXPECT_GE(algae(), before);
}

TEST_F(GameTest, RunStatisticsLine) {
  g->iterations = 0;
  testing::internal::CaptureStdout();
  g->printRunStats();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // nothing drawn, nothing printed
  g->iterations = 3;
  g->maxCount = 9;
  g->average = 4.56789;
  clock.advance(61500ms);
  const std::string line = g->runStatsLine();
  const std::regex form(R"((\d+),9,0,(5|25|50),61,4\.568,([0-9a-f-]{36}),0,0)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(line, m, form)) << line;
  EXPECT_EQ(m[1], std::to_string(g->initRozirozu));
  EXPECT_EQ(m[3], g->runID);
}

TEST_F(GameTest, HealthLineNamesTheFigures) {
  g->layout(1000, 400);
  const std::string h = g->healthLine(59.6);
  EXPECT_EQ(h.rfind("HEALTH: Rozirozu=", 0), 0u) << h;
  EXPECT_NE(h.find("/150 Mature="), std::string::npos) << h;
  EXPECT_NE(h.find("FPS=60 "), std::string::npos) << h;
  EXPECT_NE(h.find("World=1200x480 Islands=0 | SlurpActive=0 BoidActive=0 | POOLS: Slurp[100/100/0] Boid[200/200/0]"),
            std::string::npos)
      << h;
}

// The tail a soak reads: the speed, the living families (two of three creatures share one; a
// dead one's family does not count), the longest update tick since the last line, and what
// SDL, the C heap and the glyph atlases hold.
TEST_F(GameTest, HealthLineEndsWithSpeedFamiliesTheLongestUpdateAndWhatIsHeld) {
  game::Pond& pond = g->world.pond;
  game::clearSlots(pond);
  const int lineages[] = {7, 7, 9, 11};
  for (int i = 0; i < 4; ++i) {
    auto s = game::newSwimlet();
    s->lineage = lineages[i];
    s->isAlive = i < 3;
    pond.rozirozu[static_cast<std::size_t>(i)] = std::move(s);
  }
  pond.numRozirozu = 4;
  g->speedLevel = 10;
  g->perf.addUpdate(3ms, 1ms, 1);
  g->perf.addUpdate(1234567ns, 1ms, 1);
  const std::string h = g->healthLine(60);
  EXPECT_THAT(h, testing::MatchesRegex(".* \\| Speed=10 Families=2 Longest=3\\.0ms SDLBlocks=[0-9]+ Heap=[0-9]+MiB GlyphPages=[0-9]+"));
}

TEST(Layout, FitMinimum) {
  const std::array<std::array<int, 4>, 6> cases{{{1280, 800, 1280, 800},
                                                 {320, 240, 640, 480},
                                                 {1000, 400, 1200, 480},
                                                 {0, 300, 640, 480},
                                                 {640, 480, 640, 480},
                                                 {600, 1000, 640, 1067}}};
  for (const auto& c : cases) {
    EXPECT_EQ(game::fitMinimum(c[0], c[1]), std::make_pair(c[2], c[3])) << c[0] << "x" << c[1];
  }
}

TEST_F(GameTest, LayoutFollowsTheWindowAndMovesThePondWithIt) {
  EXPECT_EQ(g->layout(1280, 800), std::make_pair(1280, 800));
  EXPECT_DOUBLE_EQ(g->screenK(), 1);
  EXPECT_DOUBLE_EQ(g->uiScale(), 1);
  std::vector<std::pair<double, double>> before;
  for (int i = 0; i < g->world.pond.numRozirozu; ++i) before.emplace_back(g->world.pond.rozirozu[i]->x, g->world.pond.rozirozu[i]->y);
  g->layout(1920, 1080);
  for (int i = 0; i < g->world.pond.numRozirozu; ++i) {
    EXPECT_DOUBLE_EQ(g->world.pond.rozirozu[i]->x, before[i].first + 320);
    EXPECT_DOUBLE_EQ(g->world.pond.rozirozu[i]->y, before[i].second + 140);
  }
  // A window below the minimum gets a scaled-up world.
  EXPECT_EQ(g->layout(320, 240), std::make_pair(640, 480));
  EXPECT_DOUBLE_EQ(g->screenK(), 2);
  for (int i = 0; i < g->world.pond.numRozirozu; ++i) {
    const auto& s = *g->world.pond.rozirozu[i];
    EXPECT_TRUE(s.x >= 0 && s.x < 640 && s.y >= 0 && s.y < 480) << s.x << "," << s.y;
  }
  // The largest text never makes the interface narrower than 720 units.
  g->layout(1280, 800);
  g->textSize = 5;
  EXPECT_LE(g->uiScale(), 1280.0 / 720);
  EXPECT_GE(g->uiScale(), 1);
}

TEST_F(GameTest, TouchModeFollowsTheInput) {
  g->layout(1280, 800);
  EXPECT_FALSE(g->uiView().touch);
  pending.push_back([](platform::InputState& in) { in.touchDown(1, 300, 300); });
  tick();
  EXPECT_TRUE(g->in.usingTouch());
  EXPECT_TRUE(g->uiView().touch);
  pending.push_back([](platform::InputState& in) { in.touchUp(1); });
  tick(2);
  EXPECT_TRUE(g->uiView().touch);  // until the mouse moves
  mouse(10, 10);
  tick();
  EXPECT_FALSE(g->uiView().touch);
}

TEST_F(GameTest, HowToShowsOnceAndIsMarkedSeen) {
  g->showHowToIfNew();
  EXPECT_TRUE(g->about.isOpen());
  EXPECT_EQ(g->about.page(), 0);
  EXPECT_EQ(game::loadSettings().seenHowTo, true);
  g->about.close();
  // A text size saved meanwhile keeps the flag; a later start shows the page no more.
  g->changeTextSize(+1);
  g->showHowToIfNew();
  EXPECT_FALSE(g->about.isOpen());
  const auto s = game::loadSettings();
  EXPECT_EQ(s.textSize, 2);
  EXPECT_EQ(s.seenHowTo, true);
}

TEST_F(GameTest, FirstStartPondWaitsUntilTheHowToPageCloses) {
  g->speedLevel = 5;  // a step every tick
  g->showHowToIfNew();
  ASSERT_TRUE(g->about.isOpen());
  EXPECT_TRUE(g->paused);
  const int steps = g->simSteps;
  tick(60);
  EXPECT_EQ(g->simSteps, steps) << "the pond ran behind the page";
  EXPECT_TRUE(g->about.isOpen());
  press(Key::Escape, true);
  tick();
  press(Key::Escape, false);
  tick();
  EXPECT_FALSE(g->about.isOpen());
  EXPECT_FALSE(g->paused);
  tick(3);
  EXPECT_GT(g->simSteps, steps);
  // Opened later (I, the help button), the page leaves the pond as it is.
  press(Key::I, true);
  tick();
  press(Key::I, false);
  tick(3);
  ASSERT_TRUE(g->about.isOpen());
  EXPECT_FALSE(g->paused);
}

TEST_F(GameTest, TextSizeStepsStopAtTheEndsAndAreSaved) {
  g->changeTextSize(+1);
  EXPECT_EQ(g->textSize, 2);
  EXPECT_EQ(g->statusMsg, "Text size +: large");
  g->textSize = 5;
  g->statusMsg.clear();
  g->changeTextSize(+1);
  EXPECT_EQ(g->statusMsg, "");
  g->textSize = 1;
  g->changeTextSize(-1);
  EXPECT_EQ(g->statusMsg, "Text size -: smallest");
  g->applySettings();
  EXPECT_EQ(g->textSize, 0);
}

TEST_F(GameTest, QuitRequestEndsTheLoop) {
  g->quitRequested = true;
  auto r = g->update(host);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, platform::LoopControl::Terminate);
}
