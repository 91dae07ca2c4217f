// Drawing islands offscreen: mud inside the outline and nothing far outside, clean soft edges
// from the cached layer, the layer redrawn only when settled land changes (and after a resize),
// shore plants only where algae grows, splashes, and the minimap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "game/algae/algae.h"
#include "fakes/pixel_shot.h"
#include "helpers.h"
#include "platform/graphics.h"
#include "platform/window.h"

namespace game {
namespace {

using islandtest::island;
using islandtest::pondOf;

constexpr platform::Color kBg{0, 0, 64, 255};

using Shot = fakes::PixelShot;

bool isBg(platform::Color c) { return c == kBg; }
bool isGreen(platform::Color c) { return c.g > c.r + 30 && c.g > c.b + 30; }
bool isMud(platform::Color c) {
  return c.r > 130 && c.r > c.g && c.g > c.b && std::abs(c.r - 214) < 60 && std::abs(c.b - 132) < 60;
}

class IslandDraw : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto g = platform::Graphics::createOffscreen();
    ASSERT_TRUE(g) << g.error().message;
    graphics = std::move(*g);
  }
  static void TearDownTestSuite() { graphics.reset(); }

  Shot shoot(IslandField& f, const Pond& pond) {
    auto img = graphics->newImage(pond.worldWidth, pond.worldHeight);
    EXPECT_TRUE(img);
    platform::Canvas c(*graphics, *img);
    c.clear(kBg);
    f.draw(c, pond);
    auto px = graphics->readPixels(*img);
    EXPECT_TRUE(px);
    img->release();
    return Shot{pond.worldWidth, pond.worldHeight, *px};
  }

  static std::unique_ptr<platform::Graphics> graphics;
};
std::unique_ptr<platform::Graphics> IslandDraw::graphics;

TEST_F(IslandDraw, MudInsideTheShapeNothingFarOutsideAndCleanEdges) {
  Pond pond = pondOf();
  IslandField f;
  base::Rng g(21);
  IslandPtr made = newIsland(g, 320, 240);
  Island is = *made;
  ASSERT_TRUE(f.loadIslands(pond, {is}).ok());
  const Island& shown = *f.islands()[0];
  const Shot s = shoot(f, pond);
  EXPECT_EQ(f.layerRedraws(), 1);

  int inside = 0, mud = 0, outsideDrawn = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const double d = std::hypot(x - shown.X, y - shown.Y);
      const double edge = shown.radiusAt(std::atan2(y - shown.Y, x - shown.X));
      const platform::Color c = s.at(x, y);
      if (d < edge - 4) {
        ++inside;
        mud += isMud(c);
      } else if (d > edge + 10 && !isGreen(c) && !isBg(c)) {
        ++outsideDrawn;
      }
      if (d > edge - 1.5 && d < edge + 3 && !isGreen(c)) {
        // The soft edge blends rim into water (blue 82 into 64): a layer that darkened its
        // half-transparent pixels would show a dark line here.
        ASSERT_GE(c.b, 58) << x << "," << y;
      }
    }
  EXPECT_GT(inside, 1000);
  EXPECT_GT(mud, inside * 95 / 100);
  EXPECT_EQ(outsideDrawn, 0);
  // The ring of shore plants shows where the shore algae grows.
  EXPECT_GT(s.count(isGreen), 30);

  // Grazed away: no plants.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pond.worldMap.set(x, y, 0);
  EXPECT_EQ(shoot(f, pond).count(isGreen), 0);
  EXPECT_EQ(f.layerRedraws(), 1);  // nothing settled changed
}

TEST_F(IslandDraw, DroppingIslandMovesIntoTheLayerOnce) {
  Pond pond = pondOf();
  IslandField f;
  ASSERT_TRUE(f.addIsland(pond, {}, island(200, 200, 40)));
  Shot first = shoot(f, pond);
  EXPECT_TRUE(isBg(first.at(200, 200)));  // scale 0: nothing yet
  f.animateIslands(pond);
  Shot splash = shoot(f, pond);
  EXPECT_GT(splash.count([](platform::Color c) { return c.b > 150 && c.r > 100; }), 20);  // rings and drops
  for (int i = 0; i < 7; ++i) f.animateIslands(pond);
  Shot bounce = shoot(f, pond);
  EXPECT_TRUE(isMud(bounce.at(200 + 44, 200)));  // overshoot: bigger than its outline
  EXPECT_EQ(f.layerRedraws(), 0);
  for (int i = 0; i < 30; ++i) {
    f.animateIslands(pond);
    shoot(f, pond);
  }
  EXPECT_EQ(f.layerRedraws(), 1);
  Shot settled = shoot(f, pond);
  EXPECT_TRUE(isMud(settled.at(200, 200)));
  EXPECT_TRUE(isBg(settled.at(200 + 50, 200)));

  // Sinking takes it out of the layer; once gone, nothing is drawn.
  ASSERT_TRUE(f.removeIslandAt(200, 200));
  for (int i = 0; i < 61; ++i) f.animateIslands(pond);
  EXPECT_EQ(f.count(), 0);
  for (int i = 0; i < 70; ++i) f.animateIslands(pond);
  EXPECT_EQ(shoot(f, pond).count([](platform::Color c) { return !isBg(c); }), 0);
}

