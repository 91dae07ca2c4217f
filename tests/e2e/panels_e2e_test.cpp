// The side panel and the help pages in the real window: where clicks reach the pond, where the
// pause box centres, the hidden tab, and the how-to page at the first start.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "harness.h"

using namespace e2e;

namespace {

class PanelsEndToEnd : public ::testing::Test {
 protected:
  Xvfb x;
  TempHome home;
  void SetUp() override { ASSERT_TRUE(x.ok()) << "Xvfb did not start"; }
};

// The middle of the pause box: its fill is (40, 40, 60) at alpha 220 over the dimmed pond, so
// whatever lies under it shows through by up to a seventh (algae or a creature under the box
// lifts a channel by up to about 20). A column belongs to the box when most of the rows through
// the box's middle have the fill; the box is the widest run of such columns, gaps of up to
// 100 px bridged (text strokes, a bright creature under it), which the pond's water, algae and
// creatures outside the box cannot form.
int pauseBoxCentre(const fs::path& shot) {
  constexpr int kTop = 372, kRows = 56, kWidth = 1280;
  std::vector<int> fillRows(kWidth, 0);
  for (int y = kTop; y < kTop + kRows; ++y) {
    const std::vector<Rgb> row = pixelRow(shot, y, kWidth);
    for (int x = 0; x < kWidth && x < static_cast<int>(row.size()); ++x) {
      const Rgb& c = row[static_cast<std::size_t>(x)];
      if (c.r >= 32 && c.r <= 64 && c.g >= 32 && c.g <= 64 && c.b >= 52 && c.b <= 86) ++fillRows[static_cast<std::size_t>(x)];
    }
  }
  int bestLeft = -1, bestRight = -1, left = -1, last = -1;
  for (int x = 0; x < kWidth; ++x) {
    if (fillRows[static_cast<std::size_t>(x)] * 2 < kRows) continue;
    if (left < 0 || x - last > 100) left = x;
    last = x;
    if (last - left > bestRight - bestLeft) bestLeft = left, bestRight = last;
  }
  return bestRight - bestLeft > 100 ? (bestLeft + bestRight + 1) / 2 : -1;
}

bool near(int a, int b) { return std::abs(a - b) <= 2; }

TEST_F(PanelsEndToEnd, ClicksPauseBoxAndTheHiddenTabFollowThePanel) {
  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  // The title card lies over the pause box for the first four seconds; 300 updates take at
  // least five.
  ASSERT_TRUE(game.waitForLog("Update: Frame 300,", 60s));
  const std::string added = "Pointer: swimlet added at ";

  // Panel shown: a click 25 px from the right edge lands on the panel. A click on the pond made
  // after it is reported; the panel's never is (input is handled in order).
  game.click(win, 1255, 400);
  game.click(win, 500, 400);
  ASSERT_TRUE(game.waitForLog(added + "500,400", 20s)) << game.log();
  EXPECT_EQ(game.logCount(added + "1255,400"), 0);

  // The pause box centres on the pond left of the panel: 1070 / 2. The pointer rests on the
  // panel, so that no tooltip shows.
  game.xdotool("mousemove --window " + win + " 1175 600");
  ASSERT_TRUE(game.keyUntilLog(win, "p", "Paused: true"));
  int centre = -1;
  EXPECT_TRUE(waitUntil([&] { return (centre = pauseBoxCentre(game.windowShot(win, "panels-shown"))), near(centre, 535); }, 10s))
      << centre;
  // Hidden: the box centres on the whole window...
  game.keys(win, {"h"});
  EXPECT_TRUE(waitUntil([&] { return (centre = pauseBoxCentre(game.windowShot(win, "panels-hidden"))), near(centre, 640); }, 10s))
      << centre;
  // ...and the hidden tab at the top right brings the panel back.
  game.click(win, 1250, 20);
  game.xdotool("mousemove --window " + win + " 1175 600");
  EXPECT_TRUE(waitUntil([&] { return (centre = pauseBoxCentre(game.windowShot(win, "panels-back"))), near(centre, 535); }, 10s))
      << centre;
  game.keys(win, {"h"});
  ASSERT_TRUE(waitUntil([&] { return near(pauseBoxCentre(game.windowShot(win, "panels-hidden-again")), 640); }, 10s));
  ASSERT_TRUE(game.keyUntilLog(win, "p", "Paused: false"));

  // Hidden: the same spot is pond.
  EXPECT_TRUE(waitUntil(
      [&] {
        game.click(win, 1255, 400);
        return game.waitForLog(added + "1255,400", 2s);
      },
      20s))
      << game.log();
}

TEST_F(PanelsEndToEnd, HowToAtFirstStartHelpButtonTabAndClosingClick) {
  GameProcess game(home.path(), x.display(), {"-debug"}, {}, /*firstStart=*/true);
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("About: page 0 open", 20s)) << game.log();
  EXPECT_TRUE(waitUntil(
      [&] { return readFile(game.dataDir() / "settings.json").find("\"seen_how_to\": true") != std::string::npos; },
      10s))
      << readFile(game.dataDir() / "settings.json");
  ASSERT_TRUE(game.keyUntilLog(win, "Escape", "About: closed"));
  // The help button: 10 to 200 units into the panel, 116 to 96 above the bottom.
  game.click(win, 1175, 800 - 106);
  ASSERT_TRUE(game.waitForLog("About: page 0 open", 10s, 2)) << game.log();
  ASSERT_TRUE(game.keyUntilLog(win, "Tab", "About: page 1 open"));
  ASSERT_TRUE(game.keyUntilLog(win, "Tab", "About: page 2 open"));
  // A click on the help button closes the box and does not open it again.
  const int opened = game.logCount("About: page 0 open");
  game.click(win, 1175, 800 - 106);
  ASSERT_TRUE(game.waitForLog("About: closed", 10s, 2)) << game.log();
  // The next key reaches the game again, and no page was opened in between.
  ASSERT_TRUE(game.keyUntilLog(win, "p", "Paused: true"));
  EXPECT_EQ(game.logCount("About: page 0 open"), opened);
}

}  // namespace

