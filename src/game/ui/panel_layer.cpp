/*
 * Draws the panels straight on the screen or through a kept image that is enlarged by the scale.
 * On the scaled path the order matters: the area drawn last frame is wiped, the panels draw while
 * their area is recorded and their texts are collected, the image is enlarged, and the texts go on
 * top last. The image and its drawn area live from frame to frame.
 */
#include "game/ui/panel_layer.h"

#include <cmath>

#include "base/log.h"
#include "base/mathutil.h"
#include "game/ui/text.h"

namespace game {

std::pair<int, int> PanelLayer::size(int screenW, int screenH, double scale) {
  return {static_cast<int>(std::ceil(screenW / scale)), static_cast<int>(std::ceil(screenH / scale))};
}

void PanelLayer::draw(platform::Canvas& screen, double scale, const std::function<void(platform::Canvas&)>& panels) {
  // Written as a negation so that NaN also takes the straight path, as do zero and negative
  // scales, and the divisions below never see them.
  if (!(scale > 0) || scale == 1) {
    panels(screen);
    return;
  }
  const auto [w, h] = size(screen.width(), screen.height(), scale);
  if (!image_ || !image_->valid() || image_->width() != w || image_->height() != h) {
    // The old image goes first, so after a failed allocation image_ is empty and the next frame
    // tries again.
    if (image_) image_->release();
    image_.reset();
    auto img = screen.graphics().newImage(w, h);
    if (!img) {
      base::logf("Panels: %s", img.error().message);
      return;
    }
    image_ = *img;
    drawn_ = platform::Rect{0, 0, w, h};  // a new image's pixels are not known to be clear
  }
  platform::Canvas layer(screen.graphics(), *image_);
  if (drawn_.w > 0 && drawn_.h > 0) {
    // Without blending the transparent colour replaces the pixels; blended, it would leave the old
    // ones.
    layer.setShapeBlend(platform::Blend::None);
    layer.fillRect(static_cast<float>(drawn_.x), static_cast<float>(drawn_.y), static_cast<float>(drawn_.w),
                   static_cast<float>(drawn_.h), platform::Color{0, 0, 0, 0});
    layer.setShapeBlend(platform::Blend::Alpha);
  }
  drawn_ = platform::Rect{};
  layer.recordDrawnArea(&drawn_);
  beginDeferredText(scale);
  panels(layer);
  const std::vector<DeferredText> texts = endDeferredText();
  if (drawn_.w > 0 && drawn_.h > 0) {
    // The enlargement filters linearly, so a drawn pixel reaches one screen pixel around it.
    const int x0 = static_cast<int>(std::floor(drawn_.x * scale)) - 1, y0 = static_cast<int>(std::floor(drawn_.y * scale)) - 1;
    // At scale 1.5 a drawn span from 10 to 15 becomes 14 to 24 on screen.
    const int x1 = static_cast<int>(std::ceil((drawn_.x + drawn_.w) * scale)) + 1;
    const int y1 = static_cast<int>(std::ceil((drawn_.y + drawn_.h) * scale)) + 1;
    screen.clipped(platform::Rect{x0, y0, x1 - x0, y1 - y0})
        .drawImage(*image_, platform::Affine().scale(scale, scale), {}, platform::Filter::Linear);
  }
  const platform::Rect whole{0, 0, w, h};
  for (const DeferredText& t : texts) {
    const int x = base::roundHalfAway(t.x * scale), y = base::roundHalfAway(t.y * scale);
    auto put = [&](platform::Canvas& on) {
      if (t.image.valid()) on.drawImage(t.image, platform::Affine().translate(x, y));
      else drawTextColor(on, t.s, x, y, t.c, t.size * scale);
    };
    if (t.clip == whole) {
      put(screen);
      continue;
    }
    // Rounded outwards, so a screen pixel the clip covers only partly still shows.
    const int x0 = static_cast<int>(std::floor(t.clip.x * scale)), y0 = static_cast<int>(std::floor(t.clip.y * scale));
    const int x1 = static_cast<int>(std::ceil((t.clip.x + t.clip.w) * scale));
    const int y1 = static_cast<int>(std::ceil((t.clip.y + t.clip.h) * scale));
    platform::Canvas clipped = screen.clipped(platform::Rect{x0, y0, x1 - x0, y1 - y0});
    put(clipped);
  }
}

}  // namespace game
