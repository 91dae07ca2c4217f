/*
 * Runs a pond for a set number of simulation steps without a window and prints its figures as CSV.
 * headlessOptions turns the switches into options, runHeadlessProgram settles the seed and the
 * writers, and runHeadless has HeadlessRun::start build the game and then ticks it. Progress is
 * read from the game's own simSteps, which decides the size of the next tick, when a row is due
 * and when the run ends. An interrupt or a lost output only ends the loop: the requested save is
 * still written.
 */
#include "game/shell/headless.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <fmt/printf.h>
#include <vector>

#include "base/log.h"
#include "base/uuid.h"
#include "base/value_text.h"
#include "game/algae/algae.h"
#include "game/creatures/breeding.h"
#include "game/creatures/swimlet.h"
#include "game/shell/startup_hooks.h"

namespace game {
namespace {

// Whole decimal digits only (no sign, no spaces), into T; nullopt when they do not fit.
template <typename T>
std::optional<T> readDigits(std::string_view text) {
  // The empty check is needed because all_of is true for no characters. The digit check refuses
  // "-5", which from_chars would accept for a signed type.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Too many digits end here: 99999999999999999999 fits neither of the 64-bit types used below.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// The steps of a tick at speed 10, and the speed that runs n (1 to 5) steps in one tick.
constexpr int kTopSpeed = 10;
constexpr int kTopSpeedSteps = kTopSpeed - 4;
// 1 step gives speed 5, 5 give 9, and 6 or more give 10; anything below 1 counts as 1.
int speedForSteps(int n) { return n >= kTopSpeedSteps ? kTopSpeed : std::max(1, n) + 4; }

// Lets a bad target fail before the run instead of after all its steps. The error_code overloads
// do not throw, and a path that can't be examined counts as no folder.
base::Status checkSaveTarget(const std::string& file) {
  namespace fs = std::filesystem;
  const fs::path path(file);
  std::error_code ec;
  if (fs::is_directory(path, ec)) return base::makeError(fmt::format("{} is a folder", path.string()));
  // A bare file name such as "pond.json" has no parent path and means the current folder.
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(dir, ec)) return base::makeError(fmt::format("the folder {} does not exist", dir.string()));
  return {};
}

}  // namespace

base::Result<int> readSteps(std::string_view text) {
  if (text.empty())
    return base::makeError(fmt::format("-headless needs a number of steps (a whole number from 1 to {})", kMaxHeadlessSteps));
  // Read wider than int so that 3000000000 parses and is then refused by the range check; the
  // maximum fits an int, so the cast below loses nothing.
  const std::optional<long long> v = readDigits<long long>(text);
  if (!v || *v < 1 || *v > kMaxHeadlessSteps)
    return base::makeError(fmt::format("-headless: {} is not a number of steps (a whole number from 1 to {})",
                                       base::quoted(text), kMaxHeadlessSteps));
  return static_cast<int>(*v);
}

base::Result<std::uint64_t> readSeed(std::string_view text) {
  if (text.empty()) return base::makeError(fmt::format("-seed needs a seed (a whole number from 0 to {})", UINT64_MAX));
  // Every 64-bit value is a valid seed, 0 included, so there is no range to check after reading.
  const std::optional<std::uint64_t> v = readDigits<std::uint64_t>(text);
  if (!v)
    return base::makeError(fmt::format("-seed: {} is not a seed (a whole number from 0 to {})", base::quoted(text),
                                       UINT64_MAX));
  return *v;
}

base::Result<std::optional<HeadlessOptions>> headlessOptions(const Switches& sw) {
  if (!sw.headless) {
    if (sw.seed || sw.load || sw.save) return base::makeError("-seed, -load and -save work only together with -headless");
    // An empty optional means no headless run was asked for, which is not an error.
    return std::optional<HeadlessOptions>();
  }
  if (sw.stream || sw.goLive) return base::makeError("-headless runs without a window: -stream and -go-live can't be used with it");
  HeadlessOptions o;
  auto steps = readSteps(*sw.headless);
  if (!steps) return steps.error();
  o.steps = *steps;
  if (sw.seed) {
    auto seed = readSeed(*sw.seed);
    if (!seed) return seed.error();
    o.seed = *seed;
  }
  // Empty names are refused here because in the options an empty string means the switch was not
  // given.
  if (sw.load && sw.load->empty()) return base::makeError("-load needs the file of a saved world");
  if (sw.save && sw.save->empty()) return base::makeError("-save needs a file to write the world to");
  o.load = sw.load.value_or("");
  o.save = sw.save.value_or("");
  o.autoMode = sw.autoMode;
  return std::optional<HeadlessOptions>(std::move(o));
}

std::string headlessHeader() { return "step,living,births,deaths,families,algae,generation,predators,kills"; }

std::string headlessRow(const Game& g) {
  const Pond& p = g.world.pond;
  std::vector<int> lineages;
  int living = 0, generation = 0;
  for (int i = 0; i < p.numRozirozu; ++i) {
    const SwimletPtr& s = p.rozirozu[static_cast<std::size_t>(i)];
    // A slot may be empty or hold a dead creature; neither counts as living, as a family or
    // towards the generation, which stays 0 when nobody lives.
    if (!s || !s->isAlive) continue;
    ++living;
    lineages.push_back(s->lineage);
    generation = std::max(generation, s->generation);
  }
  std::sort(lineages.begin(), lineages.end());
  // unique drops only neighbouring repeats, hence the sort: lineages 3, 1, 3 become 1, 3, 3 and
  // count as 2 families.
  const auto families = std::unique(lineages.begin(), lineages.end()) - lineages.begin();
  const int kills = g.world.predators.predatorKills;
  return fmt::sprintf("%d,%d,%d,%d,%d,%.4f,%d,%d,%d", g.simSteps, living, p.numDescendants, p.numStarved + kills,
                      static_cast<int>(families), foodShare(p), generation, g.world.predators.size(), kills);
}

base::Result<std::unique_ptr<HeadlessRun>> HeadlessRun::start(const HeadlessOptions& options, std::uint64_t seed) {
  // The saved world is read and checked before anything is built.
  std::optional<SaveData> save;
  if (!options.load.empty()) {
    auto read = readSaveFile(options.load);
    if (!read) return base::makeError(fmt::format("Can't load {}: {}", options.load, read.error().message));
    save = std::move(*read);
  }
  // The constructor is private, so make_unique can't be used. The run is made before the game
  // because the game is created on the run's clock, which stays in place on the heap when the
  // pointer is returned.
  std::unique_ptr<HeadlessRun> run(new HeadlessRun());
  auto made = Game::create(run->clock_, GameStart{seed, false});
  if (!made) return made.error();
  run->game_ = std::move(*made);
  Game& g = *run->game_;
  g.sidePanel.panelHidden = true;
  if (save) {
    // The size must be read before the save is moved away on the next line.
    g.layout(save->worldWidth, save->worldHeight);
    g.loadSave(std::move(*save));
  } else {
    g.layout(kHeadlessWidth, kHeadlessHeight);
  }
  if (options.autoMode) enableAutoMode(g);
  return run;
}

void HeadlessRun::tick(int stepsLeft) {
  Game& g = *game_;
  // Set anew each tick: of 1000 steps, 166 ticks run 996 at speed 10, and the last 4 run at speed
  // 8.
  g.speedLevel = speedForSteps(stepsLeft);
  (void)g.update(host_);  // a headless tick never fails: no window, no broadcast
  // The time is worked out from the tick count, so rounding does not add up: tick 1 ends at
  // 16,666,666 ns and tick 60 at exactly one second. Adding the rounded tick sixty times would
  // fall 40 ns short.
  ++ticks_;
  // Tick n ends at n/60 s of running time, in whole nanoseconds.
  clock_.set(base::TimePoint(std::chrono::hours(1)) + base::Duration(ticks_ * 1'000'000'000 / 60));
  g.tallyFrame(livingCount(g.world.pond));
}

int runHeadless(const HeadlessOptions& options, std::uint64_t seed, const std::atomic<bool>& stop,
                const HeadlessOutput& io) {
  if (!options.save.empty()) {
    if (base::Status st = checkSaveTarget(options.save); !st) {
      io.err(fmt::format("Can't save to {}: {}\n", options.save, st.message()));
      return 1;
    }
  }
  auto started = HeadlessRun::start(options, seed);
  if (!started) {
    io.err(started.error().message + "\n");
    return 1;
  }
  HeadlessRun& run = **started;
  Game& g = run.game();
  // If even the header can't be written, the loop below does not run at all.
  bool outputGone = !io.out(fmt::format("# seed {}\n{}\n", seed, headlessHeader()));

  const auto began = std::chrono::steady_clock::now();
  const std::clock_t cpuBegan = std::clock();
  // Steps are counted from here, so the limit and the rows do not depend on where simSteps stood.
  const int first = g.simSteps;
  while (!outputGone && !stop.load() && g.simSteps - first < options.steps) {
    run.tick(options.steps - (g.simSteps - first));
    // Full ticks of six meet each multiple of 600 exactly, after 100 ticks. A run of 1000 steps
    // prints one row, at 600.
    if ((g.simSteps - first) % kHeadlessRowSteps == 0) outputGone = !io.out(headlessRow(g) + "\n");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const double cpuSeconds = static_cast<double>(std::clock() - cpuBegan) / CLOCKS_PER_SEC;
  const int ran = g.simSteps - first;

  int status = 0;
  if (g.iterations > 0 && !outputGone) outputGone = !io.out(g.runStatsLine() + "\n");
  if (outputGone) {
    io.err("The output was closed; the run stopped\n");
    status = 1;
  }
  // A save that works does not clear the status 1 of a lost output.
  if (!options.save.empty()) {
    if (base::Status st = g.saveGameTo(options.save); !st) {
      io.err(fmt::format("Can't save to {}: {}\n", options.save, st.message()));
      status = 1;
    }
  }
  // The processor time beside the wall time: on a busy machine the first says what the run costs.
  io.err(fmt::format("{} steps in {:.1f} s ({:.1f} s of processor time): {:.0f} steps a second{}\n", ran, seconds,
                     cpuSeconds, seconds > 0 ? ran / seconds : 0.0, stop.load() ? " (interrupted)" : ""));
  return status;
}

int runHeadlessProgram(const HeadlessOptions& options, const std::atomic<bool>& stop) {
  // An empty sink swallows the log lines unless debugging is on.
  if (!base::debugMode()) base::setLogSink([](std::string_view) {});
  std::uint64_t seed = 0;
  if (options.seed) {
    seed = *options.seed;
  } else {
    std::array<unsigned char, sizeof seed> bytes{};
    if (base::Status st = base::cryptoRandom(bytes.data(), bytes.size()); !st) {
      std::fprintf(stderr, "Can't draw a seed: %s\n", st.message().c_str());
      return 1;
    }
    // The first byte ends up highest: bytes 1 and 2 alone would give 1 * 256 + 2 = 258.
    for (unsigned char b : bytes) seed = (seed << 8) | b;
  }
  HeadlessOutput io;
  io.out = [](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushing each text makes a closed pipe show at once, not when a buffer fills. ferror also
    // catches a failure already met in fwrite.
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
  };
  io.err = [](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  };
  return runHeadless(options, seed, stop, io);
}

}  // namespace game
