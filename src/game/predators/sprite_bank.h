#pragma once
// The predator sprite bank: the 264 embedded sprite files decoded once into memory (no renderer
// needed), each trimmed to its content. Eight walking/biting sets of 32 headings, then the eight
// tun frames. The drawing side (predator_draw.h) turns them into textures per colour.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "game/predators/predator.h"
#include "platform/graphics.h"

namespace game {

// One sprite, trimmed to the pixels that are not fully transparent.
struct SpriteFrame {
  bool present = false;         // decoded successfully
  platform::PixelsRGBA pixels;  // the trimmed content (may be 0 x 0 for an empty picture)
  int offX = 0, offY = 0;       // top-left of the content in the full picture
  int fullW = 0, fullH = 0;     // size of the full picture (180 x 180 for the shipped art)
};

class PredatorSpriteBank {
 public:
  static constexpr int kSets = 8;
  static constexpr int kAngles = 32;
  static constexpr int kTunFrames = 8;
  // Set prefixes in loading order; the index is setIndex's.
  static const std::array<const char*, kSets> kSetPrefixes;

  // Reads a file by its embedded path ("sprites/predator/predator_tun_00.png"); nothing when
  // there is no such file.
  using FileSource = std::function<std::optional<std::span<const std::uint8_t>>(const std::string& path)>;

  // The bank of the embedded files, loaded on first call and shared for the whole run.
  static std::shared_ptr<const PredatorSpriteBank> shared();
  // Loads a bank from any file source. Failures are logged and leave their entries empty: the
  // rest of a walking set after its first failure, or just the one tun frame.
  static std::shared_ptr<PredatorSpriteBank> load(const FileSource& source);

  // The set for a pose: normal then biting, each ri_li, ri_lb, rb_li, rb_lb.
  static int setIndex(bool biting, bool rightLegBack, bool leftLegBack) {
    return (biting ? 4 : 0) + (rightLegBack ? 2 : 0) + (leftLegBack ? 1 : 0);
  }

  const SpriteFrame& walking(int set, int angleIndex) const;
  const SpriteFrame& tun(int frame) const;
  // Every sprite in one list: the walking sets (set x 32 + angle), then the tun frames.
  static constexpr int kCount = kSets * kAngles + kTunFrames;
  const SpriteFrame& byIndex(int i) const { return frames_[static_cast<std::size_t>(i)]; }

 private:
  std::array<SpriteFrame, kCount> frames_{};
};

// Decodes a PNG and trims it to its content.
base::Result<SpriteFrame> decodeSpriteFrame(std::span<const std::uint8_t> png);

// Straight-alpha pixels turned through a colour matrix (alpha unchanged, components clamped).
platform::PixelsRGBA tintPixels(const platform::PixelsRGBA& src, const ColorMatrix& m);

}  // namespace game
