// The game's side of the saved world and of the favourites: the files, what a load ends and
// restarts around the pond, and the keys.
#include <chrono>
#include <fmt/format.h>

#include "base/file_read.h"
#include "base/log.h"
#include "base/random.h"
#include "base/value_text.h"
#include "game/creatures/breeding.h"
#include "game/files/data_dir.h"
#include "game/shell/game.h"
#include "game/sim/world_save.h"
#include "game/ui/hover_pick.h"

namespace game {

std::string Game::runKey() const {
  if (std::string key = boardKey(); !key.empty()) return key;
  return fmt::format("{}-{}", runID, boardRun());
}

base::Status Game::saveGame() {
  auto dir = dataDir();
  if (!dir) return dir.error();
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) return base::makeError(fmt::format("mkdir {}: {}", dir->string(), ec.message()));
  return saveGameTo(*dir / "save.json");
}

base::Status Game::saveGameTo(const std::filesystem::path& path) {
  SaveData save = takeSave(world, runKey(), base::localTimestamp(std::chrono::system_clock::now()));
  save.story = story;
  return writeJSONFile(path, toJson(save));
}

base::Status Game::loadGame() {
  auto path = dataPath("save.json");
  if (!path) return path.error();
  return loadGameFrom(*path);
}

base::Status Game::loadGameFrom(const std::filesystem::path& path) {
  auto read = readSaveFile(path);
  if (!read) return read.error();
  loadSave(std::move(*read));
  return {};
}

void Game::loadSave(SaveData save) {
  base::logf("Loading game: %d swimlets from save file\n", save.numRozirozu);

  // The file is good: the run going on ends here, as when a new world is started.
  printRunStats();
  saveLeaderboard();
  writeStoryOfRun();
  story = std::move(save.story);

  const std::string run = save.run;
  Pond& pond = world.pond;
  const PlacedSave placed = placeSave(world, std::move(save), [](int slot, const Swimlet& s) {
    base::logf("Loaded swimlet %d at position (%.0f, %.0f)\n", slot, s.x, s.y);
  });
  foodLevel = growInitialAlgae(pond, base::sharedRng());
  base::logf("Total swimlets loaded: %d\n", placed.loaded);

  // Families: no new family may take a number a loaded creature, or a family of the continued
  // run in the all-time records, already holds.
  raiseNextLineage(std::max(placed.highestLineage, highestRecordedLineage(run)));
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const SwimletPtr& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (s && s->lineage == 0) foundLineage(pond, s);
  }

  resetMilestones();
  resetAlarms();
  // What was there when the world was saved is no news.
  setPopulationMilestone(livingCount(pond));
  setMilestonesFromPond();
  startRun();
  setBoardKey(run);
  nameOldRozirozu();
  voiceOldRozirozu();

  resetChatter();
  resetKeepAlive();
  algaeLayer.invalidate();
  maxCount = 0;
  pond.numDescendants = 0;
  pond.numStarved = 0;
  iterations = 0;
  average = 0;
  startTime = clock().now();
  pausedDuration = Duration{0};
  // A pause that goes on counts from the load, so the run time starts at 0.
  if (paused) pauseStartTime = startTime;
  sidePanel.reset();
  world.predators.resetRunCounters();
}

void Game::saveGameByKey() {
  if (base::Status st = saveGame(); !st.ok()) {
    base::logf("Error saving game: %s\n", st.message());
    setStatus("Save failed!");
    return;
  }
  base::logLine("Game saved!");
  setStatus("Game saved");
}

void Game::loadGameByKey() {
  if (pendingLoad_.valid()) return;
  auto path = dataPath("save.json");
  if (!path) {
    base::logf("Error loading game: %s\n", path.error().message);
    setStatus("Load failed!");
    return;
  }
  pendingLoad_ = std::async(std::launch::async, [file = *path] { return readSaveFile(file); });
}

void Game::finishLoad() {
  using namespace std::chrono_literals;
  if (!pendingLoad_.valid() || pendingLoad_.wait_for(0s) != std::future_status::ready) return;
  auto read = pendingLoad_.get();
  if (!read) {
    base::logf("Error loading game: %s\n", read.error().message);
    setStatus("Load failed!");
    return;
  }
  loadSave(std::move(*read));
  base::logLine("Game loaded!");
  setStatus("Game loaded");
}

void Game::loadFavorites() {
  auto path = dataPath("favorites.json");
  if (!path) {
    base::logf("Error loading favorites: %s\n", path.error().message);
    return;
  }
  favorites.setFile(*path);
  if (base::Status st = favorites.load(); !st.ok()) base::logf("Error loading favorites: %s\n", st.message());
}

void Game::seedFavorites(int ox, int oy) { initRozirozu += favorites.seed(world.pond, ox, oy); }

void Game::addHoveredFavorite() {
  if (!paused) return;
  if (SwimletPtr s = hoveredSwimlet()) favorites.add(*s);
}

SwimletPtr Game::hoveredSwimlet() const {
  if (!inWorldView(in.x, in.y)) return nullptr;
  return swimletUnderPointer(world.pond, in.x, in.y);
}

}  // namespace game
