// Drawing the narration: speech bubbles (each box rendered once into an image, then drawn
// with a fade and a tail every frame) and the name labels over named creatures (each label
// rendered once per name and text size, so a pond of named creatures costs one image draw
// per label rather than a text layout per label per frame).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "base/log.h"
#include "base/text_cut.h"
#include "game/narration/narration.h"
#include "game/ui/text.h"
#include "platform/graphics.h"

namespace game {

using platform::Color;

// Labels are cut to this many bytes (on a character boundary): names from files may be long.
constexpr std::size_t kMaxLabelBytes = 64;
// A rendered box or label wider or taller than this is refused rather than made.
constexpr int kMaxImageSide = 4096;
// A label not drawn for this many frames gives its image back.
constexpr int kLabelKeepFrames = 300;

class BubbleImage {
 public:
  platform::Image img;
};

class NarrationArt {
 public:
  struct Label {
    platform::Image img;
    double size = 0;
    int usedAt = 0;
  };
  std::unordered_map<std::string, Label> labels;
  int frame = 0;
  bool bubbleFailureLogged = false;
};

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

void Narration::drawChatter(platform::Canvas& screen, const PondView& view, double textPixels) {
  if (chatter_.hidden()) return;
  if (!art_) art_ = std::make_unique<NarrationArt>();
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
    const BubblePlacement at = placeBubble(b, chatter_.clock(), img.width(), img.height(), view);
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
  const int h = lineHeight(textPixels);
  for (int i = 0; i < pond_->numRozirozu; ++i) {
    const SwimletPtr& s = pond_->rozirozu[static_cast<std::size_t>(i)];
    if (!s || !s->isAlive || s->name.empty() || s->cellCount() == 0) continue;
    double top = s->cells()[0].y, sumX = 0;
    for (const Cell& c : s->cells()) {
      top = std::min(top, c.y);
      sumX += c.x;
    }
    const double mx = sumX / s->cellCount();
    if (!std::isfinite(mx) || !std::isfinite(top) || std::fabs(mx) > 1e6 || std::fabs(top) > 1e6) continue;
    const std::string_view name = base::cutAtCharBoundary(s->name, kMaxLabelBytes);
    auto [it, fresh] = art.labels.try_emplace(std::string(name));
    NarrationArt::Label& label = it->second;
    const int w = textWidth(name, textPixels);
    const int lx = static_cast<int>(mx) - w / 2, ty = static_cast<int>(top);
    if (fresh || label.size != textPixels || !label.img.valid()) {
      label.img.release();
      label.size = textPixels;
      if (w + 6 <= kMaxImageSide && h + 2 <= kMaxImageSide) {
        if (auto img = screen.graphics().newImage(w + 6, h + 2)) {
          platform::Canvas c(screen.graphics(), *img);
          c.clear(Color{0, 0, 0, 150});
          drawTextColor(c, name, 3, 1, Color{255, 255, 255, 255}, textPixels);
          label.img = std::move(*img);
        }
      }
    }
    label.usedAt = art.frame;
    if (label.img.valid()) {
      screen.drawImage(label.img, platform::Affine{}.translate(lx - 3, ty - h - 13));
    } else {
      screen.fillRect(static_cast<float>(lx - 3), static_cast<float>(ty - h - 13), static_cast<float>(w + 6),
                      static_cast<float>(h + 2), Color{0, 0, 0, 150});
      drawTextColor(screen, name, lx, ty - h - 12, Color{255, 255, 255, 255}, textPixels);
    }
  }
  if (art.frame % 60 == 0) {
    for (auto it = art.labels.begin(); it != art.labels.end();) {
      if (art.frame - it->second.usedAt > kLabelKeepFrames) {
        it->second.img.release();
        it = art.labels.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void Narration::dropBubbleImages() {
  chatter_.rerender();
  if (!art_) return;
  for (auto& [name, label] : art_->labels) label.img.release();
  art_->labels.clear();
}

}  // namespace game
