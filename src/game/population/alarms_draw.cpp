// Drawing of the alarm boxes and the keep-alive status: boxes filled every frame (they pulse),
// their texts kept pictures made again when a line changes.
#include <array>
#include <cmath>

#include "game/ui/cached_picture.h"
#include "game/population/alarms.h"
#include "game/ui/text.h"
#include "platform/graphics.h"

namespace game {

using platform::Color;

// Holds one kept picture for each of the first four alarm lines and one for the keep-alive status.
// Both draw methods share it through art_, and whichever runs first creates it.
struct Alarms::Art {
  std::array<CachedText, 4> lines;
  CachedText keepAlive;
};

void Alarms::draw(platform::Canvas& screen, const AlarmView& view) const {
  const std::vector<std::string> lines = texts(view.chatReading);
  if (lines.empty()) return;
  const double size = view.textSize;
  const int h = lineHeight(size);
  const int count = static_cast<int>(lines.size());
  // Boxes are h + 8 high and start every h + 12, so the + 4 takes back the gap under the last one.
  // With h 20, two lines, height 600 and no lift, y0 is 530 and the second box ends at 590.
  const int y0 = view.worldHeight - 10 - count * (h + 12) + 4 - view.lift;
  // The boxes pulse between about 172 and 230 with a period of about 1.6 s.
  const double t = static_cast<double>(view.millis);
  // The factor swings between 0.5 and 1, so alpha runs from 115 to 230 and fits a byte.
  const auto alpha = static_cast<std::uint8_t>(std::trunc(230 * (0.75 + 0.25 * std::sin(t / 250))));
  const bool creatureLine = swimletAlarm_ != SwimletAlarm::None;
  if (!art_) art_ = std::make_shared<Art>();
  for (int i = 0; i < count; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const int w = textWidth(line, size) + 24;
    const int x = view.centerX - w / 2;
    const int y = y0 + i * (h + 12);
    const Color box = (i == 0 && creatureLine) ? Color{200, 40, 40, alpha} : Color{210, 140, 20, alpha};
    screen.fillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h + 8), box);
    const Color white{255, 255, 255, 255};
    // A fifth or later line has no slot in art_ and is drawn directly.
    if (static_cast<std::size_t>(i) < art_->lines.size()) art_->lines[static_cast<std::size_t>(i)].draw(screen, line, x + 12, y + 4, white, size);
    else drawText(screen, line, x + 12, y + 4, size);
  }
}

void Alarms::drawKeepAlive(platform::Canvas& screen, int worldViewWidth) const {
  if (!keepAlive_.on()) return;
  constexpr double kSize = 12;
  const std::string status = keepAliveStatus();
  const int tw = textWidth(status, kSize);
  // The box ends 40 short of the right edge, with 6 of padding on each side of the text.
  screen.fillRect(static_cast<float>(worldViewWidth - tw - 52), 8, static_cast<float>(tw + 12),
                  static_cast<float>(lineHeight(kSize) + 4), Color{0, 0, 0, 150});
  if (!art_) art_ = std::make_shared<Art>();
  art_->keepAlive.draw(screen, status, worldViewWidth - tw - 46, 10, Color{170, 220, 170, 255}, kSize);
}

}  // namespace game
