#pragma once
// The saved world: the living creatures and the standing islands of a pond, its size and the
// leaderboard run it belongs to, as one JSON object ("save.json"). Nothing else is saved: not
// the algae, predators, food patches, speed, counters or narration.
//
// Reading checks the whole save (every creature, every island, the sizes, the run key) before
// anything is changed; placing a checked save into a World cannot fail. What the game around
// the world does on a load (run statistics, milestones, narration, the leaderboard's run) is
// the shell's.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "game/creatures/swimlet.h"
#include "game/islands/islands.h"
#include "game/sim/world.h"
#include "game/story/story.h"

namespace game {

// The world sizes a save may give: whole numbers from 640 x 480 up to 16384 a side.
inline constexpr int kMinSavedWidth = kMinWorldWidth;
inline constexpr int kMinSavedHeight = kMinWorldHeight;
inline constexpr int kMaxSavedSide = 16384;
// The run key and the timestamp are short texts.
inline constexpr std::size_t kMaxRunKeyBytes = 128;
inline constexpr std::size_t kMaxTimestampBytes = 64;

struct SaveData {
  std::vector<SwimletPtr> rozirozu;  // the creatures in slot order (never null), at most 150
  int beyondSlots = 0;               // creatures of the file after the first 150 (checked, not kept)
  int numRozirozu = 0;               // as the file gives it (the list's length when written)
  int worldWidth = kMinSavedWidth;
  int worldHeight = kMinSavedHeight;
  std::string timestamp;             // local time of the save, RFC 3339 with the zone offset
  std::vector<Island> islands;
  std::string run;                   // the leaderboard run key; may be empty
  Story story;                       // the run's story so far; empty in saves made before it
};

// The save of a world: its living creatures in slot order (shared, not copied: encode the save
// before the world steps again) and its standing islands; an island already sinking would come
// back standing, so it is left out.
SaveData takeSave(const World& world, std::string runKey, std::string timestamp);

// The JSON form, keys in the order "rozirozu", "num_rozirozu", "world_width", "world_height",
// "timestamp", "islands" (left out when there are none), "run" (left out when empty), "story"
// (left out when empty).
base::OrderedJson toJson(const SaveData& save);

// Reads a save strictly and whole: a syntax error, a key of the wrong type, a world size outside
// the limits, a bad creature or island, a run key that is too long or holds control characters
// fails the read; nothing is given then. A missing or null "rozirozu" reads as no creatures.
base::Result<SaveData> saveFromJson(const base::Json& j);
base::Result<SaveData> readSave(std::string_view text);
// Reads and checks a save file: a regular file within the data files' size limit, read as
// readSave reads. A missing file is an error ("open <path>: no such file or directory").
base::Result<SaveData> readSaveFile(const std::filesystem::path& path);

// What placing a save did.
struct PlacedSave {
  int loaded = 0;        // creatures put into the slots
  int highestLineage = 0;
  std::pair<int, int> shift{0, 0};  // how far the content was moved to centre it in the world
};

// Puts a checked save into the world at the world's current size (the window's): every slot is
// emptied and the saved creatures take slots 0, 1, 2 ... in file order (at most 150; swarm state
// calm); the saved islands replace the world's, settled and standing, with their shores grown and
// the algae under them drowned; no predator keeps a creature target (the old creatures are gone
// from the slots). A save of another size is moved as World::resize moves a world's content
// (centred, creatures wrapped into a smaller world, islands wholly outside dropped) and its
// algae field starts empty. `onPlaced` is told each creature's slot after it is placed.
PlacedSave placeSave(World& world, SaveData save,
                     const std::function<void(int slot, const Swimlet& s)>& onPlaced = {});

}  // namespace game
