/*
 * Runs one pond from start to exit. create builds the Game, connects its parts with callbacks and
 * starts a first run through init, which startNewWorld uses again for later runs. After that the
 * host drives two paths: update reads input, lets the screens take their share and steps the
 * simulation unless paused, while draw paints the scene and the panels over it. The two share the
 * pond, the pause clock, the run counters and the perf timings, from which the carrying capacity
 * is adjusted. The old run's figures must be printed and saved before init, because init clears
 * them.
 */
#include "game/shell/game.h"

#include <chrono>
#include <cstdio>
#include <fmt/printf.h>

#include "base/heap.h"
#include "base/value_text.h"
#include "base/log.h"
#include "base/random.h"
#include "base/uuid.h"
#include "game/creatures/breeding.h"
#include "game/population/governor.h"
#include "game/files/data_dir.h"
#include "game/ui/hover_pick.h"
#include "game/ui/settings.h"
#include "game/ui/text.h"
#include "platform/text.h"

namespace game {

using namespace std::chrono_literals;
using platform::Color;

namespace {
// drawStatus compares this with the age of the message, so a new setStatus starts the two seconds
// afresh.
constexpr Duration kStatusShown = 2s;
// At the 16ms target this is about 15 missed ticks in a row, far beyond ordinary jitter.
constexpr Duration kLongGap = 250ms;
}  // namespace

// The order matters: generators are seeded before anything draws from them, callbacks are
// connected before init uses the parts that report through them, and favourites are loaded before
// init puts them into the pond. On an error no Game is returned, and the error paths leave before
// the data folder is touched.
base::Result<std::unique_ptr<Game>> Game::create(base::Clock& clock, const GameStart& start) {
  base::debugf("NewGame: Seeding random number generator");
  // A given seed makes the simulation's generator repeatable; without one, the wall clock in
  // nanoseconds gives a different start from run to run.
  base::sharedRng().seed(start.seed ? *start.seed
                                    : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                                     std::chrono::system_clock::now().time_since_epoch())
                                                                     .count()));
  base::debugf("NewGame: Creating game struct");
  std::unique_ptr<Game> g(new Game(clock));
  if (start.seed) {
    // A stream of its own for the identity and the narration, apart from the simulation's.
    base::Rng derived(*start.seed ^ 0x6e61727261746f72ull);
    // The sixteen bytes take sixteen draws, using the top byte of each 64-bit number. The
    // narration's two seeds come from the draws after these, so changing the number of draws here
    // changes the narration of a seeded run.
    std::array<std::uint8_t, 16> id{};
    for (std::uint8_t& b : id) b = static_cast<std::uint8_t>(derived.next() >> 56);
    g->runID = base::uuidText(id);
    // Drawn in a statement of its own because C++ does not fix the order in which function
    // arguments are evaluated; with both calls in one argument list, compilers could swap the two
    // seeds.
    const std::uint64_t names = derived.next();
    g->narration.seed(names, derived.next());
  } else {
    // Without a seed both the identity and the narration's seed can fail to be made, and either
    // failure ends the creation.
    auto id = base::newUUID();
    if (!id) return id.error();
    g->runID = *id;
    if (base::Status st = g->narration.seedFromSystem(); !st) return st.error();
  }
  g->wireSubsystems();
  g->buildShortcuts();
  // Level 4 gives one simulation step on every second update (see stepsThisFrame).
  g->speedLevel = 4;
  g->targetFrameTime = 16ms;
  base::debugf("NewGame: Initializing swimlet slots");
  base::debugf("NewGame: Loading plant sprites");
  // Without a data folder the leaderboard, settings and favourites are not read here. The
  // migration goes first so that the three loads see its result.
  if (start.dataFolder) {
    migrateOldData();
    g->loadLeaderboard();
    g->applySettings();
    g->loadFavorites();
  }
  base::debugf("NewGame: Checking for save file");
  g->init();
  g->ensureFirstPredator();
  base::debugf("NewGame: Complete");
  return g;
}

