// Creatures drawn from the painter's sheets of coloured stamps: whatever a painter has kept
// from earlier frames, a change that shows is drawn exactly as a painter that never drew
// before draws it, and the sheets survive the loss of their renderer and frames that need more
// stamps than they hold.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/render/swimlet_draw.h"
#include "platform/graphics.h"

namespace game {
namespace {

using platform::Color;

Cell cell(int type, double size, Rgba color) {
  Cell c;
  c.cellType = type;
  c.size = size;
  c.maxSize = size;
  c.cellColor = color;
  c.eyeColor = {0, 0, 255, 255};
  return c;
}

// A breeder (shadow and body), an eye and a young brain in a row.
Swimlet creature() {
  Swimlet s;
  s.x = 40;
  s.y = 40;
  s.putCell(0, cell(kBreeder, 14, {200, 40, 40, 255}));
  s.putCell(1, cell(kEye, 14, {200, 40, 40, 255}));
  Cell brain = cell(kBrain, 14, {30, 160, 90, 255});
  brain.maxSize = 20;  // no white core: the body shows inside the ring
  s.putCell(2, brain);
  s.positionCells();
  return s;
}

struct Screen {
  std::unique_ptr<platform::Graphics> g;
  platform::Image target;
  Screen() {
    auto made = platform::Graphics::createOffscreen();
    if (made) g = std::move(*made);
    if (g) target = *g->newImage(160, 100);
  }
  // Clears to the pond's colour, draws the creatures in one batch and reads the picture back.
  std::vector<std::uint8_t> draw(SwimletPainter& p, std::vector<Swimlet*> all) {
    platform::Canvas c(*g, target);
    c.clear(Color{0, 0, 64, 255});
    for (Swimlet* s : all) p.gatherSwimlet(*s);
    p.flushCells(c);
    return *g->readPixels(target);
  }
  Color at(const std::vector<std::uint8_t>& px, double x, double y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * target.width() + static_cast<std::size_t>(x)) * 4;
    return Color{px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
};

TEST(StampSheet, AChangeThatShowsIsDrawnAsByAFreshPainter) {
  struct Case {
    const char* what;
    std::function<void(Swimlet&)> change;
    // Where the change shows, and the colour there afterwards (alpha 0: not checked).
    int cell;
    Color there;
  };
  const Case cases[] = {
      {"growth", [](Swimlet& s) { s.cellAt(0)->size = 20; s.positionCells(); }, 0, Color{200, 40, 40, 255}},
      {"body colour", [](Swimlet& s) { s.cellAt(0)->cellColor = {10, 220, 230, 255}; }, 0, Color{10, 220, 230, 255}},
      {"eye colour", [](Swimlet& s) { s.cellAt(1)->eyeColor = {250, 200, 0, 255}; }, 1, Color{250, 200, 0, 255}},
      {"brain colour", [](Swimlet& s) { s.cellAt(2)->cellColor = {90, 90, 250, 255}; }, 2, Color{90, 90, 250, 255}},
      {"a cell eaten", [](Swimlet& s) { s.removeCell(2); }, -1, Color{}},
      {"death", [](Swimlet& s) { s.isAlive = false; }, -1, Color{}},
  };
  for (const Case& c : cases) {
    Screen screen;
    SwimletPainter warm;
    Swimlet before = creature();
    screen.draw(warm, {&before});  // the warm painter has the old stamps
    const Cell eaten = *before.cellAt(0);
    Swimlet a = creature(), b = creature();
    c.change(a);
    c.change(b);
    const auto seenWarm = screen.draw(warm, {&a});
    SwimletPainter fresh;
    const auto seenFresh = screen.draw(fresh, {&b});
    EXPECT_EQ(seenWarm, seenFresh) << c.what;
    if (c.cell >= 0) {
      const Cell& where = *a.cellAt(c.cell);
      EXPECT_EQ(screen.at(seenWarm, std::trunc(where.x), std::trunc(where.y)), c.there) << c.what;
    } else if (std::string(c.what) == "death") {
      EXPECT_EQ(screen.at(seenWarm, std::trunc(eaten.x), std::trunc(eaten.y)), (Color{0, 0, 64, 255})) << c.what;
    }
  }
}

TEST(StampSheet, SurvivesItsRendererAndFramesLargerThanItHolds) {
  SwimletPainter painter;
  {
    Screen first;
    Swimlet s = creature();
    first.draw(painter, {&s});
  }  // the renderer and every texture made on it are gone
  Screen screen;
  Swimlet s = creature();
  const auto px = screen.draw(painter, {&s});
  EXPECT_EQ(screen.at(px, std::trunc(s.cellAt(0)->x), std::trunc(s.cellAt(0)->y)), (Color{200, 40, 40, 255}));

  // Largest discs in more colours than one sheet holds: in one frame (drawn from the white
  // atlas with vertex colours), then in frames that each fit but together do not (the sheet
  // is emptied and refilled).
  for (int perFrame : {900, 300, 300, 300}) {
    platform::Canvas c(*screen.g, screen.target);
    c.clear(Color{0, 0, 64, 255});
    static int serial = 0;
    Color last;
    for (int i = 0; i < perFrame; ++i, ++serial) {
      last = Color{static_cast<std::uint8_t>(serial % 251), static_cast<std::uint8_t>(serial / 251 % 251), 77, 255};
      painter.stampCircle(last, false, 80, 50, 50);
    }
    painter.flushCells(c);
    const auto shot = *screen.g->readPixels(screen.target);
    EXPECT_EQ(screen.at(shot, 80, 50), last) << perFrame;
  }
}

}  // namespace
}  // namespace game
