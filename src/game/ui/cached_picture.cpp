/*
 * Keeps drawn content as an image and redraws it only when its key, size, scale or graphics object
 * changes. CachedPicture::draw() checks these, calls rebuild() on a mismatch, then defers the
 * image or draws it at once. The key has to cover everything that affects the content's look,
 * since a change it misses leaves the old picture showing. CachedText does this by packing text,
 * size and colour into its key.
 */
#include "game/ui/cached_picture.h"

#include <cmath>

#include <fmt/format.h>

#include "base/log.h"
#include "game/ui/text.h"

namespace game {
namespace {

// Divides the colours of a picture drawn on a transparent image by their alpha, for renderers
// without the premultiplied blend.
bool straightenAlpha(platform::Graphics& g, const platform::Image& img) {
  auto px = g.readPixels(img);
  if (!px) return false;
  std::vector<std::uint8_t>& p = *px;
  for (std::size_t i = 0; i + 3 < p.size(); i += 4) {
    const unsigned a = p[i + 3];
    // Alpha 0 can't be divided by, and at 255 the colours are already right.
    if (a == 0 || a == 255) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap
      // below catches a colour larger than its alpha.
      const unsigned v = (p[i + k] * 255u + a / 2) / a;
      p[i + k] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
  }
  return static_cast<bool>(g.updateImage(img, p));
}

}  // namespace

void CachedPicture::draw(platform::Canvas& canvas, int x, int y, int w, int h, std::string_view key,
                         const Content& content) {
  if (w <= 0 || h <= 0) return;
  const double scale = deferredScale();
  platform::Graphics& g = canvas.graphics();
  const bool kept = image_ && image_->valid() && key_ && *key_ == key && graphics_ == &g && w_ == w && h_ == h &&
                    scale_ == scale;
  if (!kept) {
    // After a failure nothing is drawn and the key stays unset, so the next call tries again.
    if (!rebuild(g, w, h, scale, content)) return;
    key_ = std::string(key);
  }
  if (!deferImage(canvas, *image_, x, y)) canvas.drawImage(*image_, platform::Affine().translate(x, y));
}

bool CachedPicture::rebuild(platform::Graphics& g, int w, int h, double scale, const Content& content) {
  // Cleared first, so that an early return can't leave a half-made picture matching its old key.
  key_.reset();
  // Rounds up so a fraction of a pixel isn't cut off: 101 at scale 1.5 needs 152.
  const int pw = static_cast<int>(std::ceil(w * scale)), ph = static_cast<int>(std::ceil(h * scale));
  if (!image_ || !image_->valid() || graphics_ != &g || image_->width() != pw || image_->height() != ph) {
    // Release is only called for an image made by the current graphics object; one from another is
    // just dropped.
    if (image_ && graphics_ == &g) image_->release();
    image_.reset();
    layer_ = PanelLayer();
    auto img = g.newImage(pw, ph);
    if (!img) {
      base::logf("Panels: picture: %s", img.error().message);
      return false;
    }
    image_ = *img;
    graphics_ = &g;
  }
  {
    // The block ends the canvas and the StraightText before the pixels may be read back below.
    platform::Canvas pc(g, *image_);
    pc.clear();
    StraightText straight;  // the picture's texts go into it, not to an outer layer
    layer_.draw(pc, scale, content);
  }
  if (g.blendsPremultiplied()) {
    image_->setBlend(platform::Blend::Premultiplied);
  } else {
    image_->setBlend(platform::Blend::Alpha);
    if (!straightenAlpha(g, *image_)) {
      base::logf("Panels: picture: could not read it back");
      return false;
    }
  }
  w_ = w, h_ = h, scale_ = scale;
  ++builds_;
  return true;
}

void CachedText::draw(platform::Canvas& canvas, std::string_view s, int x, int y, platform::Color c, double size) {
  if (s.empty() || c.a == 0) return;
  // Room for glyphs that reach a little past their advance or below the line.
  const int pad = static_cast<int>(std::ceil(size / 4)) + 1;
  // Padding lies on both sides: at size 14 pad is 5, making the picture 10 wider and higher than
  // the text.
  const int w = textWidth(s, size) + 2 * pad, h = lineHeight(size) + 2 * pad;
  key_.clear();
  fmt::format_to(std::back_inserter(key_), "{}|{}|{},{},{},{}|", size, s, c.r, c.g, c.b, c.a);
  // Shifting the picture back by pad cancels the offset inside it, so the text still starts at (x,
  // y).
  picture_.draw(canvas, x - pad, y - pad, w, h, key_,
                [&](platform::Canvas& cv) { drawTextColor(cv, s, pad, pad, c, size); });
}

}  // namespace game
