// The side panel's drawing: background, sections, help button, speed indicator and tab in
// interface units on the panels' layer; the hovered creature's tooltip on the screen.
#include <algorithm>
#include <fmt/format.h>
#include <fmt/printf.h>

#include "base/log.h"
#include "game/creatures/breeding.h"
#include "game/islands/islands.h"
#include "game/predators/roster.h"
#include "game/records/favorites.h"
#include "game/ui/panel_widgets.h"
#include "game/panels/side_panel.h"
#include "game/panels/side_panel_art.h"
#include "game/ui/text.h"
#include "game/world/pond.h"

namespace game {

using platform::Color;

namespace {

constexpr int kMinimapW = 180, kMinimapH = 120;
// Counted in draws, not in time. Only the algae and islands wait for it; the creature and predator
// dots are painted on every draw.
constexpr int kMinimapEvery = 15;
const Color kWhite{255, 255, 255, 255};

void text(platform::Canvas& c, const std::string& s, int x, int y) { drawText(c, s, x, y, kPanelText); }

// Slots below numRozirozu can be empty, so each pointer is tested before its fields are read.
int mature(const Pond& pond) {
  int n = 0;
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const auto& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (s && s->isAlive && s->canBreed && s->isMature()) ++n;
  }
  return n;
}

// Needs c.pond, which drawMinimap has checked. The background is painted into a plain byte buffer,
// uploaded as one image, and the islands are then drawn onto that image.
void rebuildMinimapLayer(SidePanel::Art& art, platform::Graphics& g, const PanelContext& c) {
  // An image is used only with the renderer that made it, so one from another renderer, or one no
  // longer valid, is dropped and made again below.
  if (art.minimapLayer && (art.minimapGraphics != &g || !art.minimapLayer->valid())) art.minimapLayer.reset();
  if (!art.minimapLayer) {
    auto img = g.newImage(kMinimapW, kMinimapH);
    if (!img) {
      base::logf("Side panel: minimap: %s", img.error().message);
      return;
    }
    art.minimapLayer = *img;
    art.minimapGraphics = &g;
  }
  const Pond& pond = *c.pond;
  art.minimapWorldW = pond.worldWidth, art.minimapWorldH = pond.worldHeight;
  auto& px = art.minimapPixels;
  px.assign(static_cast<std::size_t>(kMinimapW) * kMinimapH * 4, 0);
  // Four bytes a pixel, all zero after the assign, so setting blue and alpha alone gives an opaque
  // dark blue.
  for (std::size_t i = 0; i < px.size(); i += 4) px[i + 2] = 32, px[i + 3] = 255;
  // Both are divisors below; a world without size counts as 1 rather than dividing by zero.
  const int W = std::max(1, pond.worldWidth), H = std::max(1, pond.worldHeight);
  // The world is sampled every 8 units and each hit paints a 2 by 2 dot. In a world 1600 wide, wx
  // = 800 gives column 800 * 180 / 1600 = 90. Dots leave no gaps across while 8 units span at most
  // two pixels, that is from a width of 720 up.
  for (int wy = 0; wy < H; wy += 8) {
    const int my = wy * kMinimapH / H;
    for (int wx = 0; wx < W; wx += 8) {
      if (!pond.worldMap.hasAlgae(wx, wy)) continue;
      const int mx = wx * kMinimapW / W;
      // A dot at the last row would write past the end of the buffer, and one at column 179 would
      // wrap to the start of the next row; both are cut here.
      for (int dy = 0; dy < 2 && my + dy < kMinimapH; ++dy)
        for (int dx = 0; dx < 2 && mx + dx < kMinimapW; ++dx) {
          const std::size_t i = (static_cast<std::size_t>(my + dy) * kMinimapW + mx + dx) * 4;
          px[i] = 0, px[i + 1] = 100, px[i + 2] = 0;
        }
    }
  }
  // The upload replaces the whole image, so the islands can only be drawn after it.
  if (auto st = g.updateImage(*art.minimapLayer, px); !st) return;
  if (c.islands) {
    platform::Canvas layer(g, *art.minimapLayer);
    c.islands->drawMinimapIslands(layer, static_cast<double>(kMinimapW) / W, static_cast<double>(kMinimapH) / H);
  }
  ++art.minimapBuilds;
}

void drawMinimap(SidePanel::Art& art, platform::Canvas& cv, const PanelContext& c, int x, int y) {
  if (!c.pond) return;
  // The order matters: the tests after the first read the image or what was recorded with it, and
  // run only when there is one.
  const bool stale = !art.minimapLayer || art.minimapGraphics != &cv.graphics() || !art.minimapLayer->valid() ||
                     art.minimapWorldW != c.pond->worldWidth || art.minimapWorldH != c.pond->worldHeight;
  // A failed image leaves the layer empty, so it stays stale and the next draw tries again.
  // Otherwise ages 0, 15, 30 and so on rebuild it.
  if (stale || art.minimapAge % kMinimapEvery == 0) rebuildMinimapLayer(art, cv.graphics(), c);
  ++art.minimapAge;
  if (art.minimapLayer) cv.drawImage(*art.minimapLayer, platform::Affine().translate(x, y));
  const Pond& pond = *c.pond;
  const double sx = static_cast<double>(kMinimapW) / std::max(1, pond.worldWidth);
  const double sy = static_cast<double>(kMinimapH) / std::max(1, pond.worldHeight);
  // Dots are centred on their creature, so one at the world's left edge starts a pixel outside the
  // map; the clip keeps it off the panel.
  platform::Canvas inside = cv.clipped(platform::Rect{x, y, kMinimapW, kMinimapH});
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const auto& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (!s || !s->isAlive) continue;
    // With a world 1600 wide, cx = 400 scales to 45, and the 3 pixel square covers 44 to 46.
    inside.fillRect(static_cast<float>(x + static_cast<int>(s->cx * sx) - 1),
                    static_cast<float>(y + static_cast<int>(s->cy * sy) - 1), 3, 3, Color{255, 255, 100, 255});
  }
  // Painted after the swimlets so that a predator's larger red square stays visible in a crowd.
  if (c.predators)
    for (const auto& p : c.predators->predators())
      if (p && !p->eaten)
        inside.fillRect(static_cast<float>(x + static_cast<int>(p->x * sx) - 2),
                        static_cast<float>(y + static_cast<int>(p->y * sy) - 2), 4, 4, Color{255, 50, 50, 255});
  cv.strokeRect(static_cast<float>(x), static_cast<float>(y), kMinimapW, kMinimapH, 1, kWhite);
}

