#pragma once
// One creature's life step: mouths feed, eyes look for algae, legs turn and push, cells grow
// and burn, breeders grow the body.
#include "game/creatures/swimlet.h"
#include "game/world/pond.h"

namespace game {

constexpr double kNoHeading = -1;

// Food gained this step by all mouths together (0.1 per mouth that ate); 0 when dead.
double feedSwimlet(Pond& p, Swimlet& s);
// One mouth's meal: 0.1 if it found algae (and cleared the square around itself), else 0.
double feedCell(Pond& p, const Cell& c);

// Where the creature wants to go (degrees in [0, 360)) or kNoHeading. Uses the pond's sight
// test.
double swimletHunts(const Pond& p, Swimlet& s);
// What one eye sees: the angle of a probe that found algae, or kNoHeading after 50 tries.
// The probes draw from rng (the simulation's own generator unless another is given, as the
// narration does so that looking never moves the simulation's sequence).
double lookCell(const Pond& p, const Cell& c, base::Rng& rng = base::sharedRng());

// Ageing, growth, metabolism, starvation, leg turning and pushing, breeder growth; then the
// cells are laid out again. Nothing for a dead creature.
void moveSwimlet(Pond& p, Swimlet& s, double food, double heading);
// One leg's push of the whole body, wrapped around the world's edges.
void moveCell(const Pond& p, Swimlet& s, const Cell& leg);

}  // namespace game
