// The game's side of the leaderboard (its file in the data directory, when it is refreshed and
// saved) and of the cards and highlights over the pond.
#include <cmath>

#include "base/log.h"
#include "game/creatures/breeding.h"
#include "game/files/data_dir.h"
#include "game/records/card_facts.h"
#include "game/records/favorite_thumb.h"
#include "game/shell/game.h"

namespace game {

namespace {
// Both intervals are in updates: at 60 a second, 30 is half a second and 3600 is a minute.
constexpr int kBoardRefreshTicks = 30;
constexpr int kBoardSaveTicks = 3600;
}  // namespace

// Without a path the leaderboard is given no file and nothing is loaded; the game goes on.
void Game::loadLeaderboard() {
  auto path = dataPath("leaderboard.json");
  if (!path) {
    base::logf("Leaderboard: %s", path.error().message);
    return;
  }
  leaderboard.setFile(*path);
  leaderboard.load();
}

void Game::saveLeaderboard() {
  auto record = leaderboard.merge(world.pond, runKey(), runID);
  if (!record) return;
  // The merge is done by now, and the job owns its file path and record, so the write needs
  // neither the pond nor the leaderboard. Its result is dropped.
  fileWrites_.post([file = leaderboard.file(), record = std::move(*record)] { (void)Leaderboard::writeFile(file, record); });
}

void Game::updateLeaderboard() {
  // 3600 is a multiple of 30, so an update that saves has refreshed just before.
  if (updateCount % kBoardRefreshTicks == 0) leaderboard.refresh(world.pond);
  if (updateCount % kBoardSaveTicks == 0 && !paused) saveLeaderboard();
}

Card Game::takeWorldSummary() {
  // Without this the summary could show facts up to 29 updates old.
  leaderboard.refresh(world.pond);
  return worldSummary(summaryFacts(leaderboard, elapsedTime(), maxCount, world.pond.numDescendants), clock().now());
}

void Game::updateCards() {
  narration.cards().update(clock().now(), paused, startTime, narration.highlights().lastAdded(),
                           [this] { return spotlightFacts(leaderboard, world.predators.predators()); });
}

void Game::drawCards(platform::Canvas& screen) {
  if (prompt.isOpen()) return;  // the prompt stands alone
  const CardView view{world.pond.worldHeight, worldViewCenter(), worldText(), about.isOpen()};
  narration.cards().draw(screen, view, clock().now(), [this](platform::Graphics& g, const Swimlet& s) {
    return favoriteThumb(g, swimletPainter, s);
  });
}

// The highlights move with the board's slide and keep 10 pixels from its edge.
int Game::highlightsLeft() const { return toScreen(std::round(kBoardPanelWidth * board.slide())) + 10; }

void Game::drawHighlights(platform::Canvas& screen) {
  // Expiring first keeps outdated highlights out of this frame.
  narration.highlights().expire(clock().now());
  narration.highlights().draw(screen, highlightsLeft(), worldText());
}

}  // namespace game
