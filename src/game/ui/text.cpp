#include "game/ui/text.h"

#include <memory>
#include <mutex>
#include <optional>

#include "base/log.h"
#include "platform/embedded.h"
#include "platform/text.h"

namespace game {
namespace {

std::optional<std::vector<DeferredText>> gDeferred;

// Byte length of the UTF-8 character that ends at s[end-1].
std::size_t lastCharLength(std::string_view s) {
  std::size_t n = 1;
  while (n < s.size() && n < 4 && (static_cast<unsigned char>(s[s.size() - n]) & 0xC0) == 0x80) ++n;
  // A lone continuation byte run longer than a character: drop one byte at a time.
  if ((static_cast<unsigned char>(s[s.size() - n]) & 0xC0) == 0x80) return 1;
  return n;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

platform::Font& uiFont() {
  static std::once_flag once;
  static std::unique_ptr<platform::Font> font;
  std::call_once(once, [] {
    auto bytes = platform::embeddedFile("fonts/NotoSans-Regular.ttf");
    if (!bytes) base::fatal("Font: embedded font file is missing");
    auto f = platform::Font::load(*bytes);
    if (!f) base::fatal("Font: " + f.error().message);
    font = std::move(*f);
  });
  return *font;
}

void drawText(platform::Canvas& canvas, std::string_view s, int x, int y, double size) {
  drawTextColor(canvas, s, x, y, platform::Color{255, 255, 255, 255}, size);
}

void drawTextColor(platform::Canvas& canvas, std::string_view s, int x, int y, platform::Color c, double size) {
  if (gDeferred) {
    gDeferred->push_back(DeferredText{std::string(s), x, y, size, c,
                                      canvas.clip().value_or(platform::Rect{0, 0, canvas.width(), canvas.height()})});
    return;
  }
  uiFont().draw(canvas, s, static_cast<float>(x), static_cast<float>(y), c, size);
}

int textWidth(std::string_view s, double size) { return uiFont().textWidth(s, size); }
int lineHeight(double size) { return uiFont().lineHeight(size); }

std::string fitText(std::string_view s, int widthLimit, double size) {
  std::string_view rest = s;
  while (!rest.empty() && textWidth(rest, size) > widthLimit) rest.remove_suffix(lastCharLength(rest));
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  return std::string(rest);
}

std::vector<std::string> wrapText(std::string_view s, int widthLimit, double size) {
  std::vector<std::string> lines;
  std::string current;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isSpace(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !isSpace(s[j])) ++j;
    if (j == i) break;
    const std::string_view word = s.substr(i, j - i);
    i = j;
    if (current.empty()) {
      current = word;
    } else if (textWidth(current + " " + std::string(word), size) > widthLimit) {
      lines.push_back(std::move(current));
      current = word;
    } else {
      current += ' ';
      current += word;
    }
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

void drawBox(platform::Canvas& canvas, std::string_view s, int x, int y, int r, int g, int b, int a, double size,
             double alpha) {
  const int w = textWidth(s, size) + 20;
  const int h = lineHeight(size) + 8;
  canvas.fillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h),
                  platform::fromPremultiplied(static_cast<int>(r * alpha), static_cast<int>(g * alpha),
                                              static_cast<int>(b * alpha), static_cast<int>(a * alpha)));
  const int opacity = static_cast<int>(255 * alpha);
  drawTextColor(canvas, s, x + 10, y + 4,
                platform::Color{255, 255, 255, static_cast<std::uint8_t>(opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity))},
                size);
}

void beginDeferredText() { gDeferred.emplace(); }

std::vector<DeferredText> endDeferredText() {
  std::vector<DeferredText> out;
  if (gDeferred) out = std::move(*gDeferred);
  gDeferred.reset();
  return out;
}

}  // namespace game