// The callbacks hold a plain pointer to this Game, so it must stay at one address for as long as
// the parts can call them. create returns it in a unique_ptr, which can change hands without
// moving the object.
void Game::wireSubsystems() {
  narration.listen(world.pond, world.predators, world.islands, world.swarmEvents);
  narration.hooks.visiblePond = [this] { return visiblePond(); };
  narration.hooks.chatReading = [this] { return chatReading(); };
  narration.hooks.addHighlight = [this](int kind, const std::string& text) { addHighlight(kind, text); };
  narration.hooks.offerChatPost = [this](const ChatterPost& post) {
    queueChatPost(chatPostText(post.speaker, post.family, post.family.empty(), post.line));
  };
  PredatorRoster& predators = world.predators;
  predators.events.setStatus = [this](const std::string& text) { setStatus(text); };
  predators.events.addHighlight = [this](int kind, const std::string& text) { addHighlight(kind, text); };
  favorites.events.setStatus = [this](const std::string& text) { setStatus(text); };
  predators.events.registerOnBoard = [this](const PredatorPtr& p) { leaderboard.registerPredator(p); };
  predators.events.leaveBoard = [this](const PredatorPtr& p) { leaderboard.leavePredator(p); };
  leaderboard.events.chatterRecord = [this](const std::string& trigger, const SwimletPtr& previous,
                                            const SwimletPtr& now) {
    narration.chatter().chatterRecord(trigger, previous, now);
  };
  AlarmHooks& ah = alarms.hooks;
  ah.addHighlight = [this](int kind, const std::string& text) { addHighlight(kind, text); };
  ah.noteSwimlet = [this](const std::string& trigger, const SwimletPtr& s) { narration.chatter().noteSwimlet(trigger, s); };
  ah.noteRandomSwimlet = [this](const std::string& trigger) { narration.chatter().chatterRandomSwimlet(trigger); };
  ah.noteNarrator = [this](const std::string& trigger) {
    narration.chatter().note(trigger, nullptr, nullptr, {}, worldViewCenter(), world.pond.worldHeight / 2.0);
  };
  ah.noteExtinction = [this] { narration.chatter().chatterExtinction(); };
  ah.randomWorldSpot = [this] { return randomWorldSpot(); };
  // Returns how many favourites were really placed: with three in the list and one refused, the
  // answer is 2. They share the corner that init uses for a new run.
  ah.spawnFavorites = [this] {
    const auto [ox, oy] = centredBoxCorner(world.pond);
    int added = 0;
    for (const Favorite& f : favorites.list()) added += favorites.spawn(world.pond, f, ox, oy) ? 1 : 0;
    return added;
  };
  ah.elapsedTime = [this] { return elapsedTime(); };
  TouchWorldHooks& th = touch.hooks;
  th.allowed = [this](int x, int y) { return worldTouchAllowed(x, y); };
  // The bounds are tested before isLand, so it is asked about spots inside the world only; a touch
  // outside counts as not being on land.
  th.onLand = [this](int x, int y) {
    return x >= 0 && y >= 0 && x < world.pond.worldWidth && y < world.pond.worldHeight && isLand(world.pond, x, y);
  };
  th.addSwimlet = [this](int x, int y) {
    if (addSwimletAt(world.pond, x, y)) base::debugf("Touch: swimlet added at %d,%d", x, y);
  };
  th.addFood = [this](int x, int y) {
    if (addFood(world.pond, x, y)) base::debugf("Touch: food planted at %d,%d", x, y);
  };
  // A refused drop is answered with a status text, and noteIslandDrop runs only for an island that
  // was really dropped.
  th.dropMud = [this](int x, int y) {
    if (dropIslandAt(x, y)) {
      base::debugf("Touch: island dropped at %d,%d", x, y);
      noteIslandDrop(x, y);
    } else {
      setStatus(tooManyIslandsText(world.islands));
    }
  };
  th.removeIsland = [this](int x, int y) {
    base::debugf("Touch: sinking at %d,%d", x, y);
    removeIslandAt(x, y);
  };
  th.lastFood = [this] { return std::pair<int, int>{world.pond.lastFoodX, world.pond.lastFoodY}; };
  ConsoleHooks& ch = console.hooks;
  ch.keepAlive = [this](const std::string& arg) { return alarms.runKeepAlive(world.pond, arg, average); };
  ch.paused = [this] { return paused; };
  ch.runCommand = [this](const std::string& who, const std::string& command, const std::string& argument) {
    return runCommand(who, command, argument);
  };
  ch.setStatus = [this](const std::string& text) { setStatus(text); };
  EditorHooks editorHooks;
  editorHooks.setStatus = [this](const std::string& text) { setStatus(text); };
  editorHooks.paused = [this] { return paused; };
  editorHooks.setPaused = [this](bool p) { setPaused(p); };
  editorHooks.hovered = [this] { return hoveredSwimlet(); };
  DesignerHooks designerHooks;
  designerHooks.uiScale = [this] { return uiScale(); };
  designerHooks.uiHeight = [this] { return uiH(); };
  designerHooks.inWorldView = [this](int x, int y) { return inWorldView(x, y); };
  // Taken from the clock instead of the shared generator, so connecting the designer uses up no
  // draw of a seeded simulation.
  const auto seed = static_cast<std::uint64_t>(clock().now().time_since_epoch().count());
  // Both sets of callbacks are moved away here, so they must be complete by now; a callback
  // assigned to the local objects later would not reach the designer.
  designer.connect(world.pond, favorites, seed, std::move(editorHooks), std::move(designerHooks), swimletPainter);
  favorites.events.reordered = [this](const std::vector<int>& order) { sidePanel.favorites().reordered(order); };
  sidePanel.hooks.context = [this] { return panelContext(); };
  sidePanel.hooks.openHelp = [this] { about.openHowTo(); };
  sidePanel.hooks.toggleDesigner = [this] { designer.toggle(); };
  sidePanel.hooks.editFavorite = [this](int index) { editFavoriteInDesigner(index); };
  sidePanel.hooks.spawnFavorite = [this](int index) { favorites.spawnInstance(world.pond, index); };
  // The context is built anew at each call, so the board follows changes of scale, height and
  // designer state. It points at the Game's own leaderboard and favourites and does not own them.
  board.hooks.context = [this] {
    return BoardContext{&leaderboard, &favorites, uiScale(), uiH(), designer.isOpen()};
  };
}

