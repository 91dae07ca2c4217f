#pragma once
// Swarming: creatures with the swarm trait (hasBoiding) panic when a predator comes close, stop
// using their legs and move as a flock, steered by flight from the nearest predator and by
// separation, alignment and cohesion, each weighted by the creature's own genes. Panic spreads
// to calm trait-carriers nearby; a swarm settles 150 steps after its last flight, or after 90
// steps with neither flockmates nor a predator to flee.
//
// Every offset between two creatures, or between a predator and a creature, is taken across
// the world's edge when that is shorter. Nothing here draws.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/random.h"
#include "game/predators/roster.h"
#include "game/world/pond.h"

namespace game {

inline constexpr int kMaxAutoSwarming = 60;   // creatures the automatic rules (and B) make panic
inline constexpr int kMaxSpreadsPerCheck = 10;
inline constexpr int kMaxFlockmates = 30;
inline constexpr double kFlockRadius = 100;
inline constexpr double kSeparationRadius = 30;
inline constexpr double kFleeRadius = 150;
inline constexpr double kPanicRadius = 120;
inline constexpr double kSpreadRadius = 80;
inline constexpr double kSwarmMateRadius = 50;
inline constexpr double kSwarmMinSpeed = 1.5;
inline constexpr double kSwarmMaxSpeed = 3;
inline constexpr int kSettleAfterFlight = 150;  // steps without fleeing
inline constexpr int kSettleWhenLonely = 90;    // steps without flockmates or flight
inline constexpr int kSpreadMaxAge = 60;        // only panics younger than this spread
inline constexpr int kSwarmCheckEvery = 5;      // simulation steps between panic checks
inline constexpr double kSwarmParticleChance = 0.15;

// A neighbour in the flock: the offset from this creature's centre to the other's (across the
// edge if shorter) and its length.
struct Flockmate {
  const Swimlet* b = nullptr;
  double dx = 0, dy = 0;
  double d = 0;
};

struct Vec2 {
  double x = 0, y = 0;
};

// The shorter of d and its copy across an edge of a world `size` wide: d - size when d is
// above size / 2, d + size when below -size / 2.
double wrapOffset(double d, int size);

// --- one creature ---
// Starts swarming along (dx, dy) at 1.5 pixels per step; a random direction when both are 0.
// Only for a living creature with the trait. Draws from rng only for the random direction.
void activateBoidBehavior(Swimlet& s, double dx, double dy, base::Rng& rng = base::sharedRng());
// Stops swarming: flag off, timers and swarm velocity to 0.
void deactivateBoidBehavior(Swimlet& s);

// The steering vectors. applyFlee gives (0, 0) without a threat or outside 150 pixels; the
// others give (0, 0) when nothing contributes. Each of the three flocking vectors is at most 1
// long.
Vec2 applyFlee(const Swimlet& s, const Predator* threat, int worldWidth, int worldHeight);
Vec2 applySeparation(std::span<const Flockmate> mates);
Vec2 applyAlignment(const Swimlet& s, std::span<const Flockmate> mates);
Vec2 applyCohesion(std::span<const Flockmate> mates);

// The living, swarming creatures (other than s) among slots [0, count) whose centre lies less
// than 100 pixels away, in slot order, at most 30. Replaces the content of `out`.
void findFlockmates(const Swimlet& s, std::span<const SwimletPtr> slots, int worldWidth, int worldHeight,
                    std::vector<Flockmate>& out);

// One swarm step of a swarming creature: steer, settle when it is time, keep the speed between
// 1.5 and 3, turn the legs, move (wrapped into the world). True when it fled or had flockmates;
// false (and nothing changes) for a creature that is dead, calm or without the trait.
bool applyBoidBehavior(Swimlet& s, std::span<const SwimletPtr> slots, int worldWidth, int worldHeight,
                       const Predator* threat);
// The same, with a caller-owned scratch list for the flockmates (no allocation once it has
// grown).
bool applyBoidBehavior(Swimlet& s, std::span<const SwimletPtr> slots, int worldWidth, int worldHeight,
                       const Predator* threat, std::vector<Flockmate>& scratch);

// Turns every Leg cell up to 30 degrees toward the swarm's heading; nothing when it is still.
void alignLegsToHeading(Swimlet& s);

// --- the pond ---
// What swarming tells the rest of the game. Empty hooks do nothing.
struct SwarmEvents {
  // Narration: "panic_start" (vars: "predator" = the predator's colour name), "panic_spread",
  // "swarm_settle". The chatter engine adds the creature's own variables.
  std::function<void(const std::string& trigger, const SwimletPtr& s, const ChatterVars& vars)> note;
  // A swarm particle at a swarming creature's body centre.
  std::function<void(double x, double y)> addParticle;
};

// The swarm step, once per simulation step after the predators' bites: on every 5th step
// (pond.simSteps divisible by 5) panics start near predators and spread; then every swarming
// creature takes its step.
void updateSwarms(Pond& pond, const PredatorRoster& roster, const SwarmEvents& events = {},
                  base::Rng& rng = base::sharedRng());

// Makes sure at least a third of the given slots (empty ones counted) hold a creature with the
// trait, giving it to randomly chosen creatures that lack it.
void ensureSwarmFounders(std::span<const SwimletPtr> slots, base::Rng& rng = base::sharedRng());
// The same over pond slots [first, first + count), clipped to the 150 slots.
void ensureSwarmFounders(Pond& pond, int first, int count, base::Rng& rng = base::sharedRng());

// Starts a swarm on request: up to 60 calm trait-carriers, in slot order, flee from their
// nearest predator (or set off in a random direction). Gives how many started.
int triggerSwarm(Pond& pond, const PredatorRoster& roster, base::Rng& rng = base::sharedRng());
// The message for triggerSwarm's result.
std::string swarmResult(const Pond& pond, int started);

// The other living, swarming creatures whose centre lies less than 50 pixels from this one's;
// 0 when this one is not swarming.
int swarmMates(const Pond& pond, const Swimlet& s);

}  // namespace game
