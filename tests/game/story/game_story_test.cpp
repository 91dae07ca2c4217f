// The pond's story in a game: sampled on the run's clock, G and the touch menu open its page,
// a save carries it and a load continues it, a run that ends leaves its files and its small
// picture on the card.
#include <gtest/gtest.h>

#include "fakes/log_capture.h"
#include "game/creatures/breeding.h"
#include "game/files/data_dir.h"
#include "game/shell/game_fixture.h"
#include "game/story/story_files.h"

namespace {

using namespace game;

class GameStoryTest : public DrawnGameTest {
 protected:
  // Ticks until the run time reaches `seconds` (paused time does not count).
  void runFor(double seconds) {
    const double until = std::chrono::duration<double>(g->elapsedTime()).count() + seconds;
    while (std::chrono::duration<double>(g->elapsedTime()).count() < until) tick();
  }
  fs::path history() const { return *dataPath("history"); }
};

TEST_F(GameStoryTest, SamplesComeEveryFiveSecondsOfRunTimeAndPausedTimeDoesNotCount) {
  tick();
  ASSERT_EQ(g->story.samples().size(), 1u);
  EXPECT_EQ(g->story.samples()[0].time, 0);
  std::size_t living = 0;
  for (const auto& c : g->story.samples()[0].counts) living += static_cast<std::size_t>(c.living());
  EXPECT_EQ(static_cast<int>(living), livingCount(g->world.pond));
  runFor(5.1);
  EXPECT_EQ(g->story.samples().size(), 2u);
  tap(Key::P);
  clock.advance(60s);
  tick(30);
  EXPECT_EQ(g->story.samples().size(), 2u);
  tap(Key::P);
  EXPECT_EQ(g->story.samples().size(), 2u);
  runFor(5);
  ASSERT_EQ(g->story.samples().size(), 3u);
  EXPECT_LT(g->story.samples()[2].time, 11);
}

TEST_F(GameStoryTest, GAndTheTouchMenuOpenAndCloseThePageRunningOrPaused) {
  size(1280, 800);
  tick();
  fakes::LogCapture log;
  tap(Key::G);
  EXPECT_TRUE(g->storyShow.open());
  EXPECT_TRUE(log.contains("Story: shown"));
  drawFrame();
  auto px = *gfx->readPixels(screenImg);
  const auto at = [&](int x, int y) {
    const auto* p = &px[(static_cast<std::size_t>(y) * 1280 + x) * 4];
    return platform::Color{p[0], p[1], p[2], 255};
  };
  // The page's box over the pond: its left margin holds its own dark blue.
  const platform::Rect box = storyPageBox(0, g->worldViewWidth(), 0, 800);
  const platform::Color c = at(box.x + 2, box.y + box.h / 2);
  EXPECT_LT(std::abs(c.r - kStoryBackground.r) + std::abs(c.g - kStoryBackground.g) + std::abs(c.b - kStoryBackground.b), 40)
      << int(c.r) << "," << int(c.g) << "," << int(c.b);
  EXPECT_EQ(g->storyPage.builds(), 1);
  drawFrame();
  EXPECT_EQ(g->storyPage.builds(), 1);  // kept between frames
  tap(Key::P);
  tap(Key::G);
  EXPECT_FALSE(g->storyShow.open());
  tap(Key::G);
  EXPECT_TRUE(g->storyShow.open());
  tap(Key::P);

  // The touch menu's item presses G.
  const auto labels = TouchControls::menuLabels(g->touchSituation());
  ASSERT_EQ(labels.back().first, "Pond's story");
  EXPECT_TRUE(labels.back().second);
}

TEST_F(GameStoryTest, ASaveCarriesTheStoryAndALoadContinuesIt) {
  tick();
  runFor(12);
  const std::string before = toJson(g->story).dump();
  const double savedAt = g->story.lastTime();
  ASSERT_TRUE(g->saveGame().ok());
  runFor(10);  // more samples, which the load forgets
  ASSERT_TRUE(g->loadGame().ok());
  EXPECT_EQ(toJson(g->story).dump(), before);
  runFor(1);
  EXPECT_GT(g->story.lastTime(), savedAt);
  EXPECT_LT(g->story.lastTime(), savedAt + 2);
  // The load ended the run going on: its story was written.
  g->waitForFiles();
  EXPECT_TRUE(fs::exists(history() / (storyFileStem(g->runKey()) + ".csv")));
}

TEST_F(GameStoryTest, ANewWorldWritesTheRunsFilesShowsItOnTheCardAndStartsEmpty) {
  size(1280, 800);
  tick();
  runFor(6);
  const std::string key = g->runKey();
  const std::string csv = storyCsv(g->story);
  press(Key::ShiftLeft, true);
  tap(Key::N);
  press(Key::ShiftLeft, false);
  tap(Key::Y);
  ASSERT_EQ(g->statusMsg, "New world");
  g->waitForFiles();
  EXPECT_EQ(readFile(history() / (storyFileStem(key) + ".csv")), csv);
  EXPECT_TRUE(fs::exists(history() / (storyFileStem(key) + ".png")));
  ASSERT_TRUE(g->narration.cards().summary());
  EXPECT_TRUE(g->narration.cards().summary()->art);
  EXPECT_LE(g->story.samples().size(), 1u);  // the new run's first sample, at most
  drawFrame();  // the card with its small story draws
}

}  // namespace
