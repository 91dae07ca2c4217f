// Offscreen render tests: draw with the software renderer, read the pixels back, probe them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "fakes/both_renderers.h"
#include "platform/graphics.h"

namespace platform {
namespace {

// Draws into offscreen images, reads the bytes back and checks colours, alpha and bounding boxes
// against values worked out by hand. The fixture supplies a Graphics, Canvas draws into an image
// from it, and read() turns the result into a Pixels snapshot that does not follow later drawing,
// so the tests read again after each change they probe. The shape tests at FilledShapes bypass the
// fixture and run one drawing routine on two renderers through fakes::onBothRenderers. The affine
// and PNG tests need no Graphics.
constexpr double kPi = std::numbers::pi;

// A copy of an image's bytes, row by row, four per pixel in the order red, green, blue, alpha.
// Nothing checks bounds: the vector must hold w * h * 4 bytes and callers must stay inside the
// image.
class Pixels {
 public:
  Pixels(int w, int h, std::vector<std::uint8_t> px) : w_(w), h_(h), px_(std::move(px)) {}
  Color at(int x, int y) const {
    // In an image 8 wide, pixel (2, 1) starts at byte (1 * 8 + 2) * 4 = 40. The cast comes first
    // so that the whole product is computed in std::size_t.
    const std::uint8_t* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 4];
    return Color{p[0], p[1], p[2], p[3]};
  }
  int alpha(int x, int y) const { return at(x, y).a; }
  // Bounding box of pixels with alpha above the threshold.
  Rect inkBox(int minAlpha = 1) const {
    // The box starts inside out, so the first pixel that passes sets all four edges. x1 staying at
    // -1 then means that none passed.
    int x0 = w_, y0 = h_, x1 = -1, y1 = -1;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (alpha(x, y) >= minAlpha) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < 0) return Rect{};
    // x1 and y1 are the last inked column and row, hence the + 1: ink in columns 2 to 4 is 3 wide.
    return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  // Counts pixels rather than measuring their extent, so holes and gaps matter here where inkBox()
  // ignores them. The default threshold of 1 takes in even the faintest soft edge.
  int count(int minAlpha = 1) const {
    int n = 0;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) n += alpha(x, y) >= minAlpha;
    return n;
  }

 private:
  int w_, h_;
  std::vector<std::uint8_t> px_;
};

// GoogleTest builds a new fixture object for each test, so each test gets its own Graphics and no
// image or drawing state carries over.
class Offscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    auto g = Graphics::createOffscreen();
    // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests can use
    // g_ without checking it.
    ASSERT_TRUE(g.ok()) << g.error().message;
    g_ = std::move(*g);
  }
  // The ASSERT macros only work in functions returning void, so a failure is recorded with EXPECT
  // and an empty Image is returned for the test to go on with.
  Image image(int w, int h) {
    auto img = g_->newImage(w, h);
    EXPECT_TRUE(img.ok());
    return img.ok() ? *img : Image();
  }
  Pixels read(const Image& img) {
    auto px = g_->readPixels(img);
    EXPECT_TRUE(px.ok()) << (px.ok() ? "" : px.error().message);
    // A failed read yields zero bytes of the full size, so that later at() calls within the image
    // stay in range and the test fails on its expectations instead of indexing an empty vector.
    return Pixels(img.width(), img.height(), px.ok() ? *px : std::vector<std::uint8_t>(img.width() * img.height() * 4));
  }
  std::unique_ptr<Graphics> g_;
};

// The tolerance holds for each channel separately and is inclusive; a tolerance of 0 asks for
// exact equality.
bool near(Color a, Color b, int tol = 2) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
         std::abs(a.a - b.a) <= tol;
}

TEST_F(Offscreen, NewImageIsTransparentAndClearFillReadBackRoundTrip) {
  Image img = image(8, 6);
  EXPECT_EQ(img.width(), 8);
  EXPECT_EQ(img.height(), 6);
  EXPECT_EQ(read(img).count(), 0);
  Canvas cv(*g_, img);
  cv.clear(Color{10, 20, 30, 255});
  // The arguments are x, y, width and height, so this covers columns 2 to 4 and rows 1 to 2. The
  // probes below take its first and last pixels, then the ones just past its right and bottom
  // edges.
  cv.fillRect(2, 1, 3, 2, Color{200, 100, 50, 255});
  Pixels px = read(img);
  EXPECT_EQ(px.at(0, 0), (Color{10, 20, 30, 255}));
  EXPECT_EQ(px.at(2, 1), (Color{200, 100, 50, 255}));
  EXPECT_EQ(px.at(4, 2), (Color{200, 100, 50, 255}));
  EXPECT_EQ(px.at(5, 2), (Color{10, 20, 30, 255}));
  EXPECT_EQ(px.at(2, 3), (Color{10, 20, 30, 255}));
  // A half-transparent fill blends over what is there.
  cv.fillRect(0, 0, 8, 6, Color{255, 255, 255, 128});
  // The weight is 128 / 255, about 0.502: red goes from 10 to 10 + 245 * 0.502 = 133, green from
  // 20 to 138 and blue from 30 to 143. The destination stays opaque.
  EXPECT_TRUE(near(read(img).at(0, 0), Color{133, 138, 143, 255}, 3));

  // Pixels uploaded come back unchanged, straight alpha included.
  std::vector<std::uint8_t> rgba{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6};
  auto up = g_->imageFromRGBA(2, 2, rgba);
  ASSERT_TRUE(up.ok());
  auto back = g_->readPixels(*up);
  ASSERT_TRUE(back.ok());
  // Bytes 5 and 7 are green and alpha of the second pixel: green is still 255 although alpha is
  // 128. Byte 12 is the red of the last pixel, 9 at alpha 6, which a trip through premultiplied
  // bytes would round away to 0.
  EXPECT_EQ(back->at(0), 255);
  EXPECT_EQ(back->at(7), 128);
  EXPECT_EQ(back->at(5), 255);
  EXPECT_EQ(back->at(12), 9);
  // Three by two pixels need 24 bytes and rgba has 16. Zero and oversized dimensions must come
  // back as errors too, not as empty or clipped images.
  EXPECT_FALSE(g_->imageFromRGBA(3, 2, rgba).ok());
  EXPECT_FALSE(g_->newImage(0, 5).ok());
  EXPECT_FALSE(g_->newImage(100000, 5).ok());
}

