// The designer panel driven as the game drives it: input ticks (mouse or one finger), a click
// that adds a cell and then a draw, the grid picture made again only when something changed.
#include <gtest/gtest.h>

#include "fakes/temp_dir.h"
#include "game/designer/designer.h"
#include "game/ui/input.h"

namespace game {
namespace {

struct Panel {
  TempDir dir;
  Pond pond;
  FavoritesStore store;
  SwimletPainter painter;
  Designer designer;
  bool paused = false;
  platform::InputState raw;
  Input in;
  std::unique_ptr<platform::Graphics> g;
  platform::Image target;
  bool fingerDown = false;
  int height = 800;  // the panel's height in units

  Panel() {
    pond.worldWidth = 1280;
    pond.worldHeight = 800;
    store.setFile(dir / "favorites.json");
    EditorHooks eh;
    eh.paused = [this] { return paused; };
    eh.setPaused = [this](bool p) { paused = p; };
    DesignerHooks dh;
    dh.uiScale = [] { return 1.0; };
    dh.uiHeight = [this] { return height; };
    dh.inWorldView = [](int x, int) { return x >= kDesignerPanelWidth; };
    designer.connect(pond, store, 3, eh, dh, painter);
    auto made = platform::Graphics::createOffscreen();
    if (made) g = std::move(*made);
    if (g) {
      auto img = g->newImage(1280, 800);
      if (img) target = *img;
    }
  }
  // One update tick; press: the main pointer goes down at (x, y) this tick, by mouse or finger.
  void tick(std::optional<std::pair<int, int>> press = std::nullopt, bool touch = false, double wheel = 0) {
    raw.beginTick();
    if (wheel != 0) raw.addWheel(0, wheel);
    if (press && !touch) {
      raw.setMouse(press->first, press->second);
      raw.setMouseButton(platform::MouseButton::Left, true);
    } else if (!touch) {
      raw.setMouseButton(platform::MouseButton::Left, false);
    }
    if (touch) {
      if (press && !fingerDown) raw.touchDown(1, press->first, press->second);
      else if (!press && fingerDown) raw.touchUp(1);
      fingerDown = press.has_value();
    }
    in.update(raw);
    designer.update(in, {});
  }
  void draw() {
    platform::Canvas c(*g, target);
    c.clear({0, 0, 64, 255});
    designer.draw(c, UiView{1280, 800, 640, 14, false}, {});
  }
};

TEST(DesignerPanel, AClickAddsACellAndTheDrawReadsTheDesignAfresh) {
  for (const bool touch : {false, true}) {
    SCOPED_TRACE(touch ? "finger" : "mouse");
    Panel p;
    ASSERT_TRUE(p.g && p.target.valid());
    p.designer.toggle();
    for (int i = 0; i < 20; ++i) p.tick(std::nullopt, touch);
    ASSERT_DOUBLE_EQ(p.designer.slide(), 1);
    p.draw();
    const int drawsBlank = p.designer.gridDraws();
    EXPECT_EQ(drawsBlank, 1);
    // The first "+" of the blank grid: slot 129 in the grid view at (108, 90) from its origin.
    const auto slots = designSlots(Swimlet{});
    const int gx = 10, gy = 54 + 116 + 22 + 22;
    p.tick(std::make_pair(gx + static_cast<int>(slots[0].x), gy + static_cast<int>(slots[0].y)), touch);
    ASSERT_EQ(p.designer.editor()->cellCount(), 1);
    EXPECT_TRUE(p.designer.editor()->design()->hasCell(slots[0].index));
    p.draw();  // the widgets laid out before the click, the design after it
    EXPECT_EQ(p.designer.gridDraws(), drawsBlank + 1);
    p.tick(std::nullopt, touch);
    p.draw();
    p.draw();
    EXPECT_EQ(p.designer.gridDraws(), drawsBlank + 1);  // nothing changed: the picture is kept
    auto px = p.g->readPixels(p.target);
    ASSERT_TRUE(px);
    auto at = [&](int x, int y) {
      const auto* q = &(*px)[(static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)) * 4];
      return platform::Color{q[0], q[1], q[2], 255};
    };
    EXPECT_EQ(at(gx + 1, gy + 1), (platform::Color{10, 10, 25, 255}));  // the grid's background
    // The new cell in the design's colour where the grid now shows it (left of its letter).
    for (const EdSlot& e : designSlots(*p.designer.editor()->design())) {
      if (e.ghost) continue;
      EXPECT_EQ(at(gx + static_cast<int>(e.x) - 4, gy + static_cast<int>(e.y)), (platform::Color{229, 91, 91, 255}));
    }
  }
}

TEST(DesignerPanel, AShortPanelDrawsItsMiddleOnlyAboveTheBottomRowAndTheWheelScrollsIt) {
  Panel p;
  ASSERT_TRUE(p.g && p.target.valid());
  p.height = 280;  // 1280 x 480 at the largest text size
  p.designer.toggle();
  for (int i = 0; i < 20; ++i) p.tick();
  p.raw.setMouse(100, 150);
  p.draw();
  auto px = p.g->readPixels(p.target);
  ASSERT_TRUE(px);
  auto at = [&](int x, int y) {
    const auto* q = &(*px)[(static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)) * 4];
    return platform::Color{q[0], q[1], q[2], 255};
  };
  // The grid (from 98 units down, 192 high) is cut at the middle's bottom edge, 4 units above
  // the bottom row at 254.
  const platform::Color gridBg{10, 10, 25, 255};
  EXPECT_EQ(at(40, 246), gridBg);
  EXPECT_NE(at(40, 251), gridBg);
  EXPECT_NE(at(40, 262), gridBg);  // the "Add" button's face
  // One notch of the wheel down over the panel scrolls the middle by a notch; over the pond it
  // does nothing.
  p.tick(std::nullopt, false, -1);
  EXPECT_EQ(p.designer.editor()->scroll, kDesignerWheelStep);
  p.raw.setMouse(900, 150);
  p.tick(std::nullopt, false, -1);
  EXPECT_EQ(p.designer.editor()->scroll, kDesignerWheelStep);
}

}  // namespace
}  // namespace game
