// Drawing the narration: speech bubbles (each box rendered once into an image, then drawn
// with a fade and a tail every frame) and the name labels over named creatures (each label
// rendered once per name and text size into one shared atlas, and all labels of a frame drawn
// as one triangle batch from it, rather than a text layout per label per frame).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "game/narration/narration.h"
#include "game/ui/text.h"
#include "platform/graphics.h"

namespace game {

using platform::Color;

// Labels are cut to this many bytes (on a character boundary): names from files may be long.
constexpr std::size_t kMaxLabelBytes = 64;
// A rendered box or label wider or taller than this is refused rather than made.
constexpr int kMaxImageSide = 4096;
// A label not drawn for this many frames gives its place in the atlas back (the space is
// reused when the atlas is next rebuilt).
constexpr int kLabelKeepFrames = 300;
// The labels' atlas starts at 512 x 512 pixels and doubles, up to 2048, when it fills; full at
// its largest, it is wiped and refilled with the labels in use.
constexpr int kLabelAtlasFirstSide = 512;
constexpr int kLabelAtlasMaxSide = 2048;

class BubbleImage {
 public:
  platform::Image img;
};

class NarrationArt {
 public:
  struct Label {
    platform::Rect at;  // place in the atlas: the box with the name, w + 6 by h + 2
    int usedAt = 0;
  };
  // Labels for one text size, packed in rows of equal height (a label is one line high).
  platform::Image atlas;
  int atlasSide = kLabelAtlasFirstSide;
  double atlasSize = 0;
  int rowY = 0, rowX = 0;
  std::unordered_map<std::string, Label> labels;
  std::vector<platform::Vertex> vertices;
  std::vector<int> indices;
  int frame = 0;
  bool full = false;
  bool bubbleFailureLogged = false;

  void wipeLabels() {
    labels.clear();
    rowX = rowY = 0;
  }
  // The label of `name` at text size `size`, rendered on first use; null when it cannot be.
  const Label* label(platform::Graphics& g, std::string_view name, int w, int h, double size);
};

const NarrationArt::Label* NarrationArt::label(platform::Graphics& g, std::string_view name, int w, int h,
                                              double size) {
  if (atlasSize != size) {
    wipeLabels();
    atlasSize = size;
  }
  if (const auto it = labels.find(std::string(name)); it != labels.end()) {
    it->second.usedAt = frame;
    return &it->second;
  }
  const int bw = w + 6, bh = h + 2;
  if (bw > kLabelAtlasMaxSide || bh > kLabelAtlasMaxSide) return nullptr;
  if (!atlas.valid()) {
    auto img = g.newImage(atlasSide, atlasSide);
    if (!img) return nullptr;
    atlas = std::move(*img);
    wipeLabels();
  }
  if (rowX + bw > atlasSide) {
    rowX = 0;
    rowY += bh;
  }
  if (rowY + bh > atlasSide || bw > atlasSide) {
    // Full: this label is drawn directly, and the atlas starts over after this frame's batch
    // (labels already placed this frame must keep their pixels until then).
    full = true;
    return nullptr;
  }
  const platform::Rect at{rowX, rowY, bw, bh};
  rowX += bw;
  platform::Canvas c(g, atlas.sub(at));
  c.clear(Color{0, 0, 0, 150});
  drawTextColor(c, name, 3, 1, Color{255, 255, 255, 255}, size);
  return &labels.emplace(std::string(name), Label{at, frame}).first->second;
}

namespace {

Color toColor(Rgba c, double fade = 1) {
  const auto f = [fade](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v * fade, 0.0, 255.0)); };
  return Color{f(c.r), f(c.g), f(c.b), f(c.a)};
}

// A rectangle with rounded corners, clockwise from the top edge's left end.
platform::Path roundedRect(float x, float y, float w, float h, float r) {
  constexpr float kHalfPi = static_cast<float>(std::numbers::pi / 2);
  platform::Path p;
  p.moveTo(x + r, y);
  p.lineTo(x + w - r, y);
  p.arc(x + w - r, y + r, r, -kHalfPi, 0);
  p.lineTo(x + w, y + h - r);
  p.arc(x + w - r, y + h - r, r, 0, kHalfPi);
  p.lineTo(x + r, y + h);
  p.arc(x + r, y + h - r, r, kHalfPi, 2 * kHalfPi);
  p.lineTo(x, y + r);
  p.arc(x + r, y + r, r, 2 * kHalfPi, 3 * kHalfPi);
  p.close();
  return p;
}