TEST_F(Offscreen, ReadIntoTheCallersBufferGivesWhatReadPixelsGives) {
  Image img = image(8, 6);
  Canvas cv(*g_, img);
  cv.clear(Color{10, 20, 30, 255});
  cv.fillRect(2, 1, 3, 2, Color{200, 100, 50, 255});
  // The filler 0xAB occurs in none of the colours drawn, so a byte the read leaves unwritten shows
  // up in the comparison.
  std::vector<std::uint8_t> buf(8 * 6 * 4, 0xAB);
  ASSERT_TRUE(g_->readPixelsInto(img, buf).ok());
  EXPECT_EQ(buf, *g_->readPixels(img));
  // A sub-image reads its own rectangle.
  std::vector<std::uint8_t> one(4);
  // The buffer must match the sub-image, not the texture: one pixel, four bytes. (2, 1) is the top
  // left pixel of the filled rectangle.
  ASSERT_TRUE(g_->readPixelsInto(img.sub(Rect{2, 1, 1, 1}), one).ok());
  EXPECT_EQ(one, (std::vector<std::uint8_t>{200, 100, 50, 255}));
  // A buffer of another size is refused and left as it was.
  std::vector<std::uint8_t> small(8 * 6 * 4 - 1, 7);
  EXPECT_FALSE(g_->readPixelsInto(img, small).ok());
  EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](std::uint8_t b) { return b == 7; }));
}

TEST_F(Offscreen, SubImagesShareTheTextureAndReleaseInvalidatesAll) {
  Image img = image(10, 10);
  Canvas(*g_, img).clear(Color{0, 0, 255, 255});
  Image sub = img.sub(Rect{2, 3, 4, 5});
  EXPECT_EQ(sub.width(), 4);
  EXPECT_EQ(sub.height(), 5);
  // Columns 8 and 9 are all that is left of the 10 requested. A rectangle wholly outside gives a
  // width of 0 rather than a failure.
  EXPECT_EQ(img.sub(Rect{8, 8, 10, 10}).width(), 2);  // clipped to the image
  EXPECT_EQ(img.sub(Rect{20, 20, 1, 1}).width(), 0);

  // Drawing on the sub-image stays inside it, in its own coordinates.
  Canvas sc(*g_, sub);
  // Both calls reach for more than the sub-image, which covers columns 2 to 5 and rows 3 to 7 of
  // img. The clear hides the red inside, but red or green leaking out would replace the blue
  // probed at (1, 3), (6, 7) and (2, 8).
  sc.fillRect(-5, -5, 100, 100, Color{255, 0, 0, 255});
  sc.clear(Color{0, 255, 0, 255});
  Pixels px = read(img);
  EXPECT_EQ(px.at(2, 3), (Color{0, 255, 0, 255}));
  EXPECT_EQ(px.at(5, 7), (Color{0, 255, 0, 255}));
  EXPECT_EQ(px.at(1, 3), (Color{0, 0, 255, 255}));
  EXPECT_EQ(px.at(6, 7), (Color{0, 0, 255, 255}));
  EXPECT_EQ(px.at(2, 8), (Color{0, 0, 255, 255}));
  Pixels sp = read(sub);
  EXPECT_EQ(sp.at(0, 0), (Color{0, 255, 0, 255}));

  // Drawing a sub-image takes its pixels only.
  Image dst = image(6, 6);
  // The source rectangle straddles the edge of the green area: its left column is blue and its
  // right one green. They must land in columns 3 and 4, with the pixels on either side left
  // transparent.
  Canvas(*g_, dst).drawImage(img.sub(Rect{1, 3, 2, 2}), Affine{}.translate(3, 3));
  Pixels dp = read(dst);
  EXPECT_EQ(dp.at(3, 3), (Color{0, 0, 255, 255}));
  EXPECT_EQ(dp.at(4, 3), (Color{0, 255, 0, 255}));
  EXPECT_EQ(dp.alpha(5, 3), 0);
  EXPECT_EQ(dp.alpha(2, 3), 0);

  // A handle copied before the release must go invalid with the others: validity belongs to the
  // shared texture, not to the Image object that released it.
  Image copy = img;
  sub.release();
  EXPECT_FALSE(img.valid());
  EXPECT_FALSE(copy.valid());
  EXPECT_FALSE(g_->readPixels(img).ok());
  Canvas(*g_, img).fillRect(0, 0, 5, 5, Color{});  // draws nothing, does not crash
  Canvas(*g_, dst).drawImage(img, Affine{});
}

