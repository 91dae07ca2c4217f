// The picture of the story, drawn offscreen: band heights, colours, names, the pointer's pick,
// and the page kept between frames.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "game/story/story.h"
#include "game/story/story_draw.h"
#include "game/ui/text.h"
#include "platform/graphics.h"

namespace {

using namespace game;
using platform::Color;

// Draws a fixed story of three families into an offscreen image and checks the pixels against the
// geometry that drawStoryPicture returns. Offscreen owns the graphics and the image: a test draws
// through a canvas, then calls read to copy the pixels, and only after that can at give a colour.
// The geometry links picture and data, with the plot box, the pixels per living creature, the
// sample behind a plot column and the label boxes. The last test drives StoryPage instead and
// counts how often it builds its picture.
struct Offscreen {
  std::unique_ptr<platform::Graphics> g;
  platform::Image img;
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  Offscreen(int width, int height) : w(width), h(height) {
    auto made = platform::Graphics::createOffscreen();
    EXPECT_TRUE(made);
    g = std::move(*made);
    img = *g->newImage(w, h);
  }
  platform::Canvas canvas() { return platform::Canvas(*g, img); }
  void read() { px = *g->readPixels(img); }
  Color at(int x, int y) const {
    const auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
    return Color{p[0], p[1], p[2], p[3]};
  }
};

// Three families of known counts over ten samples; the second is the widest and highest.
Story threeFamilies() {
  Story s;
  const Rgba colors[] = {{220, 40, 40, 255}, {40, 200, 60, 255}, {50, 80, 230, 255}};
  // Rows are samples and columns are families. The totals run from 30 in the first row to 38 at
  // most, and the second family reaches its peak of 30 in the fourth and fifth rows.
  const int counts[][3] = {{4, 20, 6}, {4, 24, 6}, {5, 28, 3}, {5, 30, 0}, {6, 30, 2},
                           {6, 28, 4}, {5, 26, 6}, {4, 26, 8}, {4, 24, 9}, {3, 22, 10}};
  for (int i = 0; i < 10; ++i) {
    PondCensus c;
    for (int f = 0; f < 3; ++f) {
      FamilyCensus fam;
      // Lineages run from 1 to 3 while family indexes run from 0 to 2, so index 1 in the tests is
      // Great Jade Strider.
      fam.lineage = f + 1;
      fam.living = counts[i][f];
      fam.name = std::array{"Tiny Crimson Peeper", "Great Jade Strider", "Cobalt Dreamer"}[f];
      fam.founder = "Zib";
      fam.color = colors[f];
      c.families.push_back(fam);
    }
    s.addSample(5.0 * i, c);
  }
  return s;
}

TEST(StoryDrawTest, BandsStandInFoundingOrderInTheirColoursAsHighAsTheirCounts) {
  const Story s = threeFamilies();
  Offscreen o(900, 500);
  auto c = o.canvas();
  c.clear({0, 0, 0, 255});
  const StoryGeometry geo = drawStoryPicture(c, s, o.w, o.h, textSizePixels(1));
  o.read();
  ASSERT_GT(geo.perLiving, 0);
  const Color colors[] = {{220, 40, 40, 255}, {40, 200, 60, 255}, {50, 80, 230, 255}};
  int checked = 0;
  for (int col = 0; col < geo.plot.w; col += 37) {
    const int sample = geo.columnSample[static_cast<std::size_t>(col)];
    // The value serves as an index into the samples below, so a negative one has to stop the test.
    ASSERT_GE(sample, 0);
    const int x = geo.plot.x + col;
    bool underName = false;
    // Letters cover the band's colour, so columns within 8 pixels of a name are left out.
    for (const auto& l : geo.labels) underName = underName || (x >= l.box.x - 8 && x < l.box.x + l.box.w + 8);
    if (underName) continue;
    // Walk up from the bottom: each family's run of its own colour, in founding order.
    int y = geo.plot.y + geo.plot.h - 1;
    for (int f = 0; f < 3; ++f) {
      const double want = s.livingIn(static_cast<std::size_t>(sample), static_cast<std::size_t>(f)) * geo.perLiving;
      int run = 0;
      // y carries over from one family to the next, so the bands must meet without a blended row
      // between them. One such row would stop the walk and leave the bands above it with a run of
      // 0.
      while (y >= geo.plot.y && o.at(x, y) == colors[f]) {
        ++run;
        --y;
      }
      // Edges fall on whole pixels: 4 living at 10.4 pixels each want 41.6, and a run of 41 or 42
      // passes.
      EXPECT_NEAR(run, want, 1.0) << "family " << f << " column " << col;
      ++checked;
    }
  }
  // Keeps the test from passing with nearly all columns skipped: more than 15 bands means at least
  // six columns.
  EXPECT_GT(checked, 15);
  // The name of the widest band is written inside it, and only the band's colour and the
  // name's surround it.
  bool named = false;
  for (const auto& l : geo.labels) {
    if (l.family != 1) continue;
    named = true;
    for (int x = l.box.x; x < l.box.x + l.box.w; x += 4) {
      const int sample = geo.columnSample[static_cast<std::size_t>(x - geo.plot.x)];
      const double below = s.livingIn(static_cast<std::size_t>(sample), 0) * geo.perLiving;
      const double above = below + s.livingIn(static_cast<std::size_t>(sample), 1) * geo.perLiving;
      const int base = geo.plot.y + geo.plot.h;
      // `above` and `below` are heights from the bottom of the plot, while y grows downwards, so
      // the band's top edge is base - above. The box must fit at each column tested, with one
      // pixel for rounding.
      EXPECT_GE(l.box.y, base - above - 1) << x;
      EXPECT_LE(l.box.y + l.box.h, base - below + 1) << x;
    }
    EXPECT_EQ(o.at(l.box.x - 2, l.box.y + l.box.h / 2), colors[1]);
  }
  EXPECT_TRUE(named);
}

TEST(StoryDrawTest, ThePointerPicksTheFamilyUnderIt) {
  const Story s = threeFamilies();
  Offscreen o(900, 500);
  auto c = o.canvas();
  const StoryGeometry geo = drawStoryPicture(c, s, o.w, o.h, textSizePixels(1));
  const int x = geo.plot.x + geo.plot.w / 2;
  const int sample = geo.columnSample[static_cast<std::size_t>(geo.plot.w / 2)];
  const int base = geo.plot.y + geo.plot.h;
  const double first = s.livingIn(static_cast<std::size_t>(sample), 0) * geo.perLiving;
  // Five pixels above the first band lies within the second, which has at least 20 living in each
  // sample.
  auto pick = pickStory(s, geo, x, base - static_cast<int>(first) - 5);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->family, 1);
  EXPECT_EQ(pick->sample, sample);
  const auto lines = storyPickLines(s, *pick);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Great Jade Strider");
  EXPECT_EQ(lines[1], "Founded by Zib");
  EXPECT_EQ(lines[2], fmt::format("{} alive at {}", s.livingIn(static_cast<std::size_t>(sample), 1),
                                  storyTimeText(s.samples()[static_cast<std::size_t>(sample)].time)));
  EXPECT_EQ(lines[3], "Peak: 30");
  EXPECT_FALSE(pickStory(s, geo, geo.plot.x + 2, geo.plot.y + 1));  // above the first sample's stack (30 of 38)
  // The height is inside the first band, but x is one pixel left of the plot.
  EXPECT_FALSE(pickStory(s, geo, geo.plot.x - 1, base - 2));
}

