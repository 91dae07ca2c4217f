// Drawing of the console: a dark strip with a top line, the typed text with a blinking cursor,
// and the key hint at the right while it fits. The two texts are kept pictures, made again when
// the line, the cursor or the size changes.
#include <algorithm>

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
  if (showHelp_) drawHelp(screen, r, size);
}

// The "!help" list in a box standing on the console: commands on the left, what they do on the
// right.
void Console::drawHelp(platform::Canvas& screen, const ConsoleRect& r, double size) const {
  const std::vector<std::string>& lines = consoleHelpLines();
  const int h = lineHeight(size);
  int tabCol = 0, rightW = 0;
  for (const std::string& l : lines) {
    const std::size_t tab = l.find('\t');
    tabCol = std::max(tabCol, textWidth(std::string_view(l).substr(0, tab), size) + 20);
    if (tab != std::string::npos) rightW = std::max(rightW, textWidth(std::string_view(l).substr(tab + 1), size));
  }
  const int boxW = std::min(r.w, tabCol + rightW + 16);
  const int boxH = static_cast<int>(lines.size()) * h + 10;
  const int top = r.y - 6 - boxH;
  screen.fillRect(static_cast<float>(r.x), static_cast<float>(top), static_cast<float>(boxW), static_cast<float>(boxH),
                  Color{10, 10, 25, 235});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view l = lines[i];
    const std::size_t tab = l.find('\t');
    const int y = top + 5 + static_cast<int>(i) * h;
    drawTextColor(screen, l.substr(0, tab), r.x + 8, y, Color{240, 200, 60, 255}, size);
    if (tab != std::string::npos) drawTextColor(screen, l.substr(tab + 1), r.x + 8 + tabCol, y, Color{255, 255, 255, 255}, size);
  }
}

}  // namespace game
