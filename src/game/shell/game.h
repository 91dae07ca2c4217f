#pragma once
// The one state object of a running pond and the three operations the window loop calls on it:
// update (60 ticks a second), draw (once per displayed frame) and layout (the window size).
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "game/population/perf_monitor.h"
#include "game/algae/algae_draw.h"
#include "game/effects/effects.h"
#include "game/islands/islands.h"
#include "game/predators/roster.h"
#include "game/render/swimlet_draw.h"
#include "game/swarm/swarm.h"
#include "game/ui/input.h"
#include "game/world/pond.h"
#include "platform/graphics.h"
#include "platform/window.h"

namespace game {

inline constexpr int kSidePanelWidth = 210;   // user-interface units
inline constexpr int kDesignerPanelWidth = 300;
inline constexpr int kBoardPanelWidth = 310;
inline constexpr std::array<int, 3> kFoodCycles = {5, 25, 50};

// fitMinimum: a window smaller than the minimum world gets a logical screen of its shape scaled
// up until it reaches the minimum.
std::pair<int, int> fitMinimum(int w, int h);

class Game final : public platform::App {
 public:
  // Builds the program's one game and starts its first run. The clock is replaceable for tests.
  static base::Result<std::unique_ptr<Game>> create(base::Clock& clock = base::systemClock());

  // --- platform::App ---
  base::Result<platform::LoopControl> update(platform::Host& host) override;
  void draw(platform::Host& host, platform::Canvas& screen) override;
  std::pair<int, int> layout(int outsideWidth, int outsideHeight) override;

  // Starts a new run on this game.
  void init();

  // --- speed, pause, status (the shortcuts and panels call these) ---
  int stepsThisFrame();
  void runFrame(TimePoint now);
  void updateSimulation();
  void setPaused(bool p);
  Duration elapsedTime() const;
  void setStatus(std::string text);
  void openNewWorldPrompt();
  void changeTextSize(int delta);
  void applySettings();
  void showHowToIfNew();

  // --- run statistics ---
  std::string runStatsLine() const;
  void printRunStats() const;
  std::string healthLine(double fps) const;
  int matureCount() const;

  // --- world geometry and panels ---
  void resizeWorld(int w, int h);
  void shiftWorld(int dx, int dy);
  double screenK() const;
  double uiScale() const;
  int toScreen(double v) const;
  std::pair<int, int> toUI(int x, int y) const;
  int uiW() const;
  int uiH() const;
  int editorRight() const;
  int boardRight() const;
  int worldViewWidth() const;
  int worldViewCenter() const;
  bool inWorldView(int x, int y) const;
  void onePanelIfNarrow();
  double worldText() const;

  // --- shutdown ---
  void shutdown();

  // The simulation state: world size, creature slots, algae.
  Pond pond;
  // The pointer and the key tests (physical and virtual keys).
  Input in;
  // Up to eight predators, their counters and the lead's steering.
  PredatorRoster predators;
  // Slurped cells and swarm particles, from their two pools.
  Effects effects;
  SwarmEvents swarmEvents;
  // Mud islands, their land mask, ripples and droplets.
  IslandField islands;
  // The algae layer (repainted a little each frame), the viewers' food grid, and the
  // creatures' batched drawing.
  AlgaeLayer algaeLayer;
  FoodGrid foodGrid;
  SwimletPainter swimletPainter;

  // Keyboard shortcuts (key_bindings.cpp).
  void handleKeys(platform::Host& host);
  void pointerActions();
  // One-shot latches, named after their keys.
  bool pPressed = false, spacePressed = false, f11Pressed = false, labelPressed = false, tabPressed = false,
       ePressed = false, hPressed = false, tPressed = false, leftPressed = false, rightPressed = false,
       upPressed = false, downPressed = false, sPressed = false, lPressed = false, streamPressed = false,
       aPressed = false, mPressed = false, addPredPressed = false, removePredPressed = false, fPressed = false,
       bPressed = false;
  bool chatterHidden = false;
  bool namesHidden = false;
  bool paintMode = false;

