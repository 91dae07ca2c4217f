// The side panel through the game's update and draw: where the pond view ends, the tab, the
// sections and their fitting, the figures, the tooltip and the scaled layer.
#include <gtest/gtest.h>

#include <functional>

#include "../shell/game_fixture.h"
#include "base/random.h"
#include "game/creatures/breeding.h"
#include "game/predators/predator.h"
#include "game/ui/panel_layer.h"
#include "game/ui/text.h"
#include "platform/draw_counts.h"

using platform::MouseButton;

namespace {

class SidePanelTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g->layout(1280, 800);
    g->speedLevel = 0;
  }
  void click(int x, int y) {
    g->frameCounter = 0;  // no simulation step during the click
    mouse(x, y);
    button(MouseButton::Left, true);
    tick();
    button(MouseButton::Left, false);
    tick();
  }
  // The panel shown or hidden with its slide at rest, or opening for `slideTicks` ticks.
  void place(bool hidden, int slideTicks = -1) {
    g->sidePanel.panelHidden = slideTicks >= 0 ? true : hidden;
    g->sidePanel.reset();
    if (slideTicks >= 0) {
      g->sidePanel.panelHidden = hidden;
      tick(slideTicks);
    }
  }
};

TEST_F(SidePanelTest, ClicksOnThePondAndOnThePanel) {
  struct Row {
    const char* what;
    int textSize;  // 1: UI scale 1; 4: UI scale 1.5
    bool hidden;
    int slideTicks;  // -1: at rest
    int x, y;
    bool inView;  // the pond takes the click (a swimlet is added)
    bool flips;   // the click hits the tab
  };
  // Scale 1: the panel spans 1070..1279, its tab 1046..1069 x 6..25 (hidden: 1220..1279 x 6..39).
  // Scale 1.5: 854 units wide, the panel from unit 644 (pixel 966), the hidden tab from unit 794.
  const std::vector<Row> rows = {
      {"last column, shown", 1, false, -1, 1279, 400, false, false},
      {"200 px in, shown", 1, false, -1, 1080, 400, false, false},
      {"left of the panel, shown", 1, false, -1, 1040, 400, true, false},
      {"last column, hidden", 1, true, -1, 1279, 400, true, false},
      {"200 px in, hidden", 1, true, -1, 1080, 400, true, false},
      {"tab, shown", 1, false, -1, 1060, 10, false, true},
      {"below the tab, shown", 1, false, -1, 1060, 30, true, false},
      {"tab, hidden", 1, true, -1, 1230, 30, false, true},
      // Opening for 6 ticks, then 1 more with the press: slide 0.56, the panel from 1162.
      {"mid-slide, on the panel", 1, false, 6, 1200, 400, false, false},
      {"mid-slide, left of it", 1, false, 6, 1150, 400, true, false},
      {"last column, shown, 1.5", 4, false, -1, 1279, 400, false, false},
      {"200 px in, shown, 1.5", 4, false, -1, 1080, 400, false, false},
      {"left of the panel, shown, 1.5", 4, false, -1, 960, 400, true, false},
      {"last column, hidden, 1.5", 4, true, -1, 1279, 400, true, false},
      {"200 px in, hidden, 1.5", 4, true, -1, 1080, 400, true, false},
      {"tab, shown, 1.5", 4, false, -1, 950, 15, false, true},
      {"tab, hidden, 1.5", 4, true, -1, 1270, 20, false, true},
  };
  for (const Row& r : rows) {
    g->textSize = r.textSize;
    ASSERT_DOUBLE_EQ(g->uiScale(), r.textSize == 1 ? 1.0 : 1.5);
    place(r.hidden, r.slideTicks);
    if (r.slideTicks < 0) {
      EXPECT_EQ(g->worldViewWidth(), r.hidden ? 1280 : 1280 - g->toScreen(210)) << r.what;
      EXPECT_EQ(g->worldViewCenter(), g->worldViewWidth() / 2) << r.what;
    }
    const int before = game::livingCount(g->world.pond);
    click(r.x, r.y);
    EXPECT_EQ(game::livingCount(g->world.pond), before + (r.inView ? 1 : 0)) << r.what;
    EXPECT_EQ(g->sidePanel.panelHidden, r.flips ? !r.hidden : r.hidden) << r.what;
  }
}

