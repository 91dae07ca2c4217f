#pragma once
// Algae growth and food: seeds, growth passes, food patches.
#include <array>

#include "base/random.h"
#include "game/world/pond.h"

namespace game {

constexpr int kMaxFoodPatches = 40;

// The field value at (x, y), or -1 outside the world.
inline int readMap(const Pond& p, int x, int y) { return p.worldMap.read(x, y); }

// Writes growing algae at seven points around (x, y), skipping points outside the world or on
// land.
void plantASeed(Pond& p, int x, int y);

// One growth pass over the whole field.
void growPlants(Pond& p);
void buildPlantSums(Pond& p);
// Growing algae in the (2r+1)^2 square around (x, y), clipped to the world (needs the table
// of buildPlantSums).
int plantsAround(const Pond& p, int x, int y, int r);
// The growth attempts of one growing pixel with n growing neighbours.
void localGrowth(Pond& p, int x, int y, int n);

// Starts a food patch at (x, y) and gives true, unless 40 food patches are already growing or
// (x, y) is outside the world: then nothing changes. A patch dropped on an island grows too:
// no algae is written on land, but its rings fill the water around the island.
bool addFood(Pond& p, int x, int y);
// Writes settled algae on the water of one ring of radius r around (x, y).
void fillFoodRing(Pond& p, int x, int y, int r);
// Advances every patch by one simulation step.
void growFoodSprouts(Pond& p);
// Whether painting at (x, y) is at least 20 pixels from the last patch.
bool paintFoodHere(const Pond& p, int x, int y);
// Share of the field holding algae (0 for an empty field).
double foodShare(const Pond& p);

// The nine seeds of a new run, in the centred box.
void plantInitialSeeds(Pond& p);

// Growth passes of a new run by food level 1, 2 and 3.
inline constexpr std::array<int, 3> kFoodCycles = {5, 25, 50};
// The algae of a new run (and of a loaded world): the nine seeds, a food level 1 + random(3)
// drawn from rng, and that level's growth passes. Gives the food level.
int growInitialAlgae(Pond& p, base::Rng& rng);

}  // namespace game
