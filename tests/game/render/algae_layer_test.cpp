// The algae layer and the food grid, offscreen with the software renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "base/random.h"
#include "game/sim/world.h"
#include "game/algae/algae_draw.h"
#include "game/world/pond.h"
#include "platform/graphics.h"

namespace game {
namespace {

class AlgaeLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto g = platform::Graphics::createOffscreen();
    ASSERT_TRUE(g.ok()) << g.error().message;
    g_ = std::move(*g);
    newScreen(640, 480);
  }
  void newScreen(int w, int h) {
    auto img = g_->newImage(w, h);
    ASSERT_TRUE(img.ok());
    screen_ = *img;
  }
  void frame(const Pond& p) {
    platform::Canvas cv(*g_, screen_);
    cv.clear({0, 0, 64, 255});
    layer_.draw(cv, p.worldMap);
  }
  std::vector<std::uint8_t> layerPixels() {
    auto px = g_->readPixels(layer_.background());
    EXPECT_TRUE(px.ok());
    return px.ok() ? *px : std::vector<std::uint8_t>{};
  }
  std::unique_ptr<platform::Graphics> g_;
  platform::Image screen_;
  AlgaeLayer layer_;
};

TEST(AlgaeSprites, TwentyFixedSpritesOfTwoGreens) {
  const auto a = makeAlgaeSpritePixels(), b = makeAlgaeSpritePixels();
  EXPECT_EQ(a.rgba, b.rgba);
  ASSERT_EQ(a.width, 480);
  ASSERT_EQ(a.height, 24);
  for (int k = 0; k < kAlgaeSprites; ++k) {
    int opaque = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const std::uint8_t* p = &a.rgba[(static_cast<std::size_t>(y) * 480 + k * 24 + x) * 4];
        if (p[3] == 255) {
          ++opaque;
          EXPECT_GT(p[1], p[0]);  // green
          EXPECT_GT(p[1], p[2]);
        }
      }
    EXPECT_GT(opaque, 20) << k;
  }
}

TEST(AlgaeGrid, OneSamplePerCellAndCatchingUpOverFrames) {
  Pond p;
  AlgaeGridState g;
  g.cols = 80;
  g.rows = 60;
  g.on.assign(80 * 60, 0);
  p.worldMap.set(8 * 3, 8 * 2, 2);      // the sample pixel of cell (3, 2)
  p.worldMap.set(8 * 5 + 1, 8 * 2, 2);  // not a sample pixel
  p.worldMap.set(8 * 6, 8 * 2, 3);      // shore algae is drawn elsewhere
  auto ch = algaeChanges(g, p.worldMap, 120);
  ASSERT_EQ(ch.size(), 1u);
  EXPECT_EQ(ch[0], 3 + 2 * 80);
  EXPECT_TRUE(algaeChanges(g, p.worldMap, 120).empty());
  // 500 cells at once: all shown after five frames of at most 120.
  for (int i = 0; i < 500; ++i) p.worldMap.set(8 * (i % 80), 8 * (10 + i / 80), 1);
  int total = 0, frames = 0;
  for (; frames < 10; ++frames) {
    const auto c = algaeChanges(g, p.worldMap, 120);
    if (c.empty()) break;
    EXPECT_LE(c.size(), 120u);
    total += static_cast<int>(c.size());
  }
  EXPECT_EQ(total, 500);
  EXPECT_EQ(frames, 5);
}

