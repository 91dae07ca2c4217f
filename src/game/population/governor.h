#pragma once
// The performance governor: keeps the frame rate by moving the carrying capacity, culling the
// weakest creatures when they cost too much, undoing cuts that did not help, and growing the
// capacity again when there is time to spare.
#include <string>

#include "base/random.h"
#include "game/population/perf_monitor.h"
#include "game/world/pond.h"

namespace game {

inline constexpr int kGovernorFloor = 20;

struct GovernorInputs {
  int updateCount = 0;
  double fps = 0;
  bool windowActive = true;  // focused and not minimised
  Duration targetFrameTime = std::chrono::milliseconds(16);
};

// The breakdown of the frame time for the governor's log lines.
std::string breakdown(const PerfMonitor& perf);
double frameLoad(const PerfMonitor& perf, Duration target);
double swimletLoad(const PerfMonitor& perf, Duration target);

// How many creatures a cut of `by` leaves: `by` fewer than the living or the capacity,
// whichever is lower, but never fewer than the floor. The capacity after the cut is the lower of
// this and the capacity before, so a cut never raises a capacity the player set below the floor.
int cutTarget(int living, int capacity, int by);

// Kills living creatures, lowest survival score first, until at most n are left; gives the
// number killed. They die silently and stay in their slots.
int cullTo(Pond& pond, int n, base::Rng& rng);

// Runs every 30 ticks once timings exist: judges pending cuts, counts slow and fast checks,
// cuts, tries a graphics cut, or grows the capacity.
void adjustCarryingCapacity(PerfMonitor& perf, Pond& pond, const GovernorInputs& in, base::Rng& rng);

}  // namespace game