  // Creature-slot statistics of this run.
  int initRozirozu = 0;
  int maxCount = 0;
  int foodLevel = 1;
  int iterations = 0;
  double average = 0;

  TimePoint startTime{};
  Duration pausedDuration{0};
  TimePoint pauseStartTime{};
  std::string runID;
  int updateCount = 0;
  int simSteps = 0;
  int drawCount = 0;

  int speedLevel = 4;
  int frameSkip = 0;
  int frameCounter = 0;

  bool showNewWorldPrompt = false;
  bool yPressed = false;
  bool nPressed = false;
  TimePoint promptStartTime{};
  Duration promptTimeout{0};

  std::string statusMsg;
  TimePoint statusTime{};

  std::atomic<bool> quitRequested{false};
  bool paused = false;

  // Layout.
  int outsideHeight = 0;
  bool sizedOnce = false;
  std::array<bool, 2> panelsWere{false, false};
  bool panelHidden = false;
  bool touchMode = false;

  // Timing (the governor reads these).
  PerfMonitor perf;
  std::optional<TimePoint> lastUpdateAt;
  std::optional<TimePoint> lastDrawAt;
  Duration targetFrameTime = std::chrono::milliseconds(16);
  // What the window loop measured at the start of this tick.
  double measuredFPS = 0;
  bool windowActive = true;

  int textSize = 1;


  base::Clock& clock() const { return *clock_; }