TEST_F(AlgaeLayerTest, FullRepaintThenBoundedIncrementalRepaint) {
  Pond p;
  for (int c = 0; c < 10; ++c) p.worldMap.set(8 * c, 8 * 5, 2);
  frame(p);
  EXPECT_EQ(layer_.lastRepainted(), 80 * 60);  // the first frame paints everything
  EXPECT_EQ(layer_.lastUploads(), 1);
  auto full = layerPixels();
  // The sprites appear around their cells: the layer has green near (8c, 40), water elsewhere.
  auto green = [&](const std::vector<std::uint8_t>& px, int x, int y) {
    return px[(static_cast<std::size_t>(y) * 640 + x) * 4 + 1] > kWaterColor.g;
  };
  int ink = 0;
  for (int y = 25; y < 60; ++y)
    for (int x = 0; x < 100; ++x) ink += green(full, x, y);
  EXPECT_GT(ink, 200);
  EXPECT_FALSE(green(full, 300, 300));

  // 500 new cells: at most 120 a frame, caught up after five frames.
  for (int i = 0; i < 500; ++i) p.worldMap.set(8 * (i % 80), 8 * (20 + i / 80), 1);
  int frames = 0, total = 0;
  for (; frames < 10; ++frames) {
    frame(p);
    if (layer_.lastRepainted() == 0) break;
    EXPECT_LE(layer_.lastRepainted(), kAlgaeRepaintLimit);
    EXPECT_GE(layer_.lastUploads(), 1);
    EXPECT_LE(layer_.lastUploads(), kAlgaeRepaintLimit);
    total += layer_.lastRepainted();
  }
  EXPECT_EQ(total, 500);
  EXPECT_EQ(frames, 5);

  // The incremental result is exactly what a full repaint gives.
  const auto incremental = layerPixels();
  layer_.invalidate();
  frame(p);
  EXPECT_EQ(layer_.lastRepainted(), 80 * 60);
  {
    const auto again = layerPixels();
    int diff = 0;
    for (std::size_t i = 0; i < again.size(); i += 4)
      if (!std::equal(again.begin() + i, again.begin() + i + 4, incremental.begin() + i)) {
        if (diff < 10)
          ADD_FAILURE() << "pixel " << (i / 4) % 640 << "," << (i / 4) / 640 << " full " << int(again[i]) << "/"
                        << int(again[i + 1]) << "/" << int(again[i + 3]) << " incr " << int(incremental[i]) << "/"
                        << int(incremental[i + 1]) << "/" << int(incremental[i + 3]);
        ++diff;
      }
    EXPECT_EQ(diff, 0);
  }

  // Removing algae clears its sprites (and repaints the neighbours they overlapped).
  for (int i = 0; i < 500; ++i) p.worldMap.set(8 * (i % 80), 8 * (20 + i / 80), 0);
  for (int f = 0; f < 6; ++f) frame(p);
  EXPECT_EQ(layerPixels(), full);
}

// The screen gets one opaque copy of the water image, composed off the renderer: after
// scattered changes (some frames more than one frame's repaint) it must hold what a full
// repaint gives, and every sprite must look as the renderer draws it over the water.
TEST_F(AlgaeLayerTest, TheWaterImageIsTheWaterWithTheAlgaeBlendedOnIt) {
  Pond p;
  base::Rng rng(9);
  for (int i = 0; i < 900; ++i) p.worldMap.set(8 * rng.random(80), 8 * rng.random(60), 1 + rng.random(2));
  auto screenPixels = [&] {
    auto px = g_->readPixels(screen_);
    return px.ok() ? *px : std::vector<std::uint8_t>{};
  };
  for (int f = 0; f < 6; ++f) {
    SCOPED_TRACE(f);
    if (f > 0)
      for (int i = 0; i < 60 * f; ++i) {
        const int x = 8 * rng.random(80), y = 8 * rng.random(60);
        p.worldMap.set(x, y, p.worldMap.read(x, y) == 0 ? 2 : 0);
      }
    platform::Canvas cv(*g_, screen_);
    cv.clear({255, 0, 255, 255});  // the layer covers whatever was there
    layer_.draw(cv, p.worldMap);
    EXPECT_GT(layer_.lastRepainted(), 0);
    const auto water = layerPixels();
    EXPECT_TRUE(screenPixels() == water);
    AlgaeLayer fresh;
    platform::Canvas other(*g_, screen_);
    // The fresh layer's grid catches up with the field at once; this one may lag a frame's
    // worth behind when more changed than one frame repaints.
    if (f < 2) {
      fresh.draw(other, p.worldMap);
      EXPECT_TRUE(screenPixels() == water);
    }
  }

  // One sprite, as the renderer stamps it: from a sheet of power-of-two sides (which it samples
  // exactly) on a transparent layer that is then blended over the water colour; the same up to
  // the renderer's rounding (its blends approximate the division by 255: a few levels).
  Pond one;
  one.worldMap.set(8 * 10, 8 * 10, 2);
  AlgaeLayer single;
  platform::Canvas cv(*g_, screen_);
  single.draw(cv, one.worldMap);
  const auto mine = screenPixels();
  const platform::PixelsRGBA px = makeAlgaeSpritePixels();
  auto decoded = g_->imageFromRGBA(px.width, px.height, px.rgba);
  ASSERT_TRUE(decoded.ok());
  const int k = (24 * 10 + 40 * 10) % kAlgaeSprites;
  constexpr int S = kAlgaeSpriteSize;
  const std::vector<platform::Rect> shapes = {{k * S, 0, S, S}};
  auto sheet = platform::redrawForCopies(*g_, *decoded, shapes, 512, 32);
  ASSERT_TRUE(sheet.ok());
  const platform::Image spriteImg = sheet->sub(shapes[0]);
  const int left = 8 * 10 + (88 * 10) % 7 - 11, top = 8 * 10 + (136 * 10) % 7 - 11;
  auto stamped = g_->newImage(640, 480);
  ASSERT_TRUE(stamped.ok());
  platform::Canvas layer(*g_, *stamped);
  layer.clear();
  layer.drawImage(spriteImg, platform::Affine().translate(left, top));
  cv.clear(kWaterColor);
  cv.drawImage(*stamped, platform::Affine{});
  const auto theirs = screenPixels();
  int worst = 0;
  for (std::size_t i = 0; i < mine.size(); ++i) worst = std::max(worst, std::abs(mine[i] - theirs[i]));
  EXPECT_LE(worst, 4);
}

