// Drawing the slurps and the swarm sparks. Each particle's colour is its full RGB over its
// fading alpha, read as premultiplied: a fading particle keeps its brightness as it vanishes.
#include "game/effects/effects.h"
#include "platform/graphics.h"

namespace game {

platform::Color SlurpedCell::drawColor() const { return platform::fromPremultiplied(color.r, color.g, color.b, alpha()); }

void SlurpedCell::Draw(platform::Canvas& screen) const {
  screen.fillCircle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(size / 2), drawColor(), false);
}

platform::Color BoidParticle::drawColor() const {
  return platform::fromPremultiplied(color.r, color.g, color.b, alpha());
}

void BoidParticle::Draw(platform::Canvas& screen) const {
  const float side = static_cast<float>(size);
  screen.fillRect(static_cast<float>(x - size / 2), static_cast<float>(y - size / 2), side, side, drawColor());
}

void Effects::draw(platform::Canvas& screen) const {
  for (const auto& c : slurpedCells) c->Draw(screen);
  for (const auto& p : boidParticles) p->Draw(screen);
}

}  // namespace game
