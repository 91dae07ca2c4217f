#pragma once
// A picture kept as an image and made again only when what it shows changes: the sections,
// lists, boxes and labels of the panels and on-screen controls, whose texts are the costly part
// of a frame. Its owner names the content with a key (the texts, sizes, colours, states that
// the drawing reads); an unchanged key, size, scale and renderer draw the kept image as one
// copy, anything else draws the content again first.
//
// Units: x, y, w and h are the canvas's units (interface units on the panels' layer, pixels on
// the screen). Inside the scaled panel layer the image is kept at screen resolution (the size
// times the layer's scale, texts drawn at the scaled size, so they stay sharp) and is placed on
// the screen with the layer's postponed texts; elsewhere it is drawn where it stands.
//
// The content is drawn on a transparent image, which leaves its colours multiplied by their
// alpha; such an image is drawn with the premultiplied blend where the renderer has it, and is
// otherwise divided back once per rebuild, so that soft edges (glyphs, anti-aliased shapes)
// and translucent fills meet what is under them exactly as if drawn there.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/ui/panel_layer.h"
#include "platform/graphics.h"

namespace game {

class CachedPicture {
 public:
  using Content = std::function<void(platform::Canvas&)>;
  // Draws the w × h picture with its top-left at (x, y); content draws it on a w × h canvas
  // whose origin is the picture's top-left, and is called only when the picture is remade.
  void draw(platform::Canvas& canvas, int x, int y, int w, int h, std::string_view key, const Content& content);
  // The next draw remakes the picture.
  void invalidate() { key_.reset(); }
  // How many times the picture was made (tests and benches).
  int builds() const { return builds_; }

 private:
  bool rebuild(platform::Graphics& g, int w, int h, double scale, const Content& content);

  std::optional<platform::Image> image_;
  std::optional<std::string> key_;
  const platform::Graphics* graphics_ = nullptr;
  int w_ = 0, h_ = 0;
  double scale_ = 0;
  PanelLayer layer_;  // the content at scale ≠ 1: shapes in units enlarged, texts at screen size
  int builds_ = 0;
};

// One line of text in one colour and size, kept as a picture: a label drawn every frame whose
// text rarely changes. Drawn with its top-left at (x, y) like drawTextColor.
class CachedText {
 public:
  void draw(platform::Canvas& canvas, std::string_view s, int x, int y, platform::Color c, double size);
  int builds() const { return picture_.builds(); }

 private:
  CachedPicture picture_;
  std::string key_;
};

}  // namespace game
