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

class BoardPanelTest : public GameTest {
 protected:
  std::unique_ptr<platform::Graphics> gfx;
  platform::Image screenImg;

  void SetUp() override {
    GameTest::SetUp();
    auto made = platform::Graphics::createOffscreen();
    ASSERT_TRUE(made.ok());
    gfx = std::move(*made);
    g->textSize = 1;  // UI scale 1: pixels are interface units
    g->speedLevel = 0;
    size(1280, 800);
  }
  void size(int w, int h) {
    g->layout(w, h);
    screenImg = *gfx->newImage(w, h);
  }
  void drawFrame() {
    platform::Canvas screen(*gfx, screenImg);
    platform::FakeHost h(gfx.get());
    g->draw(h, screen);
  }
  void tap(Key k) {
    press(k, true);
    tick();
    press(k, false);
    tick();
    drawFrame();
  }
  void click(int x, int y) {
    g->frameCounter = 0;
    mouse(x, y);
    button(MouseButton::Left, true);
    tick();
    button(MouseButton::Left, false);
    tick();
    drawFrame();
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
    if (g->designer.isOpen()) EXPECT_FALSE(g->board.overTab(10, 15)) << s.what;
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
