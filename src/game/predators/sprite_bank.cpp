/*
 * Loads PNG sprites into one flat array of cropped frames and hands out references into it. Each
 * file passes through a caller-supplied source, the PNG decoder and a crop to its visible box.
 * load() puts the walking sets first and the tun frames after them, and walking() and tun() work
 * out the same positions again, so both sides must agree on the layout. tintPixels() stands apart
 * and recolours a copy of a pixel buffer.
 */
#include "game/predators/sprite_bank.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/mathutil.h"
#include "platform/embedded.h"

namespace game {

const std::array<const char*, PredatorSpriteBank::kSets> PredatorSpriteBank::kSetPrefixes = {
    "sprites/predator/predator_normal_ri_li", "sprites/predator/predator_normal_ri_lb",
    "sprites/predator/predator_normal_rb_li", "sprites/predator/predator_normal_rb_lb",
    "sprites/predator/predator_biting_ri_li", "sprites/predator/predator_biting_ri_lb",
    "sprites/predator/predator_biting_rb_li", "sprites/predator/predator_biting_rb_lb",
};

namespace {

constexpr const char* kTunFolder = "sprites/predator/";

base::Result<SpriteFrame> readFrame(const PredatorSpriteBank::FileSource& source, const std::string& path) {
  const auto bytes = source(path);
  if (!bytes) return base::makeError("open " + path + ": file does not exist");
  return decodeSpriteFrame(*bytes);
}

}  // namespace

base::Result<SpriteFrame> decodeSpriteFrame(std::span<const std::uint8_t> png) {
  auto px = platform::decodePNG(png);
  if (!px) return px.error();
  const int w = px->width, h = px->height;
  // The box starts inside out, so the first visible pixel sets all four edges, and x1 still at -1
  // after the loop means that none was found.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px->rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  SpriteFrame f;
  // Set before the test for empty content, so a fully transparent picture counts as present with 0
  // x 0 pixels, while a file that failed to decode stays absent.
  f.present = true;
  f.fullW = w;
  f.fullH = h;
  if (x1 < 0) return f;  // fully transparent
  f.offX = x0;
  f.offY = y0;
  // Both edges are inclusive, hence the + 1: content in columns 10 to 12 is 3 wide.
  f.pixels.width = x1 - x0 + 1;
  f.pixels.height = y1 - y0 + 1;
  f.pixels.rgba.resize(static_cast<std::size_t>(f.pixels.width) * f.pixels.height * 4);
  for (int y = 0; y < f.pixels.height; ++y)
    std::memcpy(&f.pixels.rgba[static_cast<std::size_t>(y) * f.pixels.width * 4],
                &px->rgba[(static_cast<std::size_t>(y + y0) * w + x0) * 4], static_cast<std::size_t>(f.pixels.width) * 4);
  return f;
}

std::shared_ptr<PredatorSpriteBank> PredatorSpriteBank::load(const FileSource& source) {
  auto bank = std::make_shared<PredatorSpriteBank>();
  for (int s = 0; s < kSets; ++s) {
    for (int i = 0; i < kAngles; ++i) {
      auto f = readFrame(source, fmt::sprintf("%s_%02d.png", kSetPrefixes[static_cast<std::size_t>(s)], i));
      if (!f) {
        base::logf("Predator sprite %s_%02d: %s", kSetPrefixes[static_cast<std::size_t>(s)], i, f.error().message);
        break;  // the rest of this set stays empty
      }
      // Set 2, angle 5 goes to 2 * 32 + 5 = 69; the tun frames start at 8 * 32 = 256.
      bank->frames_[static_cast<std::size_t>(s * kAngles + i)] = std::move(*f);
    }
  }
  for (int i = 0; i < kTunFrames; ++i) {
    auto f = readFrame(source, fmt::sprintf("%spredator_tun_%02d.png", kTunFolder, i));
    if (!f) {
      base::logf("Tun sprite %d: %s", i, f.error().message);
      continue;
    }
    bank->frames_[static_cast<std::size_t>(kSets * kAngles + i)] = std::move(*f);
  }
  base::debugf("Predator sprites loaded");
  return bank;
}

std::shared_ptr<const PredatorSpriteBank> PredatorSpriteBank::shared() {
  static const std::shared_ptr<const PredatorSpriteBank> bank = load([](const std::string& path) {
    return platform::embeddedFile(path);
  });
  return bank;
}

const SpriteFrame& PredatorSpriteBank::walking(int set, int angleIndex) const {
  // A set out of range is pulled to the nearest valid one, whereas the angle wraps round, so 32
  // reads as 0.
  const int s = std::clamp(set, 0, kSets - 1);
  return frames_[static_cast<std::size_t>(s * kAngles + base::posMod(angleIndex, kAngles))];
}

const SpriteFrame& PredatorSpriteBank::tun(int frame) const {
  return frames_[static_cast<std::size_t>(kSets * kAngles + base::posMod(frame, kTunFrames))];
}

platform::PixelsRGBA tintPixels(const platform::PixelsRGBA& src, const ColorMatrix& m) {
  platform::PixelsRGBA out = src;
  // Rounds first and clamps after, as a matrix can push a component out of the byte range: 254.6
  // becomes 255 and -3 becomes 0.
  auto clamp8 = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
    if (out.rgba[i + 3] == 0) continue;
    const double r = src.rgba[i], g = src.rgba[i + 1], b = src.rgba[i + 2];
    out.rgba[i] = clamp8(m[0] * r + m[1] * g + m[2] * b);
    out.rgba[i + 1] = clamp8(m[3] * r + m[4] * g + m[5] * b);
    out.rgba[i + 2] = clamp8(m[6] * r + m[7] * g + m[8] * b);
  }
  return out;
}

}  // namespace game