TEST_F(IslandDraw, OverlappingIslandsMergeWithoutARimAcross) {
  Pond pond = pondOf();
  IslandField f;
  const std::vector<Island> pair = {*island(200, 200, 40), *island(250, 200, 40)};
  ASSERT_TRUE(f.loadIslands(pond, pair).ok());
  const Shot s = shoot(f, pond);
  // Along the line between the centres, the overlap is land colour, not rim.
  for (int x = 215; x <= 235; ++x) {
    const platform::Color c = s.at(x, 200);
    EXPECT_TRUE(isMud(c) && c.r > 190) << x;
  }
}

TEST_F(IslandDraw, ANewLayerAfterAResizeIsRedrawn) {
  Pond pond = pondOf();
  IslandField f;
  ASSERT_TRUE(f.loadIslands(pond, {*island(320, 240, 40)}).ok());
  EXPECT_TRUE(isMud(shoot(f, pond).at(320, 240)));
  // One pixel wider: the islands do not move, but the layer is made again.
  setPondSize(pond, 641, 480);
  f.rebuildIslandMask(pond);
  const Shot s = shoot(f, pond);
  EXPECT_TRUE(isMud(s.at(320, 240)));
  EXPECT_EQ(f.layerRedraws(), 2);
}

// The screen gets the cached layer only through its boxes: they must be disjoint (a pixel
// blended twice would darken), lie inside the layer, and hold every inked pixel of it.
TEST_F(IslandDraw, TheLayerIsDrawnThroughDisjointBoxesHoldingAllItsLand) {
  struct Case {
    const char* what;
    std::vector<Island> islands;
    std::size_t boxes;
  };
  const std::vector<Case> cases = {
      {"one island", {*island(320, 240, 40)}, 1},
      {"two far apart", {*island(120, 120, 40), *island(500, 360, 40)}, 2},
      {"one landmass of two", {*island(200, 200, 40), *island(250, 200, 40)}, 1},
      // Apart, but their boxes (reach 1.4 R and a margin) overlap: merged into one.
      {"boxes overlapping, land apart", {*island(200, 240, 40), *island(310, 240, 40)}, 1},
      {"cut by the world's edges", {*island(15, 240, 40), *island(620, 470, 40)}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pond pond = pondOf();
    IslandField f;
    ASSERT_TRUE(f.loadIslands(pond, c.islands).ok());
    pond.worldMap.clearRect(0, 0, 640, 480);  // no shore algae, so no shore plants drawn
    const Shot screen = shoot(f, pond);
    EXPECT_GT(screen.count(isMud), 0);
    const std::vector<platform::Rect> boxes = f.layerBoxes();
    EXPECT_EQ(boxes.size(), c.boxes);
    auto inside = [](const platform::Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; };
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const platform::Rect& a = boxes[i];
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.w > 0 && a.h > 0 && a.x + a.w <= 640 && a.y + a.h <= 480) << i;
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const platform::Rect& b = boxes[j];
        EXPECT_TRUE(a.x >= b.x + b.w || b.x >= a.x + a.w || a.y >= b.y + b.h || b.y >= a.y + a.h) << i << " " << j;
      }
    }
    const platform::Image layer = f.layerImage();
    ASSERT_TRUE(layer.valid());
    {  // the same screen as the whole layer blended over the water
      auto img = graphics->newImage(640, 480);
      ASSERT_TRUE(img);
      platform::Canvas c(*graphics, *img);
      c.clear(kBg);
      c.drawImage(layer, platform::Affine{});
      auto whole = graphics->readPixels(*img);
      img->release();
      ASSERT_TRUE(whole);
      EXPECT_TRUE(*whole == screen.px);
    }
    auto px = graphics->readPixels(layer);
    ASSERT_TRUE(px);
    int outside = 0;
    for (int y = 0; y < layer.height(); ++y)
      for (int x = 0; x < layer.width(); ++x) {
        if ((*px)[(static_cast<std::size_t>(y) * layer.width() + x) * 4 + 3] == 0) continue;
        outside += std::none_of(boxes.begin(), boxes.end(), [&](const platform::Rect& r) { return inside(r, x, y); });
      }
    EXPECT_EQ(outside, 0);
  }
}