TEST(StoryDrawTest, ReadableFromTheSmallestWindowAndTextToTheLargest) {
  // Every text size in a small and a large box: the title stays inside, bands are drawn.
  const Story s = threeFamilies();
  for (int size = 0; size < 6; ++size) {
    // 300 x 200 with the largest text leaves the least room for the plot.
    for (auto [w, h] : {std::pair{300, 200}, std::pair{560, 400}, std::pair{1800, 1000}}) {
      Offscreen o(w, h);
      auto c = o.canvas();
      c.clear({0, 0, 0, 255});
      const StoryGeometry geo = drawStoryPicture(c, s, w, h, textSizePixels(size));
      EXPECT_GT(geo.plot.h, 0) << size << " " << w;
      EXPECT_LE(geo.plot.x + geo.plot.w, w) << size << " " << w;
      EXPECT_LE(geo.plot.y + geo.plot.h, h) << size << " " << w;
      for (const auto& l : geo.labels) EXPECT_LE(l.box.x + l.box.w, geo.plot.x + geo.plot.w) << size;
    }
  }
}

TEST(StoryDrawTest, ThePageIsRebuiltOnlyForANewSampleOrSize) {
  Story s = threeFamilies();
  Offscreen o(800, 600);
  auto c = o.canvas();
  StoryPage page;
  StoryPageView view;
  view.box = {40, 40, 700, 500};
  view.textSize = 14;
  page.draw(c, s, view);
  page.draw(c, s, view);
  view.pointerValid = true;
  view.pointerX = 300, view.pointerY = 400;
  page.draw(c, s, view);
  // Three draws and one build: moving the pointer must not build the picture again.
  EXPECT_EQ(page.builds(), 1);
  PondCensus more;
  more.families.push_back(FamilyCensus{1, 3, "Tiny Crimson Peeper", "Zib", {220, 40, 40, 255}});
  // Nobody tells the page about the new sample; it has to notice the change in the story at the
  // next draw.
  s.addSample(60, more);
  page.draw(c, s, view);
  EXPECT_EQ(page.builds(), 2);
  view.box.w = 600;
  page.draw(c, s, view);
  EXPECT_EQ(page.builds(), 3);
  view.textSize = 21;
  page.draw(c, s, view);
  EXPECT_EQ(page.builds(), 4);
}

}  // namespace