TEST_F(AlgaeLayerTest, ResizeRebuildsTheLayerInTheNextFrame) {
  Pond p;
  p.worldMap.set(80, 80, 2);
  frame(p);
  resizePond(p, 800, 600);
  newScreen(800, 600);
  frame(p);
  EXPECT_EQ(layer_.background().width(), 800);
  EXPECT_EQ(layer_.grid().cols, 100);
  EXPECT_EQ(layer_.grid().rows, 75);
  EXPECT_EQ(layer_.lastRepainted(), 100 * 75);
}

TEST(FoodGrid, LabelsBecomePondPoints) {
  base::Rng rng(50);
  for (int i = 0; i < 200; ++i) {
    auto pt = gridPoint(" c4 ", 800, 600, rng);
    ASSERT_TRUE(pt);
    // Column C spans 200..300, row 4 spans 300..400; the middle half of that cell.
    EXPECT_GE(pt->first, 225);
    EXPECT_LT(pt->first, 275);
    EXPECT_GE(pt->second, 325);
    EXPECT_LT(pt->second, 375);
  }
  for (const char* bad : {"I1", "A7", "A10", "A0", "", "4C", "C", " c 4"}) EXPECT_FALSE(gridPoint(bad, 800, 600, rng)) << bad;
  EXPECT_TRUE(gridPoint("h6", 800, 600, rng));
  // With the side panel shown the grid spans only the visible pond.
  auto pt = gridPoint("H1", 590, 600, rng);
  ASSERT_TRUE(pt);
  EXPECT_LT(pt->first, 590);
}

TEST_F(AlgaeLayerTest, FoodGridDrawsFaintLinesOverThePond) {
  FoodGrid grid;
  platform::Canvas cv(*g_, screen_);
  cv.clear({0, 0, 0, 255});
  grid.draw(cv, 640, 480, 14);
  auto px = g_->readPixels(screen_);
  ASSERT_TRUE(px.ok());
  auto at = [&](int x, int y) { return (*px)[(static_cast<std::size_t>(y) * 640 + x) * 4]; };
  EXPECT_GT(at(80, 30), 40);   // the first vertical line, a quarter bright
  EXPECT_LT(at(80, 30), 90);
  EXPECT_EQ(at(40, 30), 0);    // inside a cell
  EXPECT_GT(at(30, 80), 40);   // the first horizontal line
}

}  // namespace
}  // namespace game