void Game::addPredatorByKey() {
  if (world.predators.addPredatorByKey(world.pond)) base::debugf("Predators: %d", world.predators.size());
}

ConsoleRect Game::consoleRect() const {
  return console.rect();
}

// The console begins to the right of whichever reaches further, the editor or the board. toScreen
// converts that edge because the other measures here are in screen pixels.
ConsolePlace Game::consolePlace() const {
  return ConsolePlace{toScreen(std::max(editorRight(), boardRight())), worldViewWidth(), world.pond.worldHeight,
                      worldText()};
}

// A snapshot for the touch code, copied by value so that it needs no access to the Game.
TouchSituation Game::touchSituation() const {
  TouchSituation s;
  s.screenW = world.pond.worldWidth;
  s.screenH = world.pond.worldHeight;
  s.k = screenK();
  s.panelsLeft = toScreen(std::max(editorRight(), boardRight()));
  s.worldViewRight = worldViewWidth();
  s.worldViewCenter = worldViewCenter();
  s.textLine = lineHeight(worldText());
  s.touchMode = in.usingTouch();
  // One screen that takes the keys is enough; once the flag is set, the remaining screens are not
  // asked.
  for (const Screen* sc : std::array<const Screen*, 5>{&about, &console, &designer, &board, &sidePanel})
    s.keyboardTaken = s.keyboardTaken || sc->takesKeys();
  s.promptOpen = prompt.isOpen();
  s.designerOpen = designer.isOpen();
  s.paused = paused;
  // The search for a creature under the pointer is skipped while the game runs, so this is false
  // unless paused.
  s.overCreature = paused && hoveredSwimlet() != nullptr;
  // With no lead predator the lead fields keep their defaults, so s.lead must be tested before the
  // others are relied on.
  if (const auto lead = world.predators.lead()) {
    s.lead = true;
    s.leadAuto = lead->autoMode;
    s.leadOpportunistic = lead->opportunistic;
    s.leadHeading = lead->angle;
  }
  s.boardShown = board.isOpen();
  s.namesShown = !narration.namesHidden();
  s.chatterShown = !narration.chatterHidden();
  s.panelShown = sidePanel.shown();
  s.storyShown = storyShow.open();
  s.updateCount = updateCount;
  return s;
}

