// The touch controls in the real window, driven through the touch feed file (Xvfb has no touch
// screen): the bar's buttons, the tools and holds on water and land, the menu, the joystick,
// and the mouse taking the pointer back. Each check waits, with a deadline, for what its touch
// caused: a log line, a file, or pixels of the window.
//
// The window is 1280 x 800, so the screen factor is 1: the bar's buttons are 48 pixels high
// with their tops at y 742 (10 above the bottom), from x 10, 6 apart; the menu's cells are
// 124 x 44 in three columns above it; the joystick's centre is at (70, 674).
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

using namespace e2e;

namespace {

constexpr int kBarTop = 742;
constexpr int kBarRow = kBarTop + 4;  // inside every button, above the labels
constexpr int kWorldViewRight = 1070;  // the side panel's edge
const char* const kBarLabels[] = {"Swimlet", "Algae", "Mud", "Sink", "Pause", "Slower", "Faster", "Menu"};
enum BarButton { kSwimlet = 0, kAlgae, kMud, kSink, kPause, kSlower, kFaster, kMenu };

// A menu cell's centre: item j of 19 in column j % 3, row j / 3 of seven rows whose last ends
// 12 pixels above the bar.
std::pair<int, int> menuCell(int j) {
  const int col = j % 3, row = j / 3, rows = 7;
  const int top = (kBarTop - 12) - (rows - row) * 44 - (rows - 1 - row) * 6;
  return {10 + col * (124 + 6) + 62, top + 22};
}
constexpr int kMenuSwarm = 0;
constexpr int kMenuBiggerText = 12;

bool near(const Rgb& c, int r, int g, int b, int tol) {
  return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
}
// The buttons' opaque outline, (110, 110, 170).
bool outline(const Rgb& c) { return near(c, 110, 110, 170, 30); }

struct Button {
  int left = 0, right = 0;  // outline columns
  bool on = false;
  int centre() const { return (left + right) / 2; }
};

// The bar read from one row of a window shot, its eight buttons left to right; nothing when the
// row does not show them. Each button is an outline column, then its fill up to the next
// outline column; the first starts at x 10, each next one 6 pixels after the last (12 after
// the tools), so the pond between them is never read. The fill lets a little of what is under
// it through: (20, 20, 40) at alpha 210 keeps green below 60, (50, 130, 65) at 235 (on) above
// 110, whatever swims or grows below; nothing inside comes near the outline's colour.
std::vector<Button> barButtons(const fs::path& shot) {
  const std::vector<Rgb> row = pixelRow(shot, kBarRow, kWorldViewRight);
  const auto at = [&](int x) { return row[static_cast<std::size_t>(x)]; };
  std::vector<Button> out;
  int left = 10;
  for (int i = 0; i < 8; ++i) {
    if (left + 48 >= kWorldViewRight || !outline(at(left))) return {};
    int right = left + 1;
    while (right < kWorldViewRight && !outline(at(right))) ++right;
    if (right >= kWorldViewRight || right - left + 1 < 48) return {};
    int on = 0, off = 0;
    for (int x = left + 1; x < right; ++x) {
      on += at(x).g > 90 ? 1 : 0;
      off += at(x).g < 75 ? 1 : 0;
    }
    if (on != right - left - 1 && off != right - left - 1) return {};
    out.push_back(Button{left, right, on > 0});
    left = right + 1 + (i == kSink ? 12 : 6);
  }
  return out;
}

std::string describe(const std::vector<Button>& bar) {
  std::string s;
  for (std::size_t i = 0; i < bar.size(); ++i)
    s += std::string(kBarLabels[i]) + "[" + std::to_string(bar[i].left) + "," + std::to_string(bar[i].right) +
         (bar[i].on ? ",on" : "") + "] ";
  return s.empty() ? "no bar" : s;
}

// The lead predator on the side panel's minimap (180 x 120 from (1085, 35), the world scaled
// by 180 / 1280 and 120 / 800): the centre of its red dot, the only red there.
struct Spot {
  double x = 0, y = 0;
};
std::optional<Spot> predatorOnMinimap(const fs::path& shot) {
  const auto block = pixelBlock(shot, 1085, 35, 180, 120);
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 180; ++x) {
      const Rgb& c = block[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      if (c.r < 200 || c.g > 100 || c.b > 100) continue;
      sx += x;
      sy += y;
      ++n;
    }
  if (n < 4) return std::nullopt;
  return Spot{sx / n, sy / n};
}

class TouchEndToEnd : public ::testing::Test {
 protected:
  Xvfb x;
  TempHome home;
  fs::path feed;
  std::unique_ptr<GameProcess> game;
  std::string win;
  int nextId = 1;

