// Drawing of the touch controls: round controls as discs (the joystick with its knob),
// buttons as boxes, green while on, labels centred. All but the knob are one kept picture,
// made again when a control, its state or its label changes.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "game/ui/cached_picture.h"
#include "game/ui/text.h"
#include "game/ui/touch.h"
#include "platform/graphics.h"

namespace game {

using platform::Color;

struct TouchControls::Art {
  CachedPicture controls;  // every control but the joystick's knob, which moves
};

void TouchControls::draw(platform::Canvas& screen, const TouchSituation& s) const {
  const std::vector<TouchControl> list = controls(s);
  if (list.empty()) return;
  if (!art_) art_ = std::make_shared<Art>();
  const double size = 13 * s.k;
  const int lh = lineHeight(size);
  const Color outline{110, 110, 170, 255};
  // The picture spans the controls with room for the outlines.
  const int pad = static_cast<int>(std::ceil(2 * s.k)) + 2;
  int x0 = list[0].x, y0 = list[0].y, x1 = x0, y1 = y0;
  std::string key = fmt::format("{}|", s.k);
  for (const TouchControl& c : list) {
    x0 = std::min(x0, c.x), y0 = std::min(y0, c.y);
    x1 = std::max(x1, c.x + c.w), y1 = std::max(y1, c.y + c.h);
  }
  x0 -= pad, y0 -= pad, x1 += pad, y1 += pad;
  for (const TouchControl& c : list)
    fmt::format_to(std::back_inserter(key), "{},{},{},{},{}{}{}{}|", c.x - x0, c.y - y0, c.w, c.h, c.round, c.stick,
                   c.on, c.label);
  art_->controls.draw(screen, x0, y0, x1 - x0, y1 - y0, key, [&](platform::Canvas& pc) {
    for (const TouchControl& c : list) {
      const int cx0 = c.x - x0, cy0 = c.y - y0;
      if (c.round) {
        const float r = c.w / 2.0f;
        const float cx = cx0 + r, cy = cy0 + r;
        pc.fillCircle(cx, cy, r, Color{20, 20, 40, 140});
        pc.strokeCircle(cx, cy, r, static_cast<float>(2 * s.k), outline);
        if (c.stick) continue;
      } else {
        pc.fillRect(static_cast<float>(cx0), static_cast<float>(cy0), static_cast<float>(c.w), static_cast<float>(c.h),
                    c.on ? Color{50, 130, 65, 235} : Color{20, 20, 40, 210});
        pc.strokeRect(static_cast<float>(cx0) + 0.5f, static_cast<float>(cy0) + 0.5f, static_cast<float>(c.w) - 1,
                      static_cast<float>(c.h) - 1, 1, outline);
      }
      if (c.label.empty()) continue;
      const int tw = textWidth(c.label, size);
      drawText(pc, c.label, cx0 + (c.w - tw) / 2, cy0 + (c.h - lh) / 2, size);
    }
  });
  for (const TouchControl& c : list) {
    if (!c.round || !c.stick) continue;
    const float r = c.w / 2.0f;
    const float cx = c.x + r, cy = c.y + r;
    float kx = cx, ky = cy;
    if (stickOn_) {
      const float dx = stickX_ - cx, dy = stickY_ - cy;
      const float len = std::sqrt(dx * dx + dy * dy);
      const float f = len > r ? r / len : 1.0f;
      kx += dx * f;
      ky += dy * f;
    }
    screen.fillCircle(kx, ky, 0.45f * r, Color{110, 110, 170, 220});
  }
}

}  // namespace game
