/*
 * Moves the pond's carrying capacity up or down so that frames keep to their target time.
 * adjustCarryingCapacity runs the whole cycle: it judges the cut on trial, updates the slow and
 * fast counters, then may cut or grow. A cut goes through cutTarget and cullTo, and leaves its
 * starting values in PerfMonitor, where a later check reads them to keep or undo it. Creature load
 * decides ordinary cuts, the frame rate decides graphics cuts, and the load of the whole frame
 * decides growth.
 */
#include "game/population/governor.h"

#include <algorithm>
#include <fmt/printf.h>
#include <vector>

#include "base/log.h"
#include "game/creatures/breeding.h"

namespace game {
namespace {

double ms(Duration d) {
  // Cut to whole microseconds first, as the log shows tenths of a millisecond.
  return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(d).count()) / 1000.0;
}

// The bounds are strict: a load of exactly 2 cuts 10, not 15. The caller cuts only above 1.3, so
// the last case serves loads from there up to 1.5.
int capacityCut(double load) {
  if (load > 5) return 50;
  if (load > 3) return 30;
  if (load > 2) return 15;
  if (load > 1.5) return 10;
  return 5;
}

constexpr const char* kWarning = "\xE2\x9A\xA0\xEF\xB8\x8F  ";

}  // namespace

// With 100 living, capacity 80 and a cut of 15 the result is 65. With 18 living the floor gives
// 20, more than are alive, which is why callers test living against the target first.
int cutTarget(int living, int capacity, int by) { return std::max(kGovernorFloor, std::min(living, capacity) - by); }

std::string breakdown(const PerfMonitor& perf) {
  return fmt::sprintf("step %.1fms, swimlet drawing %.1fms, other drawing %.1fms, rest %.1fms", ms(perf.stepTime),
                      ms(perf.swimletDrawTime), ms(perf.drawTime - perf.swimletDrawTime), ms(perf.restTime));
}

double frameLoad(const PerfMonitor& perf, Duration target) {
  return target.count() > 0 ? static_cast<double>(perf.frameTime().count()) / static_cast<double>(target.count()) : 0;
}

// Counts only the steps and the creature drawing, not the rest of the frame. With a 16 ms target,
// 12 ms of steps and 12 ms of creature drawing give 1.5.
double swimletLoad(const PerfMonitor& perf, Duration target) {
  return target.count() > 0
             ? static_cast<double>((perf.swimletDrawTime + perf.stepTime).count()) / static_cast<double>(target.count())
             : 0;
}

// Scores each living creature once and stores the result, because the scoring is handed the random
// generator and the sort needs values that stay put. n must not be negative, or the kill loop
// would run past the list.
int cullTo(Pond& pond, int n, base::Rng& rng) {
  struct Scored {
    Swimlet* b;
    double score;
  };
  std::vector<Scored> living;
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const auto& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (s && s->isAlive) living.push_back({s.get(), calculateSurvivalScore(*s, rng)});
  }
  const int excess = static_cast<int>(living.size()) - n;
  if (excess <= 0) return 0;
  std::sort(living.begin(), living.end(), [](const Scored& a, const Scored& b) { return a.score < b.score; });
  for (int i = 0; i < excess; ++i) living[static_cast<std::size_t>(i)].b->isAlive = false;
  return excess;
}

