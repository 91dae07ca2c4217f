/*
 * Draws predators from texture atlases, one per colour, each built when first needed. The atlas
 * method finds or renews the colour's atlas, build packs and tints the bank's sprites into one
 * texture, and walking and tun return pointers into the result. drawPredator chooses the sprite
 * from the predator's state and adds the bite ring and the target line. Sprite pointers last only
 * until their atlas is rebuilt, so they are fetched anew for each drawing.
 */
#include "game/predators/predator_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/log.h"
#include "base/mathutil.h"
#include "game/predators/roster.h"

namespace game {

namespace {

constexpr int kAtlasWidth = 1024;
// The border keeps smoothed sampling at a sprite's edge from picking up pixels of its neighbour.
constexpr int kPad = 1;  // transparent border around every sprite in an atlas

}  // namespace

PredatorArt::PredatorArt(std::shared_ptr<const PredatorSpriteBank> bank) : bank_(std::move(bank)) {
  // A null bank is replaced by a default one, so the other methods can use bank_ without a test.
  if (!bank_) bank_ = std::make_shared<PredatorSpriteBank>();
}

PredatorArt::Atlas& PredatorArt::atlas(platform::Graphics& g, int colorIndex) {
  if (graphics_ != &g) {
    // Textures belong to one renderer: start afresh for another.
    atlases_ = {};
    graphics_ = &g;
  }
  Atlas& a = atlases_[static_cast<std::size_t>(base::posMod(colorIndex, kPredatorColors))];
  // The width test separates a lost texture from one that was never made. An atlas that build left
  // without a texture is kept, not built again on every draw.
  if (a.built && a.texture.width() > 0 && !a.texture.valid()) a = Atlas{};  // the renderer went away
  if (!a.built) build(g, colorIndex, a);
  return a;
}

// Leaves each sprite in one of three states: no entry, which walking reports as null; an entry
// with an empty image, which draws nothing; or an entry with its part of the texture. The built
// flag is set first so that the early returns count as done too.
void PredatorArt::build(platform::Graphics& g, int colorIndex, Atlas& a) {
  a.built = true;
  a.sprites.assign(PredatorSpriteBank::kCount, std::nullopt);
  const int color = base::posMod(colorIndex, kPredatorColors);
  // Uses the same 45 degree steps as Predator::SetColor.
  const ColorMatrix m = hueRotation(color * 2 * std::numbers::pi / kPredatorColors);

  // Shelf packing in bank order.
  struct Place {
    int x, y;
  };
  std::vector<std::optional<Place>> places(PredatorSpriteBank::kCount);
  int x = 0, y = 0, rowH = 0;
  for (int i = 0; i < PredatorSpriteBank::kCount; ++i) {
    const SpriteFrame& f = bank_->byIndex(i);
    if (!f.present || f.pixels.width <= 0) continue;
    const int w = f.pixels.width + 2 * kPad, h = f.pixels.height + 2 * kPad;
    // A sprite wider than the atlas gets no place. If present, it later becomes an entry with an
    // empty image.
    if (w > kAtlasWidth) continue;
    // Starts a new row below the tallest sprite of the current one. Three sprites of 400 x 300
    // take 402 x 302 with borders: two fit side by side, and the third goes to x 0, y 302.
    if (x + w > kAtlasWidth) {
      x = 0;
      y += rowH;
      rowH = 0;
    }
    places[static_cast<std::size_t>(i)] = Place{x, y};
    x += w;
    rowH = std::max(rowH, h);
  }
  // y moves on only when a row is closed, so the last row's height is added here.
  const int height = y + rowH;
  if (height <= 0) {
    // Nothing to pack; present but empty pictures still count as drawn (they show nothing).
    for (int i = 0; i < PredatorSpriteBank::kCount; ++i) {
      const SpriteFrame& f = bank_->byIndex(i);
      if (f.present) a.sprites[static_cast<std::size_t>(i)] = Sprite{platform::Image{}, 0, 0, f.fullW, f.fullH};
    }
    return;
  }

  // The zero fill is what makes the borders and unused space transparent.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kAtlasWidth) * height * 4, 0);
  for (int i = 0; i < PredatorSpriteBank::kCount; ++i) {
    const auto& pl = places[static_cast<std::size_t>(i)];
    if (!pl) continue;
    const SpriteFrame& f = bank_->byIndex(i);
    // Colour 0 is a turn of 0 degrees, so its pixels are copied as they are. The copy goes row by
    // row because atlas rows are longer than sprite rows.
    const platform::PixelsRGBA px = color == 0 ? f.pixels : tintPixels(f.pixels, m);
    for (int row = 0; row < px.height; ++row)
      std::memcpy(&rgba[(static_cast<std::size_t>(pl->y + kPad + row) * kAtlasWidth + pl->x + kPad) * 4],
                  &px.rgba[static_cast<std::size_t>(row) * px.width * 4], static_cast<std::size_t>(px.width) * 4);
  }
  auto tex = g.imageFromRGBA(kAtlasWidth, height, rgba);
  if (!tex) {
    base::logf("Predator sprites: %s", tex.error().message);
    return;  // every sprite of this colour draws as missing
  }
  a.texture = *tex;
  for (int i = 0; i < PredatorSpriteBank::kCount; ++i) {
    const SpriteFrame& f = bank_->byIndex(i);
    if (!f.present) continue;
    const auto& pl = places[static_cast<std::size_t>(i)];
    if (!pl) {
      a.sprites[static_cast<std::size_t>(i)] = Sprite{platform::Image{}, 0, 0, f.fullW, f.fullH};
      continue;
    }
    // The rectangle takes in the border, so the offsets below shrink by kPad to keep the visible
    // pixels in place: an offset of 12 becomes 11.
    const platform::Rect r{pl->x, pl->y, f.pixels.width + 2 * kPad, f.pixels.height + 2 * kPad};
    a.sprites[static_cast<std::size_t>(i)] =
        Sprite{a.texture.sub(r), static_cast<double>(f.offX - kPad), static_cast<double>(f.offY - kPad), f.fullW, f.fullH};
  }
}

const PredatorArt::Sprite* PredatorArt::walking(platform::Graphics& g, int colorIndex, int set, int angleIndex) {
  Atlas& a = atlas(g, colorIndex);
  // An out-of-range set is clamped, while the angle wraps round, so angle -1 is the last one.
  const int s = std::clamp(set, 0, PredatorSpriteBank::kSets - 1);
  const auto& sp = a.sprites[static_cast<std::size_t>(s * PredatorSpriteBank::kAngles +
                                                      base::posMod(angleIndex, PredatorSpriteBank::kAngles))];
  return sp ? &*sp : nullptr;
}

const PredatorArt::Sprite* PredatorArt::tun(platform::Graphics& g, int colorIndex, int frame) {
  Atlas& a = atlas(g, colorIndex);
  // The tun frames follow all the walking sprites in the bank's order.
  const std::size_t base = PredatorSpriteBank::kSets * PredatorSpriteBank::kAngles;
  const auto& sp = a.sprites[base + static_cast<std::size_t>(base::posMod(frame, PredatorSpriteBank::kTunFrames))];
  if (sp) return &*sp;
  // A missing frame falls back to the first tun frame, so the animation holds a picture instead of
  // blinking out.
  const auto& first = a.sprites[base];
  return first ? &*first : nullptr;
}

void drawPredator(platform::Canvas& canvas, PredatorArt& art, const Predator& p) {
  platform::Graphics& g = canvas.graphics();
  const int color = base::posMod(p.colorIndex, kPredatorColors);

  // Without tun frames, a curled-up predator is drawn with its walking sprite below.
  if (p.state == 1 && art.hasTunFrames()) {
    // Curled up: the tun frame, upright and centred; nothing else.
    if (const auto* s = art.tun(g, color, p.tunFrame); s && s->image.valid()) {
      // The offsets put the trimmed sprite back in its full picture, whose middle goes to the
      // predator's position. With fullW 100 and offX 20, the left edge lies 30 left of p.x.
      platform::Affine m;
      m.translate(s->offX - s->fullW / 2.0 + p.x, s->offY - s->fullH / 2.0 + p.y);
      canvas.drawImage(s->image, m);
    }
    return;
  }

  const int set = PredatorSpriteBank::setIndex(p.isBiting, p.rightLegBack, p.leftLegBack);
  if (const auto* s = art.walking(g, color, set, p.currentAngleIndex)) {
    if (s->image.valid()) {
      // Sprites face up; a quarter turn clockwise makes sprite k face heading k x 11.25 degrees.
      platform::Affine m;
      // The order matters: the picture is centred on the origin before the turn and moved
      // afterwards, or it would swing around the world's corner.
      m.translate(s->offX - s->fullW / 2.0, s->offY - s->fullH / 2.0).rotate(std::numbers::pi / 2).translate(p.x, p.y);
      canvas.drawImage(s->image, m);
    }
  } else {
    // Only a missing entry gets this box; an entry with an empty image stays invisible.
    canvas.fillRect(static_cast<float>(p.x - 20), static_cast<float>(p.y - 15), 40, 30, kMissingSpriteColor);
  }

  if (p.isBiting) {
    // The bite ring fades over the bite.
    const auto [mx, my] = p.GetMouthPosition();
    const double R = p.GetBiteRadius();
    const double share = p.maxBiteTime > 0 ? static_cast<double>(p.biteTimer) / p.maxBiteTime : 0.0;
    // The ring starts at alpha 255. With the default 15 steps the last value drawn is about 17,
    // since UpdateManual ends the bite when the timer reaches 15.
    const int alpha = base::toIntClamped(255 - share * 255, 0, 255);
    // Premultiplied components of a yellow that fades with its alpha: a ring whose colour kept
    // full strength at alpha 0 would add yellow to the water at the end of the bite, not fade.
    const auto fade = [alpha](int c) { return static_cast<std::uint8_t>((c * alpha + 127) / 255); };
    // At alpha 128 this gives 128, 100, 0, 128.
    const platform::Color ring{fade(255), fade(200), 0, static_cast<std::uint8_t>(alpha)};
    // The scope needs a name: an unnamed one would be destroyed before the first dot is drawn.
    platform::ShapeBlendScope light(canvas, platform::Blend::Premultiplied);
    for (int i = 0; i < 16; ++i) {
      const double a = i * 2 * std::numbers::pi / 16;
      canvas.fillRect(static_cast<float>(mx + R * std::cos(a)), static_cast<float>(my + R * std::sin(a)), 2, 2, ring);
    }
  }

  if (p.autoMode) {
    // A target that died since the last step gives no point, so no line is drawn to it.
    if (const auto t = p.targetPoint()) {
      platform::ShapeBlendScope light(canvas, platform::Blend::Premultiplied);  // a bright pink over the water
      canvas.strokeLine(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(t->first),
                        static_cast<float>(t->second), 1, platform::Color{255, 100, 100, 100}, false);
    }
  }
}

// --- the roster's drawing and sprite loading ---

void PredatorRoster::draw(platform::Canvas& screen) {
  // One PredatorArt serves the whole roster, so predators of the same colour share an atlas.
  if (!art_) art_ = std::make_shared<PredatorArt>(PredatorSpriteBank::shared());
  for (const auto& p : predators_) drawPredator(screen, *art_, *p);
}

void PredatorRoster::preloadSprites() { (void)PredatorSpriteBank::shared(); }

}  // namespace game