TEST_F(SidePanelTest, HeaderClicksIncludeTheBottomLineAndFittingSparesTheLastOpened) {
  place(false);
  tick();
  // The sections' places come from a drawing.
  auto drawOnce = [&] {
    auto gfx = platform::Graphics::createOffscreen();
    ASSERT_TRUE(gfx.ok());
    auto img = (*gfx)->newImage(1280, g->world.pond.worldHeight);
    ASSERT_TRUE(img.ok());
    platform::Canvas screen(**gfx, *img);
    platform::FakeHost h(gfx->get());
    g->draw(h, screen);
  };
  drawOnce();
  const auto& graph = g->sidePanel.section("graph");
  ASSERT_GT(graph.y, 0);
  click(1150, graph.y + 20);  // the header's bottom line
  EXPECT_TRUE(g->sidePanel.section("graph").collapsed);
  drawOnce();
  click(1150, g->sidePanel.section("graph").y);
  EXPECT_FALSE(g->sidePanel.section("graph").collapsed);
  EXPECT_EQ(g->sidePanel.lastOpened(), "graph");

  // A short window: fitting collapses "simulation", "population" and so on, never the graph
  // (opened last); opening five favourites then collapses the graph too, never the favourites.
  for (int i = 0; i < 5; ++i) ASSERT_NE(g->favorites.add(*g->world.pond.rozirozu[0]), nullptr);
  g->layout(1280, 480);
  tick();
  drawOnce();
  EXPECT_TRUE(g->sidePanel.section("simulation").collapsed);
  EXPECT_FALSE(g->sidePanel.section("graph").collapsed);
  click(1150, g->sidePanel.section("favorites").y + 5);
  drawOnce();
  EXPECT_FALSE(g->sidePanel.section("favorites").collapsed);
  EXPECT_EQ(g->sidePanel.lastOpened(), "favorites");
  for (const char* key : {"simulation", "graph", "population", "predator"})
    EXPECT_TRUE(g->sidePanel.section(key).collapsed) << key;
}

TEST(SidePanelText, PredatorLinesFollowTheLead) {
  game::PredatorRoster roster;
  EXPECT_EQ(game::predatorStatLines(roster)[0], "Mode: Manual (Active)");
  EXPECT_EQ(game::predatorStatLines(roster)[6], "Ratio: N/A");
  base::Rng rng(7);
  auto p = game::Predator::NewPredatorFromEdge(1280, 800, rng);
  ASSERT_TRUE(roster.adoptPredator(p));
  struct Row {
    int state;
    bool entering;
    bool autoMode;
    const char* mode;
    const char* clock;
  };
  const std::vector<Row> rows = {
      {0, true, false, "Mode: Manual (ENTERING)", "Hunger: 0s/20s"},  // walking in, awake
      {1, true, true, "Mode: AUTO (TUN)", "Tun: 0s/10s"},            // curled up on the way
      {0, false, true, "Mode: AUTO (Active)", "Hunger: 0s/20s"},
  };
  for (const Row& r : rows) {
    p->state = r.state, p->enteringScreen = r.entering, p->autoMode = r.autoMode;
    p->framesSinceEating = 0, p->tunTimer = 0;
    const auto lines = game::predatorStatLines(roster);
    EXPECT_EQ(lines.front(), r.mode);
    EXPECT_EQ(lines[1], std::string("Predator Mode: ") + p->HuntModeName());
    EXPECT_EQ(lines.back(), r.clock);
  }
  roster.predatorBites = 5;
  EXPECT_EQ(game::predatorStatLines(roster)[7], "Ratio: No kills yet");
  roster.predatorKills = 2;
  EXPECT_EQ(game::predatorStatLines(roster)[7], "Ratio: 2.5:1");
}

TEST(SidePanelText, FormatDuration) {
  using std::chrono::seconds;
  const std::vector<std::pair<int, const char*>> rows = {{0, "0s"}, {59, "59s"}, {60, "1m0s"}, {3725, "1h2m5s"}};
  for (const auto& [s, want] : rows) EXPECT_EQ(game::formatDuration(seconds(s)), want) << s;
}

