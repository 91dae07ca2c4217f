/*
 * Draws, measures, fits and wraps text in one font loaded on first use, and can postpone the
 * drawing. drawText and drawBox both end in drawTextColor, which either draws or appends to the
 * list of the innermost entry of gDeferred. beginDeferredText and StraightText push entries,
 * endDeferredText and the StraightText destructor pop them, so these pairs must close in reverse
 * order of opening. Measuring is never postponed.
 */
#include "game/ui/text.h"

#include <memory>
#include <mutex>
#include <optional>

#include "base/log.h"
#include "base/utf8.h"
#include "platform/embedded.h"
#include "platform/text.h"

namespace game {
namespace {

// The postponing layers being drawn, innermost last; an entry without a list draws straight.
struct Deferral {
  // No value means draw straight; an empty list means collecting, with nothing collected yet.
  std::optional<std::vector<DeferredText>> texts;
  double scale = 1;
};
std::vector<Deferral> gDeferred;

// Asks only the innermost entry, so a straight one hides the lists beneath it. The pointer is good
// only until the next push or pop.
std::vector<DeferredText>* deferring() {
  return gDeferred.empty() || !gDeferred.back().texts ? nullptr : &*gDeferred.back().texts;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

platform::Font& uiFont() {
  static std::once_flag once;
  static std::unique_ptr<platform::Font> font;
  // Callers arriving together wait for a single load, and a failed load ends the program, so the
  // font is there to dereference below.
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
  if (auto* list = deferring()) {
    // The text is copied because the view may be gone by the time the list is drawn, and the clip
    // is noted now because the canvas may have another by then.
    list->push_back(DeferredText{std::string(s), x, y, size, c,
                                 canvas.clip().value_or(platform::Rect{0, 0, canvas.width(), canvas.height()}), {}});
    return;
  }
  uiFont().draw(canvas, s, static_cast<float>(x), static_cast<float>(y), c, size);
}

int textWidth(std::string_view s, double size) { return uiFont().textWidth(s, size); }
int lineHeight(double size) { return uiFont().lineHeight(size); }

int centredTextTop(int top, int height, double size) {
  const int spare = height - lineHeight(size);
  // Rounds down for both signs, where plain division would round a negative towards zero: 5 spare
  // units give 2, and -3 gives -2.
  return top + (spare >= 0 ? spare / 2 : -((1 - spare) / 2));
}

std::string fitText(std::string_view s, int widthLimit, double size) {
  return fitTextBy(s, widthLimit, [size](std::string_view t) { return textWidth(t, size); });
}

// Halving relies on a longer prefix never being narrower. With characters 10 wide and a limit of
// 35, "hello" is measured at 5, 2, 3 and 4 characters and gives "hel".
std::string fitTextBy(std::string_view s, int widthLimit, const std::function<int(std::string_view)>& width) {
  if (widthLimit < 0) widthLimit = 0;
  // Character ends (byte offsets), for at most widthLimit + 1 characters; a byte that starts no
  // valid character counts as one character, so every cut lands on a boundary of the input.
  std::vector<std::size_t> ends;
  const std::size_t most = static_cast<std::size_t>(widthLimit) + 1;
  for (std::size_t i = 0; i < s.size() && ends.size() < most;) {
    std::size_t len = 1;
    base::decodeUtf8(s, i, len);
    // At least one byte is passed each time, so the loop always ends.
    i += std::max<std::size_t>(len, 1);
    ends.push_back(std::min(i, s.size()));
  }
  auto prefix = [&](std::size_t chars) { return s.substr(0, chars == 0 ? 0 : ends[chars - 1]); };
  std::size_t lo = 0, hi = ends.size();  // prefix(lo) fits (the empty text always does)
  // The longest candidate is tried first, so a text that fits costs one measurement.
  if (hi > 0 && width(prefix(hi)) <= widthLimit) {
    lo = hi;
  } else {
    while (hi - lo > 1) {  // prefix(hi) does not fit
      const std::size_t mid = lo + (hi - lo) / 2;
      if (width(prefix(mid)) <= widthLimit) lo = mid;
      else hi = mid;
    }
  }
  std::string_view rest = prefix(lo);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  return std::string(rest);
}

// Fills each line greedily. Any run of white space, line breaks included, becomes one space or a
// line end, and a blank text gives no lines.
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
    // The first word of a line is taken unmeasured, which is how an overlong word gets a line of
    // its own.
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
  // All four channels are scaled alike because the colour is passed as premultiplied; fading the
  // alpha alone would break that form.
  canvas.fillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h),
                  platform::fromPremultiplied(static_cast<int>(r * alpha), static_cast<int>(g * alpha),
                                              static_cast<int>(b * alpha), static_cast<int>(a * alpha)));
  // Held to 0..255 below, since the narrowing to a byte would wrap: an alpha of 1.5 gives 382,
  // used as 255.
  const int opacity = static_cast<int>(255 * alpha);
  drawTextColor(canvas, s, x + 10, y + 4,
                platform::Color{255, 255, 255, static_cast<std::uint8_t>(opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity))},
                size);
}

void beginDeferredText(double scale) { gDeferred.push_back(Deferral{std::vector<DeferredText>{}, scale}); }

std::vector<DeferredText> endDeferredText() {
  std::vector<DeferredText> out;
  if (gDeferred.empty()) return out;
  if (gDeferred.back().texts) out = std::move(*gDeferred.back().texts);
  gDeferred.pop_back();
  return out;
}

double deferredScale() { return deferring() ? gDeferred.back().scale : 1; }

// On false the caller has to draw the picture itself.
bool deferImage(const platform::Canvas& canvas, const platform::Image& image, int x, int y) {
  auto* list = deferring();
  if (!list) return false;
  list->push_back(DeferredText{{}, x, y, 0, {}, canvas.clip().value_or(platform::Rect{0, 0, canvas.width(), canvas.height()}),
                               image});
  return true;
}

// The entry has no list, so deferring() gives null until the destructor pops it.
StraightText::StraightText() { gDeferred.push_back(Deferral{}); }
StraightText::~StraightText() {
  if (!gDeferred.empty()) gDeferred.pop_back();
}

}  // namespace game
