// Drawing the cards: the title card with the program's icon, the summary and the spotlight.
#include <algorithm>
#include <cmath>

#include "game/narration/cards.h"
#include "game/ui/text.h"
#include "platform/embedded.h"
#include "platform/graphics.h"

namespace game {

// Images kept between frames. Each tried flag is set before the attempt, so an icon or thumbnail
// that could not be made is not attempted again on every frame. The images are released by hand
// here, whichever cards still show.
struct Cards::Art {
  bool iconTried = false;
  std::optional<platform::Image> icon;
  // The thumbnail of the spotlight [0] and of the summary [1], made on first draw.
  std::array<bool, 2> thumbTried{false, false};
  std::array<std::optional<platform::Image>, 2> thumb;
  ~Art() {
    if (icon) icon->release();
    for (auto& t : thumb)
      if (t) t->release();
  }
};

// Constructor and destructor are defined here because unique_ptr needs the complete Art to destroy
// it, and the header just declares that type.
Cards::Cards() = default;
Cards::~Cards() = default;

void Cards::dropThumb(bool spotlight) {
  // Before the first draw there is no Art, so there is no picture to let go.
  if (!art_) return;
  const std::size_t i = spotlight ? 0 : 1;
  if (art_->thumb[i]) art_->thumb[i]->release();
  art_->thumb[i].reset();
  // Clearing the flag lets the next card in this slot make its own picture.
  art_->thumbTried[i] = false;
}

namespace {
// Alpha is rounded and clamped, so 0.5 gives 128 and values beyond 0..1 stay in a byte. The colour
// parts are cast unchecked and must already lie in 0..255.
platform::Color withAlpha(int r, int g, int b, double alpha) {
  return platform::Color{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
                         static_cast<std::uint8_t>(std::clamp(std::lround(255 * alpha), 0L, 255L))};
}
}  // namespace

void Cards::draw(platform::Canvas& screen, const CardView& view, base::TimePoint now, const ThumbMaker& thumbs) {
  if (!art_) art_ = std::make_unique<Art>();
  // Skipping the drawing does not move title_, so the fade goes on by the clock behind the about
  // pages.
  if (title_ && !view.aboutOpen) drawTitle(screen, view, cardAlpha(*title_, kTitleLife, now));
  if (summary_)
    drawCard(screen, view, *summary_, view.worldHeight / 2 - 80, Rgba{240, 200, 60, 255},
             cardAlpha(summary_->shown, summary_->life, now), thumbs, false);
  // A summary can arrive while a spotlight is up, so both may be drawn in one frame; the spotlight
  // comes last and lies on top where they meet.
  if (spotlight_)
    drawCard(screen, view, *spotlight_, 50, Rgba{120, 200, 255, 255}, cardAlpha(spotlight_->shown, spotlight_->life, now),
             thumbs, true);
}

void Cards::drawCard(platform::Canvas& screen, const CardView& view, const Card& card, int top, Rgba accent,
                     double alpha, const ThumbMaker& thumbs, bool spotlight) {
  // Returning here also puts off making the thumbnail until the card can be seen.
  if (alpha <= 0) return;
  const std::size_t slot = spotlight ? 0 : 1;
  if (card.thumbOf && !art_->thumbTried[slot] && thumbs) {
    art_->thumbTried[slot] = true;
    art_->thumb[slot] = thumbs(screen.graphics(), *card.thumbOf);
  }
  const std::optional<platform::Image>& thumb = art_->thumb[slot];
  const double d = view.textPixels, titleSize = 1.2 * d;
  int w = textWidth(card.title, titleSize);
  for (const std::string& l : card.lines) w = std::max(w, textWidth(l, d));
  const int artH = card.art ? card.artHeight + 8 : 0;
  if (card.art) w = std::max(w, card.artWidth);
  const int t = thumb ? 78 : 0;
  // The panel is the text, the picture column and 16 pixels on either side. Centre 400, w 200 and
  // t 78 make it 310 wide with left at 245, and the text starts at 245 + 78 + 16 = 339.
  const int left = view.centerX - (w + t + 32) / 2;
  const int lh = lineHeight(d), titleLh = lineHeight(titleSize);
  // The text block and the picture stand side by side, so the taller one counts. A title of 20 and
  // two lines of 16 make 52, less than 78, which gives 78 + 24 = 102 without art.
  const int h = std::max(titleLh + static_cast<int>(card.lines.size()) * lh, t) + 24 + artH;
  screen.fillRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(w + t + 32),
                  static_cast<float>(h), withAlpha(14, 14, 34, 0.9 * alpha));
  screen.fillRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(w + t + 32), 3,
                  withAlpha(accent.r, accent.g, accent.b, alpha));
  int textX = left + 16;
  if (thumb) {
    platform::Affine m;
    m.scale(2, 2).translate(left + 12, top + 12);
    screen.drawImage(*thumb, m, platform::ColorScale{1, 1, 1, static_cast<float>(alpha)}, platform::Filter::Linear);
    textX = left + t + 16;
  }
  drawTextColor(screen, card.title, textX, top + 10, withAlpha(accent.r, accent.g, accent.b, alpha), titleSize);
  for (std::size_t i = 0; i < card.lines.size(); ++i)
    drawTextColor(screen, card.lines[i], textX, top + titleLh + static_cast<int>(i) * lh + 12,
                  withAlpha(255, 255, 255, alpha), d);
  // Placed from the bottom edge up, 12 pixels clear of it; the 8 extra pixels in artH separate it
  // from what stands above.
  if (card.art) card.art(screen, left + 16, top + h - 12 - card.artHeight, w + t, card.artHeight, alpha);
}

