// Drawing the slurps and the swarm sparks. Each particle's colour is its full RGB over its
// fading alpha, premultiplied: a fading particle keeps its colour and glows as it vanishes
// (target × (1 − alpha) + colour). A renderer that cannot blend premultiplied draws the same
// colour with straight alpha: the particle then fades into the pond, keeping its hue.
#include <algorithm>

#include "game/effects/effects.h"
#include "platform/graphics.h"

namespace game {

namespace {

// Draws with the premultiplied blend, then gives the canvas back its own.
class PremultipliedShapes {
 public:
  explicit PremultipliedShapes(platform::Canvas& c) : c_(c), was_(c.shapeBlend()) {
    c_.setShapeBlend(platform::Blend::Premultiplied);
  }
  ~PremultipliedShapes() { c_.setShapeBlend(was_); }
  PremultipliedShapes(const PremultipliedShapes&) = delete;
  PremultipliedShapes& operator=(const PremultipliedShapes&) = delete;

 private:
  platform::Canvas& c_;
  platform::Blend was_;
};

platform::Color premultiplied(const Rgba& c, int alpha) {
  return platform::Color{c.r, c.g, c.b, static_cast<std::uint8_t>(std::clamp(alpha, 0, 255))};
}

}  // namespace

platform::Color SlurpedCell::drawColor() const { return premultiplied(color, alpha()); }

void SlurpedCell::Draw(platform::Canvas& screen) const {
  PremultipliedShapes blend(screen);
  screen.fillCircle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(size / 2), drawColor(), false);
}

platform::Color BoidParticle::drawColor() const { return premultiplied(color, alpha()); }

void BoidParticle::Draw(platform::Canvas& screen) const {
  PremultipliedShapes blend(screen);
  const float side = static_cast<float>(size);
  screen.fillRect(static_cast<float>(x - size / 2), static_cast<float>(y - size / 2), side, side, drawColor());
}

void Effects::draw(platform::Canvas& screen) const {
  for (const auto& c : slurpedCells) c->Draw(screen);
  for (const auto& p : boidParticles) p->Draw(screen);
}

}  // namespace game
