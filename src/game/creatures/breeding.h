#pragma once
// Reproduction: breeder growth, pairing and crossing, new creatures in free slots, fertility,
// survival score and the pushing apart of overlapping bodies.
#include <functional>
#include <string>

#include "base/random.h"
#include "base/result.h"
#include "game/creatures/swimlet.h"
#include "game/world/pond.h"

namespace game {

// The first slot below numRozirozu that is empty or holds a dead creature; else slot
// numRozirozu (which then grows by one) while below 150; else -1.
int freeRozirozuSlot(Pond& p);

// A new random creature anchored at (x, y) in a free slot; null when every slot holds a
// living creature.
SwimletPtr addSwimletAt(Pond& p, double x, double y);
// A new random creature at a random point of the centred 640 x 480 box whose corner is
// (ox, oy); nothing when no slot is free.
SwimletPtr addSwimletCentered(Pond& p, int ox, int oy);

// A copy of `src` made ready to live: every cell at its maxSize, alive, no personal or card name,
// age and children 0. An error when the copy cannot be made.
base::Result<SwimletPtr> grownCopy(const Swimlet& src);
// A grown copy of `src` into a free slot: its card name `cardName`, founding a new family, its
// body put in place by `land` (which lays it out). The slot is taken only once the copy exists.
// Null when every slot holds a living creature; an error when the copy cannot be made.
base::Result<SwimletPtr> addGrownCopy(Pond& p, const Swimlet& src, std::string cardName,
                                      const std::function<void(Swimlet&)>& land);

// Makes a creature the founder of a new family through the pond's startLineage hook; without
// the hook it is simply generation 1.
void foundLineage(Pond& p, const SwimletPtr& s);

// The breeding pass of one simulation step.
void breedRozirozu(Pond& p);
// Makes `child` the child of a and b (crossing their ringed cells) and reduces both parents.
// False, with the parents untouched, when neither has a ringed cell.
bool crossSwimlet(Swimlet& child, Swimlet& a, Swimlet& b, base::Rng& rng);
// A swarm strength of a child: one parent's, the other's or the mean, sometimes nudged.
double inheritStrength(double a, double b, base::Rng& rng);
// One growth attempt of the breeder in (column, row). Returns the slot of the new cell, or -1.
int breedCell(Swimlet& s, int column, int row, base::Rng& rng);

void initReproductionCapability(Swimlet& s, base::Rng& rng);
inline bool canReproduce(const Swimlet& s) { return s.isMature() && s.canBreed; }
// The cost of parenthood: every cell at half its maxSize.
void reduceSwimlet(Swimlet& s);
// 80 x mean fullness of the cells + 20 x a random draw; 0 without cells.
double calculateSurvivalScore(const Swimlet& s, base::Rng& rng);

// Pushes overlapping bodies apart (at most 0.4 pixels per step each).
void spreadRozirozu(Pond& p);

// Number of living creatures in the slots.
int livingCount(const Pond& p);
// The families (lineages) with at least one living member.
int livingFamilies(const Pond& p);

// Empties every creature slot (numRozirozu 0).
void clearSlots(Pond& p);

}  // namespace game
