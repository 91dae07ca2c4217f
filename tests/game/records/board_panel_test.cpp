// The leaderboard panel through the game's update and draw: the tab and the Tab key, the
// designer keeping it shut, the list's scrolling, and the "+" that keeps a record holder.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>

#include "../shell/game_fixture.h"
#include "game/records/favorites.h"
#include "game/records/leaderboard.h"

using platform::MouseButton;

namespace {

using namespace game;

SwimletPtr body(int cells) {
  auto s = newSwimlet();
  Cell c;
  c.size = c.maxSize = 10;
  c.cellColor = {200, 60, 60, 255};
  for (int i = 0; i < cells; ++i) s->putCell(129 + i, c);
  return s;
}

// An all-time board with `families` family records and `predators` predator records, and an
// oldest swimlet record that holds a body.
AllTimeBoard board(int families, int predators) {
  AllTimeBoard b;
  for (int i = 0; i < families; ++i)
    b.families.push_back(FamilyRecord{fmt::format("run-{}", i + 1), fmt::format("Family {}", i + 1), 10 - i, 3, "2025-03-07",
                                      nullptr});
  b.oldest = SwimletRecord{"Old Timer", "Family 1", 6000, "2025-03-07", body(3)};
  for (int i = 0; i < predators; ++i)
    b.predators.push_back(PredatorRecord{fmt::format("r-p{}", i + 1), "Predator Blue", 5, 1, 8, "2025-03-07", 0});
  return b;
}

class BoardPanelTest : public DrawnGameTest {
 protected:
  void SetUp() override {
    DrawnGameTest::SetUp();
    g->textSize = 1;  // UI scale 1: pixels are interface units
    g->speedLevel = 0;
    size(1280, 800);
  }
  void click(int x, int y) {
    g->frameCounter = 0;
    DrawnGameTest::click(x, y);
  }
  void wheel(double amount) {
    mouse(100, 300);
    pending.push_back([=](platform::InputState& in) { in.addWheel(0, amount); });
    tick();
    drawFrame();
  }
  // Opens the panel and lets it slide all the way in.
  void openAtRest() {
    if (!g->board.isOpen()) tap(Key::Tab);
    tick(20);
    drawFrame();
    ASSERT_DOUBLE_EQ(g->board.slide(), 1.0);
  }
  void allTimePage() {
    click(250, 33);
    ASSERT_TRUE(g->board.allTime());
  }
};

TEST_F(BoardPanelTest, TheTabKeyAndTheTabOpenAndCloseItButNotWhileTheDesignerIsOpen) {
  struct Step {
    const char* what;
    std::function<void()> act;
    bool shown;
    double slide;  // after 20 more ticks
  };
  const std::vector<Step> steps = {
      {"Tab opens", [&] { tap(Key::Tab); }, true, 1.0},
      {"Tab closes", [&] { tap(Key::Tab); }, false, 0.0},
      {"the tab opens (closed: at 0..24)", [&] { click(10, 15); }, true, 1.0},
      {"the tab closes (open: at 310..334)", [&] { click(320, 15); }, false, 0.0},
      {"the designer opens", [&] { g->designer.toggle(); }, false, 0.0},
      {"no tab while it is open", [&] { click(10, 15); }, false, 0.0},
      {"wanted open, it stays shut", [&] { g->board.toggle(); }, true, 0.0},
      {"the designer closes: it slides in", [&] { g->designer.toggle(); }, true, 1.0},
  };
  for (const Step& s : steps) {
    s.act();
    tick(40);
    drawFrame();
    EXPECT_EQ(g->board.isOpen(), s.shown) << s.what;
    EXPECT_DOUBLE_EQ(g->board.slide(), s.slide) << s.what;
    if (g->designer.isOpen()) {
      EXPECT_FALSE(g->board.overTab(10, 15)) << s.what;
    }
  }
}

TEST_F(BoardPanelTest, TheWheelStopsAtTheTopAndAtTheLastRowOnShortAndLongPages) {
  struct Row {
    const char* what;
    int height;          // the window
    int families, predators;
    bool longPage;
  };
  const std::vector<Row> rows = {
      {"short: an empty board", 800, 0, 0, false},
      {"short: a few records", 800, 2, 2, false},
      {"long: a full board in a small window", 480, 10, 10, true},
  };
  for (const Row& r : rows) {
    size(1280, r.height);
    g->leaderboard.setRecord(board(r.families, r.predators));
    openAtRest();
    allTimePage();
    wheel(2);  // up: already at the top
    EXPECT_EQ(g->board.scroll(), 0) << r.what;
    wheel(-3);  // down
    const int down = g->board.scroll();
    if (r.longPage) EXPECT_GT(down, 0) << r.what;
    else EXPECT_EQ(down, 0) << r.what;
    wheel(-100);  // far past the last row
    const int last = g->board.scroll();
    EXPECT_GE(last, down) << r.what;
    wheel(-2);
    EXPECT_EQ(g->board.scroll(), last) << r.what << ": stops at the last row";
    wheel(100);
    EXPECT_EQ(g->board.scroll(), 0) << r.what << ": back at the top";
    click(20, 33);  // "This run" again for the next row
  }
}

TEST_F(BoardPanelTest, TheAboutBoxKeepsTheClickAndTheWheelItTakes) {
  size(1280, 480);
  g->leaderboard.setRecord(board(10, 10));
  openAtRest();
  g->about.toggle();
  wheel(-3);  // scrolls the box, not the list under it
  EXPECT_EQ(g->board.scroll(), 0);
  ASSERT_TRUE(g->about.isOpen());
  click(250, 33);  // on "All time", under the box: it only closes the box
  EXPECT_FALSE(g->about.isOpen());
  EXPECT_FALSE(g->board.allTime());
  // The box closed, the panel has the pointer again.
  allTimePage();
  wheel(-3);
  EXPECT_GT(g->board.scroll(), 0);
}

TEST_F(BoardPanelTest, PlusKeepsTheRecordHolderOnceAndThenGoes) {
  g->leaderboard.setRecord(board(1, 0));
  const int before = g->favorites.count();
  openAtRest();
  allTimePage();
  drawFrame();
  ASSERT_EQ(g->board.favButtons().size(), 1u);
  const BoardFavButton b = g->board.favButtons()[0];
  EXPECT_EQ(b.name, "Old Timer");
  EXPECT_EQ(b.x, 310 - 17);
  EXPECT_GE(b.y, kBoardListTop);
  EXPECT_EQ(g->board.cachedThumbs(), 1u) << "the record's body; the family record holds none";
  for (int i = 0; i < 3; ++i) {
    click(b.x + 3, b.y - 3);
    EXPECT_EQ(g->favorites.count(), before + 1) << "click " << i;
    EXPECT_TRUE(g->board.favButtons().empty()) << "click " << i;
  }
  const auto& list = g->favorites.list();
  EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const Favorite& f) { return f.name == "Old Timer"; }));
}

}  // namespace

