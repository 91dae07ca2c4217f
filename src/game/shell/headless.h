#pragma once
// A pond without a window (-headless STEPS): the game's own update ticks, run as fast as the
// machine allows at the window's top speed (speed 10, six simulation steps a tick), with no
// window and no video driver. Nothing is drawn; the rules are the window's, tick for tick.
//
// A run repeats: one seed (-seed N, else drawn from the system's random source and printed)
// seeds the simulation's generator, the narration's two and the run's identity; the run keeps
// its own clock, on which every tick lasts 1/60 s whatever the machine takes, so the alarms,
// nature's rescues (-auto) and the statistics line's run time count running time as in the
// window; and the governor, which reads frame times, is fed that clock and 60 frames a second:
// no step takes time, so it never culls and the carrying capacity stays where it is. The data
// folder is neither read nor written (no favourites join a new world, no record is filed, no
// log is kept: log lines go to standard error with -debug, nowhere otherwise).
//
// Standard output: "# seed N", a CSV header and a row every 600 steps (step, living, births,
// deaths, families, algae, generation, predators, kills), then the run statistics line.
// Standard error: the steps a second at the end, and what went wrong.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/result.h"
#include "game/shell/command_line.h"
#include "game/shell/game.h"
#include "platform/window.h"

namespace game {

inline constexpr int kMaxHeadlessSteps = 2'000'000'000;
inline constexpr int kHeadlessRowSteps = 600;
// The window size a new world is made for (the window's size at start).
inline constexpr int kHeadlessWidth = 1280;
inline constexpr int kHeadlessHeight = 800;

struct HeadlessOptions {
  int steps = 0;                      // simulation steps to run, 1 to kMaxHeadlessSteps
  std::optional<std::uint64_t> seed;  // drawn at the start when not given
  std::string load;                   // a saved world to start from; empty: a new world
  std::string save;                   // where the world is written at the end; empty: nowhere
  bool autoMode = false;              // -auto: nature's rescues, the lead predator on auto
};

// The switches' values. STEPS: a whole number of decimal digits from 1 to kMaxHeadlessSteps;
// N: a whole number of decimal digits that fits 64 bits. The errors name the switch and quote
// the value.
base::Result<int> readSteps(std::string_view text);
base::Result<std::uint64_t> readSeed(std::string_view text);

// The run the switches ask for: none without -headless; an error for a value that does not
// read, -seed, -load or -save without -headless, or -stream, -go-live with it. Files are not
// looked at here.
base::Result<std::optional<HeadlessOptions>> headlessOptions(const Switches& sw);

// The CSV header and the row of the game's pond as it stands. Deaths are the creatures starved
// and eaten in this run; families and the highest generation are those of the living.
std::string headlessHeader();
std::string headlessRow(const Game& g);

// A headless game and its clock: built seeded and without the data folder, the world as large
// as the saved world it starts from (else a 1280 x 800 window's), the side panel hidden (the
// whole pond is the visible pond for rescues and narration), -load applied with the checks of
// Ctrl+L, -auto switched on.
class HeadlessRun {
 public:
  static base::Result<std::unique_ptr<HeadlessRun>> start(const HeadlessOptions& options, std::uint64_t seed);
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;

  // One update tick running at most `stepsLeft` (> 0) steps: six at speed 10, fewer on the
  // last tick, so that a run ends on the step asked for. The clock then moves 1/60 s and the
  // tick counts as a frame for the statistics line.
  void tick(int stepsLeft);

  Game& game() { return *game_; }
  base::FakeClock& clock() { return clock_; }

 private:
  HeadlessRun() = default;
  base::FakeClock clock_;
  platform::FakeHost host_;
  std::int64_t ticks_ = 0;
  std::unique_ptr<Game> game_;  // last: goes before the clock it reads
};

// Where a run's texts go; a writer gives false when its output is gone (a closed pipe).
struct HeadlessOutput {
  std::function<bool(std::string_view)> out;
  std::function<void(std::string_view)> err;
};

// The whole run on `seed`: start, the rows, the statistics line, -save, the speed. Ends early,
// in the same order, when `stop` is set (an interrupt) or standard output is gone. Gives the
// exit status: 0, or 1 when the world cannot be loaded or saved or the output was lost.
int runHeadless(const HeadlessOptions& options, std::uint64_t seed, const std::atomic<bool>& stop,
                const HeadlessOutput& io);

// The program's side: quiets the log unless -debug, draws a seed from the system's random
// source when none is given, and runs on standard output and standard error.
int runHeadlessProgram(const HeadlessOptions& options, const std::atomic<bool>& stop);

}  // namespace game