TEST_F(SidePanelTest, SectionsFoldedToMakeRoomOpenAgainWhenThereIsRoomButNotThePlayers) {
  place(false);
  auto drawOnce = [&] {
    auto gfx = platform::Graphics::createOffscreen();
    ASSERT_TRUE(gfx.ok());
    auto img = (*gfx)->newImage(1280, g->world.pond.worldHeight);
    ASSERT_TRUE(img.ok());
    platform::Canvas screen(**gfx, *img);
    platform::FakeHost h(gfx->get());
    g->draw(h, screen);
  };
  tick();
  drawOnce();
  // The player folds the predator's figures.
  click(1150, g->sidePanel.section("predator").y + 5);
  ASSERT_TRUE(g->sidePanel.section("predator").collapsed);
  // Larger text: sections fold to make room.
  g->changeTextSize(+4);
  tick();
  drawOnce();
  tick();
  std::vector<std::string> folded;
  for (const auto& sec : g->sidePanel.sections())
    if (sec.collapsed && std::string_view(sec.key) != "predator" && std::string_view(sec.key) != "favorites")
      folded.push_back(sec.key);
  ASSERT_FALSE(folded.empty()) << "the fault needs a fold to show";
  // Back to the normal size: they open again; the player's fold stays.
  g->changeTextSize(-4);
  tick();
  drawOnce();
  tick();
  for (const std::string& key : folded) EXPECT_FALSE(g->sidePanel.section(key).collapsed) << key;
  EXPECT_TRUE(g->sidePanel.section("predator").collapsed);
}

class SidePanelDrawTest : public SidePanelTest {
 protected:
  std::unique_ptr<platform::Graphics> gfx;
  platform::Image screenImg;
  std::vector<std::uint8_t> pixels;
  void SetUp() override {
    SidePanelTest::SetUp();
    auto made = platform::Graphics::createOffscreen();
    ASSERT_TRUE(made.ok());
    gfx = std::move(*made);
    screenImg = *gfx->newImage(1280, 800);
  }
  void drawFrame() {
    platform::Canvas screen(*gfx, screenImg);
    platform::FakeHost h(gfx.get());
    g->draw(h, screen);
    pixels = *gfx->readPixels(screenImg);
  }
  platform::Color at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * 1280 + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }
};

TEST_F(SidePanelDrawTest, HeaderCaptionsSitInsideTheirBarsAtEveryTextSize) {
  place(false);
  for (int size = 0; size < 6; ++size) {
    g->textSize = 1;
    g->changeTextSize(size - 1);
    g->layout(1280, 800);
    tick();
    drawFrame();
    tick();
    drawFrame();
    const double s = g->uiScale();
    const auto& graph = g->sidePanel.section("graph");  // "Pop Graph": a descender
    const int left = g->sidePanel.left(g->uiW());
    const int top = static_cast<int>(std::lround(graph.y * s)), bottom = static_cast<int>(std::lround((graph.y + 20) * s));
    int inkTop = 1 << 20, inkBottom = -1;
    for (int y = top; y < bottom; ++y)
      for (int x = static_cast<int>((left + 42) * s); x < static_cast<int>((left + 150) * s); ++x) {
        const platform::Color c = at(x, y);
        if (c.r > 160 && c.g > 160 && c.b > 160) inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
      }
    ASSERT_GE(inkBottom, 0) << "size " << size << ": no caption";
    EXPECT_GE(bottom - 1 - inkBottom, 1) << "size " << size << ": the caption sits on the bar's bottom edge or is cut";
    EXPECT_GE(inkTop - top, 1) << "size " << size;
  }
}

TEST_F(SidePanelDrawTest, TooltipFlipsToThePointersUpperLeftNearTheCorner) {
  place(true);  // the whole window is pond
  base::sharedRng().seed(11);  // the same bodies every run
  struct Row {
    int x, y;
    int dx, dy;  // where the tooltip's fill is expected, from the pointer
  };
  const std::vector<Row> rows = {{200, 200, 30, 30}, {1240, 760, -30, -30}, {1240, 200, -30, 30}, {200, 760, 30, -30}};
  for (const Row& r : rows) {
    game::clearSlots(g->world.pond);
    auto s = game::addSwimletAt(g->world.pond, r.x, r.y);
    ASSERT_TRUE(s);
    s->cx = r.x, s->cy = r.y;
    g->setPaused(true);
    mouse(r.x, r.y);
    tick();
    ASSERT_EQ(g->sidePanel.hovered(), s);
    drawFrame();
    // Pixels of the tooltip's fill (40, 40, 60 at alpha 240 over the dimmed pond) in a square
    // on each side of the pointer: most of the expected one, none of the opposite one.
    auto fillShare = [&](int cx, int cy) {
      int n = 0;
      for (int y = cy - 8; y < cy + 8; ++y)
        for (int x = cx - 8; x < cx + 8; ++x) {
          const platform::Color c = at(x, y);
          n += c.r >= 34 && c.r <= 54 && c.b >= 54 && c.b <= 76 ? 1 : 0;
        }
      return n / 256.0;
    };
    EXPECT_GT(fillShare(r.x + r.dx, r.y + r.dy), 0.5) << r.x << "," << r.y;
    EXPECT_LT(fillShare(r.x - r.dx, r.y - r.dy), 0.1) << r.x << "," << r.y;
    g->setPaused(false);
  }
}

