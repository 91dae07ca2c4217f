// Creature drawing and the circle atlas, offscreen with the software renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/creatures/breeding.h"
#include "game/render/circle_atlas.h"
#include "game/render/color.h"
#include "game/render/swimlet_draw.h"
#include "platform/graphics.h"

namespace game {
namespace {

using platform::Color;

Cell cell(int type, double size = 12, double maxSize = 12) {
  Cell c;
  c.cellType = type;
  c.size = size;
  c.maxSize = maxSize;
  c.cellColor = {200, 40, 40, 255};
  c.eyeColor = {0, 0, 255, 255};
  c.legLength = 3;
  c.legArc = 6;
  c.legFrequency = 6;
  return c;
}

// positionCells comes after the last putCell, since the tests read the cells' x and y afterwards
// to pick their pixels.
SwimletPtr body(std::initializer_list<std::pair<int, Cell>> cells, double x = 50, double y = 50) {
  auto s = newSwimlet();
  s->x = x;
  s->y = y;
  for (const auto& [slot, c] : cells) s->putCell(slot, c);
  s->positionCells();
  return s;
}

class CreatureDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    auto g = platform::Graphics::createOffscreen();
    ASSERT_TRUE(g.ok()) << g.error().message;
    g_ = std::move(*g);
    auto img = g_->newImage(120, 100);
    ASSERT_TRUE(img.ok());
    target_ = *img;
  }
  // Reads the whole target back on each call. Pixel (50, 50) of the 120 wide image starts at byte
  // (50 * 120 + 50) * 4 = 24200; x and y must lie inside the image.
  Color at(int x, int y) {
    auto px = g_->readPixels(target_);
    EXPECT_TRUE(px.ok());
    const std::uint8_t* p = &(*px)[(static_cast<std::size_t>(y) * target_.width() + x) * 4];
    return Color{p[0], p[1], p[2], p[3]};
  }
  std::unique_ptr<platform::Graphics> g_;
  platform::Image target_;
  SwimletPainter painter_;
};

TEST(CircleAtlas, LayoutAndShapes) {
  // Radius r takes a column 2r + 5 wide, so radius 1 fills 0 to 6 and radius 2 starts at 7. Summed
  // over radii 1 to 50 that is 2550 + 250 = 2800, where the next column would begin.
  EXPECT_EQ(atlasColumn(1), 0);
  EXPECT_EQ(atlasColumn(2), 7);
  EXPECT_EQ(atlasColumn(51), 2800);
  const auto& l = circleAtlasLayout();
  EXPECT_EQ(l.disc[50], (platform::Rect{atlasColumn(50), 0, 105, 105}));
  EXPECT_EQ(l.ring[3], (platform::Rect{atlasColumn(3), 105, 11, 11}));
  const platform::PixelsRGBA px = makeCircleAtlasPixels();
  ASSERT_EQ(px.width, 2803);
  ASSERT_EQ(px.height, 210);
  auto alpha = [&](int x, int y) { return px.rgba[(static_cast<std::size_t>(y) * px.width + x) * 4 + 3]; };
  for (int r : {1, 5, 50}) {
    // In a square of side 2r + 5 the middle pixel is r + 2 from the edge: for r = 5 the side is 15
    // and the middle is 7. Rings use the same offsets, 105 rows lower.
    const int cx = atlasColumn(r) + r + 2, cy = r + 2;
    EXPECT_EQ(alpha(cx, cy), 255) << r;                   // disc centre filled
    EXPECT_EQ(alpha(atlasColumn(r), cy), 0) << r;         // margin transparent
    if (r > 1) {
      EXPECT_EQ(alpha(cx, 105 + r + 2), 0) << r;  // ring centre empty
    }
    EXPECT_EQ(alpha(cx + r, 105 + r + 2) + alpha(cx + r - 1, 105 + r + 2) > 0, true) << r;  // on the ring
  }
  EXPECT_EQ(alpha(2801, 1), 255);
  EXPECT_EQ(alpha(2800, 0), 255);
}

