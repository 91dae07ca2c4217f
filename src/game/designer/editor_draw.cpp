// Drawing the designer panel on the screen at the user-interface scale: the background, the
// widgets in order, the grid view (a picture made again only when the design, the selection or
// the scale changed) and the live preview (one canvas kept and reused).
#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/log.h"
#include "game/designer/designer.h"
#include "game/ui/text.h"

namespace game {

namespace {

using platform::Color;

constexpr Color kPanelBg{20, 20, 40, 235};
constexpr Color kPanelBorder{90, 90, 140, 255};
constexpr Color kButtonDisabled{35, 35, 50, 255};
constexpr Color kButtonActive{70, 110, 170, 255};
constexpr Color kButtonHover{75, 75, 120, 255};
constexpr Color kButtonNormal{50, 50, 85, 255};
constexpr Color kWarningMarker{230, 160, 40, 255};
constexpr Color kGridBg{10, 10, 25, 255};
constexpr Color kRingedOutline{120, 200, 120, 255};
constexpr Color kEmptyOutline{90, 90, 130, 255};
constexpr Color kSelectedOutline{255, 230, 80, 255};
constexpr Color kPreviewBg{0, 0, 64, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kDimText{150, 150, 160, 255};
constexpr double kPanelText = 12;

Color toColor(Rgba c) { return Color{c.r, c.g, c.b, c.a}; }

bool isRinged(int slot) { return std::find(kRingedSlots.begin(), kRingedSlots.end(), slot) != kRingedSlots.end(); }

// Shapes keep fractions of a pixel, while text positions, clip bands and image sizes need whole
// ones. At scale 1.5, 5 units are 7.5 here and 8 from ipx.
float px(double units, double s) { return static_cast<float>(units * s); }
int ipx(double units, double s) { return static_cast<int>(std::lround(units * s)); }

}  // namespace

void Designer::draw(platform::Canvas& screen, const UiView& /*view*/, TimePoint /*now*/) const {
  // The grid and preview dereference the design, so nothing may be drawn without one, whatever the
  // slide says.
  if (!editor_ || editor_->slide <= 0 || !editor_->isOpen()) return;
  drawPanel(screen, scale(), pointerX_, pointerY_);
}

void Designer::drawPanel(platform::Canvas& screen, double s, int pointerX, int pointerY) const {
  const PanelEdges p = panelEdges(editor_->slide, hooks_.uiHeight ? hooks_.uiHeight() : 480);
  screen.fillRect(px(p.left, s), 0, px(kDesignerPanelWidth, s), px(p.height, s), kPanelBg);
  screen.fillRect(px(p.right - 1, s), 0, px(1, s), px(p.height, s), kPanelBorder);
  // Widgets are laid out in units, so the pointer is brought from pixels to units before it is
  // compared with them.
  const double ux = pointerX / s, uy = pointerY / s;
  for (const EdWidget& w : widgets_) {
    if (!w.clipped()) {
      drawWidget(screen, w, s, ux, uy);
      continue;
    }
    // The scrolled middle: drawn inside its band only, hovered only there.
    const int top = ipx(w.clipTop, s);
    // Both edges are rounded separately and then subtracted, so the band ends on the same pixel
    // that its lower edge rounds to.
    platform::Canvas band = screen.clipped(platform::Rect{0, top, screen.width(), ipx(w.clipBottom, s) - top});
    const bool inBand = uy >= w.clipTop && uy < w.clipBottom;
    // Outside the band the widget gets -1 in place of the pointer, so a button partly scrolled out
    // of sight does not light up under the tabs or the bottom row.
    drawWidget(band, w, s, inBand ? ux : -1, inBand ? uy : -1);
  }
}

void Designer::drawWidget(platform::Canvas& screen, const EdWidget& w, double s, double ux, double uy) const {
  const double text = kPanelText * s;
  switch (w.look) {
    case WidgetLook::Label:
      drawText(screen, w.label, ipx(w.x, s), ipx(w.y, s), text);
      break;
    case WidgetLook::ValueRow:
      drawText(screen, w.label, ipx(w.x, s), ipx(w.y, s), text);
      if (!w.value.empty()) drawText(screen, w.value, ipx(w.x + 110, s), ipx(w.y, s), text);
      break;
    case WidgetLook::Swatch:
      screen.fillRect(px(w.x, s), px(w.y, s), px(w.w, s), px(w.h, s), toColor(w.swatch));
      break;
    case WidgetLook::Warnings: {
      // The value holds one warning per line. The 14 units per line must agree with kWarningLine
      // in the layout, which sizes the widget; the third line, i = 2, has its text 28 units down
      // and its marker 31.
      std::istringstream lines(w.value);
      std::string line;
      for (int i = 0; std::getline(lines, line); ++i) {
        screen.fillRect(px(w.x, s), px(w.y + 14 * i + 3, s), px(4, s), px(8, s), kWarningMarker);
        drawText(screen, line, ipx(w.x + 8, s), ipx(w.y + 14 * i, s), text);
      }
      break;
    }
    case WidgetLook::Grid:
      drawGrid(screen, w, s);
      break;
    case WidgetLook::Preview:
      drawPreview(screen, w, s);
      break;
    case WidgetLook::Button: {
      const bool hover = ux >= w.x && ux < w.x + w.w && uy >= w.y && uy < w.y + w.h;
      // Disabled wins over active, and active over hover.
      const Color bg = !w.enabled ? kButtonDisabled : w.active ? kButtonActive : hover ? kButtonHover : kButtonNormal;
      screen.fillRect(px(w.x, s), px(w.y, s), px(w.w, s), px(w.h, s), bg);
      const std::string caption = fitText(w.label, ipx(w.w - 4, s), text);
      // True when the label starts with this prefix, which the layout writes. The name is drawn
      // from the left and other captions are centred; changing the prefix there without changing
      // it here would centre the name.
      const bool named = w.label.rfind("Name: ", 0) == 0;
      const int tx = named ? ipx(w.x + 4, s) : ipx(w.x + w.w / 2.0, s) - textWidth(caption, text) / 2;
      drawTextColor(screen, caption, tx, ipx(w.y + 1, s), w.enabled ? kWhite : kDimText, text);
      break;
    }
  }
}

void Designer::drawGrid(platform::Canvas& screen, const EdWidget& w, double s) const {
  // Two spare units on each side leave room for outlines that reach past the outermost circles.
  // Positions inside the picture therefore add 2, and the picture is drawn 2 units up and to the
  // left.
  const int iw = ipx(kGridViewW + 4, s), ih = ipx(kGridViewH + 4, s);
  if (!gridImage_.valid() || gridRevision_ != editor_->revision() || gridScale_ != s) {
    // A new revision at the same scale draws into the existing image; a new one is made only when
    // the pixel size differs.
    if (!gridImage_.valid() || gridImage_.width() != iw || gridImage_.height() != ih) {
      gridImage_.release();
      auto img = screen.graphics().newImage(iw, ih);
      if (!img) {
        base::logf("Editor: can't make the grid picture: %s\n", img.error().message);
        return;
      }
      gridImage_ = std::move(*img);
    }
    platform::Canvas c(screen.graphics(), gridImage_);
    c.clear(kGridBg);
    const Swimlet& d = *editor_->design();
    const double text = kPanelText * s;
    for (const EdSlot& e : designSlots(d)) {
      const float cx = px(e.x + 2, s), cy = px(e.y + 2, s);
      if (e.ghost) {
        c.strokeCircle(cx, cy, px(5.5, s), px(1, s), isRinged(e.index) ? kRingedOutline : kEmptyOutline);
        drawText(c, "+", ipx(e.x + 2 - 2, s), ipx(e.y + 2 - 8, s), text);
        continue;
      }
      const Cell* cell = d.cellAt(e.index);
      if (!cell) continue;
      c.fillCircle(cx, cy, px(5.5, s), toColor(cell->cellColor));
      if (isRinged(e.index)) c.strokeCircle(cx, cy, px(7, s), px(1, s), kRingedOutline);
      // Drawn after the ringed outline, which it overlaps, so the selection stays visible on
      // ringed slots.
      if (e.index == editor_->selected) c.strokeCircle(cx, cy, px(6.5, s), px(1.5, s), kSelectedOutline);
      // The clamp keeps an out-of-range type from reading outside the table.
      const std::string_view code = kCellTypeAbbrev[static_cast<std::size_t>(std::clamp(cell->cellType, 0, kNumCellTypes - 1))];
      // Centres the code by counting 3 units per character: two letters start 6 units left of the
      // circle's centre.
      drawText(c, code, ipx(e.x + 2 - 3.0 * static_cast<double>(code.size()), s), ipx(e.y + 2 - 8, s), text);
    }
    // Recorded after the drawing is done, so a failed image does not count as up to date.
    gridRevision_ = editor_->revision();
    gridScale_ = s;
    ++gridDraws_;
  }
  screen.drawImage(gridImage_, platform::Affine{}.translate(px(w.x - 2, s), px(w.y - 2, s)));
}

void Designer::drawPreview(platform::Canvas& screen, const EdWidget& w, double s) const {
  screen.fillRect(px(w.x, s), px(w.y, s), px(w.w, s), px(w.h, s), kPreviewBg);
  Swimlet& d = *editor_->designPtr();
  const double text = kPanelText * s;
  if (d.cellCount() == 0 || !painter_) {
    drawText(screen, "Blank slate", ipx(w.x + w.w / 2.0 - 33, s), ipx(w.y + w.h / 2.0 - 8, s), text);
    return;
  }
  // Moves the design itself, not a copy. That does not affect placing, which sets the position of
  // its own copy. At the origin the cells are measured first, then moved into the canvas.
  d.x = d.y = 0;
  d.positionCells();
  double x0 = 1e18, x1 = -1e18, y0 = 1e18, y1 = -1e18;
  for (const Cell& c : d.cells()) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  // The extents cover cell centres, so u adds a margin on each side for what is drawn around them.
  // Centres spanning 48 with u = 20 need a width of 88.
  const double u = 4 + 4 * d.rozirozuSize();
  const int vw = static_cast<int>(x1 - x0 + 2 * u), vh = static_cast<int>(y1 - y0 + 2 * u);
  if (vw <= 0 || vh <= 0) return;
  // The canvas is kept while it is large enough, and made at least 256 each way so that small
  // designs can grow without a new one.
  if (!previewImage_.valid() || previewImage_.width() < vw || previewImage_.height() < vh) {
    previewImage_.release();
    auto img = screen.graphics().newImage(std::max(256, vw), std::max(256, vh));
    if (!img) {
      base::logf("Editor: can't make the preview canvas: %s\n", img.error().message);
      return;
    }
    previewImage_ = std::move(*img);
  }
  platform::Canvas c(screen.graphics(), previewImage_);
  c.clear(kPreviewBg);
  // Puts the leftmost and topmost cell centres exactly u from the canvas edges.
  d.x = u - x0;
  d.y = u - y0;
  d.positionCells();
  painter_->drawSwimlet(d, c);
  // Shrinks to fit but enlarges at most 1.5 times. In a 280 by 110 box, an 88 by 60 picture could
  // grow 1.83 times and is held to 1.5; one 400 wide goes to 0.7 or less.
  const double k = std::min({1.5, static_cast<double>(w.w) / vw, static_cast<double>(w.h) / vh});
  const double ox = w.x + (w.w - vw * k) / 2, oy = w.y + (w.h - vh * k) / 2;
  // The canvas may be larger than this picture, so only the part used now is drawn.
  screen.drawImage(previewImage_.sub(platform::Rect{0, 0, vw, vh}),
                   platform::Affine{}.scale(k * s, k * s).translate(ox * s, oy * s), {}, platform::Filter::Linear);
}

}  // namespace game
