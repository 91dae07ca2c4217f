// World geometry: the world is as large as the logical screen, follows the window's size, and
// keeps the middle of the pond in the middle when it changes.
#include <algorithm>
#include <cmath>

#include "base/mathutil.h"
#include "base/random.h"
#include "game/shell/game.h"
#include "game/ui/text.h"

namespace game {

// Scales both sides by one factor, the larger of the two shortfalls, so the window's shape is
// kept. A window half the minimum width but of exactly the minimum height gets factor 2, giving
// the minimum width and twice the minimum height. The outer max catches a product that rounding
// leaves a hair short.
std::pair<int, int> fitMinimum(int w, int h) {
  if (w >= kMinWorldWidth && h >= kMinWorldHeight) return {w, h};
  if (w <= 0 || h <= 0) return {kMinWorldWidth, kMinWorldHeight};
  const double s = std::max(static_cast<double>(kMinWorldWidth) / w, static_cast<double>(kMinWorldHeight) / h);
  return {std::max(kMinWorldWidth, static_cast<int>(std::ceil(w * s))),
          std::max(kMinWorldHeight, static_cast<int>(std::ceil(h * s)))};
}

std::pair<int, int> Game::layout(int outsideWidth, int outsideHeight_) {
  // Read before outsideHeight and the world change, since screenK() depends on both.
  const double k0 = screenK();
  outsideHeight = outsideHeight_;
  const auto [w, h] = fitMinimum(outsideWidth, outsideHeight_);
  if (w != world.pond.worldWidth || h != world.pond.worldHeight) resizeWorld(w, h);
  if (screenK() != k0) dropBubbleImages();
  // Only the first sizing may hide the panel; later ones leave the player's choice alone.
  if (!sizedOnce && screenK() > 1 && in.usingTouch()) sidePanel.panelHidden = true;
  sizedOnce = true;
  return {w, h};
}

void Game::resizeWorld(int w, int h) {
  perf.settle(updateCount, 60);
  world.resize(w, h);
  algaeLayer.invalidate();
}

// World pixels per window pixel, by height alone: an 800-high world in a 400-high window gives 2.
// It is 1 until layout() has stored a height.
double Game::screenK() const {
  if (outsideHeight > 0 && outsideHeight < world.pond.worldHeight)
    return static_cast<double>(world.pond.worldHeight) / outsideHeight;
  return 1;
}

double Game::uiScale() const {
  const double d = screenK() * textSizePixels(textSize) / kTextSizes[1];
  if (d <= 1) return d;
  // Enlarging stops where the interface would become narrower than 720 units: a 1080-wide world
  // wanting 2 gets 1.5. The floor of 1 holds for worlds under 720 wide.
  return std::max(1.0, std::min(d, world.pond.worldWidth / 720.0));
}

int Game::toScreen(double v) const { return base::roundHalfAway(v * uiScale()); }

std::pair<int, int> Game::toUI(int x, int y) const {
  const double s = uiScale();
  return {base::toIntClamped(x / s, INT32_MIN, INT32_MAX), base::toIntClamped(y / s, INT32_MIN, INT32_MAX)};
}

int Game::uiW() const { return static_cast<int>(std::ceil(world.pond.worldWidth / uiScale())); }
int Game::uiH() const { return static_cast<int>(std::ceil(world.pond.worldHeight / uiScale())); }
int Game::editorRight() const { return base::roundHalfAway(kDesignerPanelWidth * designer.slide()); }
int Game::boardRight() const { return base::roundHalfAway(kBoardPanelWidth * board.slide()); }

int Game::worldViewWidth() const {
  // No side panel is drawn behind the new-world prompt.
  const bool panel = sidePanel.shown() && !prompt.isOpen();
  return panel ? world.pond.worldWidth - toScreen(kSidePanelWidth) : world.pond.worldWidth;
}

int Game::worldViewCenter() const {
  const PondView v = visiblePond();
  return (v.left + v.right) / 2;
}

PondView Game::visiblePond() const {
  // Panel edges are in interface units, so they pass through toScreen() to join the world's
  // pixels.
  return PondView{toScreen(std::max(editorRight(), boardRight())), worldViewWidth(), world.pond.worldHeight};
}

bool Game::inWorldView(int x, int y) const {
  const auto [ux, uy] = toUI(x, y);
  return ux >= std::max(editorRight(), boardRight()) && ux < sidePanel.left(uiW()) && !sidePanel.overTab(ux, uy, uiW()) &&
         !board.overTab(ux, uy);
}

// Below 820 units of width (1020 on touch) two open panels do not fit, and the one that was open
// at the previous call gives way to the newcomer. If both were open already, the board closes.
void Game::onePanelIfNarrow() {
  const auto was = panelsWere;
  const std::array<bool, 2> now{board.isOpen(), sidePanel.isOpen()};
  panelsWere = now;
  if (now[0] && now[1] && uiW() - 520 < (in.usingTouch() ? 500 : 300)) {
    if (was[0]) board.hide();
    else sidePanel.panelHidden = true;
  }
  // Recorded again, as one may just have closed.
  panelsWere = {board.isOpen(), sidePanel.isOpen()};
}

std::pair<int, int> Game::randomWorldSpot() const {
  base::Rng& rng = base::sharedRng();
  // The max keeps the range at least 1 when the panel takes up the whole width.
  const int x = rng.random(std::max(1, worldViewWidth()));
  const int y = rng.random(std::max(1, world.pond.worldHeight));
  return {x, y};
}

double Game::worldText() const { return screenK() * textSizePixels(textSize); }

}  // namespace game
