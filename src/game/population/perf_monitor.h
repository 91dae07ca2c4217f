#pragma once
// Where each frame's time goes: smoothed timings of the simulation steps, the rest of the
// update, the whole draw and the creature drawing.
#include <algorithm>
#include <chrono>
#include <optional>

#include "base/clock.h"

namespace game {

using base::Duration;
using base::TimePoint;

// The timing smoother: the sample when old is zero, else old + 0.05 × (sample − old), in whole
// nanoseconds.
inline Duration ema(Duration old, Duration sample) {
  if (old.count() == 0) return sample;
  return old + Duration(static_cast<std::int64_t>(0.05 * static_cast<double>((sample - old).count())));
}

struct PerfMonitor {
  Duration stepTime{0};
  Duration restTime{0};
  Duration drawTime{0};
  Duration swimletDrawTime{0};
  // The longest update tick since the last HEALTH line (which clears it).
  Duration longestUpdate{0};
  int samples = 0;
  int slowFor = 0;
  int fastFor = 0;
  int settleUntil = 0;
  int noCutsUntil = 0;
  int cutCheckAt = 0;
  double cutLoad = 0;
  double cutShare = 0;
  int cutFrom = 0;
  bool cutGPU = false;
  double cutFPS = 0;
  int gpuSlowFor = 0;

  Duration frameTime() const { return restTime + stepTime + drawTime; }

  // The governor ignores the next n ticks (a resize or a long gap is not slowness).
  void settle(int updateCount, int n) {
    settleUntil = updateCount + n;
    slowFor = 0;
    fastFor = 0;
    cutCheckAt = 0;
    cutGPU = false;  // a forgotten cut must not leave its kind behind for the next one
  }
  // Timing of one update tick: rest time and, when steps ran, the mean step time.
  void addUpdate(Duration sinceTickStart, Duration stepsTook, int steps) {
    longestUpdate = std::max(longestUpdate, sinceTickStart);
    restTime = ema(restTime, sinceTickStart - stepsTook);
    if (steps > 0) {
      stepTime = ema(stepTime, stepsTook / steps);
      ++samples;
    }
  }
  void addDraw(Duration took) { drawTime = ema(drawTime, took); }
  void addSwimletDraw(Duration took) { swimletDrawTime = ema(swimletDrawTime, took); }
};

}  // namespace game