void drawGraph(platform::Canvas& cv, const std::deque<int>& h, int x, int y) {
  // One sample makes no line, and this return also keeps max_element below from running on an
  // empty history.
  if (h.size() < 2) {
    text(cv, "Gathering data...", x, y + 30);
    return;
  }
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  cv.fillRect(fx, fy, 180, 70, Color{10, 10, 20, 255});
  // The last line is moved up from 70 to 69 so that its one unit of thickness stays inside the
  // box.
  for (double gy : {0.0, 17.5, 35.0, 52.5, 70.0})
    cv.fillRect(fx, fy + static_cast<float>(std::min(gy, 69.0)), 180, 1, Color{40, 40, 60, 255});
  // The floor of 10 avoids a division by zero when all samples are 0 and keeps a tiny population
  // from filling the graph. With a top of 40, a sample of 10 lies 17.5 units above the bottom.
  const int top = std::max(10, *std::max_element(h.begin(), h.end()));
  platform::Path path;
  for (std::size_t i = 0; i < h.size(); ++i) {
    // Each sample takes 1.8 units: index 50 lies 90 units in and index 100 on the right edge, so a
    // history longer than 101 samples would run out of the box.
    const float px = fx + static_cast<float>(i) * 180.0f / 100.0f;
    const float py = fy + 70.0f - static_cast<float>(h[i]) * 70.0f / static_cast<float>(top);
    if (i == 0) path.moveTo(px, py);
    else path.lineTo(px, py);
  }
  cv.strokePath(path, 1, Color{100, 200, 255, 255});
  cv.strokeRect(fx, fy, 180, 70, 1, kWhite);
  text(cv, fmt::format("{}", top), x + 2, y + 2);
}

