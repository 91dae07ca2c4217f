/*
 * Draws the panels' small buttons from plain shapes and text, picking the fill from the pointer
 * position given on each call. Nothing is kept between calls and clicks are not handled here.
 */
#include "game/ui/panel_widgets.h"

#include "game/ui/text.h"
#include "platform/graphics.h"

namespace game {

using platform::Color;

void drawTextButton(platform::Canvas& c, int x, int y, int width, std::string_view label, bool active, int mouseX,
                    int mouseY) {
  // The far edges are excluded: x 10 and width 40 cover 10 to 49, so buttons side by side never
  // light together.
  const bool hot = mouseX >= x && mouseX < x + width && mouseY >= y && mouseY < y + 14;
  const Color fill = active ? Color{70, 110, 170, 255} : (hot ? Color{75, 75, 120, 255} : Color{50, 50, 85, 255});
  c.fillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), 14, fill);
  // A label wider than the button sticks out equally on both sides.
  drawText(c, label, x + (width - textWidth(label, kPanelText)) / 2, centredTextTop(y, 14, kPanelText), kPanelText);
}

void drawRoundButton(platform::Canvas& c, bool plus, int x, int y, int mouseX, int mouseY) {
  const int dx = mouseX - x, dy = mouseY - y;
  // The rim counts, as 49 is the radius squared: an offset of (7, 0) is lit, (5, 5) gives 50 and
  // is not.
  const bool hot = dx * dx + dy * dy <= 49;
  const Color fill = plus ? (hot ? Color{60, 190, 95, 255} : Color{40, 140, 70, 255})
                          : (hot ? Color{225, 70, 80, 255} : Color{170, 50, 60, 255});
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  c.fillCircle(fx, fy, 7, fill);
  const Color white{255, 255, 255, 255};
  if (plus) {
    c.strokeLine(fx - 3.5f, fy, fx + 3.5f, fy, 1.5f, white);
    c.strokeLine(fx, fy - 3.5f, fx, fy + 3.5f, 1.5f, white);
  } else {
    c.strokeLine(fx - 3, fy - 3, fx + 3, fy + 3, 1.5f, white);
    c.strokeLine(fx - 3, fy + 3, fx + 3, fy - 3, 1.5f, white);
  }
}

}  // namespace game