// This guards touches on the world: none may act on the pond during a pause, a scroll drag or the
// placing of a creature from the designer.
bool Game::worldTouchAllowed(int x, int y) const {
  return !paused && inWorldView(x, y) && !scrollDragging() && !designer.placing();
}

PanelContext Game::panelContext() {
  PanelContext c;
  c.pond = &world.pond;
  c.predators = &world.predators;
  c.islands = &world.islands;
  c.favorites = &favorites;
  c.scale = uiScale();
  c.uiWidth = uiW();
  c.uiHeight = uiH();
  c.paused = paused;
  c.speedLevel = speedLevel;
  c.paintMode = paintMode;
  c.designerOpen = designer.isOpen();
  c.touch = in.usingTouch();
  c.fps = measuredFPS;
  c.elapsed = elapsedTime();
  c.updateCount = updateCount;
  c.maxCount = maxCount;
  c.average = average;
  c.pointerInWorldView = inWorldView(in.x, in.y);
  // Current for this tick, because update runs the about box before the side panel.
  c.inputTaken = about.tookPointer();
  return c;
}

void Game::startSwarmByKey() {
  const std::string text = swarmResult(world.pond, triggerSwarm(world.pond, world.predators));
  setStatus(text);
  base::logLine(text);
}

// Since this also follows an earlier run, whatever belongs to a run has to be reset here; a new
// per-run counter that is left out would carry over into the next world.
void Game::init() {
  base::debugf("init: Starting initialization");
  resetChatter();
  resetKeepAlive();
  maxCount = 0;
  iterations = 0;
  world.predators.resetRunCounters();
  world.effects.clear();
  average = 0;
  paused = false;
  // elapsedTime subtracts this total, so pauses left over from the last run would make the new run
  // look younger than it is, even below zero.
  pausedDuration = Duration{0};
  resetMilestones();
  resetAlarms();
  world.islands.clearIslands(world.pond);
  // Founders and favourites are given the same corner, worked out once.
  const auto [ox, oy] = centredBoxCorner(world.pond);
  initPondRun(ox, oy);
  seedFavorites(ox, oy);
  saveFavoritesIfDirty();
  // The run's age counts from here, so the time spent populating the pond above is left out.
  startTime = clock().now();
  sidePanel.reset();
  world.predators.resetPredators(world.pond);
  startRun();
  addHighlight(1, fmt::sprintf("A new run begins with %d swimlets", initRozirozu));
  setPopulationMilestone(initRozirozu);
  base::debugf("init: Initialization complete");
}

