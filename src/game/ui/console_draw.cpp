// Drawing of the console: a dark strip with a top line, the typed text with a blinking cursor,
// and the key hint at the right while it fits. The two texts are kept pictures, made again when
// the line, the cursor or the size changes.
#include "game/ui/cached_picture.h"
#include "game/ui/console.h"
#include "game/ui/text.h"
#include "platform/graphics.h"

namespace game {

using platform::Color;

struct Console::Art {
  CachedText line, hint;
};

void Console::draw(platform::Canvas& screen, const UiView& /*view*/, TimePoint /*now*/) const {
  if (!open_) return;
  const ConsoleRect r = rect();
  const double size = place_.textSize;
  screen.fillRect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h),
                  Color{10, 10, 25, 235});
  screen.fillRect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), 1, Color{120, 120, 180, 255});
  if (!art_) art_ = std::make_shared<Art>();
  const bool cursor = (ticks_ / 30) % 2 == 0;
  const Color white{255, 255, 255, 255};
  art_->line.draw(screen, cursor ? field_.text() + "_" : field_.text(), r.x + 8, r.y + 3, white, size);
  static constexpr std::string_view kHint = "Enter runs  Up: earlier  Esc closes";
  const int hintX = r.x + r.w - 8 - textWidth(kHint, size);
  if (r.x + 8 + textWidth(field_.text() + "__", size) < hintX)
    art_->hint.draw(screen, kHint, hintX, r.y + 3, Color{160, 160, 190, 255}, size);
}

}  // namespace game