TEST_F(Offscreen, ClippedCanvasKeepsEveryDrawInsideItsRectangle) {
  // The clip is in the canvas's coordinates, also on a sub-image whose origin is its corner.
  Image whole = image(40, 30);
  Image sub = whole.sub(Rect{10, 5, 25, 20});
  Image src = image(8, 8);
  Canvas(*g_, src).clear(Color{0, 255, 0, 255});
  struct Row {
    const char* what;
    std::function<void(Canvas&)> draw;
  };
  // Each row draws something that reaches beyond the clip, so only the clip can keep the ink
  // inside. The image row, for one, scales 8 x 8 up to 80 x 80.
  const std::vector<Row> rows = {
      {"fillRect", [](Canvas& c) { c.fillRect(-5, -5, 100, 100, Color{255, 0, 0, 255}); }},
      {"circle", [](Canvas& c) { c.fillCircle(12, 10, 30, Color{255, 0, 0, 255}); }},
      {"image", [&](Canvas& c) { c.drawImage(src, Affine().scale(10, 10)); }},
      {"stroke", [](Canvas& c) { c.strokeLine(0, 8, 40, 8, 6, Color{255, 0, 0, 255}); }},
      {"clear", [](Canvas& c) { c.clear(Color{255, 0, 0, 255}); }},
  };
  for (const Row& row : rows) {
    Canvas(*g_, whole).clear();
    // Clip (4, 3, 6, 5) on a sub-image at (10, 5) starts at (14, 8) in the whole image and ends
    // before column 20 and row 13, the limits checked below.
    Canvas cv = Canvas(*g_, sub).clipped(Rect{4, 3, 6, 5});
    ASSERT_TRUE(cv.clip().has_value());
    row.draw(cv);
    const Rect ink = read(whole).inkBox();
    // These lower bounds also catch a draw that leaves no ink, since inkBox() then returns an
    // empty Rect.
    EXPECT_GE(ink.x, 14) << row.what;
    EXPECT_GE(ink.y, 8) << row.what;
    EXPECT_LE(ink.x + ink.w, 20) << row.what;
    EXPECT_LE(ink.y + ink.h, 13) << row.what;
    // An unclipped canvas on the same target afterwards draws everywhere again.
    Canvas(*g_, whole).fillRect(0, 0, 40, 30, Color{0, 0, 255, 255});
    EXPECT_EQ(read(whole).inkBox(), (Rect{0, 0, 40, 30})) << row.what;
  }
  // Clips nest; a clip outside the canvas leaves nothing to draw.
  Canvas nested = Canvas(*g_, whole).clipped(Rect{5, 5, 10, 10}).clipped(Rect{10, 0, 30, 30});
  EXPECT_EQ(*nested.clip(), (Rect{10, 5, 5, 10}));
  Canvas(*g_, whole).clear();
  Canvas(*g_, whole).clipped(Rect{50, 50, 5, 5}).fillRect(0, 0, 40, 30, Color{255, 0, 0, 255});
  EXPECT_EQ(read(whole).count(), 0);
}

TEST_F(Offscreen, DrawnAreaHoldsEveryPixelDrawnAndLittleMore) {
  // What a canvas records as drawn is what its caller will wipe or show afterwards: every
  // changed pixel must lie inside it, and it must not be much larger than the ink.
  Image target = image(120, 90);
  Image src = image(8, 8);
  Canvas(*g_, src).clear(Color{0, 255, 0, 255});
  const Color red{255, 0, 0, 255};
  struct Row {
    const char* what;
    std::function<void(Canvas&)> draw;
  };
  Path star;
  star.moveTo(60, 10);
  star.lineTo(75, 70);
  star.lineTo(40, 30);
  star.lineTo(85, 30);
  star.lineTo(45, 70);
  star.close();
  // The rows differ in how the area is worked out: fractional edges, transformed corners,
  // vertices, stroke width, the union of two draws, and clips. The clipped rows draw through a
  // canvas derived from c, so that one has to report to the same Rect.
  const std::vector<Row> rows = {
      {"fillRect", [&](Canvas& c) { c.fillRect(10.5f, 20.25f, 30, 11, red); }},
      {"a circle with soft edges", [&](Canvas& c) { c.fillCircle(60, 45, 12.3f, red); }},
      {"an image turned", [&](Canvas& c) { c.drawImage(src, Affine().scale(3, 2).rotate(0.6).translate(50, 20)); }},
      {"triangles",
       [&](Canvas& c) {
         const Vertex v[3] = {{5, 5, 0, 0, red}, {30, 12, 8, 0, red}, {14, 40, 0, 8, red}};
         const int idx[3] = {0, 1, 2};
         c.drawTriangles(src, v, idx);
       }},
      {"a thick line", [&](Canvas& c) { c.strokeLine(20, 80, 100, 60, 5, red); }},
      {"a path", [&](Canvas& c) { c.fillPath(star, red); }},
      {"two shapes far apart", [&](Canvas& c) {
         c.fillRect(2, 2, 4, 4, red);
         c.fillCircle(110, 80, 3, red);
       }},
      {"under a clip", [&](Canvas& c) { c.clipped(Rect{30, 30, 20, 20}).fillCircle(40, 40, 30, red); }},
      {"a clear under a clip", [&](Canvas& c) { c.clipped(Rect{70, 10, 25, 15}).clear(red); }},
      {"off the canvas", [&](Canvas& c) { c.fillRect(200, 200, 10, 10, red); }},
      {"nothing", [](Canvas&) {}},
  };
  for (const Row& row : rows) {
    // The wipe goes through a separate canvas, so it is not recorded. Recording starts on cv
    // before the row draws and writes through the pointer to drawn.
    Canvas(*g_, target).clear();
    Canvas cv(*g_, target);
    Rect drawn;
    cv.recordDrawnArea(&drawn);
    row.draw(cv);
    const Rect ink = read(target).inkBox();
    // With no ink, as for the last two rows, the recorded area must be empty as well; an empty
    // Rect has no meaningful position to compare.
    if (ink.w == 0) {
      EXPECT_TRUE(drawn.w == 0 || drawn.h == 0) << row.what;
      continue;
    }
    // Containment is checked edge by edge with right and bottom edges exclusive. The two checks
    // after it cap the surplus at 4 pixels in each direction, so recording the whole canvas would
    // not pass.
    EXPECT_LE(drawn.x, ink.x) << row.what;
    EXPECT_LE(drawn.y, ink.y) << row.what;
    EXPECT_GE(drawn.x + drawn.w, ink.x + ink.w) << row.what;
    EXPECT_GE(drawn.y + drawn.h, ink.y + ink.h) << row.what;
    // Soft edges fade out inside the shapes' outer outlines, most at sharp corners.
    EXPECT_LE(drawn.w, ink.w + 4) << row.what;
    EXPECT_LE(drawn.h, ink.h + 4) << row.what;
  }
}