void drawSpeedBox(platform::Canvas& cv, int x, int y, int level, bool touch) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  cv.fillRect(fx, fy, 190, 75, Color{40, 40, 60, 255});
  for (int i = 0; i <= 10; ++i) {
    Color col{60, 60, 80, 255};
    // At level 7, boxes 0 to 4 are blue, 5 is green, 6 orange, 7 yellow and 8 to 10 stay grey.
    if (i == level) col = Color{255, 255, 100, 255};
    else if (i < level) col = i < 5 ? Color{0, 100, 255, 255} : (i == 5 ? Color{0, 200, 0, 255} : Color{255, 100, 0, 255});
    const float bx = fx + static_cast<float>(i * 17 + 5), by = fy + 25;
    cv.fillRect(bx, by, 15, 25, col);
    cv.strokeRect(bx, by, 15, 25, 1, kWhite);
  }
  text(cv, "Simulation Speed", x + 5, y + 5);
  text(cv, touch ? "Slower / Faster" : "Left/Right arrows", x + 5, y + 55);
}

}  // namespace

namespace {

// The units a section's contents take below its header when open.
int bodyHeight(std::string_view key, const PanelContext& c, const std::vector<std::string>& lines,
               const FavoritesList& favorites) {
  // These heights must agree with what draw paints, since they size the section's picture and
  // place the next header. Here it is the map's 120 units and a gap of 5.
  if (key == "minimap") return 125;
  // Six lines at the 15 unit pitch that draw uses; without a pond there are no lines, and so no
  // height.
  if (key == "population") return c.pond ? 90 : 0;
  if (key == "graph") return 80;
  if (key == "predator") return c.predators ? 15 * static_cast<int>(lines.size()) + 5 : 0;
  if (key == "simulation") return 45;
  if (key == "favorites" && c.favorites) {
    const int n = c.favorites->count();
    return n == 0 ? 30 : favorites.visibleHeight(n);
  }
  return 0;
}

}  // namespace

