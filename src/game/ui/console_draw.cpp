// Drawing of the console: a dark strip with a top line, the typed text with a blinking cursor,
// and the key hint at the right while it fits.
#include "game/ui/console.h"
#include "game/ui/text.h"
#include "platform/graphics.h"

namespace game {

using platform::Color;

void Console::draw(platform::Canvas& screen, const UiView& /*view*/, TimePoint /*now*/) const {
  if (!open_) return;
  const ConsoleRect r = rect();
  const double size = place_.textSize;
  screen.fillRect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h),
                  Color{10, 10, 25, 235});
  screen.fillRect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), 1, Color{120, 120, 180, 255});
  const bool cursor = (ticks_ / 30) % 2 == 0;
  drawText(screen, cursor ? field_.text() + "_" : field_.text(), r.x + 8, r.y + 3, size);
  static constexpr std::string_view kHint = "Enter runs  Up: earlier  Esc closes";
  const int hintX = r.x + r.w - 8 - textWidth(kHint, size);
  if (r.x + 8 + textWidth(field_.text() + "__", size) < hintX)
    drawTextColor(screen, kHint, hintX, r.y + 3, Color{160, 160, 190, 255}, size);
}

}  // namespace game