  void SetUp() override {
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    feed = home.path() / "touches.txt";
    std::ofstream(feed).close();
  }
  void start() {
    game = std::make_unique<GameProcess>(home.path(), x.display(), std::vector<std::string>{"-debug"},
                                         std::map<std::string, std::string>{{"ROZIROZU_TOUCH_FEED", feed.string()}});
    win = game->windowId(30s);
    ASSERT_FALSE(win.empty()) << game->err();
    ASSERT_TRUE(game->waitForLog("Touch feed: reading", 30s)) << game->log();
    ASSERT_TRUE(game->waitForLog("Update: Frame 60,", 30s)) << game->log();
  }
  void send(const std::string& lines) { std::ofstream(feed, std::ios::app) << lines; }
  // A quick tap: the lift reaches the game a tick after the touch.
  void tap(int px, int py) {
    const std::string id = std::to_string(nextId++);
    send("down " + id + " " + std::to_string(px) + " " + std::to_string(py) + "\nup " + id + "\n");
  }
  // Waits for the bar to show and to satisfy a condition; gives the last bar read.
  std::vector<Button> waitBar(const std::string& name, const std::function<bool(const std::vector<Button>&)>& ok,
                              std::chrono::milliseconds timeout = 15s) {
    std::vector<Button> bar;
    waitUntil([&] { return ok(bar = barButtons(game->windowShot(win, name))); }, timeout);
    return bar;
  }
  int settingsTextSize() {
    const std::string s = readFile(game->dataDir() / "settings.json");
    const auto at = s.find("\"text_size\":");
    return at == std::string::npos ? -1 : std::atoi(s.c_str() + at + 12);
  }
  // Waits until the game has run ticks that began after the lines sent so far were written: two
  // more of its once-a-second "Update: Frame" lines (the first may come from a tick that had
  // read its input already).
  bool nextTicks() {
    return game->waitForLog("Update: Frame ", 20s, game->logCount("Update: Frame ") + 2);
  }
  // The newest HEALTH line once more than `after` of them were written.
  std::string healthAfter(int after, std::chrono::milliseconds timeout) {
    if (!game->waitForLog("HEALTH: ", timeout, after + 1)) return {};
    const std::string l = game->log();
    const auto at = l.rfind("HEALTH: ");
    return l.substr(at, l.find('\n', at) - at);
  }
};

// Play and Faster on the bar, the Mud tool, holds on water and on an island, two fingers
// planting as they move, the menu's "Bigger text" (kept open, written to settings.json) and
// "Swarm", and a mouse move that takes touch mode away with the bar.
TEST_F(TouchEndToEnd, BarMenuToolsAndHoldsThenTheMouseTakesOver) {
  ASSERT_NO_FATAL_FAILURE(start());
  // The first touch brings touch mode: a tap with the Swimlet tool adds one on lifting.
  tap(600, 150);
  ASSERT_TRUE(game->waitForLog("Touch: swimlet added at 600,150", 20s)) << game->log();
  std::vector<Button> bar = waitBar("touch-bar", [](const auto& b) { return !b.empty() && b[kSwimlet].on; });
  ASSERT_FALSE(bar.empty()) << describe(bar);
  for (int i : {kAlgae, kMud, kSink, kPause, kSlower, kFaster, kMenu}) EXPECT_FALSE(bar[static_cast<std::size_t>(i)].on) << i;

  // Faster: one speed level up, from 4.
  tap(bar[kFaster].centre(), kBarTop + 24);
  EXPECT_TRUE(game->waitForLog("Speed increased to level 5", 20s)) << game->log();

  // Pause, then the same button shows Play (lit while paused) and resumes.
  tap(bar[kPause].centre(), kBarTop + 24);
  ASSERT_TRUE(game->waitForLog("Paused: true", 20s)) << game->log();
  bar = waitBar("touch-bar-paused", [](const auto& b) { return !b.empty() && b[kPause].on; });
  ASSERT_FALSE(bar.empty()) << describe(bar);
  EXPECT_TRUE(bar[kPause].on) << describe(bar);
  tap(bar[kPause].centre(), kBarTop + 24);
  ASSERT_TRUE(game->waitForLog("Paused: false", 20s)) << game->log();
  bar = waitBar("touch-bar-running", [](const auto& b) { return !b.empty() && !b[kPause].on; });
  ASSERT_FALSE(bar.empty()) << describe(bar);

  // The Mud tool: lit alone; a tap on water drops an island there.
  tap(bar[kMud].centre(), kBarTop + 24);
  bar = waitBar("touch-bar-mud", [](const auto& b) { return !b.empty() && b[kMud].on && !b[kSwimlet].on; });
  ASSERT_FALSE(bar.empty()) << describe(bar);
  tap(300, 250);
  ASSERT_TRUE(game->waitForLog("Touch: island dropped at 300,250", 20s)) << game->log();
  ASSERT_TRUE(game->waitForLog("Islands=1 ", 20s)) << game->log();

  // A still finger on the island sinks it; lifting afterwards does nothing more.
  const int healthBefore = game->healthLines();
  send("down 90 300 250\n");
  ASSERT_TRUE(game->waitForLog("Touch: sinking at 300,250", 20s)) << game->log();
  send("up 90\n");
  std::string health;
  EXPECT_TRUE(waitUntil([&] { return (health = healthAfter(game->healthLines(), 15s)).find("Islands=0 ") != std::string::npos; },
                        45s))
      << health;
  EXPECT_GT(game->healthLines(), healthBefore);

  // A still finger on water drops mud, once.
  send("down 91 750 450\n");
  ASSERT_TRUE(game->waitForLog("Touch: island dropped at 750,450", 20s)) << game->log();
  send("up 91\n");

  // Two fingers plant algae at their midpoint whatever the tool, and again once the midpoint is
  // 20 pixels from the last planting: each finger moves 30 pixels, so the midpoint moves 15
  // when one has moved (too little) and 30 when both have. They land once the lift above has
  // reached the game: landing in the tick it lifts, they would carry on its gesture.
  ASSERT_TRUE(nextTicks());
  send("down 92 200 400\ndown 93 300 400\n");
  ASSERT_TRUE(game->waitForLog("Touch: food planted at 250,400", 20s)) << game->log();
  send("move 92 230 400\nmove 93 330 400\n");
  ASSERT_TRUE(game->waitForLog("Touch: food planted at 280,400", 20s)) << game->log();
  send("up 92\nup 93\n");

  // The menu: "Bigger text" keeps it open, so a second press at the same spot is the same
  // item (were it closed, the Mud tool would drop an island there).
  tap(bar[kMenu].centre(), kBarTop + 24);
  bar = waitBar("touch-menu", [](const auto& b) { return !b.empty() && b[kMenu].on; });
  ASSERT_FALSE(bar.empty()) << describe(bar);
  const auto [bx, by] = menuCell(kMenuBiggerText);
  tap(bx, by);
  EXPECT_TRUE(waitUntil([&] { return settingsTextSize() == 2; }, 20s)) << readFile(game->dataDir() / "settings.json");
  bar = waitBar("touch-menu-kept", [](const auto& b) { return !b.empty() && b[kMenu].on; });
  EXPECT_TRUE(!bar.empty() && bar[kMenu].on) << describe(bar);
  tap(bx, by);
  EXPECT_TRUE(waitUntil([&] { return settingsTextSize() == 3; }, 20s)) << readFile(game->dataDir() / "settings.json");

  // "Swarm" logs what it did, and closes the menu.
  const int swarms = game->logCount("Swarm! ") + game->logCount("No swarm: ");
  const auto [sx, sy] = menuCell(kMenuSwarm);
  tap(sx, sy);
  EXPECT_TRUE(waitUntil([&] { return game->logCount("Swarm! ") + game->logCount("No swarm: ") > swarms; }, 20s))
      << game->log();
  bar = waitBar("touch-menu-closed", [](const auto& b) { return !b.empty() && !b[kMenu].on; });
  EXPECT_TRUE(!bar.empty() && !bar[kMenu].on) << describe(bar);
  const std::string log = game->log();
  EXPECT_EQ(occurrences(log, "Touch: island dropped at 750,450"), 1);
  EXPECT_EQ(occurrences(log, "Touch: food planted at 265,400"), 0);
  EXPECT_EQ(occurrences(log, "Touch: island dropped at " + std::to_string(bx) + "," + std::to_string(by)), 0);

  // The mouse moves: touch mode ends and the bar goes.
  ASSERT_FALSE(barButtons(game->windowShot(win, "touch-bar-before-mouse")).empty());
  // Two moves: the pointer may rest on one of the points already.
  game->xdotool("mousemove --window " + win + " 640 300");
  game->xdotool("mousemove --window " + win + " 660 320");
  EXPECT_TRUE(waitUntil([&] { return barButtons(game->windowShot(win, "touch-bar-gone")).empty(); }, 15s));

  game->signal(SIGINT);
  EXPECT_EQ(game->waitExit(30s), 0);
}

// The joystick steers the lead predator: pushed east it walks east, then pushed west it walks
// west. Its course is read from its dot on the minimap. At speed level 2 (10 steps a second of
// 2 pixels) the walk between two readings stays short, and the predator stays inside the world
// from the middle out to the east and back, even when a reading takes seconds. Once the dot is
// farther from where it was after the push than the widest turn takes (a half turn is 60 steps,
// 120 pixels; the dot moves 1 pixel for 7), the predator walks straight on, within 25 degrees of
// the stick, and the next stretch must point the stick's way.
TEST_F(TouchEndToEnd, JoystickSteersTheLeadPredator) {
  ASSERT_NO_FATAL_FAILURE(start());
  tap(600, 150);  // touch mode: the bar and the joystick show
  ASSERT_TRUE(game->waitForLog("Touch: swimlet added at 600,150", 20s)) << game->log();
  const std::vector<Button> bar = waitBar("touch-stick-bar", [](const auto& b) { return !b.empty(); });
  ASSERT_FALSE(bar.empty());
  // The first predator walks in to the middle before it takes steering.
  ASSERT_TRUE(waitUntil([&] { return game->logCount("Predator: Reached center") + game->logCount("Predator: Land in the way") > 0; },
                        60s))
      << game->log();
  tap(bar[kSlower].centre(), kBarTop + 24);
  ASSERT_TRUE(game->waitForLog("Speed decreased to level 3", 20s)) << game->log();
  tap(bar[kSlower].centre(), kBarTop + 24);
  ASSERT_TRUE(game->waitForLog("Speed decreased to level 2", 20s)) << game->log();

  int shots = 0;
  const auto where = [&] { return predatorOnMinimap(game->windowShot(win, "touch-minimap-" + std::to_string(shots++ % 2))); };
  // Waits until the dot is at least `far` minimap pixels from `from`; gives where it is then.
  const auto awayFrom = [&](Spot from, double far) -> std::optional<Spot> {
    std::optional<Spot> now;
    const bool moved = waitUntil(
        [&] {
          now = where();
          return now && std::hypot(now->x - from.x, now->y - from.y) >= far;
        },
        60s);
    return moved ? now : std::nullopt;
  };
  // Moves the finger on the stick (centre (70, 674)) and gives the stretch walked after the
  // turn.
  const auto steer = [&](const std::string& move, const std::string& name) -> std::pair<Spot, Spot> {
    send(move);
    const std::optional<Spot> pushed = where();
    EXPECT_TRUE(pushed) << name << ": no predator on the minimap";
    if (!pushed) return {};
    const std::optional<Spot> turned = awayFrom(*pushed, 22);
    EXPECT_TRUE(turned) << name << ": the predator did not move";
    if (!turned) return {};
    const std::optional<Spot> on = awayFrom(*turned, 8);
    EXPECT_TRUE(on) << name << ": the predator stopped";
    if (!on) return {};
    return {*turned, *on};
  };
  send("down 77 70 674\n");
  const auto [e0, e1] = steer("move 77 110 674\n", "east");
  EXPECT_GT(e1.x - e0.x, std::abs(e1.y - e0.y)) << "east: from " << e0.x << "," << e0.y << " to " << e1.x << "," << e1.y;
  const auto [w0, w1] = steer("move 77 30 674\n", "west");
  EXPECT_GT(w0.x - w1.x, std::abs(w1.y - w0.y)) << "west: from " << w0.x << "," << w0.y << " to " << w1.x << "," << w1.y;
  send("up 77\n");
  // A starving predator curls up and stops: the walks above would not have been seen.
  EXPECT_EQ(game->logCount("Predator: Entering tun state"), 0) << game->log();

  game->signal(SIGINT);
  EXPECT_EQ(game->waitExit(30s), 0);
}

}  // namespace