// Renders the bubble's box at text size `size`; an error when the image cannot be made.
base::Result<platform::Image> renderBubble(platform::Graphics& g, const Bubble& b, double size) {
  const std::vector<std::string> lines = wrapText(b.text, static_cast<int>(17 * size), size);
  int textW = 0;
  for (const std::string& l : lines) textW = std::max(textW, textWidth(l, size));
  const int margin = static_cast<int>(size / 2);
  const int lh = lineHeight(size);
  const int w = textW + 2 * margin + 2;
  const int h = margin + static_cast<int>(lines.size()) * lh + 2;
  if (w > kMaxImageSide || h > kMaxImageSide) return base::makeError(fmt::format("a box of {}x{} pixels", w, h));
  auto img = g.newImage(w, h);
  if (!img) return img.error();
  platform::Canvas c(g, *img);
  c.clear();
  const float radius = b.caption ? 2.0f : static_cast<float>(0.4 * size);
  const platform::Path box = roundedRect(1, 1, static_cast<float>(w - 2), static_cast<float>(h - 2), radius);
  c.setShapeBlend(platform::Blend::None);
  c.fillPath(box, toColor(kBubbleBackground));
  c.setShapeBlend(platform::Blend::Alpha);
  c.strokePath(box, 1, toColor(b.edge));
  for (std::size_t i = 0; i < lines.size(); ++i)
    drawTextColor(c, lines[i], margin + 1, margin / 2 + static_cast<int>(i) * lh + 1, Color{255, 255, 255, 255}, size);
  return *img;
}

// Where a creature's name label goes: centred on its cells' mean x, its bottom 11 pixels above
// its topmost cell's centre; nothing for a creature with no name, or no cells, or far off.
struct LabelPlace {
  std::string_view name;
  int textX = 0, textW = 0;  // the name's left and width
  int topCell = 0;           // the topmost cell centre's y
  TextBox box() const { return TextBox{textX - 3, topCell - lineH - 13, textW + 6, lineH + 2}; }
  int lineH = 0;
};

std::optional<LabelPlace> labelPlace(const Swimlet& s, double textPixels) {
  if (!s.isAlive || s.name.empty() || s.cellCount() == 0) return std::nullopt;
  double top = s.cells()[0].y, sumX = 0;
  for (const Cell& c : s.cells()) {
    top = std::min(top, c.y);
    sumX += c.x;
  }
  const double mx = sumX / s.cellCount();
  if (!std::isfinite(mx) || !std::isfinite(top) || std::fabs(mx) > 1e6 || std::fabs(top) > 1e6) return std::nullopt;
  LabelPlace p;
  p.name = base::cutAtCharBoundary(s.name, kMaxLabelBytes);
  p.textW = textWidth(p.name, textPixels);
  p.textX = static_cast<int>(mx) - p.textW / 2;
  p.topCell = static_cast<int>(top);
  p.lineH = lineHeight(textPixels);
  return p;
}

void drawTail(platform::Canvas& screen, const Bubble& b, const BubblePlacement& at, int w, int h) {
  const BubbleTail t = bubbleTail(b, at, w, h);
  const auto fx = [](double v) { return static_cast<float>(v); };
  platform::Path fill;
  fill.moveTo(fx(t.baseX - kBubbleTailHalfWidth), fx(t.baseY));
  fill.lineTo(fx(t.tipX), fx(t.tipY));
  fill.lineTo(fx(t.baseX + kBubbleTailHalfWidth), fx(t.baseY));
  fill.close();
  screen.fillPath(fill, toColor(kBubbleBackground, at.fade));
  platform::Path sides;
  sides.moveTo(fx(t.baseX - kBubbleTailHalfWidth), fx(t.baseY));
  sides.lineTo(fx(t.tipX), fx(t.tipY));
  sides.lineTo(fx(t.baseX + kBubbleTailHalfWidth), fx(t.baseY));
  screen.strokePath(sides, 1, toColor(b.edge, at.fade));
}

}  // namespace

// Defined here, where the art is a complete type.
Narration::Narration() = default;
Narration::~Narration() = default;