TEST_F(Offscreen, UpdateImageReplacesPixelsInPlace) {
  Image img = image(2, 2);
  Image keep = img;  // a copy shares the texture and sees the new pixels
  std::vector<std::uint8_t> rgba{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 128};
  ASSERT_TRUE(g_->updateImage(img, rgba).ok());
  // Pixel (1, 1) is the last group of four bytes and (0, 1) the third, so the probes also settle
  // that rows come one after another.
  EXPECT_EQ(read(keep).at(1, 1), (Color{10, 11, 12, 128}));
  EXPECT_EQ(read(keep).at(0, 1), (Color{7, 8, 9, 255}));
  // A sub-image takes its own rectangle's pixels; a wrong size changes nothing.
  Image big = image(4, 4);
  // The four pixels go to (2, 2) through (3, 3) of big, so (1, 1) must still be transparent.
  ASSERT_TRUE(g_->updateImage(big.sub(Rect{2, 2, 2, 2}), rgba).ok());
  EXPECT_EQ(read(big).at(2, 2), (Color{1, 2, 3, 255}));
  EXPECT_EQ(read(big).at(1, 1).a, 0);
  // Twelve bytes are one pixel short of 2 x 2. The refusal must come before any byte is written,
  // so the first pixel is still the earlier one.
  EXPECT_FALSE(g_->updateImage(img, std::vector<std::uint8_t>(12, 0)).ok());
  EXPECT_EQ(read(img).at(0, 0), (Color{1, 2, 3, 255}));
}

TEST(AffineTest, OperationsApplyAfterTheTransformSoFar) {
  auto near2 = [](PointF p, double x, double y) { return std::fabs(p.x - x) < 1e-5 && std::fabs(p.y - y) < 1e-5; };
  // Moved first, the origin goes to (1, 0) and a quarter turn takes that to (0, 1). Turned first,
  // it stays put and then moves to (1, 0).
  EXPECT_TRUE(near2(Affine{}.translate(1, 0).rotate(kPi / 2).apply(0, 0), 0, 1));
  EXPECT_TRUE(near2(Affine{}.rotate(kPi / 2).translate(1, 0).apply(0, 0), 1, 0));
  // Scaling first takes (1, 1) to (2, 3) and then (3, 4); moving first takes it to (2, 2) and then
  // (4, 6).
  EXPECT_TRUE(near2(Affine{}.scale(2, 3).translate(1, 1).apply(1, 1), 3, 4));
  EXPECT_TRUE(near2(Affine{}.translate(1, 1).scale(2, 3).apply(1, 1), 4, 6));
  Affine a = Affine{}.scale(2, 1).rotate(0.3).translate(5, -2);
  Affine b = Affine{}.rotate(-1.1).scale(0.5, 4).translate(1, 2);
  // concat() changes the object it is called on, so a copy keeps a for the separate steps. The
  // result must equal applying a and then b, the order the single operations follow.
  Affine ab = a;
  ab.concat(b);
  const PointF viaA = a.apply(3, 7);
  const PointF viaBoth = b.apply(viaA.x, viaA.y);
  EXPECT_TRUE(near2(ab.apply(3, 7), viaBoth.x, viaBoth.y));
}

