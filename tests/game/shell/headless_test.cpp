// The pond without a window (-headless): its switches, its output, that a seed repeats a run
// and another seed does not, an interrupt, the files it loads and saves, and that the window's
// calls (layout, drawing) add nothing to the rules.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "fakes/temp_dir.h"
#include "game/shell/command_line.h"
#include "game/shell/headless.h"
#include "game/sim/world_save.h"
#include "platform/graphics.h"

namespace {

using namespace game;
namespace fs = std::filesystem;

// Adjacent string literals are joined while compiling, so ROZIROZU_SOURCE_DIR must itself be a
// quoted literal. The interrupt test relies on this world being 640 wide.
const std::string kWorld = ROZIROZU_SOURCE_DIR "/tests/regress/world.json";

// The two streams are kept apart because the tests count lines in out, while messages and timing
// go to err. lines() gives no extra entry for the last newline, but a blank line in between would
// count.
struct Ran {
  int status = 0;
  std::string out, err;
  std::vector<std::string> lines() const {
    std::vector<std::string> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
};

// A run with its output kept; `onRow` sees each text written to standard output.
Ran run(const HeadlessOptions& o, std::uint64_t seed, const std::function<void(const std::string&)>& onOut = {},
        const std::atomic<bool>* stop = nullptr) {
  // Stands in when the caller passes no stop flag. It is static, so the reference handed to
  // runHeadless stays valid, and nothing ever sets it.
  static const std::atomic<bool> never{false};
  Ran r;
  HeadlessOutput io;
  // Returning true tells the run that its reader is still there; AClosedOutputStopsTheRun returns
  // false to end it. The text is kept before onOut sees it, so a callback that stops the run loses
  // nothing.
  io.out = [&](std::string_view t) {
    r.out.append(t);
    if (onOut) onOut(std::string(t));
    return true;
  };
  io.err = [&](std::string_view t) { r.err.append(t); };
  r.status = runHeadless(o, seed, stop ? *stop : never, io);
  return r;
}

// The seed is not set here, because run() and HeadlessRun::start take it as an argument of their
// own.
HeadlessOptions options(int steps, std::string load = "", std::string save = "", bool autoMode = false) {
  HeadlessOptions o;
  o.steps = steps;
  o.load = std::move(load);
  o.save = std::move(save);
  o.autoMode = autoMode;
  return o;
}

TEST(Headless, SwitchesAndTheirValues) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* error;  // part of the message; null: accepted
    // For an accepted case, 0 means that no headless run was asked for. Rejected cases never read
    // it.
    int steps = 0;
  };
  // The limits are tried from both sides: 2000000000 steps pass and 2000000001 do not, and the
  // seed 18446744073709551615, the largest 64-bit value, passes while one more fails.
  const Case cases[] = {
      {"no headless switch", {"-auto"}, nullptr, 0},
      {"steps after a space", {"-headless", "600"}, nullptr, 600},
      {"steps after =", {"--headless=1"}, nullptr, 1},
      {"leading zeros", {"-headless", "0030"}, nullptr, 30},
      {"the most steps", {"-headless", "2000000000"}, nullptr, 2000000000},
      {"zero steps", {"-headless", "0"}, "-headless: \"0\" is not a number of steps (a whole number from 1 to 2000000000)"},
      {"too many steps", {"-headless", "2000000001"}, "is not a number of steps"},
      {"a word", {"-headless", "many"}, "-headless: \"many\" is not a number of steps"},
      {"a sign", {"-headless", "+5"}, "is not a number of steps"},
      {"a negative number (taken as the value)", {"-headless", "-5"}, "\"-5\" is not a number of steps"},
      {"a space", {"-headless", " 5"}, "is not a number of steps"},
      {"a fraction", {"-headless=1.5"}, "is not a number of steps"},
      {"missing steps", {"-headless"}, "-headless needs a number of steps (a whole number from 1 to 2000000000)"},
      {"another switch where the steps go", {"-headless", "-auto"}, "\"-auto\" is not a number of steps"},
      {"a control character is quoted", {"-headless", "1\n2"}, "\"1\\n2\""},
      {"the largest seed", {"-headless", "5", "-seed", "18446744073709551615"}, nullptr, 5},
      {"a seed too large", {"-headless", "5", "-seed", "18446744073709551616"},
       "-seed: \"18446744073709551616\" is not a seed (a whole number from 0 to 18446744073709551615)"},
      {"a negative seed", {"-headless", "5", "-seed=-1"}, "is not a seed"},
      {"an empty seed", {"-headless", "5", "-seed="}, "-seed needs a seed"},
      {"seed without headless", {"-seed", "5"}, "-seed, -load and -save work only together with -headless"},
      {"load without headless", {"-load", "w.json"}, "only together with -headless"},
      {"save without headless", {"-save=out.json"}, "only together with -headless"},
      {"load without a file", {"-headless", "5", "-load="}, "-load needs the file of a saved world"},
      {"save without a file", {"-headless", "5", "-save"}, "-save needs a file to write the world to"},
      {"with a broadcast", {"-headless", "5", "-stream"}, "-headless runs without a window"},
      {"going live", {"-headless", "5", "-go-live"}, "-headless runs without a window"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine p = parseCommandLine(c.args);
    // Even the faulty cases must get through the parser, so that the messages checked below are
    // those of headlessOptions and not of parseCommandLine.
    ASSERT_TRUE(p.error.empty()) << c.what << ": " << p.error;
    const auto o = headlessOptions(p.switches);
    if (c.error) {
      ASSERT_FALSE(o.ok()) << c.what;
      EXPECT_NE(o.error().message.find(c.error), std::string::npos) << c.what << ": " << o.error().message;
      continue;
    }
    ASSERT_TRUE(o.ok()) << c.what << ": " << o.error().message;
    // The answer has two layers: ok() says that the switches are valid, has_value() that a run was
    // asked for. With "-auto" alone it is ok but empty, and 0 > 0 is false as well.
    EXPECT_EQ(o->has_value(), c.steps > 0) << c.what;
    if (*o) {
      EXPECT_EQ((*o)->steps, c.steps) << c.what;
    }
  }
  // Everything at once, in either form.
  const auto all = headlessOptions(
      parseCommandLine({"-headless", "1200", "-seed=42", "-load", "in.json", "--save", "out.json", "-auto"}).switches);
  ASSERT_TRUE(all.ok() && all->has_value());
  // Comparing with a filled optional also fails when no seed was set, so a default of 42 could not
  // be mistaken for the switch.
  EXPECT_EQ((*all)->seed, std::optional<std::uint64_t>(42));
  EXPECT_EQ((*all)->load, "in.json");
  EXPECT_EQ((*all)->save, "out.json");
  EXPECT_TRUE((*all)->autoMode);
}

TEST(Headless, PrintsTheSeedTheRowsAndTheStatisticsLine) {
  // SDL's state belongs to the whole program, so the check at the end means something only if
  // video was off before this run.
  const bool videoBefore = SDL_WasInit(SDL_INIT_VIDEO) != 0;  // (another test of this program may have)
  // A row comes every 600 steps, so 1300 steps give rows at 600 and 1200 and none for the last
  // 100. With the seed, the column names and the statistics that makes five lines.
  const Ran r = run(options(1300), 7);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = r.lines();
  ASSERT_EQ(lines.size(), 5u) << r.out;
  EXPECT_EQ(lines[0], "# seed 7");
  EXPECT_EQ(lines[1], "step,living,births,deaths,families,algae,generation,predators,kills");
  // The algae column must be a fraction below 1 with four decimals, and the predators column
  // exactly 1. Group 1 is the step, the only number fixed in advance here.
  const std::regex row(R"((\d+),(\d+),(\d+),(\d+),(\d+),0\.\d{4},(\d+),1,(\d+))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[2], m, row)) << lines[2];
  EXPECT_EQ(m[1], "600");
  ASSERT_TRUE(std::regex_match(lines[3], m, row)) << lines[3];
  EXPECT_EQ(m[1], "1200");
  // The statistics line: the run lasted 1300 steps of six a tick at 60 ticks a second, 3 s.
  const std::regex stats(R"((\d+),(\d+),(\d+),(5|25|50),3,\d+\.\d{3},[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12},(\d+),0)");
  // 1300 steps are about 217 ticks, or 3.6 s, and the line gives whole seconds without rounding
  // up. The long group has the form of a random (version 4) UUID.
  EXPECT_TRUE(std::regex_match(lines[4], stats)) << lines[4];
  // The time and the speed depend on the machine, so only the words around them are checked.
  EXPECT_NE(r.err.find("1300 steps in "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" steps a second"), std::string::npos) << r.err;
  // No window, no video driver.
  if (!videoBefore) {
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  }
}

TEST(Headless, OneSeedRepeatsTheRunAndAnotherDoesNot) {
  const HeadlessOptions o = options(3000, kWorld, "", true);
  const Ran a = run(o, 11), b = run(o, 11), c = run(o, 12);
  ASSERT_EQ(a.status, 0) << a.err;
  // The whole text is compared, the identifier in the statistics line included, so that too has to
  // follow from the seed.
  EXPECT_EQ(a.out, b.out);
  const auto la = a.lines(), lc = c.lines();
  // This must stop the test on failure, since the loop below uses the indexes of la for lc as
  // well.
  ASSERT_EQ(la.size(), lc.size());
  // The header aside, the rows differ with the seed.
  int differing = 0;
  // Index 2 skips the seed and the column names, and i + 1 leaves out the statistics line. The
  // 3000 steps leave five rows to compare, at 600 to 3000, and one that differs is enough.
  for (std::size_t i = 2; i + 1 < la.size(); ++i) differing += la[i] != lc[i] ? 1 : 0;
  EXPECT_GT(differing, 0) << a.out << c.out;
  // A new world repeats too (its creatures, algae and predator come from the seed).
  EXPECT_EQ(run(options(1200), 5).out, run(options(1200), 5).out);
}

TEST(Headless, AnInterruptEndsTheRunInOrder) {
  TempDir dir;
  const fs::path out = dir / "end.json";
  std::atomic<bool> stop{false};
  // The interrupt comes while the second row is written.
  int rows = 0;
  // Left alone, 60000 steps would write 100 rows, so an output of two rows can only come from the
  // stop flag.
  const Ran r = run(options(60000, kWorld, out.string()), 3,
                    [&](const std::string& text) {
                      // Only rows and the statistics line start with a digit; "# seed" and the
                      // column names are not counted. The statistics line makes the count 3, which
                      // no longer matches. The cast is needed because isdigit is undefined for
                      // negative char values.
                      if (std::isdigit(static_cast<unsigned char>(text[0])) && ++rows == 2) stop.store(true);
                    },
                    &stop);
  // An interrupt counts as a proper end: the status is 0, the statistics line is printed and the
  // world is still saved. A closed output, in the next test, gives 1.
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = r.lines();
  ASSERT_EQ(lines.size(), 5u) << r.out;
  EXPECT_EQ(lines[3].rfind("1200,", 0), 0u);
  // Eight commas separate the nine fields of the statistics line, as in the pattern of
  // PrintsTheSeedTheRowsAndTheStatisticsLine.
  EXPECT_EQ(std::count(lines[4].begin(), lines[4].end(), ','), 8) << "the statistics line: " << lines[4];
  EXPECT_NE(r.err.find("1200 steps in "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(interrupted)"), std::string::npos) << r.err;
  auto saved = readSaveFile(out);
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  EXPECT_EQ(saved->worldWidth, 640);
}

TEST(Headless, AClosedOutputStopsTheRun) {
  std::string out, err;
  HeadlessOutput io;
  int writes = 0;
  io.out = [&](std::string_view t) {
    out.append(t);
    // The first write brings the seed line and the column names together, the second the row of
    // step 600. That is why three newlines are expected below, and no statistics line after them.
    return ++writes < 2;  // the reader goes away at the first row
  };
  io.err = [&](std::string_view t) { err.append(t); };
  const std::atomic<bool> never{false};
  EXPECT_EQ(runHeadless(options(60000), 2, never, io), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
  EXPECT_NE(err.find("The output was closed; the run stopped"), std::string::npos) << err;
  EXPECT_NE(err.find("600 steps in "), std::string::npos) << err;
}

TEST(Headless, BadFilesStopTheRunWithAMessage) {
  TempDir dir;
  writeFile(dir / "broken.json", "{\"rozirozu\": [], \"world_width\": 640");
  // This is valid JSON, unlike broken.json, whose object is never closed. It gets past the parser
  // and must be refused for its width of 20.
  writeFile(dir / "tiny.json", "{\"rozirozu\": [], \"world_width\": 20, \"world_height\": 480}");
  fs::create_directories(dir / "folder");
  struct Case {
    const char* what;
    std::string load, save;
    const char* message;
  };
  // The first five cases fail on the file to load. The last two load a good world, so their error
  // can only come from the place to save to.
  const Case cases[] = {
      {"no such world", (dir / "none.json").string(), "", "Can't load "},
      {"no such world, named", (dir / "none.json").string(), "", "no such file or directory"},
      {"a broken file", (dir / "broken.json").string(), "", "Can't load "},
      {"a world too small", (dir / "tiny.json").string(), "", "found 20 x 480"},
      {"a folder to load", (dir / "folder").string(), "", "Can't load "},
      {"a save into a missing folder", kWorld, (dir / "nowhere" / "out.json").string(), "does not exist"},
      {"a save onto a folder", kWorld, (dir / "folder").string(), "is a folder"},
  };
  for (const Case& c : cases) {
    const Ran r = run(options(600, c.load, c.save), 1);
    EXPECT_EQ(r.status, 1) << c.what;
    // Not even the seed line may appear: a bad save target has to be found before the run starts,
    // not after its 600 steps.
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
  }
  // The missing folder is reported and must not be created on the way.
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST(Headless, SaveReplacesTheFileSafelyAndLoadsBack) {
  TempDir dir;
  const fs::path out = dir / "end.json";
  // The old content is no world at all, which shows that it is kept as the backup byte for byte,
  // whatever it holds.
  writeFile(out, "the previous world");
  const Ran r = run(options(1200, kWorld, out.string(), true), 9);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir / "end.json.bak"), "the previous world");
  auto saved = readSaveFile(out);
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  // The saved world is where the run ended: the next run starts from it.
  const Ran next = run(options(600, out.string()), 9);
  EXPECT_EQ(next.status, 0) << next.err;
}

// The window's calls around the same ticks: the layout every frame, the update on a host with a
// renderer, a frame drawn offscreen after every tick. (One run after the other: the simulation's
// generator is the program's one.)
TEST(Headless, TheWindowAddsNothingToTheRules) {
  const HeadlessOptions o = options(0, kWorld, "", true);
  // Both loops below go through 300 ticks of six steps each.
  const int steps = 1800;
  struct Outcome {
    std::string row, world;
    std::vector<std::uint8_t> algae;
    std::vector<std::pair<double, double>> predators;
    int capacity = 0, draws = 0;
  };
  // The save gets a fixed run name and time, so two texts can differ only through the world
  // itself. Everything is copied, because the game goes on changing after the call.
  const auto outcome = [](const Game& g) {
    Outcome r;
    r.row = headlessRow(g);
    r.world = base::toIndentedJson(toJson(takeSave(g.world, "run", "now")));
    r.algae.assign(g.world.pond.worldMap.values().begin(), g.world.pond.worldMap.values().end());
    for (const auto& p : g.world.predators.predators()) r.predators.emplace_back(p->x, p->y);
    r.capacity = g.world.pond.carryingCapacity;
    r.draws = g.drawCount;
    return r;
  };

  auto headless = HeadlessRun::start(o, 21);
  ASSERT_TRUE(headless.ok()) << headless.error().message;
  for (int done = 0; done < steps; done += 6) (*headless)->tick(steps - done);
  ASSERT_EQ((*headless)->game().simSteps, steps);
  // Taken before the second run starts, since both draw from the same generator and starting again
  // seeds it anew.
  const Outcome a = outcome((*headless)->game());

  auto windowed = HeadlessRun::start(o, 21);
  ASSERT_TRUE(windowed.ok());
  auto gfx = platform::Graphics::createOffscreen();
  ASSERT_TRUE(gfx.ok());
  Game& b = (*windowed)->game();
  platform::Image screen = *(*gfx)->newImage(640, 480);
  platform::FakeHost host(gfx->get());
  // At this level one update has to make six steps, as one headless tick does; otherwise the check
  // of simSteps after the loop fails.
  b.speedLevel = 10;
  for (int done = 0; done < steps; done += 6) {
    b.layout(640, 480);
    ASSERT_TRUE(b.update(host).ok());
    (*windowed)->clock().advance(std::chrono::nanoseconds(16'666'667));
    platform::Canvas canvas(**gfx, screen);
    b.draw(host, canvas);
  }
  ASSERT_EQ(b.simSteps, steps);
  const Outcome w = outcome(b);

  // The counts prove that the two runs really differed: the headless one drew nothing and the
  // other did draw.
  EXPECT_EQ(a.draws, 0);
  EXPECT_GT(w.draws, 0);
  EXPECT_EQ(a.row, w.row);
  EXPECT_EQ(a.world, w.world);
  EXPECT_TRUE(a.algae == w.algae);
  // The positions are compared exactly, without a tolerance: one extra random number or one step
  // in another order would show here.
  EXPECT_EQ(a.predators, w.predators);
  EXPECT_EQ(a.capacity, kSwimletSlots);
  EXPECT_EQ(w.capacity, kSwimletSlots);
}

}  // namespace