void adjustCarryingCapacity(PerfMonitor& perf, Pond& pond, const GovernorInputs& in, base::Rng& rng) {
  // A settleUntil in the future skips everything, including the judging of a pending cut.
  if (in.updateCount % 30 != 0 || perf.samples <= 0 || in.updateCount < perf.settleUntil) return;
  const double fps = in.fps;
  const int now = in.updateCount;

  // 1. A graphics trial cut is judged by the frame rate.
  if (perf.cutCheckAt > 0 && perf.cutCheckAt <= now && perf.cutGPU) {
    perf.cutCheckAt = 0;
    perf.cutGPU = false;
    // The cut is undone only if both tests fail: from 30 FPS it must reach 33, but from 45 FPS
    // reaching 48 is enough.
    if (fps < 1.1 * perf.cutFPS && fps < 48) {
      base::logf("Performance: the trial cut didn't help (%.0f FPS before, %.0f now; %s). Capacity back to %d",
                 perf.cutFPS, fps, breakdown(perf), perf.cutFrom);
      // Only the capacity comes back; the culled creatures stay dead. The 1800 ticks without cuts
      // span 60 checks.
      pond.carryingCapacity = perf.cutFrom;
      perf.noCutsUntil = now + 1800;
    }
  }
  const double load = swimletLoad(perf, in.targetFrameTime);
  // 2. A creature cut is judged by the creature load.
  if (perf.cutCheckAt > 0 && perf.cutCheckAt <= now) {
    perf.cutCheckAt = 0;
    // The load must fall by more than a third of the share culled. If 15 of 100 died at load 2.4,
    // the cut stays only when the load is now below 2.28.
    if (load >= (1 - perf.cutShare / 3) * perf.cutLoad) {
      base::logf("Performance: the cut didn't help (load %.2fx before, %.2fx now; %s). Capacity back to %d",
                 perf.cutLoad, load, breakdown(perf), perf.cutFrom);
      pond.carryingCapacity = perf.cutFrom;
      perf.noCutsUntil = now + 1800;
      perf.slowFor = 0;
    }
  }
  // 3. Trends.
  const double fload = frameLoad(perf, in.targetFrameTime);
  // The counters need an unbroken run: a check that is neither slow nor fast clears both.
  if (load > 1.3) {
    ++perf.slowFor;
    perf.fastFor = 0;
  } else if (fload < 0.8) {
    ++perf.fastFor;
    perf.slowFor = 0;
  } else {
    perf.slowFor = 0;
    perf.fastFor = 0;
  }
  // 4. Creature cut.
  if (perf.slowFor >= 4 && perf.cutCheckAt == 0 && now >= perf.noCutsUntil) {
    perf.slowFor = 0;
    const int living = livingCount(pond);
    const int target = cutTarget(living, pond.carryingCapacity, capacityCut(load));
    if (living > target) {
      const int old = pond.carryingCapacity;
      pond.carryingCapacity = std::min(old, target);
      const int culled = cullTo(pond, target, rng);
      perf.cutCheckAt = now + 120;
      perf.cutLoad = load;
      // The share uses the count from before the cull. It can't divide by zero, as living exceeds
      // a target of at least 20.
      perf.cutShare = static_cast<double>(culled) / living;
      perf.cutFrom = old;
      perf.cutGPU = false;
      base::logLine(std::string(kWarning) +
                    fmt::sprintf("PERFORMANCE: Culled %d weakest swimlets (capacity %d\u2192%d, load %.2fx; %s)", culled,
                                 old, pond.carryingCapacity, load, breakdown(perf)));
    }
  }
  // 5. Graphics counter.
  const int livingNow = livingCount(pond);
  if (in.windowActive && fps > 0 && fps < 48 && fload < 1 && livingNow >= 40) ++perf.gpuSlowFor;
  else perf.gpuSlowFor = 0;
  // 6. Graphics trial cut.
  if (perf.gpuSlowFor >= 4 && perf.cutCheckAt == 0 && now >= perf.noCutsUntil) {
    perf.gpuSlowFor = 0;
    const int living = livingCount(pond);
    const int target = cutTarget(living, pond.carryingCapacity, std::max(1, static_cast<int>(0.1 * living)));
    if (living > target) {
      const int old = pond.carryingCapacity;
      pond.carryingCapacity = std::min(old, target);
      const int culled = cullTo(pond, target, rng);
      perf.cutCheckAt = now + 120;
      // This flag sends the later check to the frame rate test in step 1 instead of the load test
      // in step 2.
      perf.cutGPU = true;
      perf.cutFPS = fps;
      perf.cutFrom = old;
      base::logLine(std::string(kWarning) +
                    fmt::sprintf("PERFORMANCE: %.0f FPS with the CPU side cheap: trying %d fewer swimlets in case the "
                                 "graphics card is the limit (capacity %d\u2192%d; %s)",
                                 fps, culled, old, pond.carryingCapacity, breakdown(perf)));
    }
  }
  // 7. Growth.
  if (perf.fastFor >= 4 && pond.carryingCapacity < 150 && (!in.windowActive || fps >= 55)) {
    perf.fastFor = 0;
    const int living = livingCount(pond);
    // Room is added only when the present room is nearly used: at capacity 100 it takes 81 living.
    if (living > 0.8 * pond.carryingCapacity) {
      const int old = pond.carryingCapacity;
      pond.carryingCapacity = std::min(old + 5, 150);
      base::debugf("Performance: capacity %d\u2192%d (frame load %.2fx)", old, pond.carryingCapacity, fload);
    }
  }
}

}  // namespace game