  // ---------------------------------------------------------------------------------------
  // Hooks of subsystems still to come. Each does nothing yet; the subsystem that arrives
  // replaces its hook with the real call.
  // ---------------------------------------------------------------------------------------
  // Building a game and starting a run.
  void loadLeaderboard() {}
  void loadFavorites() {}
  void ensureFirstPredator() {
    PredatorRoster::preloadSprites();
    if (predators.size() == 0) predators.addPredator(pond);
  }
  void resetChatter() {}
  void resetKeepAlive() {}
  void resetMilestones() {}
  void resetAlarms() {}
  void clearIslands() { islands.clearIslands(pond); }
  void seedFavorites(int /*ox*/, int /*oy*/) {}
  void saveFavoritesIfDirty() {}
  void newUI() {}
  void resetPredators() { predators.resetPredators(pond); }
  void startRun() {}
  void addHighlight(int /*kind*/, const std::string& /*text*/) {}
  void setPopulationMilestone() {}
  // Each update tick.
  void goLiveIfAsked() {}
  bool aboutOpen() const { return false; }
  void updateAbout() {}
  bool textFieldFocused() const { return false; }
  bool claimTouch(const TouchPoint& /*t*/) { return false; }
  void updateConsole() {}
  void updateEditor() {}
  void updateBoard() {}
  void handleChat() {}
  void updateSidePanel() {}
  void clearPredatorSteering() { predators.clearSteering(); }
  // Keys whose features arrive later.
  bool hasLeadPredator() const { return predators.lead() != nullptr; }
  void startLeadBite() { predators.leadBite(); }
  void toggleLeadAuto() { predators.toggleLeadAuto(); }
  void toggleLeadHuntMode() { predators.toggleLeadHuntMode(); }
  void addPredatorByKey() { predators.addPredatorByKey(pond); }
  void removePredatorByKey() { predators.removeNewestByKey(); }
  void editorEscape(platform::Host& host) {
    if (host.isFullscreen()) host.setFullscreen(false);
  }
  void toggleAbout() {}
  void openConsole() {}
  void toggleBoard() {}
  void toggleEditor() {}
  bool dropIslandAt(int x, int y) { return islands.dropIsland(pond, predators.predators(), x, y); }
  void removeIslandAt(int x, int y) { islands.removeIslandAt(x, y); }
  void noteIslandDrop(int /*x*/, int /*y*/) {}
  bool scrollDragging() const { return false; }
  bool editorPlacing() const { return false; }
  void saveGameByKey() {}
  void loadGameByKey() {}
  void toggleStreaming() {}
  void addHoveredFavorite() {}
  void startSwarmByKey();
  void touchWorld() {}
  // Each simulation tick and step.
  void updateSlurpedCells() { effects.updateSlurpedCells(); }
  void updateBoidParticles() { effects.updateBoidParticles(); }
  void animateIslands() { islands.animateIslands(pond); }
  void stepChatter() {}
  void stepKeepAlive() {}
  void updateCards() {}
  void checkMilestones() {}
  void checkAlarms() {}
  void updatePredatorMovement() { predators.updatePredatorMovement(pond); }
  void collidePredators() { predators.collidePredators(); }
  void predatorsAshore() { islands.predatorsAshore(pond, predators.predators()); }
  void swimletsAshore() { islands.swimletsAshore(pond); }
  void stepIslands() { islands.stepIslands(); }
  void rebuildIslandMask() { islands.rebuildIslandMask(pond); }
  void shiftIslandsAndPredators(int dx, int dy) {
    islands.shiftWorld(dx, dy, pond.worldWidth, pond.worldHeight);
    predators.shiftWorld(dx, dy, pond.worldWidth, pond.worldHeight);
    effects.shift(dx, dy);
  }
  // Each drawn frame.
  void drawIslands(platform::Canvas& screen) { islands.draw(screen, pond); }
  void drawPredators(platform::Canvas& screen) { predators.draw(screen); }
  void drawSwimletNames(platform::Canvas& /*screen*/) {}
  void drawChatter(platform::Canvas& /*screen*/) {}
  void drawEffects(platform::Canvas& screen) { effects.draw(screen); }
  void drawCards(platform::Canvas& /*screen*/) {}
  void drawHighlights(platform::Canvas& /*screen*/) {}
  void drawAlarms(platform::Canvas& /*screen*/) {}
  void drawStreamText(platform::Canvas& /*screen*/) {}
  void drawPanels(platform::Canvas& /*screen*/, bool /*sidePanel*/) {}
  void drawConsole(platform::Canvas& /*screen*/) {}
  void drawAbout(platform::Canvas& /*screen*/) {}
  void drawSwimletTooltip(platform::Canvas& /*screen*/) {}
  void captureStreamFrame(platform::Canvas& /*screen*/) {}
  void drawLiveIndicator(platform::Canvas& /*screen*/) {}
  void drawKeepAlive(platform::Canvas& /*screen*/) {}
  void drawTouch(platform::Canvas& /*screen*/) {}
  void dropBubbleImages() {}
  void openHowTo() {}
  // Panels and figures the layout and the HEALTH line read.
  double designerSlide() const { return 0; }
  double boardSlide() const { return 0; }
  bool boardShown() const { return false; }
  void hideBoard() {}
  int sidePanelX() const { return panelHidden ? uiW() : uiW() - kSidePanelWidth; }
  bool overSidePanelTab(int /*ux*/, int /*uy*/) const { return false; }
  bool overBoardTab(int /*ux*/, int /*uy*/) const { return false; }
  int islandCount() const { return islands.count(); }
  bool chatReading() const { return false; }
  std::string streamHealthText() const { return {}; }
  std::array<int, 8> effectFigures() const { return effects.figures(); }  // active, then pool figures
  int alarmsRaised() const { return 0; }
  int autoRescues() const { return 0; }
  // Shutdown and the new-world prompt.
  void stopChat() {}
  void saveLeaderboard() {}
  void shutdownStreaming() {}
  void takeWorldSummary() {}
  void showWorldSummary() {}

 private:
  explicit Game(base::Clock& clock) : clock_(&clock) {}
  // Connects the subsystems' event hooks to the game.
  void wireSubsystems();
  void runNewWorldPrompt();
  void frameGap(std::optional<TimePoint>& last);
  void drawScene(platform::Canvas& screen);
  void drawStatus(platform::Canvas& screen);
  void drawPauseOverlay(platform::Canvas& screen);
  void drawModal(platform::Canvas& screen, const std::string& title, const std::string& body,
                 const std::string& countdownLabel);
  // The pond's share of a new run, a step and a frame (game_pond.cpp).
  void initPondRun(int ox, int oy);
  void drawPondBackground(platform::Canvas& screen);
  int drawCreatures(platform::Canvas& screen);  // gives the number of living creatures drawn

  base::Clock* clock_;
};

}  // namespace game