// One tick. The quit flag is read first, so a request ends the loop before any more work is done.
// Input is refreshed before anything reads it, and the simulation comes last, after keys, chat and
// panels have had their chance to change the world or pause it.
base::Result<platform::LoopControl> Game::update(platform::Host& host) {
  if (quitRequested.load()) return platform::LoopControl::Terminate;
  tickHost_ = &host;
  ++updateCount;
  in.update(host.input(), [this](const TouchPoint& t) { return claimTouch(t); });
  updateTouch();
  measuredFPS = host.actualFPS();
  windowActive = host.isFocused() && !host.isMinimized();
  frameGap(lastUpdateAt);
  // Every 300 updates, about 4.8 seconds at 16ms a tick. The longest update is cleared after it is
  // printed, so a single slow tick shows in one health line and not in all later ones.
  if (updateCount % 300 == 0) {
    base::logLine(healthLine(host.actualFPS()));
    perf.longestUpdate = Duration{0};
  }
  const TimePoint now = clock().now();
  // These two stand before the prompt's early return, so going live and finishing a load do not
  // wait for the player's answer.
  goLiveIfAsked();
  finishLoad();
  // While the question is open the pond stands still, since the tick ends inside this block.
  // Silence counts as no: a timeout keeps the world.
  if (prompt.isOpen()) {
    switch (prompt.answer(in, now)) {
      case NewWorldPrompt::Answer::Yes:
        startNewWorld();
        break;
      case NewWorldPrompt::Answer::No:
      case NewWorldPrompt::Answer::TimedOut:
        setStatus("Kept this world");
        break;
      case NewWorldPrompt::Answer::None:
        break;
    }
    // Returns even in the tick that brings the answer, so the key that gave it cannot also trigger
    // a shortcut.
    return platform::LoopControl::Continue;
  }
  // A screen that keeps the keyboard (a modal box, a text field) leaves the shortcuts unread.
  // The about box reads the keys instead of the shortcuts, so it runs before them: a press that
  // opens it is not seen again by it in the same tick, and one that closes it reaches no
  // shortcut.
  bool keysTaken = false;
  for (Screen* s : screens()) keysTaken = keysTaken || s->takesKeys();
  about.update(in, now);
  // With handleKeys skipped, the release of a steering key would go unnoticed, so the steering is
  // dropped instead of staying as it was.
  if (keysTaken) world.predators.clearSteering();
  else handleKeys(host);
  // Ends the pause that showHowToIfNew began, once the box is closed. The flag is cleared so that
  // later openings of the box do not change the pause.
  if (waitsForHowTo_ && !about.isOpen()) {
    waitsForHowTo_ = false;
    setPaused(false);
  }
  // A press or wheel the box took (the click that closes it too) reaches no panel under it.
  const std::optional<Input> pointerLeft = about.tookPointer() ? std::optional<Input>(in.withoutPointer()) : std::nullopt;
  // A reference, to avoid copying the input in the usual case; the optional above must outlive it
  // because it may hold the copy referred to.
  const Input& panelIn = pointerLeft ? *pointerLeft : in;
  console.place(consolePlace());
  console.update(in, now);
  designer.update(panelIn, now);
  onePanelIfNarrow();
  board.update(panelIn, now);
  updateLeaderboard();
  handleChat();
  if (base::debugMode() && updateCount % 60 == 0) {
    base::logf("Update: Frame %d, Rozirozu: %d, World: %dx%d, Speed: %d, Paused: %s, Capacity: %d, Algae: %.1f%%\n",
               updateCount, world.pond.numRozirozu, world.pond.worldWidth, world.pond.worldHeight, speedLevel,
               base::boolText(paused), world.pond.carryingCapacity, 100 * foodShare(world.pond));
  }
  sidePanel.update(panelIn, now);
  updateStoryShow();
  // A pause stops the simulation and the checks in runFrame, while the panels, console and chat
  // above go on working.
  if (!paused) runFrame(now);
  return platform::LoopControl::Continue;
}

// Updates and draws each pass their own last time, so a stall in either is noticed. The first call
// has nothing to compare with and just stores the time.
void Game::frameGap(std::optional<TimePoint>& last) {
  const TimePoint now = clock().now();
  if (last && now - *last > kLongGap) perf.settle(updateCount, 60);
  last = now;
}

// Tells the prompt whether N is already down as it opens, so that it can tell a key still held
// from a new press.
void Game::openNewWorldPrompt() { prompt.open(clock().now(), in.held(Key::N)); }

// The summary is taken and the story ended while the old world still exists. The card is shown
// after init so that the reset cannot clear it, and it is moved from only after endStory has read
// it.
void Game::startNewWorld() {
  printRunStats();
  saveLeaderboard();
  writeStoryOfRun();
  Card summary = takeWorldSummary();
  endStory(summary);
  init();
  showWorldSummary(std::move(summary));
  setStatus("New world");
}

// From level 5 up this gives several steps per update: 5 gives 1, 6 gives 2, 7 gives 3. Below that
// it gives one step every 10 - 2 * level updates: level 4 every 2nd, level 1 every 8th, level 0 or
// less every 10th.
int Game::stepsThisFrame() {
  if (speedLevel >= 5) return speedLevel == 5 ? 1 : speedLevel - 4;
  frameSkip = 10 - 2 * std::max(0, speedLevel);
  ++frameCounter;
  // The test is >= because the limit can drop below the count when the speed is raised: with 6
  // counted at level 1 and a change to level 4, the count becomes 7 against a limit of 2. A test
  // for equality would then miss it.
  if (frameCounter >= frameSkip) {
    frameCounter = 0;
    return 1;
  }
  return 0;
}