TEST_F(IslandDraw, MinimapShowsSettledIslands) {
  Pond pond = pondOf();
  IslandField f;
  ASSERT_TRUE(f.loadIslands(pond, {*island(320, 240, 60)}).ok());
  auto img = graphics->newImage(180, 120);
  ASSERT_TRUE(img);
  platform::Canvas c(*graphics, *img);
  c.clear({0, 0, 32, 255});
  f.drawMinimapIslands(c, 180.0 / 640, 120.0 / 480);
  auto px = graphics->readPixels(*img);
  ASSERT_TRUE(px);
  const Shot s{180, 120, *px};
  EXPECT_EQ(s.at(90, 60), (platform::Color{214, 186, 132, 255}));
  EXPECT_EQ(s.at(10, 10), (platform::Color{0, 0, 32, 255}));
  img->release();
}

// The window's renderer keeps every draw queued between two flushes in buffers that never
// shrink (SDL's pool of commands, its vertex buffer). A redraw of the land layer with the most
// islands a pond holds runs them island by island: it leaves SDL holding about what a pond of
// one island does, where queuing the whole pond at once kept thousands of commands and
// megabytes of vertices for good. (The offscreen renderer of the other tests draws at once and
// queues nothing: this one runs in a window of SDL's dummy video driver, whose renderer batches.)
TEST(IslandLayer, RedrawingAPondFullOfIslandsLeavesTheWindowsRendererHoldingLittle) {
  Pond one = pondOf(1280, 800), full = pondOf(1280, 800);
  std::vector<Island> many;
  for (int i = 0; i < kMaxIslands; ++i) many.push_back(*island(80 + 160 * (i % 8), 50 + 100 * (i / 8), 80, {}, i + 1));
  IslandField small, crowded;
  ASSERT_TRUE(small.loadIslands(one, {many[0]}).ok());
  ASSERT_TRUE(crowded.loadIslands(full, many).ok());
  one.worldMap.clearRect(0, 0, 1280, 800);
  full.worldMap.clearRect(0, 0, 1280, 800);

  class OnceApp final : public platform::App {
   public:
    std::function<void(platform::Graphics&)> check;
    bool ran = false;
    base::Result<platform::LoopControl> update(platform::Host& host) override {
      if (!ran && host.graphics() != nullptr) {
        ran = true;
        check(*host.graphics());
      }
      return platform::LoopControl::Terminate;
    }
    void draw(platform::Host&, platform::Canvas&) override {}
    std::pair<int, int> layout(int w, int h) override { return {w, h}; }
  } app;
  std::optional<int> extra;
  app.check = [&](platform::Graphics& g) {
    auto drawn = [&](IslandField& f, const Pond& p) {
      auto img = g.newImage(1280, 800);
      ASSERT_TRUE(img);
      {
        platform::Canvas c(g, *img);
        f.draw(c, p);
      }
      g.flush();
      img->release();
    };
    drawn(small, one);
    const int before = platform::sdlAllocations();
    drawn(crowded, full);
    extra = platform::sdlAllocations() - before;
  };
  const char* had = std::getenv("SDL_VIDEODRIVER");
  const std::optional<std::string> driver = had ? std::optional<std::string>(had) : std::nullopt;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform::WindowOptions o;
  o.title = "Rozirozu island layer test";
  o.width = 640;
  o.height = 480;
  const base::Status st = platform::runGame(app, o);
  if (driver) setenv("SDL_VIDEODRIVER", driver->c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
  ASSERT_TRUE(st.ok()) << st.message();
  ASSERT_TRUE(extra) << "the window's renderer never ran the check";
  EXPECT_EQ(crowded.layerRedraws(), 1);
  // Sixty-four islands of forty speckles each, with their fills and rims: more than 3,000
  // draws queued at once before.
  EXPECT_LT(*extra, 200);
}

}  // namespace
}  // namespace game
