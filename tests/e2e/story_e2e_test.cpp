// The pond's story in the real window: G opens the page over the pond (its dark box where the
// water was) and closes it, and a run ended by a new world leaves its CSV and its picture in the
// data folder's history folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <regex>

#include "harness.h"

using namespace e2e;

namespace {

class StoryEndToEnd : public ::testing::Test {
 protected:
  Xvfb x;
  TempHome home;
  void SetUp() override { ASSERT_TRUE(x.ok()) << "Xvfb did not start"; }
  fs::path history() const { return home.path() / ".config" / "Rozirozu" / "history"; }
};

bool nearColor(const Rgb& c, int r, int g, int b, int tol) {
  return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
}

TEST_F(StoryEndToEnd, GShowsThePageAndANewWorldWritesTheRunsFiles) {
  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("HEALTH: ", 30s)) << game.log();
  // The page's box starts 40 pixels in from the pond's top left (a 1280 x 800 window, the side
  // panel from x 1070); its left margin, left of the bands, is the page's own dark blue.
  const int px = 42, py = 400;
  const Rgb before = pixelAt(game.windowShot(win, "story-before"), px, py);
  EXPECT_FALSE(nearColor(before, 16, 18, 36, 24)) << before.r << "," << before.g << "," << before.b;
  ASSERT_TRUE(game.keyUntilLog(win, "g", "Story: shown")) << game.log();
  Rgb shown;
  EXPECT_TRUE(waitUntil(
      [&] {
        shown = pixelAt(game.windowShot(win, "story-page"), px, py);
        return nearColor(shown, 16, 18, 36, 24);
      },
      20s))
      << shown.r << "," << shown.g << "," << shown.b;
  ASSERT_TRUE(game.keyUntilLog(win, "g", "Story: closed")) << game.log();
  EXPECT_TRUE(waitUntil([&] { return !nearColor(pixelAt(game.windowShot(win, "story-closed"), px, py), 16, 18, 36, 24); },
                        20s));

  // Shift+N, then Y held until the ending run's story is written.
  EXPECT_FALSE(fs::exists(history()));
  game.keys(win, {"shift+n"});
  game.xdotool("keydown y");
  ASSERT_TRUE(game.waitForLog("Story: wrote ", 20s)) << game.log();
  game.xdotool("keyup y");
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(history())) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].extension(), ".csv");
  EXPECT_EQ(files[1].extension(), ".png");
  EXPECT_EQ(files[0].stem(), files[1].stem());
  const std::string csv = readFile(files[0]);
  const std::regex rows(R"(time_s,family,family_name,living\n([0-9.e+-]+,\d+,[^\n]*,[0-9.]+\n)+)");
  EXPECT_TRUE(std::regex_match(csv, rows)) << csv.substr(0, 300);
  EXPECT_EQ(capture("identify -format %wx%h " + files[1].string() + " 2>/dev/null"), "1280x720");
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}

}  // namespace
