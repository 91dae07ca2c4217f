// Drawing the highlights.
#include <algorithm>

#include "game/narration/highlights.h"
#include "game/ui/text.h"
#include "platform/graphics.h"

namespace game {

namespace {
constexpr int kTop = 40;  // the first (newest) notice's top
}  // namespace

Highlights::Area Highlights::area(int x, double textPixels) const {
  if (list_.empty()) return {};
  const int lh = lineHeight(textPixels);
  int w = 0;
  // The 18 pixels are 10 to the left of the text, where the bar sits, and 8 to its right; draw()
  // pads the same way.
  for (const Highlight& h : list_) w = std::max(w, textWidth(h.text, textPixels) + 18);
  // Notices start lh + 8 apart but each box is lh + 4 high, so the gap under the last one is taken
  // off: lh 16 and three notices give 3 * 24 - 4 = 68.
  return Area{x, kTop, w, static_cast<int>(list_.size()) * (lh + 8) - 4};
}

void Highlights::draw(platform::Canvas& screen, int x, double textPixels) const {
  const int lh = lineHeight(textPixels);
  int y = kTop;
  // The list runs oldest first, so walking it backwards puts the newest on top.
  for (auto it = list_.rbegin(); it != list_.rend(); ++it) {
    const int w = textWidth(it->text, textPixels) + 18;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    screen.fillRect(fx, fy, static_cast<float>(w), static_cast<float>(lh + 4), platform::Color{0, 0, 0, 190});
    const Rgba c = highlightColor(it->kind);
    screen.fillRect(fx, fy, 4, static_cast<float>(lh + 4), platform::Color{c.r, c.g, c.b, c.a});
    drawText(screen, it->text, x + 10, y + 2, textPixels);
    y += lh + 8;
  }
}

}  // namespace game
