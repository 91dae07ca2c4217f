// Drawing the slurps and the swarm sparks. Each particle's colour is its full RGB over its
// fading alpha, premultiplied: a fading particle keeps its colour and glows as it vanishes
// (target × (1 − alpha) + colour), on every renderer (see platform::Blend).
#include <algorithm>

#include "game/effects/effects.h"
#include "platform/graphics.h"

namespace game {

namespace {

platform::Color premultiplied(const Rgba& c, int alpha) {
  return platform::Color{c.r, c.g, c.b, static_cast<std::uint8_t>(std::clamp(alpha, 0, 255))};
}

}  // namespace

platform::Color SlurpedCell::drawColor() const { return premultiplied(color, alpha()); }

void SlurpedCell::Draw(platform::Canvas& screen) const {
  platform::ShapeBlendScope blend(screen, platform::Blend::Premultiplied);
  screen.fillCircle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(size / 2), drawColor(), false);
}

platform::Color BoidParticle::drawColor() const { return premultiplied(color, alpha()); }

void BoidParticle::Draw(platform::Canvas& screen) const {
  platform::ShapeBlendScope blend(screen, platform::Blend::Premultiplied);
  const float side = static_cast<float>(size);
  screen.fillRect(static_cast<float>(x - size / 2), static_cast<float>(y - size / 2), side, side, drawColor());
}

void Effects::draw(platform::Canvas& screen) const {
  for (const auto& c : slurpedCells) c->Draw(screen);
  for (const auto& p : boidParticles) p->Draw(screen);
}

}  // namespace game