TEST_F(Offscreen, DrawImageLandsWhereTheAffineSays) {
  // A 4x2 image: white, with a red marker pixel at (0, 0) and a blue one at (3, 1).
  std::vector<std::uint8_t> rgba(4 * 2 * 4, 255);
  auto set = [&](int x, int y, Color c) {
    std::uint8_t* p = &rgba[(y * 4 + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
  };
  set(0, 0, Color{255, 0, 0, 255});
  set(3, 1, Color{0, 0, 255, 255});
  auto src = g_->imageFromRGBA(4, 2, rgba);
  ASSERT_TRUE(src.ok());
  struct Case {
    const char* name;
    Affine m;
    bool axisAligned;
  };
  const Case cases[] = {
      {"translate", Affine{}.translate(10, 7), true},
      {"scale", Affine{}.scale(3, 5).translate(4, 4), true},
      {"rotate+scale", Affine{}.scale(4, 3).rotate(kPi / 2).translate(24, 3), false},
      {"rotate 30", Affine{}.scale(4, 4).rotate(kPi / 6).translate(12, 2), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image dst = image(40, 40);
    Canvas(*g_, dst).drawImage(*src, c.m);
    Pixels px = read(dst);
    // Maps a position in the source to the destination pixel that contains it. Halves are pixel
    // centres: under the scale case (3.5, 1.5) goes to (14.5, 11.5), thus pixel (14, 11), well
    // away from the edges of the enlarged blue marker.
    auto probe = [&](double sx, double sy) {
      const PointF p = c.m.apply(sx, sy);
      return px.at(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
    };
    EXPECT_TRUE(near(probe(0.5, 0.5), Color{255, 0, 0, 255}, 0));
    // The software rasteriser maps rotated textures in whole texels and squeezes the last
    // one to the edge, so the far marker is only checked on straight copies.
    if (c.axisAligned) {
      EXPECT_TRUE(near(probe(3.5, 1.5), Color{0, 0, 255, 255}, 0));
    }
    // (2, 1) is the point where four white source pixels meet, so a small sampling shift in any
    // direction still gives white.
    EXPECT_TRUE(near(probe(2, 1), Color{255, 255, 255, 255}, 0));
    // Nothing is drawn far outside the transformed corners.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (auto [sx, sy] : {std::pair{0, 0}, {4, 0}, {4, 2}, {0, 2}}) {
      const PointF p = c.m.apply(sx, sy);
      minX = std::min<double>(minX, p.x), maxX = std::max<double>(maxX, p.x);
      minY = std::min<double>(minY, p.y), maxY = std::max<double>(maxY, p.y);
    }
    const Rect ink = px.inkBox();
    EXPECT_GE(ink.x, std::floor(minX) - 1);
    EXPECT_GE(ink.y, std::floor(minY) - 1);
    EXPECT_LE(ink.x + ink.w, std::ceil(maxX) + 1);
    EXPECT_LE(ink.y + ink.h, std::ceil(maxY) + 1);
  }
}

TEST_F(Offscreen, ColorScaleMultipliesAndBlendModesApply) {
  std::vector<std::uint8_t> white(4 * 4 * 4, 255);
  auto src = g_->imageFromRGBA(4, 4, white);
  ASSERT_TRUE(src.ok());
  Image dst = image(12, 4);
  Canvas cv(*g_, dst);
  cv.clear(Color{0, 0, 0, 255});
  // White times (1, 0.5, 0) is (255, 128, 0). In the next draw the alpha factor 0.5 mixes white
  // with the black below, giving 128 in every colour while the target stays opaque.
  cv.drawImage(*src, Affine{}, ColorScale{1, 0.5f, 0, 1});
  cv.drawImage(*src, Affine{}.translate(4, 0), ColorScale{1, 1, 1, 0.5f});
  Pixels px = read(dst);
  EXPECT_TRUE(near(px.at(1, 1), Color{255, 128, 0, 255}));
  EXPECT_TRUE(near(px.at(5, 1), Color{128, 128, 128, 255}));

  // Blend None copies the source's alpha instead of blending.
  std::vector<std::uint8_t> half(4 * 4 * 4, 0);
  for (std::size_t i = 0; i < half.size(); i += 4) half[i] = 255, half[i + 3] = 100;
  auto h = g_->imageFromRGBA(4, 4, half);
  ASSERT_TRUE(h.ok());
  // The blend mode is set on the image, not on the canvas, so it governs the later draws of h.
  // With None the opaque target ends up with the source's alpha of 100.
  h->setBlend(Blend::None);
  cv.drawImage(*h, Affine{}.translate(8, 0));
  EXPECT_TRUE(near(read(dst).at(9, 1), Color{255, 0, 0, 100}));
  // Add brightens.
  h->setBlend(Blend::Add);
  cv.clear(Color{0, 50, 0, 255});
  cv.drawImage(*h, Affine{});
  // Add weights the source by its alpha: 255 * 100 / 255 = 100 red on top of the green 50 already
  // there, and the target's alpha stays 255.
  EXPECT_TRUE(near(read(dst).at(1, 1), Color{100, 50, 0, 255}, 3));
}

TEST_F(Offscreen, TriangleBatchUsesPerVertexColorsAndRejectsBadIndices) {
  std::vector<std::uint8_t> white(8 * 8 * 4, 255);
  auto atlas = g_->imageFromRGBA(8, 8, white);
  ASSERT_TRUE(atlas.ok());
  Image dst = image(40, 20);
  const Color red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  // A vertex is a position, a place in the source image counted in pixels (up to 8 here), and a
  // colour. The atlas is plain white, so the vertex colours show unchanged. Only the first six are
  // indexed, as two separate right triangles.
  const std::vector<Vertex> v = {
      {0, 0, 0, 0, red},    {18, 0, 8, 0, red},   {0, 18, 0, 8, red},
      {20, 0, 0, 0, blue},  {38, 0, 8, 0, blue},  {20, 18, 0, 8, blue},
      {0, 19, 0, 0, red},   {38, 19, 8, 0, blue}, {19, 19, 4, 4, red},
  };
  const std::vector<int> idx = {0, 1, 2, 3, 4, 5};
  Canvas cv(*g_, dst);
  cv.drawTriangles(*atlas, v, idx);
  Pixels px = read(dst);
  EXPECT_EQ(px.at(4, 4), red);
  EXPECT_EQ(px.at(24, 4), blue);
  // The red triangle ends where x + y reaches 18 and the blue one starts at column 20, so (16, 16)
  // is in neither.
  EXPECT_EQ(px.alpha(16, 16), 0);

  // A gradient: each corner keeps its own colour.
  Image grad = image(30, 30);
  const std::vector<Vertex> g3 = {{0, 0, 0, 0, red}, {30, 0, 8, 0, Color{0, 255, 0, 255}}, {0, 30, 0, 8, blue}};
  const std::vector<int> i3 = {0, 1, 2};
  Canvas(*g_, grad).drawTriangles(*atlas, g3, i3);
  Pixels gp = read(grad);
  // Colours mix by distance to the corners, so a probe just inside a corner is a little short of
  // 255: at (26, 1) the green corner weighs about 26.5 / 30, which gives roughly 225.
  EXPECT_GT(gp.at(1, 1).r, 200);
  EXPECT_GT(gp.at(26, 1).g, 200);
  EXPECT_GT(gp.at(1, 26).b, 200);

  // An index out of range draws nothing at all.
  Image bad = image(10, 10);
  const std::vector<int> badIdx = {0, 1, 2, 0, 1, 9};
  // The span exposes three vertices, so 9 is out of range while the first triangle alone would be
  // valid. One bad index must reject the whole batch, not just its own triangle.
  Canvas(*g_, bad).drawTriangles(*atlas, std::span(v.data(), 3), badIdx);
  EXPECT_EQ(read(bad).count(), 0);
}

TEST_F(Offscreen, AntialiasedCircleHasSolidCentreAndSoftEdge) {
  for (bool aa : {true, false}) {
    SCOPED_TRACE(aa ? "antialiased" : "aliased");
    Image img = image(40, 40);
    Canvas(*g_, img).fillCircle(20, 20, 10, Color{255, 255, 255, 255}, aa);
    Pixels px = read(img);
    // With radius 10 the circle spans 10 to 30 on both axes: row 11 is inside at column 20, and
    // row 33 is beyond even a softened edge.
    EXPECT_EQ(px.alpha(20, 20), 255);
    EXPECT_EQ(px.alpha(20, 11), 255);
    EXPECT_EQ(px.alpha(20, 33), 0);
    EXPECT_EQ(px.alpha(33, 20), 0);
    EXPECT_EQ(px.alpha(2, 2), 0);
    int soft = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) soft += px.alpha(x, y) > 0 && px.alpha(x, y) < 255;
    if (aa) {
      // The outline is about 63 pixels long, so 20 partly covered ones is a low bar; without
      // antialiasing there must be none.
      EXPECT_GT(soft, 20);
    } else {
      EXPECT_EQ(soft, 0);
    }
    // The area is close to πr².
    const Rect box = px.inkBox(128);
    EXPECT_NEAR(box.w, 20, 2);
    EXPECT_NEAR(box.h, 20, 2);
    EXPECT_NEAR(px.count(128), kPi * 100, 25);
  }
}

TEST_F(Offscreen, ShapeBlendNoneKeepsSoftEdgesFullColourOnTransparentImages) {
  // Blending onto transparent pixels darkens soft edges; writing them as they are does not.
  for (Blend b : {Blend::Alpha, Blend::None}) {
    Image img = image(24, 24);
    Canvas cv(*g_, img);
    cv.setShapeBlend(b);
    cv.fillCircle(12, 12, 8, Color{255, 0, 0, 255});
    Pixels px = read(img);
    int soft = 0, fullRed = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const Color c = px.at(x, y);
        // Nearly clear and nearly solid pixels are left out, as rounding could hide the difference
        // between the modes there.
        if (c.a > 20 && c.a < 235) {
          ++soft;
          fullRed += c.r == 255;
        }
      }
    EXPECT_GT(soft, 10);
    if (b == Blend::None) {
      // With None the softness is in alpha alone and red stays 255. Alpha blending scales the red
      // as well: at alpha 128 over an empty pixel it would be about 128.
      EXPECT_EQ(fullRed, soft);
    } else {
      EXPECT_LT(fullRed, soft);
    }
  }
}

TEST_F(Offscreen, FillPathHandlesConcaveShapesAndFillRules) {
  const Color c{0, 200, 0, 255};
  // A U shape: the notch between the arms stays empty.
  Path u;
  u.moveTo(4, 4);
  u.lineTo(28, 4);
  u.lineTo(28, 28);
  u.lineTo(20, 28);
  u.lineTo(20, 12);
  u.lineTo(12, 12);
  u.lineTo(12, 28);
  u.lineTo(4, 28);
  u.close();
  for (bool aa : {false, true}) {
    Image img = image(32, 32);
    Canvas(*g_, img).fillPath(u, c, aa);
    Pixels px = read(img);
    // The arms take columns 4 to 11 and 20 to 27, joined by a bar in rows 4 to 11. A fill that
    // treated the outline as convex would also cover the notch probed at (16, 20) and (16, 26).
    EXPECT_EQ(px.at(8, 20), c);
    EXPECT_EQ(px.at(24, 20), c);
    EXPECT_EQ(px.at(16, 8), c);
    EXPECT_EQ(px.alpha(16, 20), 0);
    EXPECT_EQ(px.alpha(16, 26), 0);
    EXPECT_EQ(px.alpha(1, 1), 0);
  }
  // Two nested squares wound the same way: a hole with even-odd, solid with non-zero.
  Path nested;
  // The squares span 4 to 28 and 11 to 21. The centre lies inside both, so its winding count is 2:
  // even, thus a hole, but not zero, thus filled. (6, 16) is inside the outer one only.
  for (float r : {12.0f, 5.0f}) {
    nested.moveTo(16 - r, 16 - r);
    nested.lineTo(16 + r, 16 - r);
    nested.lineTo(16 + r, 16 + r);
    nested.lineTo(16 - r, 16 + r);
    nested.close();
  }
  Image eo = image(32, 32), nz = image(32, 32);
  Canvas(*g_, eo).fillPath(nested, c, true, FillRule::EvenOdd);
  Canvas(*g_, nz).fillPath(nested, c, true, FillRule::NonZero);
  EXPECT_EQ(read(eo).alpha(16, 16), 0);
  EXPECT_EQ(read(eo).at(6, 16), c);
  EXPECT_EQ(read(nz).at(16, 16), c);
  // A self-crossing bow tie and a path built from arcs.
  Path bow;
  // There is no close() here, so the fill itself must join the last point to the first: that edge,
  // x = 2, bounds the left lobe probed at (4, 16). The area above the crossing is outside both
  // lobes.
  bow.moveTo(2, 2);
  bow.lineTo(30, 30);
  bow.lineTo(30, 2);
  bow.lineTo(2, 30);
  Image bi = image(32, 32);
  Canvas(*g_, bi).fillPath(bow, c, false);
  Pixels bp = read(bi);
  EXPECT_EQ(bp.at(28, 16), c);
  EXPECT_EQ(bp.at(4, 16), c);
  EXPECT_EQ(bp.alpha(16, 4), 0);
  Path pie;
  pie.moveTo(16, 16);
  // Angles start at the right and grow towards positive y, which is down, so this quarter is the
  // lower right one. The arc is joined to the centre by a line, and close() adds the other
  // straight side.
  pie.arc(16, 16, 12, 0, static_cast<float>(kPi / 2));
  pie.close();
  Image pi = image(32, 32);
  Canvas(*g_, pi).fillPath(pie, c);
  Pixels pp = read(pi);
  EXPECT_EQ(pp.at(21, 21), c);
  EXPECT_EQ(pp.alpha(10, 10), 0);
  EXPECT_EQ(pp.alpha(21, 10), 0);
}

// A rectangle with rounded corners, as the speech bubbles' boxes are drawn.
Path roundedBox(float x, float y, float w, float h, float r) {
  // A quarter turn. With y pointing down, -q is straight up, so the four arcs run clockwise from
  // the top right. For the box (1, 1, 155, 27) with radius 5.6 the first arc has its centre at
  // (150.4, 6.6) and runs from (150.4, 1) to (156, 6.6). The radius must not exceed half the
  // shorter side.
  const float q = static_cast<float>(kPi / 2);
  Path p;
  p.moveTo(x + r, y);
  p.lineTo(x + w - r, y);
  p.arc(x + w - r, y + r, r, -q, 0);
  p.lineTo(x + w, y + h - r);
  p.arc(x + w - r, y + h - r, r, 0, q);
  p.lineTo(x + r, y + h);
  p.arc(x + r, y + h - r, r, q, 2 * q);
  p.lineTo(x, y + r);
  p.arc(x + r, y + r, r, 2 * q, 3 * q);
  p.close();
  return p;
}

// Whether pixel (px, py)'s square lies wholly inside the rounded box.
bool wellInside(int px, int py, float x, float y, float w, float h, float r) {
  const double x0 = px, y0 = py, x1 = px + 1.0, y1 = py + 1.0;
  if (x0 < x || y0 < y || x1 > x + w || y1 > y + h) return false;
  // Clamping the pixel's centre to the box shrunk by r gives the centre of the nearest rounding
  // when the pixel lies in a corner. std::clamp needs its lower bound not above the upper, so 2 *
  // r must fit in w and h.
  const double cx = std::clamp((x0 + x1) / 2, static_cast<double>(x + r), static_cast<double>(x + w - r));
  const double cy = std::clamp((y0 + y1) / 2, static_cast<double>(y + r), static_cast<double>(y + h - r));
  // Every corner of the pixel within the radius of the nearest corner's centre.
  for (const double cxp : {x0, x1})
    for (const double cyp : {y0, y1}) {
      // The radius only matters where a point is in the corner zone on both axes; along straight
      // sides the box test above is enough. In the box at (1, 1) with radius 5.6, pixel (2, 2) has
      // a corner 6.5 from (6.6, 6.6) and is left out, while (3, 3) at 5.1 counts as inside.
      const bool inCornerX = cxp < x + r || cxp > x + w - r, inCornerY = cyp < y + r || cyp > y + h - r;
      if (inCornerX && inCornerY && std::hypot(cxp - cx, cyp - cy) > r) return false;
    }
  return true;
}

TEST(FilledShapes, EveryPixelInsideARoundedBoxIsCoveredOnBothRenderers) {
  struct Box {
    float x, y, w, h, r;
  };
  std::vector<Box> boxes = {{1, 1, 155, 27, 5.6f}};  // a bubble at text size 14 that showed a seam
  // Bubbles' boxes at every text size (radius 0.4 x size) and the captions' (radius 2), one to
  // four lines high, and some boxes placed off the pixel grid.
  for (const float size : {12.0f, 14.0f, 16.0f, 18.0f, 21.0f, 24.0f})
    for (int lines = 1; lines <= 4; ++lines)
      for (const float r : {0.4f * size, 2.0f}) {
        // Half the text size as padding plus a rounded-up line height for each line: size 12 with
        // one line gives 6 + 17 = 23.
        const float h = std::floor(size / 2) + lines * std::ceil(size * 1.37f);
        boxes.push_back({1, 1, 40 + 13 * lines * size / 4, h, r});
        boxes.push_back({1.5f, 0.25f, 155, h, r});
      }
  fakes::onBothRenderers([&](Graphics& g, const std::string& renderer) {
    for (const Box& b : boxes) {
      // The image reaches two pixels past the rounded-up right and bottom edges, so the whole box
      // and its soft edge fit.
      const int w = static_cast<int>(std::ceil(b.x + b.w)) + 2, h = static_cast<int>(std::ceil(b.y + b.h)) + 2;
      auto img = g.newImage(w, h);
      ASSERT_TRUE(img);
      Canvas c(g, *img);
      c.clear();
      // None writes the colour's own alpha, so a fully covered pixel reads about 225. The limit of
      // 200 below leaves room for rounding but catches a seam between the pieces of the fill.
      c.setShapeBlend(Blend::None);
      c.fillPath(roundedBox(b.x, b.y, b.w, b.h, b.r), Color{10, 10, 25, 225});
      auto px = g.readPixels(*img);
      ASSERT_TRUE(px);
      const Pixels shot(w, h, *px);
      int bare = 0, firstX = -1, firstY = -1;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (wellInside(x, y, b.x, b.y, b.w, b.h, b.r) && shot.alpha(x, y) < 200) {
            // Only the first bare pixel is remembered, to give the failure message a place to
            // look; the rest are just counted.
            if (bare++ == 0) firstX = x, firstY = y;
          }
      EXPECT_EQ(bare, 0) << renderer << ": box at (" << b.x << ", " << b.y << ") " << b.w << " x " << b.h
                         << " radius " << b.r << ": first bare pixel (" << firstX << ", " << firstY << ") alpha "
                         << (firstX < 0 ? 0 : shot.alpha(firstX, firstY));
      img->release();
    }
  });
}

TEST(FilledShapes, PremultipliedLightGivesTheSamePixelsOnBothRenderers) {
  // Over the pond's dark blue: colour + pond x (1 - alpha), on either renderer.
  const Color pond{0, 0, 64, 255};
  fakes::onBothRenderers([&](Graphics& g, const std::string& renderer) {
    auto img = g.newImage(64, 16);
    ASSERT_TRUE(img);
    Canvas c(g, *img);
    c.clear(pond);
    // In this mode the colour is added as given, without being multiplied by its alpha; alpha only
    // says how much of the pond to take away.
    c.setShapeBlend(Blend::Premultiplied);
    c.fillRect(2, 2, 8, 8, Color{255, 200, 0, 51});                        // a fading bite ring square
    c.strokeLine(16, 6.5f, 40, 6.5f, 1, Color{255, 100, 100, 100}, false);  // the hunting line
    c.fillCircle(52, 6, 5, Color{100, 200, 255, 127}, false);              // a spark
    auto px = g.readPixels(*img);
    ASSERT_TRUE(px);
    const Pixels shot(64, 16, *px);
    struct Probe {
      int x, y;
      Color c;
      const char* what;
    };
    for (const Probe& p : {Probe{5, 5, {255, 200, 0, 51}, "square"}, Probe{28, 6, {255, 100, 100, 100}, "line"},
                           Probe{52, 6, {100, 200, 255, 127}, "circle"}}) {
      const Color got = shot.at(p.x, p.y);
      // For the square alpha 51 keeps 0.8 of the pond, so blue is 0 + 64 * 0.8 = 51. For the
      // circle the sum is 255 + 32, which is why each channel is capped at 255.
      const double keep = 1 - p.c.a / 255.0;
      const int want[3] = {static_cast<int>(std::lround(std::min(255.0, p.c.r + pond.r * keep))),
                           static_cast<int>(std::lround(std::min(255.0, p.c.g + pond.g * keep))),
                           static_cast<int>(std::lround(std::min(255.0, p.c.b + pond.b * keep)))};
      EXPECT_NEAR(got.r, want[0], 2) << renderer << ": " << p.what;
      EXPECT_NEAR(got.g, want[1], 2) << renderer << ": " << p.what;
      EXPECT_NEAR(got.b, want[2], 2) << renderer << ": " << p.what;
    }
    // The water beside them is untouched.
    EXPECT_EQ(shot.at(12, 12), pond) << renderer;
    img->release();
  });
}

TEST_F(Offscreen, StrokesCoverTheirOutlineOnly) {
  const Color c{255, 255, 0, 255};
  Image img = image(64, 64);
  Canvas cv(*g_, img);
  // Strokes are centred on their path: width 3 around y = 10.5 fills rows 9 to 11, and the
  // rectangle's width of 1 around 10.5 and 20.5 fills exactly column 10 and row 20. The half
  // coordinates make the probed pixels fully covered.
  cv.strokeLine(4, 10.5f, 60, 10.5f, 3, c);
  cv.strokeRect(10.5f, 20.5f, 20, 20, 1, c, false);
  cv.strokeCircle(48.5f, 32.5f, 8, 2, c);
  // From pi to 2 pi the arc passes over the top, because y points down. Its width of 2 around
  // radius 6 puts the top in rows 47 and 48.
  cv.strokeArc(48, 54, 6, static_cast<float>(kPi), static_cast<float>(2 * kPi), 2, c);
  Path zig;
  zig.moveTo(2, 62);
  zig.lineTo(10, 54);
  zig.lineTo(18, 62);
  cv.strokePath(zig, 2, c);
  Pixels px = read(img);
  EXPECT_EQ(px.at(30, 10), c);
  EXPECT_EQ(px.alpha(30, 14), 0);
  EXPECT_EQ(px.at(20, 20), c);   // top edge of the rectangle
  EXPECT_EQ(px.at(10, 30), c);   // left edge
  EXPECT_EQ(px.alpha(20, 30), 0);  // inside stays empty
  EXPECT_EQ(px.at(56, 32), c);  // right side of the ring
  EXPECT_EQ(px.alpha(48, 32), 0);
  EXPECT_GT(px.alpha(48, 48), 100);  // top of the upper half arc
  EXPECT_EQ(px.alpha(48, 60), 0);    // the lower half is not drawn
  EXPECT_GT(px.alpha(10, 54), 100);
  // Below the peak of the zigzag, between its legs: a stroke must not fill the area its path
  // encloses.
  EXPECT_EQ(px.alpha(10, 60), 0);
}

TEST_F(Offscreen, NonsenseCoordinatesNeverCrash) {
  Image img = image(16, 16);
  Canvas cv(*g_, img);
  const float nan = std::nanf(""), inf = INFINITY;
  const Color c{255, 255, 255, 255};
  // The two large values are finite but do not fit in a 32-bit int, so they test conversions to
  // pixel coordinates separately from NaN and the infinities. Each goes through position, size,
  // radius, angle and path points.
  for (float v : {nan, inf, -inf, 3e9f, -3e9f}) {
    cv.fillRect(v, 0, 10, 10, c);
    cv.fillRect(0, 0, v, v, c);
    cv.fillCircle(v, 8, 4, c);
    cv.fillCircle(8, 8, v, c);
    cv.strokeCircle(8, v, 4, 2, c);
    cv.strokeLine(0, 0, v, v, 2, c);
    cv.strokeArc(8, 8, 4, 0, v, 1, c);
    cv.strokeRect(v, 0, 4, 4, 1, c);
    Path p;
    p.moveTo(0, 0);
    p.lineTo(v, 5);
    p.lineTo(5, v);
    cv.fillPath(p, c);
    cv.strokePath(p, 2, c);
    cv.drawImage(img.sub(Rect{0, 0, 0, 0}), Affine{}.translate(v, 0));
  }
  cv.fillRect(-1e9f, -1e9f, 2e9f, 2e9f, c);  // covers the image, clipped first
  // The rectangle runs from -1e9 to 1e9 on both axes, so all 256 pixels must be inked. This also
  // shows that the canvas still draws after the calls before it.
  EXPECT_EQ(read(img).count(), 16 * 16);
}

TEST(Png, EncodeDecodeRoundTripAndBadInput) {
  PixelsRGBA in;
  in.width = 3;
  in.height = 2;
  // Red and alpha differ from pixel to pixel, so swapped pixels or rows would show, and alpha
  // falls from 255 to 105, so a file without transparency would not match.
  for (int i = 0; i < 6; ++i) in.rgba.insert(in.rgba.end(), {static_cast<std::uint8_t>(i * 40), 7, 200, static_cast<std::uint8_t>(255 - i * 30)});
  const std::string path = ::testing::TempDir() + "/rz_platform_roundtrip.png";
  ASSERT_TRUE(writePNG(path, in).ok());
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<std::uint8_t> bytes;
  // ch is an int because EOF must stay distinct from the byte 255, which is common in image data.
  for (int ch; (ch = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(ch));
  std::fclose(f);
  std::remove(path.c_str());
  auto out = decodePNG(bytes);
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_EQ(out->width, 3);
  EXPECT_EQ(out->height, 2);
  EXPECT_EQ(out->rgba, in.rgba);

  const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5};
  EXPECT_FALSE(decodePNG(junk).ok());
  EXPECT_FALSE(decodePNG({}).ok());
  // Half the file still starts with a valid PNG signature, so unlike the junk and the empty input
  // this one must fail later, when the data runs out.
  bytes.resize(bytes.size() / 2);
  EXPECT_FALSE(decodePNG(bytes).ok());
  // A 2 x 2 image needs 16 bytes and this has 3, so writing must be refused rather than read past
  // the end of the vector.
  PixelsRGBA bad{2, 2, {1, 2, 3}};
  EXPECT_FALSE(writePNG(path, bad).ok());
  // Undoing the alpha divides by it: 64 * 255 / 128 = 127.5, rounded to 128, and 32 gives 64. At
  // alpha 0 there is nothing to divide by, so the result is all zeros whatever the colour was.
  EXPECT_TRUE(fromPremultiplied(64, 32, 0, 128) == (Color{128, 64, 0, 128}));
  EXPECT_TRUE(fromPremultiplied(10, 10, 10, 0) == (Color{0, 0, 0, 0}));
}

}  // namespace
}  // namespace platform