// Walks down the column, giving each section a text key made from what its picture shows. Anything
// new that a painter reads must enter its key too, or a kept picture could go on showing the old
// value.
void SidePanel::draw(platform::Canvas& cv, const UiView& /*view*/, TimePoint /*now*/) const {
  const PanelContext c = context();
  const int W = cv.width(), H = cv.height();
  const int px = left(W);
  const int mx = mouseX_, my = mouseY_;
  Art& art = *art_;
  // Fully slid out, nothing but the tab is left to draw.
  if (slide_ > 0) {
    cv.fillRect(static_cast<float>(px), 0, kSidePanelWidth, static_cast<float>(H), Color{20, 20, 40, 220});
    const int x = px + 10;
    int y = 10;
    for (std::size_t k = 0; k < sections_.size(); ++k) {
      Section& s = sections_[k];
      s.y = y;
      const bool hot = mx >= x && mx <= x + 190 && my >= y && my <= y + 20;
      const std::string_view key = s.key;
      // The section's picture starts 2 units left of the header (the favourites' selection
      // reaches there) at the header's top; its contents are drawn at (bx, by) within it.
      const int ox = x - 2, oy = y, bx = 2, by = 25;
      // The pointer is moved into the picture's own coordinates, because the painter below works
      // from the picture's corner and not the panel's.
      const int rmx = mx - ox, rmy = my - oy;
      std::vector<std::string> lines;
      std::string pictureKey = fmt::format("{}{}{}|", s.title, s.collapsed, hot);
      auto keyOut = std::back_inserter(pictureKey);
      // The figures are gathered for open sections alone; a collapsed one needs just its title and
      // hover state.
      if (!s.collapsed) {
        if (key == "population" && c.pond) {
          const Pond& p = *c.pond;
          lines = {fmt::format("Alive: {}", livingCount(p)),        fmt::format("Mature: {}", mature(p)),
                   fmt::format("Max: {}", c.maxCount),              fmt::format("Capacity: {}", p.carryingCapacity),
                   fmt::format("Descendants: {}", p.numDescendants), fmt::sprintf("Avg: %.1f", c.average)};
        } else if (key == "predator" && c.predators) {
          lines = predatorStatLines(*c.predators);
        } else if (key == "simulation") {
          lines = {"Time: " + formatDuration(c.elapsed), fmt::sprintf("FPS: %.0f", c.fps),
                   std::string("Paint mode: ") + (c.paintMode ? "On" : "Off")};
          // Only whether the pointer is over the button enters the key, not its position, which
          // would change the key with every move. The box has to match the corner and the width of
          // 72 given to drawTextButton below.
          const bool buttonHot = rmx >= bx + 104 && rmx < bx + 176 && rmy >= by + 30 && rmy < by + 44;
          fmt::format_to(keyOut, "{}{}{}|", c.touch, c.designerOpen, buttonHot);
        } else if (key == "graph") {
          // The -1 stands for a history too short to draw, and spares an empty one from being read
          // through max_element.
          fmt::format_to(keyOut, "{}|", history_.size() < 2 ? -1 : *std::max_element(history_.begin(), history_.end()));
          for (int v : history_) fmt::format_to(keyOut, "{},", v);
        } else if (key == "favorites" && c.favorites) {
          // Takes the same place, pointer and counter as favorites_.draw below; the two calls must
          // stay in step.
          pictureKey += favorites_.drawKey(*c.favorites, bx, by, rmx, rmy, c.updateCount, c.touch);
        }
        for (const std::string& l : lines) fmt::format_to(keyOut, "{}\n", l);
      }
      const int body = s.collapsed ? 0 : bodyHeight(key, c, lines, favorites_);
      // An open section's picture holds the header, a gap of 5 and the contents: 105 units for the
      // graph.
      const int pictureH = (s.collapsed || key == "minimap") ? 20 : by + body;
      art.sections[k].draw(cv, ox, oy, 194, pictureH, pictureKey, [&](platform::Canvas& pc) {
        pc.fillRect(bx, 0, 190, 20, hot ? Color{80, 80, 120, 255} : Color{60, 60, 100, 255});
        const int ty = centredTextTop(0, 20, kPanelText);
        text(pc, s.collapsed ? "[+]" : "[-]", bx + 5, ty);
        text(pc, s.title, bx + 30, ty);
        if (s.collapsed) return;
        if (key == "graph") {
          drawGraph(pc, history_, bx + 5, by);
        } else if (key == "simulation") {
          drawTextButton(pc, bx + 104, by + 30, 72, c.touch ? "Editor" : "Editor (E)", c.designerOpen, rmx, rmy);
        } else if (key == "favorites" && c.favorites) {
          favorites_.draw(pc, *c.favorites, bx, by, rmx, rmy, c.updateCount, c.touch);
        }
        // Empty for the graph and the favourites, which paint themselves. The simulation's third
        // line lands at 55, level with the designer button beside it.
        for (std::size_t i = 0; i < lines.size(); ++i) text(pc, lines[i], bx, by + 15 * static_cast<int>(i));
      });
      if (!s.collapsed && key == "minimap") drawMinimap(art, cv, c, x + 5, y + 25);
      // A collapsed section still takes 25 units, so the next header starts 30 below this one;
      // below an open graph it starts 110 lower.
      const int cy = y + 25 + body;
      s.height = cy - y;
      y = cy + 5;
    }
    // The foot is placed from the bottom edge, whatever the sections take: help from H - 116 to H
    // - 96, speed from H - 90 to H - 15.
    const int hy = H - 116;
    const bool hot = mx >= x && mx <= x + 190 && my >= hy && my <= hy + 20;
    art.help.draw(cv, x, hy, 190, 20, fmt::format("{}{}", hot, c.touch), [&](platform::Canvas& pc) {
      pc.fillRect(0, 0, 190, 20, hot ? Color{80, 80, 120, 255} : Color{60, 60, 100, 255});
      const std::string help = c.touch ? "Help: how to play" : "Help: how to play (I)";
      text(pc, help, (190 - textWidth(help, kPanelText)) / 2, centredTextTop(0, 20, kPanelText));
    });
    art.speed.draw(cv, x, H - 90, 190, 75, fmt::format("{}{}", c.speedLevel, c.touch),
                   [&](platform::Canvas& pc) { drawSpeedBox(pc, 0, 0, c.speedLevel, c.touch); });
  }
  // The tab, also while hidden.
  const bool hot = overTab(mx, my, W);
  // Hidden, the tab grows to hold a second row with the speed or "Paused", as the speed indicator
  // has slid away with the panel.
  const int tw = panelHidden ? 60 : 24, th = panelHidden ? 34 : 20;
  const std::string tabKey = fmt::format("{}{}{}{}", hot, panelHidden, c.paused, c.speedLevel);
  art.tab.draw(cv, px - tw, 6, tw, th, tabKey, [&](platform::Canvas& pc) {
    pc.fillRect(0, 0, static_cast<float>(tw), static_cast<float>(th), hot ? Color{60, 60, 100, 230} : Color{20, 20, 40, 220});
    if (panelHidden) {
      text(pc, "<<", 24, centredTextTop(0, 17, kPanelText));
      const std::string s = c.paused ? "Paused" : fmt::format("Speed {}", c.speedLevel);
      text(pc, s, (60 - textWidth(s, kPanelText)) / 2, centredTextTop(17, 17, kPanelText));
    } else {
      text(pc, ">>", 6, centredTextTop(0, th, kPanelText));
    }
  });
}