void Narration::drawChatter(platform::Canvas& screen, const PondView& view, double textPixels, int highlightsX) {
  if (chatter_.hidden()) return;
  if (!art_) art_ = std::make_unique<NarrationArt>();
  BubbleRoom room;
  if (const Highlights::Area a = highlights_.area(highlightsX, textPixels); a.w > 0)
    room.keepClear.push_back(TextBox{a.x, a.y, a.w, a.h});
  auto& bubbles = chatter_.bubbles();
  for (auto it = bubbles.begin(); it != bubbles.end();) {
    Bubble& b = *it;
    if (!b.img) {
      auto made = renderBubble(screen.graphics(), b, textPixels);
      if (!made) {
        if (!art_->bubbleFailureLogged)
          base::logf("Chatter: a bubble could not be drawn (%s); it is dropped", made.error().message);
        art_->bubbleFailureLogged = true;
        it = bubbles.erase(it);
        continue;
      }
      b.img = std::make_shared<BubbleImage>();
      b.img->img = std::move(*made);
      b.imgW = b.img->img.width();
      b.imgH = b.img->img.height();
    }
    const platform::Image& img = b.img->img;
    room.label.reset();
    if (!namesHidden_ && b.swimlet) {
      if (const auto place = labelPlace(*b.swimlet, textPixels)) room.label = place->box();
    }
    const BubblePlacement at = placeBubble(b, chatter_.clock(), img.width(), img.height(), view, room);
    if (at.fade > 0) {
      const auto f = static_cast<float>(at.fade);
      screen.drawImage(img, platform::Affine{}.translate(at.left, at.top), platform::ColorScale{f, f, f, f});
      if (!b.caption) drawTail(screen, b, at, img.width(), img.height());
    }
    ++it;
  }
}

void Narration::drawSwimletNames(platform::Canvas& screen, double textPixels) {
  if (namesHidden_ || !pond_) return;
  if (!art_) art_ = std::make_unique<NarrationArt>();
  NarrationArt& art = *art_;
  ++art.frame;
  art.vertices.clear();
  art.indices.clear();
  const int h = lineHeight(textPixels);
  for (int i = 0; i < pond_->numRozirozu; ++i) {
    const SwimletPtr& s = pond_->rozirozu[static_cast<std::size_t>(i)];
    if (!s) continue;
    const auto place = labelPlace(*s, textPixels);
    if (!place) continue;
    const std::string_view name = place->name;
    const int w = place->textW, lx = place->textX, ty = place->topCell;
    const NarrationArt::Label* label = art.label(screen.graphics(), name, w, h, textPixels);
    if (!label) {
      screen.fillRect(static_cast<float>(lx - 3), static_cast<float>(ty - h - 13), static_cast<float>(w + 6),
                      static_cast<float>(h + 2), Color{0, 0, 0, 150});
      drawTextColor(screen, name, lx, ty - h - 12, Color{255, 255, 255, 255}, textPixels);
      continue;
    }
    const platform::Rect& a = label->at;
    const auto x0 = static_cast<float>(lx - 3), y0 = static_cast<float>(ty - h - 13);
    const auto x1 = x0 + static_cast<float>(a.w), y1 = y0 + static_cast<float>(a.h);
    const auto u0 = static_cast<float>(a.x), v0 = static_cast<float>(a.y);
    const auto u1 = u0 + static_cast<float>(a.w), v1 = v0 + static_cast<float>(a.h);
    const int first = static_cast<int>(art.vertices.size());
    art.vertices.push_back({x0, y0, u0, v0});
    art.vertices.push_back({x1, y0, u1, v0});
    art.vertices.push_back({x1, y1, u1, v1});
    art.vertices.push_back({x0, y1, u0, v1});
    for (const int k : {0, 1, 2, 0, 2, 3}) art.indices.push_back(first + k);
  }
  if (!art.indices.empty()) screen.drawTriangles(art.atlas, art.vertices, art.indices, platform::Filter::Nearest);
  if (art.full) {
    art.wipeLabels();
    art.full = false;
    if (art.atlasSide < kLabelAtlasMaxSide) {
      art.atlas.release();
      art.atlas = platform::Image();
      art.atlasSide *= 2;
    }
  }
  if (art.frame % 60 == 0) {
    for (auto it = art.labels.begin(); it != art.labels.end();) {
      if (art.frame - it->second.usedAt > kLabelKeepFrames) it = art.labels.erase(it);
      else ++it;
    }
  }
}

void Narration::dropBubbleImages() {
  chatter_.rerender();
  if (!art_) return;
  art_->atlas.release();
  art_->wipeLabels();
}

}  // namespace game