TEST(CircleAtlas, RadiusAndColourHelpers) {
  // Fractions are cut off and the result is capped at 50, while anything below 1 or not finite
  // gives 0. Infinity therefore does not reach the cap.
  const std::pair<double, int> cases[] = {{0.99, 0}, {1, 1}, {7.9, 7}, {50, 50}, {101, 50},
                                          {std::numeric_limits<double>::quiet_NaN(), 0},
                                          {std::numeric_limits<double>::infinity(), 0},
                                          {-std::numeric_limits<double>::infinity(), 0}, {-3, 0}};
  for (auto [r, want] : cases) EXPECT_EQ(circleRadius(r), want) << r;
  EXPECT_EQ(hsvColor(0, 1, 1), (Color{255, 0, 0, 255}));
  EXPECT_EQ(hsvColor(120, 1, 1), (Color{0, 255, 0, 255}));
  EXPECT_EQ(hsvColor(240, 1, 0.5), (Color{0, 0, 127, 255}));
  EXPECT_EQ(hsvColor(0, 0, 1), (Color{255, 255, 255, 255}));
  // The fraction above the floor moves to 0, 5/16, 11/16 or 1. For -0.5 the floor is -1 and the
  // fraction 0.5, which becomes 11/16 and gives -0.3125.
  EXPECT_EQ(snapVertex(2.1f), 2.0f);
  EXPECT_EQ(snapVertex(2.3f), 2.3125f);
  EXPECT_EQ(snapVertex(2.6f), 2.6875f);
  EXPECT_EQ(snapVertex(2.9f), 3.0f);
  EXPECT_EQ(snapVertex(-0.5f), -0.3125f);
}

TEST_F(CreatureDrawing, OneTriangleDrawPerCreature) {
  platform::Canvas cv(*g_, target_);
  auto s = body({{0, cell(kEye)}, {1, cell(kLeg)}, {2, cell(kMouth)}, {20, cell(kBrain)}, {21, cell(kBreeder)},
                 {22, cell(kPlain)}});
  for (int frame = 0; frame < 3; ++frame) painter_.drawSwimlet(*s, cv);
  EXPECT_EQ(painter_.drawCalls(), 3);
  EXPECT_TRUE(painter_.indices().empty());  // flushed after every creature
  // The body colour shows at the mouth cell's centre side and the eye's iris at the eye.
  const Cell& eye = *s->cellAt(0);
  EXPECT_EQ(at(static_cast<int>(eye.x), static_cast<int>(eye.y)), (Color{0, 0, 255, 255}));
  const Cell& breeder = *s->cellAt(21);
  EXPECT_EQ(at(static_cast<int>(breeder.x), static_cast<int>(breeder.y)), (Color{200, 40, 40, 255}));

  // The dead and the all-Plain draw nothing and do not change.
  auto plain = body({{0, cell(kPlain)}});
  auto dead = body({{0, cell(kEye)}});
  dead->isAlive = false;
  dead->legPhase = 3;
  painter_.drawSwimlet(*plain, cv);
  painter_.drawSwimlet(*dead, cv);
  EXPECT_EQ(painter_.drawCalls(), 3);
  EXPECT_EQ(dead->legPhase, 3);
}

TEST_F(CreatureDrawing, ABigBodyStaysOneDrawWithinSixteenBitIndices) {
  platform::Canvas cv(*g_, target_);
  auto s = newSwimlet();
  for (int slot = 0; slot < kGridSlots; ++slot) s->putCell(slot, cell(kLeg, 3, 3));
  s->positionCells();
  // Gathering only fills the vertex and index arrays; flushing draws and empties them, so the
  // sizes have to be read between the two calls.
  painter_.gatherSwimlet(*s);
  // 280 * 9 * 4 = 10080 vertices, while a sixteen-bit index can reach 65536.
  EXPECT_EQ(painter_.vertices().size(), 280u * 9 * 4);  // a body and 8 leg segments per cell
  EXPECT_LE(painter_.vertices().size(), 65536u);
  painter_.flushCells(cv);
  EXPECT_EQ(painter_.drawCalls(), 1);
}

// Which shapes a cell gives, read from the gathered quads: (count, largest quad side).
std::pair<int, float> quads(SwimletPainter& p) {
  const auto& v = p.vertices();
  float side = 0;
  // Corners come four to a quad, the second to the right of the first, so their x distance is the
  // width. A disc of radius 50 gives 105.
  for (std::size_t i = 0; i + 3 < v.size(); i += 4) side = std::max(side, v[i + 1].x - v[i].x);
  return {static_cast<int>(v.size() / 4), side};
}