namespace {

TEST_F(PanelsEndToEnd, FavouritesRenamedInAnyScriptAndDeletedWithTwoClicks) {
  // Two favourites placed before the start: "Alpha" and "Beta".
  std::string file = readFile(fs::path(ROZIROZU_SOURCE_DIR) / "tests/fuzz/favorites/corpus/two.json");
  file.replace(file.find("\"Moss\""), 6, "\"Alpha\"");
  file.replace(file.find("\"Favorite 2\""), 12, "\"Beta\"");
  const fs::path data = home.path() / ".config" / "Rozirozu";
  fs::create_directories(data);
  std::ofstream(data / "favorites.json") << file;

  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Loaded 2 favorite rozirozu", 20s)) << game.log();
  ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 20s));
  // Sections at 1280x800: the favourites' header at y 640. Opened, fitting collapses
  // "simulation" and "graph": the header moves to y 515 and the rows start at y 540, each 40
  // high; a row's name is 60 to 145 units in from x 1080.
  game.click(win, 1150, 648);
  ASSERT_TRUE(game.waitForLog("Side panel: favorites opened", 10s)) << game.log();
  game.click(win, 1180, 560);
  ASSERT_TRUE(game.waitForLog("Favorites: editing the name of row 0", 10s)) << game.log();
  game.keys(win, {"BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
  // The letters get keys of their own for the whole test: xdotool would otherwise lend each one a
  // spare key and take it back at once, and a game slower than xdotool would then read the key
  // after it was taken back, as nothing.
  capture("DISPLAY=" + x.display() +
          " xmodmap -e 'keycode 250 = eacute Eacute' -e 'keycode 251 = odiaeresis Odiaeresis'"
          " -e 'keycode 252 = udiaeresis Udiaeresis' 2>&1");
  game.xdotool("type --delay 100 \xC3\xA9k\xC3\xB6");  // ékö
  game.keys(win, {"BackSpace"});                      // a two-byte letter goes whole
  game.xdotool("type --delay 100 \xC3\xBC");          // ü
  game.keys(win, {"Return"});
  ASSERT_TRUE(game.waitForLog("Favorites: renamed to \xC3\xA9k\xC3\xBC", 10s)) << game.log();
  // Sorted: "Beta" is row 0 now. Select it (its thumbnail), then its X twice.
  game.click(win, 1110, 545);
  game.click(win, 1246, 549);
  ASSERT_TRUE(game.waitForLog("Favorites: delete row 0?", 10s)) << game.log();
  game.click(win, 1246, 549);
  ASSERT_TRUE(game.waitForLog("Favorites: deleted row 0", 10s)) << game.log();
  // Collapsing writes the list. With one row left there is room for "graph" again, which opens
  // (the last section folded to make room): the header is at y 590 now.
  game.click(win, 1150, 602);
  ASSERT_TRUE(game.waitForLog("Side panel: favorites collapsed", 10s)) << game.log();
  std::string saved;
  EXPECT_TRUE(waitUntil(
      [&] {
        saved = readFile(data / "favorites.json");
        return saved.find("\"name\": \"\xC3\xA9k\xC3\xBC\"") != std::string::npos &&
               saved.find("\"Beta\"") == std::string::npos;
      },
      10s))
      << saved;
  EXPECT_EQ(saved.find("Alpha"), std::string::npos);
  EXPECT_EQ(saved.find("\xEF\xBF\xBD"), std::string::npos);  // no replacement character
}

}  // namespace

