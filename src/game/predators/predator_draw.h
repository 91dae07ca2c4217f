#pragma once
// Drawing predators: the sprite for the heading and leg pose (or the tun frame), in the
// predator's colour, the bite ring around the mouth and the hunting line to the target.
//
// PredatorArt turns the shared sprite bank into textures, one atlas per colour, made the first
// time a predator of that colour is drawn. Colours other than Blue are hue-rotated copies.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "game/predators/predator.h"
#include "game/predators/sprite_bank.h"
#include "platform/graphics.h"

namespace game {

inline constexpr platform::Color kMissingSpriteColor{255, 100, 100, 255};

class PredatorArt {
 public:
  explicit PredatorArt(std::shared_ptr<const PredatorSpriteBank> bank = PredatorSpriteBank::shared());

  // A sprite ready to draw: a part of its colour's atlas, and where that part sits in the full
  // picture (so the full picture's centre can be placed).
  struct Sprite {
    platform::Image image;
    double offX = 0, offY = 0;
    int fullW = 0, fullH = 0;
  };

  // Null when the sprite is missing (or its texture could not be made).
  const Sprite* walking(platform::Graphics& g, int colorIndex, int set, int angleIndex);
  // A missing frame other than 00 falls back to frame 00.
  const Sprite* tun(platform::Graphics& g, int colorIndex, int frame);
  bool hasTunFrames() const { return bank_->tun(0).present; }
  const PredatorSpriteBank& bank() const { return *bank_; }

 private:
  struct Atlas {
    bool built = false;
    platform::Image texture;
    std::vector<std::optional<Sprite>> sprites;
  };
  Atlas& atlas(platform::Graphics& g, int colorIndex);
  void build(platform::Graphics& g, int colorIndex, Atlas& a);

  std::shared_ptr<const PredatorSpriteBank> bank_;
  platform::Graphics* graphics_ = nullptr;
  std::array<Atlas, kPredatorColors> atlases_{};
};

// Draws one predator (the sprite, then the bite ring and the hunting line).
void drawPredator(platform::Canvas& canvas, PredatorArt& art, const Predator& p);

}  // namespace game
