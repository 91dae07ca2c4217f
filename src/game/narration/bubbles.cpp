/*
 * Works out a bubble's geometry: the anchor it refers to, where its box goes and how its tail
 * joins the two. follow moves the anchor, placeBubble turns anchor, clock and box size into a
 * placement, and bubbleTail reads that placement, so both need the same w and h. Of these, follow
 * alone changes the Bubble.
 */
#include "game/narration/bubbles.h"

#include <algorithm>
#include <cmath>

namespace game {

void Bubble::follow() {
  if (swimlet && swimlet->isAlive) {
    x = swimlet->cx;
    double edgeY = swimlet->cy;
    // y grows downwards, so max finds the lowest cell edge and min the highest. Starting from cy
    // leaves a body without cells anchored at its centre.
    for (const Cell& c : swimlet->cells())
      edgeY = caption ? std::max(edgeY, c.y + c.size) : std::min(edgeY, c.y - c.size);
    y = edgeY;
  } else if (pred && !pred->eaten) {
    x = pred->x;
    y = pred->y - kPredatorAnchorRise;
  }
}

bool overlaps(const TextBox& a, const TextBox& b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
         b.y < a.y + a.h;
}

BubblePlacement placeBubble(const Bubble& b, int clock, int w, int h, const PondView& view, const BubbleRoom& room) {
  BubblePlacement at;
  const int age = clock - b.born;
  // With a life of 200, age 4 gives 4 * 0.125 = 0.5 and age 185 gives 15 / 30 = 0.5.
  at.fade = std::min({1.0, age * 0.125, (b.life - age) / 30.0});
  const double centred = b.x - w / 2.0;
  const auto inView = [&](double left) {
    // The outer max wins, so a box wider than the view keeps its left margin and runs over on the
    // right.
    return static_cast<int>(std::max<double>(view.left + kBubbleEdgeMargin,
                                             std::min<double>(view.right - kBubbleEdgeMargin - w, left)));
  };
  const auto inHeight = [&](double top) {
    return static_cast<int>(std::max<double>(kBubbleEdgeMargin, std::min<double>(view.height - h - kBubbleEdgeMargin, top)));
  };
  at.left = inView(centred);
  // A speech bubble stands above its speaker and above the speaker's label.
  double over = b.y;
  if (!b.caption && room.label) over = std::min(over, static_cast<double>(room.label->y));
  double top;
  if (b.caption) {
    top = b.y + kCaptionGap;
  } else {
    top = over - kBubbleGap - h;
    // With over at 50 and h 40, top is 50 - 9 - 40 = 1, inside the margin of 4, so the box flips
    // below the anchor.
    if (top < kBubbleEdgeMargin) {
      top = b.y + kBubbleGap;
      at.below = true;
    } else if (over < b.y) {
      at.tipY = over - 2;
    }
  }
  at.top = inHeight(top);
  // Each text is checked against the position left by the ones before it, so the order of
  // keepClear matters.
  for (const TextBox& k : room.keepClear) {
    if (!overlaps(TextBox{at.left, at.top, w, h}, k)) continue;
    // Under the other text, unless that puts a box meant to stand above its speaker over it.
    const int down = k.y + k.h + kBubbleEdgeMargin;
    const bool clearOfSpeaker = b.caption || at.below || down + h <= over - 2;
    if (down + h <= view.height - kBubbleEdgeMargin && clearOfSpeaker) {
      at.top = down;
      continue;
    }
    // Beside it: right of it, or left of it.
    const int right = k.x + k.w + kBubbleEdgeMargin, left = k.x - kBubbleEdgeMargin - w;
    if (right + w <= view.right - kBubbleEdgeMargin) at.left = right;
    else if (left >= view.left + kBubbleEdgeMargin) at.left = left;
  }
  return at;
}

BubbleTail bubbleTail(const Bubble& b, const BubblePlacement& at, int w, int h) {
  BubbleTail t;
  // The inner max keeps clamp's bounds in order when the box is narrower than two insets.
  t.baseX = std::clamp<double>(b.x, at.left + kBubbleTailInset, std::max(at.left + kBubbleTailInset, at.left + w - kBubbleTailInset));
  t.tipX = std::clamp<double>(b.x, t.baseX - kBubbleTailLean, t.baseX + kBubbleTailLean);
  t.baseY = at.below ? at.top + 1 : at.top + h - 1;
  t.tipY = at.tipY ? *at.tipY : at.below ? b.y + 2 : b.y - 2;
  return t;
}

Rgba brightenEdge(Rgba c) {
  const int top = std::max({c.r, c.g, c.b});
  if (top >= 170) return Rgba{c.r, c.g, c.b, 255};
  if (top == 0) return Rgba{170, 170, 170, 255};
  // (85, 40, 0) becomes (170, 80, 0); no component exceeds top, so the result fits a byte.
  const auto scale = [top](std::uint8_t v) { return static_cast<std::uint8_t>(v * 170 / top); };
  return Rgba{scale(c.r), scale(c.g), scale(c.b), 255};
}

}  // namespace game
