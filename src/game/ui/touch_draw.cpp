// Drawing of the touch controls: round controls as discs (the joystick with its knob),
// buttons as boxes, green while on, labels centred.
#include <cmath>

#include "game/ui/text.h"
#include "game/ui/touch.h"
#include "platform/graphics.h"

namespace game {

using platform::Color;

void TouchControls::draw(platform::Canvas& screen, const TouchSituation& s) const {
  const std::vector<TouchControl> list = controls(s);
  if (list.empty()) return;
  const double size = 13 * s.k;
  const int lh = lineHeight(size);
  const Color outline{110, 110, 170, 255};
  for (const TouchControl& c : list) {
    if (c.round) {
      const float r = c.w / 2.0f;
      const float cx = c.x + r, cy = c.y + r;
      screen.fillCircle(cx, cy, r, Color{20, 20, 40, 140});
      screen.strokeCircle(cx, cy, r, static_cast<float>(2 * s.k), outline);
      if (c.stick) {
        float kx = cx, ky = cy;
        if (stickOn_) {
          const float dx = stickX_ - cx, dy = stickY_ - cy;
          const float len = std::sqrt(dx * dx + dy * dy);
          const float f = len > r ? r / len : 1.0f;
          kx += dx * f;
          ky += dy * f;
        }
        screen.fillCircle(kx, ky, 0.45f * r, Color{110, 110, 170, 220});
        continue;
      }
    } else {
      screen.fillRect(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.w), static_cast<float>(c.h),
                      c.on ? Color{50, 130, 65, 235} : Color{20, 20, 40, 210});
      screen.strokeRect(static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f, static_cast<float>(c.w) - 1,
                        static_cast<float>(c.h) - 1, 1, outline);
    }
    if (c.label.empty()) continue;
    const int tw = textWidth(c.label, size);
    drawText(screen, c.label, c.x + (c.w - tw) / 2, c.y + (c.h - lh) / 2, size);
  }
}

}  // namespace game