void Game::runFrame(TimePoint now) {
  const int steps = stepsThisFrame();
  const TimePoint stepStart = clock().now();
  for (int i = 0; i < steps; ++i) updateSimulation();
  const Duration stepTook = clock().now() - stepStart;
  // Effects move once per update that had a step, however many steps it had, so at level 7 three
  // steps still move the particles once. In updates without a step they stand still.
  if (steps > 0) {
    world.effects.updateSlurpedCells();
    world.effects.updateBoidParticles();
  }
  // From here on the work is done even when no step was due, so islands, chatter and cards keep
  // their pace at slow speeds.
  world.islands.animateIslands(world.pond);
  stepChatter();
  stepKeepAlive();
  stepStory();
  updateCards();
  if (updateCount % 30 == 0) checkMilestones();
  if (updateCount % 30 == 0) checkAlarms();
  // The first figure runs from the time taken early in update, so it includes the panels; the
  // second covers the steps alone. Added before the capacity is adjusted, so that this tick
  // counts.
  perf.addUpdate(clock().now() - now, stepTook, steps);
  adjustCarryingCapacity(perf, world.pond, GovernorInputs{updateCount, measuredFPS, windowActive, targetFrameTime},
                         base::sharedRng());
}

// A repeated call must change nothing. If pausing at 10s and again at 15s moved the start,
// resuming at 20s would record 5s of pause instead of 10s.
void Game::setPaused(bool p) {
  if (p == paused) return;
  paused = p;
  if (p) pauseStartTime = clock().now();
  else pausedDuration += clock().now() - pauseStartTime;
  base::debugf("Paused: %s", base::boolText(p));
}

// Time spent paused does not count. For a run started at 0 and paused from 10s to 15s, the answer
// at 20s is 15s; if it is paused again at 30s, it stays at 25s until resumed.
Duration Game::elapsedTime() const {
  if (paused) return (pauseStartTime - startTime) - pausedDuration;
  return (clock().now() - startTime) - pausedDuration;
}

void Game::setStatus(std::string text) {
  statusMsg = std::move(text);
  statusTime = clock().now();
}

// Updates the mean without storing the counts: a mean of 10 over 3 frames and then 14 living gives
// (14 + 3 * 10) / 4 = 11. It counts drawn scenes, not simulation steps, so frames drawn during a
// pause weigh in too.
void Game::tallyFrame(int living) {
  maxCount = std::max(maxCount, living);
  average = (living + iterations * average) / (iterations + 1);
  ++iterations;
}

std::string Game::runStatsLine() const {
  // Levels 1 to 3 map to entries 0 to 2; the clamp keeps any other level inside the table.
  const int cycles = kFoodCycles[static_cast<std::size_t>(std::clamp(foodLevel, 1, 3) - 1)];
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(elapsedTime()).count();
  return fmt::sprintf("%d,%d,%d,%d,%d,%.3f,%s,%d,%d", initRozirozu, maxCount, world.pond.numDescendants, cycles,
                      static_cast<long long>(secs), average, runID, alarmsRaised(), autoRescues());
}

