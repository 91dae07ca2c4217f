// Drawing of the new-world prompt: the dimmed pond, the box, and the countdown.
#include <fmt/printf.h>

#include <algorithm>

#include "game/ui/new_world_prompt.h"
#include "game/ui/text.h"
#include "platform/graphics.h"

namespace game {

// Only shows the state: closing the box when the time is up is left to answer(). The dimming goes
// first, then the box, its border and the texts, as each covers what was drawn before.
void NewWorldPrompt::draw(platform::Canvas& screen, const UiView& view, TimePoint now) const {
  if (!showNewWorldPrompt) return;
  using platform::Color;
  const std::string title = "Start a new world?";
  const std::string body = view.touch ? "Yes or No, below. Unsaved progress is lost (Menu, Save saves)"
                                      : "(Y)es or (N)o. Unsaved progress is lost (Ctrl+S saves)";
  screen.fillRect(0, 0, static_cast<float>(view.width), static_cast<float>(view.height), Color{0, 0, 0, 180});
  // Held at zero, so a frame drawn after the deadline doesn't show a negative time.
  const Duration remaining = std::max(Duration{0}, promptTimeout - (now - promptStartTime));
  const std::string countdown =
      fmt::sprintf("Keeping this world in %.1f seconds...", std::chrono::duration<double>(remaining).count());
  const double size = view.textSize;
  const int lh = lineHeight(size);
  // The wider of the two long texts plus 20 pixels at each side, and never under 400.
  const int w = std::max({400, textWidth(body, size) + 40, textWidth(countdown, size) + 40});
  // With a line height of 20 the box is 140 high, and the texts start 20, 60 and 90 below its top.
  const int h = 5 * lh + 40;
  const int x = view.centerX - w / 2;
  const int y = (view.height - h) / 2;
  const auto fx = static_cast<float>(x), fy = static_cast<float>(y), fw = static_cast<float>(w),
             fh = static_cast<float>(h);
  screen.fillRect(fx, fy, fw, fh, Color{40, 40, 60, 255});
  const Color white{255, 255, 255, 255};
  screen.fillRect(fx, fy, fw, 2, white);
  screen.fillRect(fx, fy + fh - 2, fw, 2, white);
  screen.fillRect(fx, fy, 2, fh, white);
  screen.fillRect(fx + fw - 2, fy, 2, fh, white);
  drawText(screen, title, x + 20, y + 20, size);
  drawText(screen, body, x + 20, y + 2 * lh + 20, size);
  drawText(screen, countdown, x + 20, y + 3 * lh + lh / 2 + 20, size);
}

}  // namespace game
