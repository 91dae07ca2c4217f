// The pond's share of a new run, of each simulation step and of each drawn frame.
#include <fmt/printf.h>

#include "base/log.h"
#include "base/random.h"
#include "game/algae/algae.h"
#include "game/creatures/breeding.h"
#include "game/creatures/swimlet.h"
#include "game/shell/game.h"

namespace game {

void Game::initPondRun(int ox, int oy) {
  (void)ox;
  (void)oy;
  Pond& pond = world.pond;
  pond.numDescendants = 0;
  pond.numStarved = 0;
  clearSlots(pond);
  algaeLayer.invalidate();
  base::Rng& rng = base::sharedRng();
  foodLevel = growInitialAlgae(pond, rng);
  initRozirozu = 2 + rng.random(15);
  base::debugf("init: Creating %d initial rozirozu\n", initRozirozu);
  const auto [cx, cy] = centredBoxCorner(pond);
  for (int i = 0; i < initRozirozu; ++i) {
    base::debugf("init: Creating swimlet %d/%d\n", i + 1, initRozirozu);
    addSwimletCentered(pond, cx, cy);
  }
  if (pond.hooks.ensureSwarmFounders) pond.hooks.ensureSwarmFounders(0, pond.numRozirozu);
}

void Game::updateSimulation() {
  ++simSteps;
  world.pond.simSteps = simSteps;
  world.pond.updateCount = updateCount;
  world.step();
}

int Game::matureCount() const {
  const Pond& pond = world.pond;
  int n = 0;
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const auto& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (s && s->isAlive && s->isMature()) ++n;
  }
  return n;
}

void Game::drawPondBackground(platform::Canvas& screen) {
  algaeLayer.draw(screen, world.pond.worldMap);
  // The A1 to H6 grid is for the viewers' commands and the console's: it shows while the live
  // chat is read and while the console is open.
  if (chatReading() || console.isOpen()) foodGrid.draw(screen, worldViewWidth(), world.pond.worldHeight, worldText());
}

int Game::drawCreatures(platform::Canvas& screen) {
  const Pond& pond = world.pond;
  int living = 0;
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const auto& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (!s) continue;
    if (s->isAlive) ++living;
    swimletPainter.gatherSwimlet(*s);
  }
  swimletPainter.flushCells(screen);  // every creature in one triangle draw
  return living;
}

}  // namespace game
