#pragma once
// The living pond's shared data: world size, the 150 creature slots, the algae field and food
// patches, the land mask, and the hooks through which islands, narration, predators and swarms
// join the simulation step. The rules that act on it live in their own folders (algae/,
// creatures/, ...) and the step that calls them in order in sim/. Nothing here draws.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "game/world/algae_map.h"

namespace game {

class Swimlet;
using SwimletPtr = std::shared_ptr<Swimlet>;

constexpr int kSwimletSlots = 150;
constexpr int kMinWorldWidth = 640;
constexpr int kMinWorldHeight = 480;

// One pending write of a growth pass.
struct PlantChange {
  int idx = 0;    // index into the algae field
  int value = 0;  // value to write
};

// A food patch growing outward in rings.
struct FoodSprout {
  int x = 0, y = 0;   // centre in world pixels
  int r = 0;          // radius reached
  int steps = 0;      // simulation steps lived
  bool shore = false; // started by an island shore rather than as food
};

// Calls into subsystems that join the simulation step. Every hook may be left empty; an empty
// hook does nothing, except where noted.
struct PondHooks {
  // Line of sight: true when land lies on the straight line between the points. Empty: nothing
  // ever blocks sight.
  std::function<bool(double x0, double y0, double x1, double y1)> sightBlocked;
  // Families. Empty startLineage: the newcomer is a founder (generation 1). Empty
  // inheritLineage: the child joins the first parent's family, one generation above the
  // higher parent.
  std::function<void(const SwimletPtr& s)> startLineage;
  std::function<void(const SwimletPtr& child, const SwimletPtr& first, const SwimletPtr& second)> inheritLineage;
  // Narration events.
  std::function<void(const SwimletPtr& parent, const SwimletPtr& child)> chatterBirth;
  std::function<void(const SwimletPtr& dead)> chatterStarved;
  // Predators choose targets and bite (after every creature has moved).
  std::function<void()> predatorsHunt;
  // The swarm step (after the predators' bites) and swarm founders for the slots [first,
  // first + count) at the start of a run.
  std::function<void()> updateSwarms;
  std::function<void(int first, int count)> ensureSwarmFounders;
};

struct Pond {
  Pond() { worldMap.reset(worldWidth, worldHeight); }

  // World size in pixels. Change it only through resizePond or setPondSize, which keep the
  // algae field the same size.
  int worldWidth = kMinWorldWidth;
  int worldHeight = kMinWorldHeight;

  // The creature slots. A slot holds a creature (alive or dead) or nothing; other parts of the
  // game may keep a creature after its slot is reused, hence the shared ownership.
  std::array<SwimletPtr, kSwimletSlots> rozirozu{};
  int numRozirozu = 0;     // slots in use: loops run over 0 .. numRozirozu-1
  int numDescendants = 0;  // births in this run
  int numStarved = 0;      // creatures starved in this run (the predators count their kills)
  int carryingCapacity = kSwimletSlots;

  // The algae field and its growth.
  AlgaeMap worldMap;
  std::vector<PlantChange> plantChanges;
  // Summed-area table of growing algae, (w+1) x (h+1), filled by buildPlantSums for
  // plantsAround. (A growth pass counts neighbours with a sliding window and does not need it.)
  std::vector<std::int32_t> plantSums;
  std::vector<FoodSprout> foodSprouts;
  int lastFoodX = 0, lastFoodY = 0;

  // Land: one entry per world pixel (non-zero = land), kept by the islands. Empty, or of the
  // wrong size during a resize, means no land anywhere.
  std::vector<std::uint8_t> landMask;

  std::int64_t simSteps = 0;     // simulation steps since start (the shell counts them)
  std::int64_t updateCount = 0;  // the shell's update tick, for thinning out debug logs

  PondHooks hooks;
};

inline bool isLand(const Pond& p, int x, int y) {
  const std::size_t n = static_cast<std::size_t>(p.worldWidth) * static_cast<std::size_t>(p.worldHeight);
  return p.landMask.size() == n && p.landMask[static_cast<std::size_t>(y) * p.worldWidth + x] != 0;
}

// The corner (ox, oy) of the 640 x 480 box centred in the world.
std::pair<int, int> centredBoxCorner(const Pond& p);

// Sets the world size and replaces the algae field with an empty one (loading a world saved
// at another size). Creatures are not moved.
void setPondSize(Pond& p, int w, int h);

}  // namespace game