namespace {

// The panel alone on a short canvas (120 units high), so that a page of three records scrolls.
class BoardPanelAlone : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<platform::Graphics> gfx;
  platform::Image img;
  Leaderboard records;
  FavoritesStore favorites;
  LeaderboardPanel panel;
  Input in;

  void SetUp() override {
    auto made = platform::Graphics::createOffscreen();
    ASSERT_TRUE(made.ok());
    gfx = std::move(*made);
    img = *gfx->newImage(640, 120);
    favorites.setFile(dir / "favorites.json");
    records.setRecord(board(0, 0));
    panel.hooks.context = [this] { return BoardContext{&records, &favorites, 1.0, 120, false}; };
    panel.toggle();
    for (int i = 0; i < 20; ++i) step();
    ASSERT_DOUBLE_EQ(panel.slide(), 1.0);
  }
  void TearDown() override { img.release(); }
  void step() {
    panel.update(in, TimePoint{});
    in.wasDown = in.down;
    in.wheelY = 0;
    platform::Canvas c(*gfx, img);
    panel.draw(c, UiView{}, TimePoint{});
  }
  void pointer(int x, int y, bool down) {
    in.x = x, in.y = y;
    in.down[0] = down;
    step();
  }
};

TEST_F(BoardPanelAlone, PlusTakesClicksAndTapsOnlyBelowTheListTop) {
  pointer(230, 33, true);  // "All-time"
  pointer(230, 33, false);
  ASSERT_TRUE(panel.allTime());
  // The oldest record's "+" is centred at (293, 118) unscrolled.
  struct Row {
    const char* what;
    double wheel;  // before the press, over the list
    bool touch;
    int moveY;     // how far the press moves before it ends
    bool added;
  };
  const std::vector<Row> rows = {
      {"click scrolled 73 up: above the list top", -2.8, false, 0, false},
      {"tap scrolled 73 up: above the list top", -2.8, true, 0, false},
      {"touch that moves 12: a drag", 0, true, 12, false},
      {"touch that moves 11: a tap", 0, true, 11, true},
      {"click once it is kept: gone", 0, false, 0, false},
  };
  int kept = 0;
  for (const Row& r : rows) {
    in.x = 100, in.y = 100;
    in.wheelY = 100;  // back to the top
    step();
    ASSERT_EQ(panel.scroll(), 0) << r.what;
    in.wheelY = r.wheel;
    step();
    const int y = 118 - panel.scroll();
    in.touch = r.touch;
    pointer(293, y, true);
    if (r.moveY) {
      pointer(293, y + r.moveY / 2, true);
      pointer(293, y + r.moveY, true);
    }
    pointer(293, y + r.moveY, false);
    in.touch = false;
    if (r.added) ++kept;
    EXPECT_EQ(favorites.count(), kept) << r.what;
    EXPECT_TRUE(panel.allTime()) << r.what;
  }
}

}  // namespace
