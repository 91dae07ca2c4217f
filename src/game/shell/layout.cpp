// World geometry: the world is as large as the logical screen, follows the window's size, and
// keeps the middle of the pond in the middle when it changes.
#include <algorithm>
#include <cmath>

#include "base/mathutil.h"
#include "game/shell/game.h"
#include "game/ui/text.h"

namespace game {

std::pair<int, int> fitMinimum(int w, int h) {
  if (w >= kMinWorldWidth && h >= kMinWorldHeight) return {w, h};
  if (w <= 0 || h <= 0) return {kMinWorldWidth, kMinWorldHeight};
  const double s = std::max(static_cast<double>(kMinWorldWidth) / w, static_cast<double>(kMinWorldHeight) / h);
  return {std::max(kMinWorldWidth, static_cast<int>(std::ceil(w * s))),
          std::max(kMinWorldHeight, static_cast<int>(std::ceil(h * s)))};
}

std::pair<int, int> Game::layout(int outsideWidth, int outsideHeight_) {
  const double k0 = screenK();
  outsideHeight = outsideHeight_;
  const auto [w, h] = fitMinimum(outsideWidth, outsideHeight_);
  if (w != pond.worldWidth || h != pond.worldHeight) resizeWorld(w, h);
  if (screenK() != k0) dropBubbleImages();
  if (!sizedOnce && screenK() > 1 && touchMode) panelHidden = true;
  sizedOnce = true;
  return {w, h};
}

void Game::resizeWorld(int w, int h) {
  perf.settle(updateCount, 60);
  const auto [dx, dy] = resizePond(pond, w, h);
  algaeLayer.invalidate();
  shiftWorld(dx, dy);
  rebuildIslandMask();
}

void Game::shiftWorld(int dx, int dy) {
  shiftIslandsAndPredators(dx, dy);
  shiftPond(pond, dx, dy);
}

double Game::screenK() const {
  if (outsideHeight > 0 && outsideHeight < pond.worldHeight)
    return static_cast<double>(pond.worldHeight) / outsideHeight;
  return 1;
}

double Game::uiScale() const {
  const double d = screenK() * textSizePixels(textSize) / kTextSizes[1];
  if (d <= 1) return d;
  return std::max(1.0, std::min(d, pond.worldWidth / 720.0));
}

int Game::toScreen(double v) const { return base::roundHalfAway(v * uiScale()); }

std::pair<int, int> Game::toUI(int x, int y) const {
  const double s = uiScale();
  return {base::toIntClamped(x / s, INT32_MIN, INT32_MAX), base::toIntClamped(y / s, INT32_MIN, INT32_MAX)};
}

int Game::uiW() const { return static_cast<int>(std::ceil(pond.worldWidth / uiScale())); }
int Game::uiH() const { return static_cast<int>(std::ceil(pond.worldHeight / uiScale())); }
int Game::editorRight() const { return base::roundHalfAway(kDesignerPanelWidth * designerSlide()); }
int Game::boardRight() const { return base::roundHalfAway(kBoardPanelWidth * boardSlide()); }

int Game::worldViewWidth() const {
  return panelHidden ? pond.worldWidth : pond.worldWidth - toScreen(kSidePanelWidth);
}

int Game::worldViewCenter() const {
  const int left = toScreen(std::max(editorRight(), boardRight()));
  if (panelHidden) return (left + pond.worldWidth) / 2;
  return (left + pond.worldWidth - toScreen(kSidePanelWidth)) / 2;
}

bool Game::inWorldView(int x, int y) const {
  const auto [ux, uy] = toUI(x, y);
  return ux >= std::max(editorRight(), boardRight()) && ux < sidePanelX() && !overSidePanelTab(ux, uy) &&
         !overBoardTab(ux, uy);
}

void Game::onePanelIfNarrow() {
  const auto was = panelsWere;
  const std::array<bool, 2> now{boardShown(), !panelHidden};
  panelsWere = now;
  if (now[0] && now[1] && uiW() - 520 < (touchMode ? 500 : 300)) {
    if (was[0]) hideBoard();
    else panelHidden = true;
  }
  panelsWere = {boardShown(), !panelHidden};
}

double Game::worldText() const { return screenK() * textSizePixels(textSize); }

}  // namespace game
