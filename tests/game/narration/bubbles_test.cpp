// Speech bubbles and name labels: where a box goes, its tail, its fade, whom it follows, and
// what the offscreen renderer shows (the box, the tail, the caption, the "Bob" label).
#include <gtest/gtest.h>

#include <cmath>

#include "fakes/both_renderers.h"
#include "fakes/log_capture.h"
#include "fakes/pixel_shot.h"
#include "game/ui/text.h"
#include "helpers.h"
#include "platform/graphics.h"

namespace game {
namespace {

using narrationtest::Stage;
using narrationtest::swimletAt;

// Makes a bubble with a fixed anchor and no speaker, so no creature moves it. With the defaults it
// is born at tick 0 and lives 200 ticks, so the clock of 100 that the placement tests pass falls
// well clear of both fades.
Bubble at(double x, double y, bool caption = false, int born = 0, int life = 200) {
  Bubble b;
  b.x = x;
  b.y = y;
  b.caption = caption;
  b.born = born;
  b.life = life;
  return b;
}

// Boxes here are 100 x 30, so a centred one starts 50 pixels left of its anchor. Speech ends 9
// pixels above the anchor: 200 - 9 - 30 = 161. At y = 20 the same sum gives -19, outside the pond,
// so the box flips to 20 + 9 = 29. A caption starts 4 pixels under its anchor: 200 + 4 = 204.
TEST(BubblePlacement, BoxesStayInsideTheVisiblePond) {
  const PondView view{0, 640, 480};
  struct Case {
    const char* what;
    Bubble b;
    PondView v;
    int left, top;
    bool below;
  };
  // The last two cases narrow the view sideways. The 4-pixel margin counts from the view's own
  // edges, not the world's, which gives 155 + 4 = 159 on the left and 430 - 100 - 4 = 326 on the
  // right. The below flag marks speech that was flipped; a caption hangs below with the flag
  // false.
  const Case cases[] = {
      {"centred above the anchor", at(320, 200), view, 270, 161, false},
      {"near the top: below instead", at(320, 20), view, 270, 29, true},
      {"a caption hangs below", at(320, 200, true), view, 270, 204, false},
      {"left edge: 4 pixels inside", at(10, 200), view, 4, 161, false},
      {"right edge: 4 pixels inside", at(635, 200), view, 536, 161, false},
      {"bottom edge: kept 4 pixels above", at(320, 470, true), view, 270, 446, false},
      {"leaderboard half open: left edge at 155", at(100, 200), PondView{155, 640, 480}, 159, 161, false},
      {"side panel shown: right edge at 430", at(420, 200), PondView{0, 430, 480}, 326, 161, false},
  };
  for (const Case& c : cases) {
    const BubblePlacement p = placeBubble(c.b, 100, 100, 30, c.v);
    EXPECT_EQ(p.left, c.left) << c.what;
    EXPECT_EQ(p.top, c.top) << c.what;
    EXPECT_EQ(p.below, c.below) << c.what;
  }
}

TEST(BubblePlacement, FadesInOverEightTicksAndOutOverThirty) {
  // With birth at 0 and a life of 200, clock 4 gives 4 / 8 and clock 185 gives 15 / 30, both 0.5.
  // The value is not clamped at the end: 10 ticks past its life a bubble has a fade of -10 / 30,
  // so whoever uses the fade has to expect negative numbers.
  const std::pair<int, double> cases[] = {{0, 0}, {4, 0.5}, {8, 1}, {100, 1}, {185, 0.5}, {200, 0}, {210, -10 / 30.0}};
  for (const auto& [clock, fade] : cases)
    EXPECT_DOUBLE_EQ(placeBubble(at(320, 200), clock, 100, 30, {0, 640, 480}).fade, fade) << clock;
}

TEST(BubbleTail, BaseInsideTheBoxTipLeansAtMostEight) {
  const PondView view{0, 640, 480};
  struct Case {
    double x, y;
    double baseX, baseY, tipX, tipY;
  };
  // The base lies one pixel inside the box, so no gap shows between the two: the box spans y 161
  // to 191 and the base is at 190. The tip stops 2 pixels short of the anchor. At x = 0 the box
  // starts at 4 and the base at 14; the tip would have to lean 14 to reach the anchor, is held to
  // 8, and lands at 6.
  const Case cases[] = {
      {320, 200, 320, 190, 320, 198},  // straight down from the box's bottom edge
      {10, 200, 14, 190, 10, 198},     // box pushed right: base 10 inside, tip leans 4
      {0, 200, 14, 190, 6, 198},       // tip leans the most, 8
      {639, 200, 626, 190, 634, 198},
      {320, 20, 320, 30, 320, 22},     // bubble below: base on its top edge, tip up
  };
  for (const Case& c : cases) {
    const Bubble b = at(c.x, c.y);
    const BubblePlacement p = placeBubble(b, 100, 100, 30, view);
    const BubbleTail t = bubbleTail(b, p, 100, 30);
    EXPECT_DOUBLE_EQ(t.baseX, c.baseX) << c.x;
    EXPECT_DOUBLE_EQ(t.baseY, c.baseY) << c.x;
    EXPECT_DOUBLE_EQ(t.tipX, c.tipX) << c.x;
    EXPECT_DOUBLE_EQ(t.tipY, c.tipY) << c.x;
  }
}

TEST(BubblePlacement, ClearOfTheSpeakersLabelAndOfTheHighlights) {
  const PondView view{0, 640, 480};
  const TextBox stack{10, 40, 200, 100};  // four highlights at the top left: down to y = 140
  struct Case {
    const char* what;
    Bubble b;
    BubbleRoom room;
    int left, top;
    bool below;
    std::optional<double> tipY;
  };
  // A label above the anchor takes the anchor's place: 170 - 9 - 30 = 131, with the tail tip at
  // 170 - 2 = 168. The highlights cover x 10 to 210 and y 40 to 140. A box that would overlap them
  // goes 4 pixels under, at 144, unless it would then hide its own anchor. For the anchor at y =
  // 160 it would span 144 to 174, so it goes 4 pixels to the right instead, at 214.
  const Case cases[] = {
      {"above its speaker's label, the tail to the label's top", at(320, 200), {TextBox{300, 170, 40, 20}, {}}, 270,
       131, false, 168},
      {"a label below the anchor changes nothing", at(320, 200), {TextBox{300, 205, 40, 20}, {}}, 270, 161, false,
       std::nullopt},
      {"clear of the highlights: as it was", at(320, 160), {std::nullopt, {stack}}, 270, 121, false, std::nullopt},
      {"under the highlights it would cover its speaker: beside them", at(100, 160), {std::nullopt, {stack}}, 214,
       121, false, std::nullopt},
      {"pushed below its speaker near the top: under the highlights", at(100, 20), {std::nullopt, {stack}}, 50, 144,
       true, std::nullopt},
      {"a caption under the highlights", at(100, 60, true), {std::nullopt, {stack}}, 50, 144, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const BubblePlacement p = placeBubble(c.b, 100, 100, 30, view, c.room);
    EXPECT_EQ(p.left, c.left) << c.what;
    EXPECT_EQ(p.top, c.top) << c.what;
    EXPECT_EQ(p.below, c.below) << c.what;
    EXPECT_EQ(p.tipY, c.tipY) << c.what;
    for (const TextBox& k : c.room.keepClear) EXPECT_FALSE(overlaps(TextBox{p.left, p.top, 100, 30}, k)) << c.what;
    // Only a label whose top is above the anchor has to be kept clear. One that starts below the
    // anchor does not take part in the placement, as the second case shows.
    if (c.room.label && c.room.label->y < c.b.y)
      EXPECT_FALSE(overlaps(TextBox{p.left, p.top, 100, 30}, *c.room.label)) << c.what;
  }
  // The tail of a bubble over a label ends at the label's top.
  const Bubble b = at(320, 200);
  // The tail needs the placement that was made with the label, because that is where the raised
  // tip is stored. The box now spans 131 to 161, so the base is at 160.
  const BubbleTail t = bubbleTail(b, placeBubble(b, 100, 100, 30, view, {TextBox{300, 170, 40, 20}, {}}), 100, 30);
  EXPECT_DOUBLE_EQ(t.baseY, 160);
  EXPECT_DOUBLE_EQ(t.tipY, 168);
}

TEST(BubbleEdge, DarkColoursAreBrightened) {
  // A colour whose strongest component is too dark is scaled until that component is 170, which
  // keeps its hue: 100, 50, 0 times 1.7 gives 170, 85, 0. Black has no hue to scale and becomes
  // grey. In the last case 119 x 170 / 120 = 168.6 becomes 168. Alpha ends at 255 in each case,
  // even where the colour itself is bright enough.
  const std::pair<Rgba, Rgba> cases[] = {
      {{0, 0, 0, 9}, {170, 170, 170, 255}},
      {{200, 10, 10, 9}, {200, 10, 10, 255}},
      {{100, 50, 0, 255}, {170, 85, 0, 255}},
      {{85, 0, 0, 255}, {170, 0, 0, 255}},
      {{120, 119, 1, 255}, {170, 168, 1, 255}},  // each component truncated
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(brightenEdge(in), want);
}

TEST(BubbleFollow, SpeakersTopOrBottomAndLingeringWhenGone) {
  auto s = swimletAt(200, 150);
  // The expected anchor is worked out from the cells themselves, as the extreme of centre plus or
  // minus size, so the test does not lean on the code that it checks.
  double top = 1e9, bottom = -1e9;
  for (const Cell& c : s->cells()) {
    top = std::min(top, c.y - c.size);
    bottom = std::max(bottom, c.y + c.size);
  }
  Bubble b;
  b.swimlet = s;
  b.follow();
  EXPECT_DOUBLE_EQ(b.x, s->cx);
  EXPECT_DOUBLE_EQ(b.y, top);
  b.caption = true;
  b.follow();
  EXPECT_DOUBLE_EQ(b.y, bottom);
  s->isAlive = false;
  s->x += 100;
  s->positionCells();
  b.follow();
  EXPECT_DOUBLE_EQ(b.y, bottom) << "a dead speaker's bubble stays where it was";

  // A predator's bubble is anchored 18 pixels above its centre, 60 - 18 = 42. Being eaten ends the
  // following just as death does for a swimlet: the jump to x = 500 must not carry the bubble
  // along.
  Bubble p;
  p.pred = std::make_shared<Predator>();
  p.pred->x = 50;
  p.pred->y = 60;
  p.follow();
  EXPECT_DOUBLE_EQ(p.x, 50);
  EXPECT_DOUBLE_EQ(p.y, 42);
  p.pred->eaten = true;
  p.pred->x = 500;
  p.follow();
  EXPECT_DOUBLE_EQ(p.x, 50);
}

// --- drawing offscreen ---

constexpr platform::Color kBg{0, 0, 64, 255};
// The blue range separates the dark fill from the background, whose blue of 64 lies above it. The
// lower bound also rules out pure black.
bool isBox(platform::Color c) { return c.r < 20 && c.g < 20 && c.b > 20 && c.b < 40; }
bool isWhitish(platform::Color c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// Creates one offscreen graphics object for the whole suite and shares it among the tests through
// a static member. Each test draws into an image of its own, so no pixels carry over from one test
// to the next.
class NarrationDraw : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto g = platform::Graphics::createOffscreen();
    ASSERT_TRUE(g) << g.error().message;
    graphics = std::move(*g);
  }
  // Destroys the graphics object when the suite ends. Left to the static pointer, that would
  // happen only during program exit.
  static void TearDownTestSuite() { graphics.reset(); }

  // Runs the given drawing on a fresh 640 x 480 image and returns its pixels. The image is cleared
  // to kBg first, so a pixel that differs from kBg was touched by the callback; the tests count on
  // that. The pixels must be read before the image is released.
  template <class Draw>
  fakes::PixelShot shoot(Draw&& draw) {
    auto img = graphics->newImage(640, 480);
    EXPECT_TRUE(img);
    platform::Canvas c(*graphics, *img);
    c.clear(kBg);
    draw(c);
    auto px = graphics->readPixels(*img);
    EXPECT_TRUE(px);
    img->release();
    return fakes::PixelShot{640, 480, *px};
  }
  static std::unique_ptr<platform::Graphics> graphics;
};
std::unique_ptr<platform::Graphics> NarrationDraw::graphics;

TEST_F(NarrationDraw, SpeechBubbleAboveItsSpeakerWithATail) {
  Stage st("hungry | deadpan | Could eat something.\n");
  auto s = st.add(swimletAt(320, 240, "deadpan"));
  st.chatter().noteSwimlet("hungry", s);
  ASSERT_TRUE(st.stepUntilSpoken(300));
  st.step(20);  // fully faded in
  // A reference, not a copy: drawing stores the finished image in the bubble inside the list, and
  // the check after the shot looks for it there. Nothing may step the chatter while the reference
  // is in use.
  const Bubble& b = st.chatter().bubbles().back();
  const PondView view{0, 640, 480};
  const fakes::PixelShot shot = shoot([&](platform::Canvas& c) { st.narration.drawChatter(c, view, 14); });
  ASSERT_TRUE(b.img);
  // The box: dark fill inside, above the anchor; the tail: box colour between box and anchor.
  const int column = static_cast<int>(std::lround(b.x));
  // Looks down the single column under the anchor and keeps the first and last box-coloured rows.
  // Text pixels may interrupt the run, so the rows are not required to be contiguous.
  int boxTop = -1, boxBottom = -1;
  for (int y = 0; y < 480; ++y) {
    if (isBox(shot.at(column, y))) {
      if (boxTop < 0) boxTop = y;
      boxBottom = y;
    }
  }
  ASSERT_GE(boxTop, 0);
  EXPECT_LT(boxBottom, static_cast<int>(b.y));
  // The box ends 10 pixels above the anchor; its tail goes on down toward the anchor.
  EXPECT_GE(boxBottom, static_cast<int>(b.y) - 7) << "the tail reaches down toward the anchor";
  EXPECT_GT(shot.count(isWhitish), 20) << "the text is drawn";
  EXPECT_EQ(shot.at(column, static_cast<int>(b.y) + 5), kBg) << "nothing below the anchor";
}

TEST_F(NarrationDraw, DocumentaryCaptionHangsBelowWithoutTailAndGreyBlueEdge) {
  Stage st("hungry | documentary | The swimlet is hungry.\n");
  auto s = st.add(swimletAt(320, 240, "documentary"));
  st.chatter().noteSwimlet("hungry", s);
  ASSERT_TRUE(st.stepUntilSpoken(300));
  st.step(20);
  const Bubble& b = st.chatter().bubbles().back();
  EXPECT_TRUE(b.caption);
  EXPECT_EQ(b.edge, kCaptionEdge);
  double bottom = -1e9;
  for (const Cell& c : s->cells()) bottom = std::max(bottom, c.y + c.size);
  EXPECT_DOUBLE_EQ(b.y, bottom);
  const fakes::PixelShot shot = shoot([&](platform::Canvas& c) { st.narration.drawChatter(c, {0, 640, 480}, 14); });
  // Counts box pixels on either side of the anchor line in the swimlet's column. A tail would show
  // up as box colour above the line, since a caption's anchor is the bottom of its speaker.
  int above = 0, below = 0;
  for (int y = 0; y < 480; ++y) {
    if (!isBox(shot.at(320, y))) continue;
    (y < b.y ? above : below)++;
  }
  EXPECT_EQ(above, 0) << "no tail, nothing above";
  EXPECT_GT(below, 5);
}

TEST_F(NarrationDraw, SwitchedOffDrawsNothingAndImagesAreRemadeAfterADrop) {
  Stage st("hungry | cute | nom nom!!\n");
  auto s = st.add(swimletAt(320, 240, "cute"));
  st.chatter().noteSwimlet("hungry", s);
  ASSERT_TRUE(st.stepUntilSpoken(300));
  st.step(20);
  shoot([&](platform::Canvas& c) { st.narration.drawChatter(c, {0, 640, 480}, 14); });
  ASSERT_TRUE(st.chatter().bubbles().back().img);
  const int width14 = st.chatter().bubbles().back().imgW;
  st.narration.dropBubbleImages();
  EXPECT_FALSE(st.chatter().bubbles().back().img);
  // The clock is noted before the redraw to show that making an image again does not advance time.
  // A bubble therefore keeps its age and fade when the text size changes.
  const int clock = st.chatter().clock();
  shoot([&](platform::Canvas& c) { st.narration.drawChatter(c, {0, 640, 480}, 24); });
  ASSERT_TRUE(st.chatter().bubbles().back().img);
  EXPECT_GT(st.chatter().bubbles().back().imgW, width14) << "made again at the new size";
  EXPECT_EQ(st.chatter().clock(), clock) << "timing unchanged";
  // The bubble is still in the list and has its image, so an empty picture here can only come from
  // the switch.
  st.narration.setChatterHidden(true);
  const auto shot = shoot([&](platform::Canvas& c) { st.narration.drawChatter(c, {0, 640, 480}, 14); });
  EXPECT_EQ(shot.count([](platform::Color c) { return c != kBg; }), 0);
}

// Whether pixel (px, py)'s square lies wholly inside the box of w x h at (x, y) with corners
// of radius r.
bool wellInside(int px, int py, double x, double y, double w, double h, double r) {
  const double x0 = px, y0 = py, x1 = px + 1.0, y1 = py + 1.0;
  if (x0 < x || y0 < y || x1 > x + w || y1 > y + h) return false;
  // Clamping the pixel's centre to the box shrunk by r yields the centre of the nearest corner
  // arc. With a box at 0, 0 and r = 5, pixel 2, 2 gets the arc centre 5, 5.
  const double cx = std::clamp((x0 + x1) / 2, x + r, x + w - r), cy = std::clamp((y0 + y1) / 2, y + r, y + h - r);
  for (const double qx : {x0, x1})
    for (const double qy : {y0, y1}) {
      // The arc limits only points that lie in a corner both across and down; elsewhere the
      // straight edges tested above are enough. With r = 5, pixel 0, 0 has a vertex 7.07 from the
      // arc centre and fails, while the farthest vertex of pixel 2, 2 is 4.24 away and passes.
      const bool cornerX = qx < x + r || qx > x + w - r, cornerY = qy < y + r || qy > y + h - r;
      if (cornerX && cornerY && std::hypot(qx - cx, qy - cy) > r) return false;
    }
  return true;
}

TEST(BubbleBoxes, EveryPixelInsideTheOutlineIsCoveredAtEveryTextSizeOnBothRenderers) {
  const platform::Color algae{40, 150, 60, 255};  // over algae a seam shows as a green line
  const char* texts[] = {"Could eat something.", "Lobri is the last swimlet in the pond.",
                         "THE EARTH ATTACKS FROM THE SOUTHEAST! THE POND TREMBLES! WE ARE MANY!"};
  fakes::onBothRenderers([&](platform::Graphics& g, const std::string& renderer) {
    for (const double size : kTextSizes) {
      for (const bool caption : {false, true}) {
        for (const char* text : texts) {
          Stage st;
          st.step(30);
          // Captions hang down from y = 100 and speech rises from y = 400, so tall wrapped boxes
          // have room at each text size. An age of 20 ticks in a life of 300 lies past the fade-in
          // and far from the fade-out.
          Bubble b = at(320, caption ? 100 : 400, caption, st.chatter().clock() - 20, 300);
          b.text = text;
          b.edge = kCaptionEdge;
          st.chatter().bubbles().push_back(b);
          auto img = g.newImage(640, 480);
          ASSERT_TRUE(img);
          platform::Canvas c(g, *img);
          c.clear(algae);
          const PondView view{0, 640, 480};
          st.narration.drawChatter(c, view, size);
          auto px = g.readPixels(*img);
          ASSERT_TRUE(px);
          img->release();
          const fakes::PixelShot shot{640, 480, *px};
          // Taken from the list because drawing fills in the image and its size there; the local b
          // never gets them. Placing it again with that size and the same clock gives the
          // rectangle where it was drawn.
          const Bubble& drawn = st.chatter().bubbles().back();
          ASSERT_TRUE(drawn.img);
          const BubblePlacement place = placeBubble(drawn, st.chatter().clock(), drawn.imgW, drawn.imgH, view);
          // The corner radius depends on the kind of box: a fixed 2 for captions, while for speech
          // it grows with the text, such as 5.6 at size 14.
          const double r = caption ? 2 : 0.4 * size;
          int bare = 0, firstX = -1, firstY = -1;
          // The box is shrunk by one pixel on each side to leave out the outline. A pixel that
          // still has exactly the algae colour was not covered at all, as even a translucent fill
          // would have changed it. Only the first such pixel is remembered, for the message.
          for (int y = place.top; y < place.top + drawn.imgH; ++y)
            for (int x = place.left; x < place.left + drawn.imgW; ++x)
              if (wellInside(x, y, place.left + 1, place.top + 1, drawn.imgW - 2, drawn.imgH - 2, r) &&
                  shot.at(x, y) == algae && bare++ == 0)
                firstX = x, firstY = y;
          EXPECT_EQ(bare, 0) << renderer << ", size " << size << (caption ? ", caption" : ", speech") << ", \""
                             << text << "\": " << drawn.imgW << " x " << drawn.imgH << " box; first bare pixel at row "
                             << firstY - place.top << ", column " << firstX - place.left;
          st.chatter().bubbles().clear();
        }
      }
    }
  });
}

TEST_F(NarrationDraw, BubblesLeaveTheHighlightsAndTheirSpeakersLabelsReadable) {
  Stage st("hungry | cute | nom nom nom!!\n");
  auto bob = st.add(swimletAt(120, 150, "cute", "Bob"));
  const base::TimePoint now{};
  for (int i = 0; i < 4; ++i) st.narration.addHighlight(1, "New population peak: " + std::to_string(25 * (i + 1)) + " swimlets", now);
  // The 10 and the text size 14 must match what drawChatter is given below. Otherwise the bubble
  // would avoid a different rectangle from the one that is checked.
  const Highlights::Area stack = st.narration.highlights().area(10, 14);
  ASSERT_GT(stack.h, 0);
  st.chatter().noteSwimlet("hungry", bob);
  ASSERT_TRUE(st.stepUntilSpoken(300));
  st.step(20);
  // The bubble alone, then the label alone: no pixel of either lies in the other's place, nor
  // a bubble's in the highlights' box.
  const fakes::PixelShot bubble = shoot([&](platform::Canvas& c) { st.narration.drawChatter(c, {0, 640, 480}, 14, 10); });
  const fakes::PixelShot label = shoot([&](platform::Canvas& c) { st.narration.drawSwimletNames(c, 14); });
  int underStack = 0, overLabel = 0, labelPixels = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool drawn = bubble.at(x, y) != kBg;
      if (drawn && x >= stack.x && x < stack.x + stack.w && y >= stack.y && y < stack.y + stack.h) ++underStack;
      if (label.at(x, y) != kBg) {
        ++labelPixels;
        if (drawn) ++overLabel;
      }
    }
  EXPECT_GT(labelPixels, 0);
  EXPECT_EQ(underStack, 0);
  EXPECT_EQ(overLabel, 0);
  EXPECT_GT(bubble.count([](platform::Color c) { return isBox(c); }), 100) << "the bubble is drawn";
}

TEST_F(NarrationDraw, ABubbleThatCannotBeMadeIsDroppedAndLoggedOnce) {
  fakes::LogCapture log;
  Stage st;
  // Two rounds, because the rules differ: each bubble that fails must leave the list, but only the
  // first failure is logged.
  for (int i = 0; i < 2; ++i) {
    Bubble b = at(320, 200, false, st.chatter().clock(), 300);
    // With no space to break at, the word cannot be wrapped, so the image would need its full
    // width.
    b.text = std::string(3000, 'W');  // one word far wider than any image
    st.chatter().bubbles().push_back(b);
    shoot([&](platform::Canvas& c) { st.narration.drawChatter(c, {0, 640, 480}, 24); });
    EXPECT_TRUE(st.chatter().bubbles().empty());
  }
  EXPECT_EQ(log.count("Chatter: a bubble could not be drawn"), 1);
}

TEST_F(NarrationDraw, BobsLabelSitsAboveHisTopmostCell) {
  Stage st;
  auto bob = st.add(swimletAt(300, 260, "cute", "Bob"));
  st.add(swimletAt(150, 300, "cute"));                  // unnamed: no label
  auto dead = st.add(swimletAt(500, 300, "cute", "Zed"));
  dead->isAlive = false;                                   // dead: no label
  const double size = 14;
  double top = 1e9, sumX = 0;
  for (const Cell& c : bob->cells()) {
    top = std::min(top, c.y);
    sumX += c.x;
  }
  // The label is centred on the mean x of the cells, cut to a whole pixel. Its height comes from
  // the topmost cell's centre, without subtracting the cell's size as a speech bubble's anchor
  // does.
  const int mx = static_cast<int>(sumX / bob->cellCount());
  const int ty = static_cast<int>(top);
  const int w = textWidth("Bob", size), h = lineHeight(size);
  const int lx = mx - w / 2;
  const auto shot = shoot([&](platform::Canvas& c) { st.narration.drawSwimletNames(c, size); });
  // Black at alpha 150 leaves 105 / 255 of what lies under it, so the background's blue of 64
  // becomes about 26.
  const auto dark = [](platform::Color c) { return c.r < 5 && c.g < 5 && c.b < 40 && c.b > 20; };  // black 150 over blue
  // The box: (lx - 3, ty - h - 13), w + 6 by h + 2; its bottom row is 11 pixels above the top cell.
  EXPECT_TRUE(dark(shot.at(lx - 3, ty - h - 13)));
  EXPECT_TRUE(dark(shot.at(lx + w + 2, ty - 12)));
  EXPECT_EQ(shot.at(lx - 4, ty - h - 13), kBg);
  EXPECT_EQ(shot.at(lx + 2, ty - 11), kBg) << "nothing below the box";
  EXPECT_EQ(shot.at(mx, ty - h - 14), kBg) << "nothing above the box";
  int white = 0;
  for (int y = ty - h - 12; y < ty - 11; ++y)
    for (int x = lx; x < lx + w; ++x) white += isWhitish(shot.at(x, y));
  EXPECT_GT(white, 10) << "the name in white";
  // The exact count proves several things at once: the unnamed and the dead swimlet drew nothing,
  // the text stays within its box, and the box has no holes.
  EXPECT_EQ(shot.count([](platform::Color c) { return c != kBg; }), (w + 6) * (h + 2)) << "one label only";

  st.narration.setNamesHidden(true);
  const auto hidden = shoot([&](platform::Canvas& c) { st.narration.drawSwimletNames(c, size); });
  EXPECT_EQ(hidden.count([](platform::Color c) { return c != kBg; }), 0);
}

TEST_F(NarrationDraw, LongNamesAreCutOnACharacterBoundary) {
  Stage st;
  std::string name;
  while (name.size() < 5000) name += "\xC3\xA9";  // 5,000 bytes of a 2-byte character
  auto s = st.add(swimletAt(300, 260, "cute", "x" + name));
  const auto shot = shoot([&](platform::Canvas& c) { st.narration.drawSwimletNames(c, 14); });
  // After the one-byte x the two-byte characters end at odd offsets, so 63 bytes hold the x and 31
  // whole characters. Half a character at the cut would change the measured width and with it the
  // pixel count.
  const int w = textWidth(std::string_view("x" + name).substr(0, 63), 14);
  EXPECT_EQ(shot.count([](platform::Color c) { return c != kBg; }), (w + 6) * (lineHeight(14) + 2));
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST_F(NarrationDraw, ManyLongLabelsStayRightWhileTheirAtlasGrows) {
  Stage st;
  int area = 0;
  const double size = 14;
  // Ten rows of four, 500 pixels apart across and 130 down, so the labels neither overlap nor
  // leave the 2000 x 1400 image. Without that the sum of their areas would not equal the number of
  // drawn pixels.
  for (int i = 0; i < 40; ++i) {
    // Names are padded to 60 bytes, short of the 63 at which the long name above is cut, so the
    // full name can be measured. The number and the shifted letters make each one different.
    std::string name = "Label" + std::to_string(i) + " ";
    while (name.size() < 60) name += static_cast<char>('a' + (i + name.size()) % 26);
    auto s = st.add(swimletAt(250 + 500 * (i % 4), 80 + 130 * (i / 4), "cute", name));
    area += (textWidth(name, size) + 6) * (lineHeight(size) + 2);
  }
  auto img = graphics->newImage(2000, 1400);
  ASSERT_TRUE(img);
  // The same labels are drawn four times, so the first frame has to make them and later frames can
  // reuse what is there. The pixel count must be right in both situations.
  for (int frame = 0; frame < 4; ++frame) {
    platform::Canvas c(*graphics, *img);
    c.clear(kBg);
    st.narration.drawSwimletNames(c, size);
    auto px = graphics->readPixels(*img);
    ASSERT_TRUE(px);
    const fakes::PixelShot shot{2000, 1400, *px};
    EXPECT_EQ(shot.count([](platform::Color c) { return c != kBg; }), area) << "frame " << frame;
  }
  img->release();
}

}  // namespace
}  // namespace game