TEST_F(SidePanelDrawTest, ScaledLayerKeepsAClippedTextInsideItsClip) {
  // At scale 1.5 a text drawn under a clip in the layer is drawn on the screen at 1.5 times the
  // size and stops at the clip's scaled edge.
  game::PanelLayer layer;
  platform::Canvas screen(*gfx, screenImg);
  screen.clear(platform::Color{0, 0, 0, 255});
  layer.draw(screen, 1.5, [](platform::Canvas& c) {
    EXPECT_EQ(c.width(), 854);
    platform::Canvas list = c.clipped(platform::Rect{100, 100, 40, 20});
    game::drawText(list, "WWWWWWWWWWWW", 100, 102, 12);  // much wider than 40 units
    game::drawText(c, "W", 300, 100, 12);                // unclipped
  });
  pixels = *gfx->readPixels(screenImg);
  int inkRight = 0, inkBottom = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      if (at(x, y).r > 100) inkRight = std::max(inkRight, x), inkBottom = std::max(inkBottom, y);
  EXPECT_GT(inkRight, 200);      // the text reached the clip
  EXPECT_LT(inkRight, 210);      // and stopped at (100 + 40) x 1.5
  EXPECT_LT(inkBottom, 180);     // (100 + 20) x 1.5
  bool unclipped = false;
  for (int y = 150; y < 175 && !unclipped; ++y)
    for (int x = 450; x < 470; ++x) unclipped = unclipped || at(x, y).r > 100;
  EXPECT_TRUE(unclipped);
}

TEST_F(SidePanelDrawTest, ScaledLayerShowsThisFramesDrawingAndNothingOlder) {
  // The layer wipes and enlarges only what was drawn on it. Over several frames of shapes that
  // move, grow and vanish, each frame's screen must equal what a fresh layer gives for it.
  struct Frame {
    const char* what;
    std::function<void(platform::Canvas&)> draw;
  };
  const platform::Color red{255, 0, 0, 255}, green{0, 255, 0, 200};
  const std::vector<Frame> frames = {
      {"a box at the left", [&](platform::Canvas& c) { c.fillRect(10, 10, 60, 40, red); }},
      {"the box moved right", [&](platform::Canvas& c) { c.fillRect(500, 300, 60, 40, red); }},
      {"a circle and a box far apart",
       [&](platform::Canvas& c) {
         c.fillCircle(100, 400, 30, green);
         c.fillRect(800, 20, 40, 40, red);
       }},
      {"nothing", [](platform::Canvas&) {}},
      {"a box on the last row and column", [&](platform::Canvas& c) { c.fillRect(830, 520, 24, 14, green); }},
  };
  const platform::Color black{0, 0, 0, 255};
  game::PanelLayer kept;
  for (const Frame& f : frames) {
    platform::Canvas screen(*gfx, screenImg);
    screen.clear(black);
    kept.draw(screen, 1.5, f.draw);
    const std::vector<std::uint8_t> got = *gfx->readPixels(screenImg);
    game::PanelLayer fresh;
    screen.clear(black);
    fresh.draw(screen, 1.5, f.draw);
    EXPECT_TRUE(got == *gfx->readPixels(screenImg)) << f.what;
  }
}

