#pragma once
// Text in the game's one font: drawing, measuring, fitting and wrapping, the six text sizes,
// and the postponed texts of the scaled panel layer.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.h"

namespace platform {
class Font;
}

namespace game {

inline constexpr std::array<double, 6> kTextSizes = {12, 14, 16, 18, 21, 24};
inline constexpr std::array<const char*, 6> kTextSizeNames = {"smallest", "normal", "large",
                                                              "larger",   "huge",   "biggest"};
inline int clampTextSize(int index) { return index < 0 ? 0 : (index > 5 ? 5 : index); }
inline double textSizePixels(int index) { return kTextSizes[clampTextSize(index)]; }

// The embedded font, parsed on first use; a font that does not parse ends the program.
platform::Font& uiFont();

void drawText(platform::Canvas& canvas, std::string_view s, int x, int y, double size);
void drawTextColor(platform::Canvas& canvas, std::string_view s, int x, int y, platform::Color c, double size);
int textWidth(std::string_view s, double size);
int lineHeight(double size);
// The top at which a line of text at `size` sits centred, by the font's own line height, in a
// box `height` high whose top is `top` (above the box when the line is taller than it).
int centredTextTop(int top, int height, double size);
// s shortened from the end, whole characters at a time, until it fits; trailing spaces dropped.
// However long s is, it is first cut to widthLimit + 1 characters (no character is narrower
// than a pixel worth keeping) and the longest fitting prefix is then found by halving, so a
// fit costs a few measurements of a short text (kMaxFitMeasures at most).
std::string fitText(std::string_view s, int widthLimit, double size);
// The same with any measure of a text's width (tests and fuzzing count the calls).
std::string fitTextBy(std::string_view s, int widthLimit, const std::function<int(std::string_view)>& width);
inline constexpr int kMaxFitMeasures = 34;
// s broken at white space into lines that fit; a word wider than the limit stands alone.
std::vector<std::string> wrapText(std::string_view s, int widthLimit, double size);
// A label on a filled box; alpha in 0..1 fades both.
void drawBox(platform::Canvas& canvas, std::string_view s, int x, int y, int r, int g, int b, int a, double size,
             double alpha);

// One text, or one kept picture, whose drawing was postponed while the panels draw into their
// scaled layer. A picture (image valid) is already at screen resolution: it goes at (x, y)
// scaled, 1:1, and s, size and c are unused.
struct DeferredText {
  std::string s;
  int x = 0, y = 0;
  double size = 0;
  platform::Color c;
  platform::Rect clip;  // the canvas's clip, or the whole canvas: where the text may show
  platform::Image image;
};
// While active, drawTextColor appends to the list instead of drawing; scale is the layer's, by
// which the list will be enlarged onto the screen. The lists nest: a begin inside another
// collects apart until its end.
void beginDeferredText(double scale = 1);
std::vector<DeferredText> endDeferredText();
// The scale of the postponing layer being drawn, or 1 while texts are drawn straight.
double deferredScale();
// Postpones a picture made at screen resolution (see DeferredText); false, and nothing is
// kept, while texts are drawn straight.
bool deferImage(const platform::Canvas& canvas, const platform::Image& image, int x, int y);
// Texts are drawn straight while one of these lives, even inside a postponing layer (a kept
// picture drawing its texts into its own image).
class StraightText {
 public:
  StraightText();
  ~StraightText();
  StraightText(const StraightText&) = delete;
  StraightText& operator=(const StraightText&) = delete;
};

}  // namespace game
