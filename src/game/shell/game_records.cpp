// The game's side of the leaderboard: its file in the data directory and when it is refreshed
// and saved.
#include "base/log.h"
#include "game/files/data_dir.h"
#include "game/shell/game.h"

namespace game {

namespace {
constexpr int kBoardRefreshTicks = 30;
constexpr int kBoardSaveTicks = 3600;
}  // namespace

void Game::loadLeaderboard() {
  auto path = dataPath("leaderboard.json");
  if (!path) {
    base::logf("Leaderboard: %s", path.error().message);
    return;
  }
  leaderboard.setFile(*path);
  leaderboard.load();
}

void Game::saveLeaderboard() { (void)leaderboard.save(world.pond, runKey(), runID); }

void Game::updateLeaderboard() {
  if (updateCount % kBoardRefreshTicks == 0) leaderboard.refresh(world.pond);
  if (updateCount % kBoardSaveTicks == 0 && !paused) saveLeaderboard();
}

}  // namespace game