// The minimap's layer has no key to invalidate, so it is renewed through its age instead.
void SidePanel::dropPictures() {
  for (CachedPicture& p : art_->sections) p.invalidate();
  art_->help.invalidate();
  art_->speed.invalidate();
  art_->tab.invalidate();
  art_->tooltip.invalidate();
  refreshMinimap();
}

// Age 0 is a multiple of kMinimapEvery, so the next minimap draw rebuilds the layer.
void SidePanel::refreshMinimap() { art_->minimapAge = 0; }

// Runs over the lines twice, first to measure the box and then to paint it; both passes must give
// a line the same height. The starting 12 is the margin of 6 above and below.
void SidePanel::drawTooltip(platform::Canvas& screen, double size) const {
  if (!hovered_) return;
  const std::vector<std::string> lines = tooltipLines(*hovered_);
  const int lh = lineHeight(size);
  int w = 0, h = 12;
  // The text size is part of the key, since the same lines at another size need another picture.
  std::string key = fmt::format("{}|", size);
  for (const std::string& l : lines) {
    w = std::max(w, textWidth(l, size));
    h += l.empty() ? lh / 3 : lh;
    key += l;
    key += '\n';
  }
  w += 20;
  int x = worldMouseX_ + 15, y = worldMouseY_ + 15;
  // Each axis flips by itself. With the pointer at 780, a box 200 wide and a screen of 800, the
  // right side would end at 995, so the box starts at 565.
  if (x + w > screen.width()) x = worldMouseX_ - 15 - w;
  if (y + h > screen.height()) y = worldMouseY_ - 15 - h;
  art_->tooltip.draw(screen, x, y, w, h, key, [&](platform::Canvas& pc) {
    pc.fillRect(0, 0, static_cast<float>(w), static_cast<float>(h), Color{40, 40, 60, 240});
    pc.strokeRect(1, 1, static_cast<float>(w - 2), static_cast<float>(h - 2), 2, kWhite);
    int ty = 6;
    for (const std::string& l : lines) {
      if (!l.empty()) drawText(pc, l, 10, ty, size);
      ty += l.empty() ? lh / 3 : lh;
    }
  });
}

}  // namespace game