TEST_F(CreatureDrawing, CellShapesFollowSizesAndStates) {
  platform::Canvas cv(*g_, target_);
  struct Case {
    const char* what;
    Cell c;
    int quads;
  };
  Cell tinyBody = cell(kEye, 1.9);
  Cell smallEye = cell(kEye, 3.9);
  Cell eye = cell(kEye, 12);
  // Exactly 9 of 10 is still without the core and 9.01 has it, so the 90% limit is exclusive.
  Cell brainEdge = cell(kBrain, 9, 10);
  Cell brainFull = cell(kBrain, 9.01, 10);
  Cell breeder = cell(kBreeder, 12);
  Cell leg = cell(kLeg, 12);
  const Case cases[] = {
      {"size below 2: no body, no eye", tinyBody, 0},
      {"eye below size 4: white but no iris", smallEye, 2},
      {"eye: body, white, iris", eye, 3},
      {"brain at 90%: body and ring", brainEdge, 2},
      {"brain above 90%: body, core, ring", brainFull, 3},
      {"breeder: shadow and body", breeder, 2},
      {"leg: body and eight segments", leg, 9},
  };
  for (const Case& c : cases) {
    auto s = body({{0, c.c}});
    painter_.gatherSwimlet(*s);
    EXPECT_EQ(quads(painter_).first, c.quads) << c.what;
    painter_.flushCells(cv);
  }
  // A body of size 101 or more is drawn with radius 50.
  auto huge = body({{0, cell(kBreeder, 130, 130)}});
  painter_.gatherSwimlet(*huge);
  // Half of 130 is 65, which is cut to 50, so the quad is 2 * 50 + 5 = 105 wide instead of 135.
  EXPECT_EQ(quads(painter_).second, 105.0f);
  painter_.flushCells(cv);
}

TEST_F(CreatureDrawing, DrawingAdvancesLegsAndMouths) {
  platform::Canvas cv(*g_, target_);
  Cell mouth = cell(kMouth, 10);
  mouth.mouthSize = 1;
  auto s = body({{0, mouth}});
  s->legPhase = 999.95;
  // Legs and mouth advance while gathering, not while flushing, so the new values can be checked
  // before anything is drawn.
  painter_.gatherSwimlet(*s);
  // The mouth is drawn one pixel below the cell centre, then chews back to trunc(0.3 * size).
  const auto& v = painter_.vertices();
  // Two quads of four corners: the body first, then the mouth, whose top and bottom edges are at
  // v[4] and v[6].
  ASSERT_EQ(v.size(), 8u);
  const float mouthCentreY = (v[4].y + v[6].y) / 2 - 0.5f;  // quad spans radius + 2 above, + 3 below
  EXPECT_NEAR(mouthCentreY, s->cellAt(0)->y + 1, 0.5);
  EXPECT_EQ(s->cellAt(0)->mouthSize, 3);
  // 999.95 grows past 1000 in this frame and is wrapped at once.
  const double wrapped = std::fmod(999.95 + 0.1, 2 * M_PI);
  EXPECT_DOUBLE_EQ(s->legPhase, wrapped);
  painter_.flushCells(cv);
  painter_.drawSwimlet(*s, cv);
  EXPECT_DOUBLE_EQ(s->legPhase, wrapped + 0.1);
  // One less per frame: 1 went back to 3, and this second frame takes it to 2.
  EXPECT_EQ(s->cellAt(0)->mouthSize, 2);
}

TEST_F(CreatureDrawing, LinesAreOnePixelWhiteBands) {
  auto img = g_->newImage(40, 20);
  ASSERT_TRUE(img.ok());
  platform::Canvas cv(*g_, *img);
  // Centred on y = 10, a band one pixel high runs from 9.5 to 10.5 and touches rows 9 and 10, so
  // both count as the line.
  painter_.strokeLine(5, 10, 35, 10);
  painter_.flushCells(cv);
  auto px = g_->readPixels(*img);
  ASSERT_TRUE(px.ok());
  auto alpha = [&](int x, int y) { return (*px)[(static_cast<std::size_t>(y) * 40 + x) * 4 + 3]; };
  int inRow = 0, elsewhere = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) (y == 9 || y == 10 ? inRow : elsewhere) += alpha(x, y) > 0;
  // The line is 30 pixels long; two may be lost at its ends.
  EXPECT_GE(inRow, 28);
  EXPECT_EQ(elsewhere, 0);
}

}  // namespace
}  // namespace game