TEST_F(SidePanelDrawTest, KeptPicturesShowAChangeOnTheFrameItHappens) {
  // Each change is drawn once over the kept pictures, then again with every picture made anew:
  // the panel must look the same both ways (nothing stale), and not as it did before.
  place(false);
  g->setPaused(true);
  tick();
  struct Row {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Row> rows = {
      {"a figure", [&] { g->world.pond.carryingCapacity += 1111; }},
      {"a section collapsed", [&] { g->sidePanel.section("graph").collapsed = true; }},
      {"the pointer over a header", [&] { mouse(1200, g->sidePanel.sections()[1].y + 10); tick(); }},
      {"the UI scale (text size huge)", [&] { g->textSize = 4; }},
      {"the UI scale back to 1", [&] { g->textSize = 1; }},
      {"the window resized", [&] { g->layout(1100, 700); }},
  };
  auto panel = [&] {  // the panel's columns at any scale used here
    std::vector<std::uint8_t> out;
    for (int y = 0; y < 800; ++y)
      out.insert(out.end(), pixels.begin() + (y * 1280 + 1280 - 320) * 4, pixels.begin() + (y * 1280 + 1280) * 4);
    return out;
  };
  for (const Row& r : rows) {
    drawFrame();
    const std::vector<std::uint8_t> before = panel();
    r.change();
    drawFrame();
    const std::vector<std::uint8_t> kept = panel();
    g->sidePanel.dropPictures();
    drawFrame();
    EXPECT_TRUE(kept == panel()) << r.what;
    EXPECT_FALSE(kept == before) << r.what;
  }
}

TEST_F(SidePanelDrawTest, ASteadyFrameDrawsNoTextWithTheListOpenAlsoWhileANameIsTyped) {
  // Kept pictures are kept: with nothing changed between frames (paused, the pointer resting
  // on a favourite's row), a second frame of the panel draws no text at all.
  place(false);
  base::sharedRng().seed(11);
  auto s = game::addSwimletAt(g->world.pond, 300, 300);
  ASSERT_TRUE(s);
  ASSERT_TRUE(g->favorites.addNamed(*s, "Alpha"));
  g->sidePanel.section("favorites").collapsed = false;
  g->setPaused(true);
  mouse(1180, 560);
  tick(2);
  const game::UiView view = g->uiView();
  platform::Canvas screen(*gfx, screenImg);
  auto frame = [&] {
    g->panelLayer.draw(screen, g->uiScale(), [&](platform::Canvas& layer) { g->sidePanel.draw(layer, view, {}); });
  };
  for (bool typing : {false, true}) {
    if (typing) {  // a click on the row's name: its name is being typed, the cursor shown
      g->sidePanel.favorites().click(g->favorites, 100, 20, g->updateCount);
      ASSERT_TRUE(g->sidePanel.favorites().editing());
    }
    for (int size : {1, 4}) {  // UI scale 1, then 1.5
      g->textSize = size;
      frame();
      const std::uint64_t texts = platform::drawCounts().textDraws;
      frame();
      EXPECT_EQ(platform::drawCounts().textDraws, texts) << "text size " << size << (typing ? ", typing" : "");
    }
  }
}

TEST_F(SidePanelDrawTest, KeptPicturesAreMadeAgainForAnotherRenderer) {
  // The pictures (and the minimap's layer) kept for one renderer, still alive, are not drawn
  // with another: the panel there looks as if drawn from scratch, at scale 1 and 1.5.
  place(false);
  g->setPaused(true);
  tick();
  const game::UiView view = g->uiView();
  auto panelOn = [&](platform::Graphics& gr) {
    platform::Image img = *gr.newImage(1280, 800);
    platform::Canvas screen(gr, img);
    screen.clear(platform::Color{0, 0, 64, 255});
    g->panelLayer.draw(screen, g->uiScale(), [&](platform::Canvas& layer) { g->sidePanel.draw(layer, view, {}); });
    return *gr.readPixels(img);
  };
  for (int size : {1, 4}) {
    g->textSize = size;
    auto other = platform::Graphics::createOffscreen();
    ASSERT_TRUE(other.ok());
    game::PanelLayer firstLayer;
    std::swap(firstLayer, g->panelLayer);
    (void)panelOn(*gfx);  // pictures kept for the fixture's renderer
    std::swap(firstLayer, g->panelLayer);
    const std::vector<std::uint8_t> kept = panelOn(**other);
    g->sidePanel.dropPictures();
    EXPECT_TRUE(kept == panelOn(**other)) << "text size " << size;
  }
}

}  // namespace
