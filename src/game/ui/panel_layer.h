#pragma once
// The layer the side panels are drawn in. At UI scale 1 the panels draw straight on the screen;
// at any other scale they draw in interface units on an image the window's size divided by the
// scale, which is then enlarged onto the screen with linear filtering, while their texts are
// postponed and drawn afterwards straight on the screen at the scaled size, so that they stay
// sharp. A text drawn under a clip (a scrolled list) keeps that clip, scaled. Kept pictures
// (cached_picture.h) made at screen resolution are placed the same way, with the texts.
// Only what the panels drew is wiped on the next frame and enlarged onto the screen: the rest
// of the image stays transparent and costs nothing.
#include <functional>
#include <optional>

#include "platform/graphics.h"

namespace game {

class PanelLayer {
 public:
  void draw(platform::Canvas& screen, double scale, const std::function<void(platform::Canvas&)>& panels);
  // The layer's size in interface units for a screen at a scale: the window divided by the
  // scale, rounded up.
  static std::pair<int, int> size(int screenW, int screenH, double scale);

 private:
  std::optional<platform::Image> image_;
  platform::Rect drawn_;  // what the last frame drew on the image, in its pixels
};

}  // namespace game
