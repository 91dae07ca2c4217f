#include "game/narration/bubbles.h"

#include <algorithm>
#include <cmath>

namespace game {

void Bubble::follow() {
  if (swimlet && swimlet->isAlive) {
    x = swimlet->cx;
    double edgeY = swimlet->cy;
    for (const Cell& c : swimlet->cells())
      edgeY = caption ? std::max(edgeY, c.y + c.size) : std::min(edgeY, c.y - c.size);
    y = edgeY;
  } else if (pred && !pred->eaten) {
    x = pred->x;
    y = pred->y - kPredatorAnchorRise;
  }
}

BubblePlacement placeBubble(const Bubble& b, int clock, int w, int h, const PondView& view) {
  BubblePlacement at;
  const int age = clock - b.born;
  at.fade = std::min({1.0, age * 0.125, (b.life - age) / 30.0});
  const double centred = b.x - w / 2.0;
  at.left = static_cast<int>(std::max<double>(view.left + kBubbleEdgeMargin,
                                              std::min<double>(view.right - kBubbleEdgeMargin - w, centred)));
  double top;
  if (b.caption) {
    top = b.y + kCaptionGap;
  } else {
    top = b.y - kBubbleGap - h;
    if (top < kBubbleEdgeMargin) {
      top = b.y + kBubbleGap;
      at.below = true;
    }
  }
  top = std::max<double>(kBubbleEdgeMargin, std::min<double>(view.height - h - kBubbleEdgeMargin, top));
  at.top = static_cast<int>(top);
  return at;
}

BubbleTail bubbleTail(const Bubble& b, const BubblePlacement& at, int w, int h) {
  BubbleTail t;
  t.baseX = std::clamp<double>(b.x, at.left + kBubbleTailInset, std::max(at.left + kBubbleTailInset, at.left + w - kBubbleTailInset));
  t.tipX = std::clamp<double>(b.x, t.baseX - kBubbleTailLean, t.baseX + kBubbleTailLean);
  t.baseY = at.below ? at.top + 1 : at.top + h - 1;
  t.tipY = at.below ? b.y + 2 : b.y - 2;
  return t;
}

Rgba brightenEdge(Rgba c) {
  const int top = std::max({c.r, c.g, c.b});
  if (top >= 170) return Rgba{c.r, c.g, c.b, 255};
  if (top == 0) return Rgba{170, 170, 170, 255};
  const auto scale = [top](std::uint8_t v) { return static_cast<std::uint8_t>(v * 170 / top); };
  return Rgba{scale(c.r), scale(c.g), scale(c.b), 255};
}

}  // namespace game