namespace {

// The tooltip's fill, (40, 40, 60) at alpha 240, over the dimmed pond.
bool tooltipFill(const Rgb& c) {
  return std::abs(c.r - 39) <= 12 && std::abs(c.g - 39) <= 12 && std::abs(c.b - 59) <= 12;
}

int countTooltipFill(const std::vector<Rgb>& row, int from, int to) {
  int n = 0;
  for (int x = from; x < to; ++x) n += tooltipFill(row[static_cast<std::size_t>(x)]) ? 1 : 0;
  return n;
}

// Paused, with the pointer on a swimlet near the bottom-right corner of the pond, the tooltip
// stands to the pointer's upper left: its fill shows in the strip just inside its bottom edge
// (15 pixels above and left of the pointer), and not where an unflipped box would stand (15
// pixels right of and below the pointer). Anywhere right of x 1095 and below y 605 the box
// (about 170 x 180) would pass both edges.
TEST_F(PanelsEndToEnd, TooltipInTheBottomRightCornerStandsUpLeftOfThePointer) {
  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 20s));
  // The first predator walks in from an edge, maybe this corner: let it reach the middle.
  ASSERT_TRUE(waitUntil([&] { return game.logCount("Predator: Reached center") + game.logCount("Predator: Land in the way") > 0; },
                        60s))
      << game.log();
  // The slowest speed (a step every 10 ticks), so that the swimlet added below drifts little
  // before the pause.
  for (const char* level : {"level 3", "level 2", "level 1", "level 0"})
    ASSERT_TRUE(game.keyUntilLog(win, "Left", std::string("Speed decreased to ") + level)) << game.log();
  // The pond takes the whole window once the panel is hidden.
  constexpr int ax = 1180, ay = 700;
  game.keys(win, {"h"});
  ASSERT_TRUE(waitUntil(
      [&] {
        game.click(win, ax, ay);
        return game.waitForLog("Pointer: swimlet added at 1180,700", 2s);
      },
      20s))
      << game.log();
  ASSERT_TRUE(game.keyUntilLog(win, "p", "Paused: true"));

  // The fill in the row 4 pixels inside the bottom edge of an up-left box, from 60 to 5 pixels
  // left of its right edge (below the text, inside the frame); and in the row 4 pixels inside
  // the top edge of an unflipped box, 50 to 100 pixels right of the pointer (clear of the
  // swimlet's body).
  const auto upLeft = [](const fs::path& shot, int px, int py) {
    return countTooltipFill(pixelRow(shot, py - 15 - 4, 1280), px - 15 - 60, px - 15 - 5);
  };
  const auto downRight = [](const fs::path& shot, int px, int py) {
    return countTooltipFill(pixelRow(shot, py + 15 + 4, 1280), px + 50, px + 100);
  };
  // The swimlet drifted a little before the pause: the pointer goes over points around where
  // it was added, nearest its middle first, until a tooltip shows.
  std::vector<std::pair<int, int>> spots;
  for (int dy = -60; dy <= 60; dy += 20)
    for (int dx = -60; dx <= 60; dx += 20) spots.emplace_back(ax + 15 + dx, ay + 5 + dy);
  std::stable_sort(spots.begin(), spots.end(), [&](const auto& a, const auto& b) {
    const auto d = [&](const std::pair<int, int>& p) {
      return (p.first - ax - 15) * (p.first - ax - 15) + (p.second - ay - 5) * (p.second - ay - 5);
    };
    return d(a) < d(b);
  });
  fs::path shot;
  int px = -1, py = -1;
  for (const auto& [sx, sy] : spots) {
    game.xdotool("mousemove --window " + win + " " + std::to_string(sx) + " " + std::to_string(sy));
    if (waitUntil(
            [&] {
              shot = game.windowShot(win, "tooltip-corner");
              return upLeft(shot, sx, sy) == 55 || downRight(shot, sx, sy) == 50;
            },
            3s)) {
      px = sx;
      py = sy;
      break;
    }
  }
  ASSERT_GE(px, 0) << "no tooltip near the swimlet added at 1180,700";
  EXPECT_EQ(upLeft(shot, px, py), 55) << "pointer " << px << "," << py << ": " << shot;
  EXPECT_LT(downRight(shot, px, py), 25) << "pointer " << px << "," << py << ": " << shot;
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(30s), 0);
}

}  // namespace