void Cards::drawTitle(platform::Canvas& screen, const CardView& view, double alpha) {
  if (alpha <= 0) return;
  if (!art_->iconTried) {
    art_->iconTried = true;
    // If the file is absent or cannot be decoded, icon stays empty and the title is laid out
    // without it.
    if (auto bytes = platform::embeddedFile("icons/icon_128.png")) {
      auto img = screen.graphics().imageFromPNG(*bytes);
      if (img) art_->icon = std::move(*img);
    }
  }
  const bool icon = art_->icon.has_value();
  const double size = view.textPixels * 3.2;
  const int w = textWidth("Rozirozu", size);
  const int f = icon ? 112 : 0;
  const int cx = view.centerX - (f + w + 20) / 2;
  const int cy = icon ? view.worldHeight / 2 - 56 : view.worldHeight / 2;
  // With the icon the backing is 152 high: 112 for the icon and 20 above and below.
  screen.fillRect(static_cast<float>(cx - 24), static_cast<float>(cy - 20), static_cast<float>(f + w + 68),
                  icon ? 152.0f : 40.0f, withAlpha(0, 0, 20, 150.0 / 255.0 * alpha));
  if (icon) {
    platform::Affine m;
    // Scales the icon to 112 pixels wide, so a width of 128 gives 0.875; max avoids dividing by
    // zero.
    const double k = 112.0 / std::max(1, art_->icon->width());
    m.scale(k, k).translate(cx, cy);
    screen.drawImage(*art_->icon, m, platform::ColorScale{1, 1, 1, static_cast<float>(alpha)}, platform::Filter::Linear);
  }
  const int titleLh = lineHeight(size);
  drawTextColor(screen, "Rozirozu", cx + f + 20, view.worldHeight / 2 - titleLh / 2, withAlpha(255, 255, 255, alpha),
                size);
  drawTextColor(screen, "an evolution simulator", cx + f + 24, view.worldHeight / 2 + titleLh / 2 - 6,
                withAlpha(200, 210, 255, 220.0 / 255.0 * alpha), view.textPixels);
}

}  // namespace game