// A run whose scene was not drawn has no average and prints nothing. The flush makes the line
// appear at once even when the output goes to a pipe or file.
void Game::printRunStats() const {
  if (iterations <= 0) return;
  const std::string line = runStatsLine() + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// Durations are counted in nanoseconds, so 24,000,000 prints as 24.0ms, and against a 16ms target
// as a load of 1.50x. A target of zero gives a load of 0 instead of a division by zero. The heap
// figure is shifted by 20 bits to turn bytes into whole MiB.
std::string Game::healthLine(double fps) const {
  const double target = static_cast<double>(targetFrameTime.count());
  const double frame = static_cast<double>(perf.frameTime().count());
  const double creature = static_cast<double>((perf.swimletDrawTime + perf.stepTime).count());
  const auto fx = effectFigures();
  return fmt::sprintf(
      "HEALTH: Rozirozu=%d/%d Mature=%d Frame=%.1fms FPS=%.0f (load %.2fx, swimlets %.2fx) World=%dx%d Islands=%d%s | "
      "SlurpActive=%d BoidActive=%d | POOLS: Slurp[%d/%d/%d] Boid[%d/%d/%d] | Speed=%d Families=%d Longest=%.1fms "
      "SDLBlocks=%d Heap=%dMiB GlyphPages=%d",
      livingCount(world.pond), world.pond.carryingCapacity, matureCount(), frame / 1e6, fps, target > 0 ? frame / target : 0.0,
      target > 0 ? creature / target : 0.0, world.pond.worldWidth, world.pond.worldHeight, islandCount(), streamHealthText(),
      fx[0], fx[1], fx[2], fx[3], fx[4], fx[5], fx[6], fx[7], speedLevel, livingFamilies(world.pond),
      static_cast<double>(perf.longestUpdate.count()) / 1e6, platform::sdlAllocations(),
      static_cast<int>(base::heapInUse() >> 20), uiFont().atlasPages());
}

// A missing setting leaves size 1, and a stored one is clamped because it later serves as an index
// into the size names.
void Game::applySettings() {
  textSize = 1;
  if (auto s = loadSettings(); s.textSize) textSize = clampTextSize(*s.textSize);
}

void Game::showHowToIfNew() {
  if (auto s = loadSettings(); s.seenHowTo.value_or(false)) return;
  // If the box does not open, nothing is saved, so the next start tries again.
  if (!about.openHowTo()) return;
  // A first pond waits while its player reads how to play.
  setPaused(true);
  // update watches this flag and resumes the pond when the box closes.
  waitsForHowTo_ = true;
  if (auto st = saveSettings(std::nullopt, true); !st) base::logf("Saving settings: %s", st.error().message);
}

// At either end of the range the clamped size equals the current one, and nothing is redrawn,
// announced or saved. A failed save is only logged: the new size still holds for this session.
void Game::changeTextSize(int delta) {
  const int next = clampTextSize(textSize + delta);
  if (next == textSize) return;
  textSize = next;
  // Dropped so that no bubble image made at the old size is shown again.
  dropBubbleImages();
  setStatus(std::string("Text size ") + (delta > 0 ? "+" : "-") + ": " + kTextSizeNames[static_cast<std::size_t>(next)]);
  if (auto st = saveSettings(textSize, std::nullopt); !st) base::logf("Saving settings: %s", st.error().message);
}

// The wait for files comes last, after everything that may still write one.
void Game::shutdown() {
  stopChat();
  printRunStats();
  saveLeaderboard();
  writeStoryOfRun();
  shutdownStreaming();
  saveFavoritesIfDirty();
  waitForFiles();
}

// ------------------------------------------------------------------------------------------
// Drawing
// ------------------------------------------------------------------------------------------

void Game::draw(platform::Host& /*host*/, platform::Canvas& screen) {
  frameGap(lastDrawAt);
  const TimePoint start = clock().now();
  drawScene(screen);
  drawCards(screen);
  drawHighlights(screen);
  drawAlarms(screen);
  drawStreamText(screen);
  drawStory(screen);
  const UiView view = uiView();
  // Placed again although update did so, because the designer and the board are updated after the
  // console and may have changed their edges since.
  console.place(consolePlace());
  drawPanels(screen, view, start);
  console.draw(screen, view, start);
  about.draw(screen, view, start);
  drawSwimletTooltip(screen);
  // The picture is taken here, so the live indicator, the keep-alive display and the touch
  // controls drawn afterwards are not in the captured frame.
  captureStreamFrame(screen);
  drawLiveIndicator(screen);
  drawKeepAlive(screen);
  drawTouch(screen);
  perf.addDraw(clock().now() - start);
}

void Game::drawAlarms(platform::Canvas& screen) {
  if (prompt.isOpen()) return;
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(clock().now().time_since_epoch()).count();
  // Adds up the rows already in use at the bottom, so the alarms sit above them; an open console
  // 100 pixels high adds 108.
  const int lift = streamTextRow() + touchBarRow() + (console.isOpen() ? 8 + consoleHeight() : 0);
  alarms.draw(screen, AlarmView{world.pond.worldHeight, worldViewCenter(), worldText(), lift, chatReading(),
                                static_cast<std::int64_t>(millis)});
}

// A missing editor or an index outside the list is ignored. The editor receives pointers into the
// favourites list, which hold only until that list changes.
void Game::editFavoriteInDesigner(int index) {
  const std::vector<Favorite>& list = favorites.list();
  Editor* editor = designer.editor();
  if (editor == nullptr || index < 0 || index >= static_cast<int>(list.size())) return;
  const Favorite& f = list[static_cast<std::size_t>(index)];
  editor->open(f.swimlet.get(), &f);
}

void Game::drawPanels(platform::Canvas& screen, const UiView& view, TimePoint now) {
  panelLayer.draw(screen, uiScale(), [&](platform::Canvas& layer) {
    board.draw(layer, view, now);
    // No side panel behind the new-world prompt (which centres on the whole window then).
    if (!prompt.isOpen()) sidePanel.draw(layer, view, now);
  });
  // Drawn straight to the screen after the layer, so the designer lies over the board and the side
  // panel.
  designer.draw(screen, view, now);
}

void Game::drawScene(platform::Canvas& screen) {
  ++drawCount;
  if (drawCount % 60 == 0) base::debugf("Draw: Frame %d\n", drawCount);
  // Returns before tallyFrame, so frames that show the prompt do not enter the run's average.
  if (prompt.isOpen()) {
    screen.clear(kWaterColor);
    prompt.draw(screen, uiView(), clock().now());
    return;
  }
  drawPondBackground(screen);  // opaque over the whole screen: no clear before it
  world.islands.draw(screen, world.pond);
  world.predators.draw(screen);
  // Times the creatures alone; the health line adds this to the step time for its swimlets load.
  const TimePoint t0 = clock().now();
  const int living = drawCreatures(screen);
  perf.addSwimletDraw(clock().now() - t0);
  tallyFrame(living);
  drawSwimletNames(screen);
  drawChatter(screen);
  world.effects.draw(screen);
  if (paused) drawPauseOverlay(screen);
  drawStatus(screen);
}

void Game::drawStatus(platform::Canvas& screen) {
  if (statusMsg.empty() || clock().now() - statusTime > kStatusShown) return;
  const double size = worldText();
  // The extra 20 leaves 10 pixels on either side of the text; the 8 added to the height leaves 4
  // above and below it.
  const int w = textWidth(statusMsg, size) + 20;
  const int h = lineHeight(size) + 8;
  const int x = worldViewCenter() - w / 2;
  screen.fillRect(static_cast<float>(x), 10, static_cast<float>(w), static_cast<float>(h), Color{0, 0, 0, 200});
  drawText(screen, statusMsg, x + 10, 14, size);
}

void Game::drawPauseOverlay(platform::Canvas& screen) {
  // A plain fill dims as cheaply as a cached image would, and never goes stale on a resize.
  screen.fillRect(0, 0, static_cast<float>(screen.width()), static_cast<float>(screen.height()), Color{0, 0, 0, 100});
  const std::array<const char*, 3> lines =
      in.usingTouch() ? std::array<const char*, 3>{"PAUSED", "Tap Play to resume", "Touch a swimlet to inspect it"}
                : std::array<const char*, 3>{"PAUSED", "Press P to resume", "Hover over swimlets to inspect"};
  const double size = worldText();
  const int lh = lineHeight(size);
  int widest = 0;
  for (const char* l : lines) widest = std::max(widest, textWidth(l, size));
  // The margins are 15 pixels beside the widest line and 7 above and below. With a line height of
  // 20 the box is 74 high, its lines start at 7, 27 and 47, and the last ends at 67.
  const int bw = widest + 30, bh = 3 * lh + 14;
  const int bx = worldViewCenter() - bw / 2;
  const int by = screen.height() / 2 - bh / 2;
  screen.fillRect(static_cast<float>(bx), static_cast<float>(by), static_cast<float>(bw), static_cast<float>(bh),
                  platform::fromPremultiplied(40, 40, 60, 220));
  for (int i = 0; i < 3; ++i) {
    const int tw = textWidth(lines[static_cast<std::size_t>(i)], size);
    drawText(screen, lines[static_cast<std::size_t>(i)], bx + (bw - tw) / 2, by + i * lh + 7, size);
  }
}

// Built afresh for each drawing pass, so a resize or a change of text size shows in the next
// frame.
UiView Game::uiView() const {
  return UiView{world.pond.worldWidth, world.pond.worldHeight, worldViewCenter(), worldText(), in.usingTouch()};
}

}  // namespace game
