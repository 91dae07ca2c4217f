#pragma once
// The one state object of a running pond and the three operations the window loop calls on it:
// update (60 ticks a second), draw (once per displayed frame) and layout (the window size).
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "game/algae/algae.h"
#include "game/algae/algae_draw.h"
#include "game/broadcast/broadcast.h"
#include "game/broadcast/commands.h"
#include "game/broadcast/viewer_chat.h"
#include "game/files/background_writer.h"
#include "game/designer/designer.h"
#include "game/narration/narration.h"
#include "game/population/alarms.h"
#include "game/population/perf_monitor.h"
#include "game/records/favorites.h"
#include "game/records/leaderboard.h"
#include "game/records/leaderboard_panel.h"
#include "game/render/swimlet_draw.h"
#include "game/sim/world.h"
#include "game/sim/world_save.h"
#include "game/story/story.h"
#include "game/story/story_draw.h"
#include "game/ui/about.h"
#include "game/ui/console.h"
#include "game/ui/input.h"
#include "game/ui/new_world_prompt.h"
#include "game/ui/panel_layer.h"
#include "game/ui/shortcuts.h"
#include "game/panels/side_panel.h"
#include "game/ui/touch.h"
#include "platform/graphics.h"
#include "platform/window.h"

namespace game {

// fitMinimum: a window smaller than the minimum world gets a logical screen of its shape scaled
// up until it reaches the minimum.
std::pair<int, int> fitMinimum(int w, int h);

// How a game starts. By default as the window's game: the generators seeded from the clock and
// the system's random source, the leaderboard, settings and favourites read from the data folder.
// A run that must repeat gives a seed: the simulation's generator, the narration's two and the
// run's identity (runID) all come from it. Without the data folder nothing there is read or
// written, so no favourite joins the new world and no record is filed.
struct GameStart {
  std::optional<std::uint64_t> seed;
  bool dataFolder = true;
};

class Game final : public platform::App {
 public:
  // Builds the program's one game and starts its first run. The clock is replaceable for tests.
  static base::Result<std::unique_ptr<Game>> create(base::Clock& clock = base::systemClock(),
                                                    const GameStart& start = {});

  // --- platform::App ---
  base::Result<platform::LoopControl> update(platform::Host& host) override;
  void draw(platform::Host& host, platform::Canvas& screen) override;
  std::pair<int, int> layout(int outsideWidth, int outsideHeight) override;
  // While live the frames feed the broadcast, so drawing goes on when the window is minimised.
  bool drawsWhileMinimized() const override { return broadcast.live(); }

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
  // One frame's count of the living for the statistics line (highest and mean); a drawn frame
  // counts itself, a run without a window counts each tick.
  void tallyFrame(int living);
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
  // The visible part of the pond in world pixels: right of the designer and leaderboard
  // panels, left of the side panel.
  PondView visiblePond() const;

  // --- shutdown ---
  void shutdown();

  // --- the saved world (game_save.cpp) ---
  // Writes "save.json": the living creatures, the standing islands, the world size, the run key.
  base::Status saveGame();
  // The same world written to `path` through the safe writer (the previous file kept as .bak).
  base::Status saveGameTo(const std::filesystem::path& path);
  // Reads "save.json" and checks all of it first: an error changes nothing. Otherwise the run
  // going on ends (its statistics line, the leaderboard), and the saved creatures and islands
  // replace the pond's in the window's world, on fresh algae, continuing the saved run.
  base::Status loadGame();
  // The same load from another file (the same checks, the same effects).
  base::Status loadGameFrom(const std::filesystem::path& path);
  // The load's effects for a save already read and checked (readSaveFile): cannot fail.
  void loadSave(SaveData save);
  // The key under which the leaderboard files this run: the loaded world's, else
  // "<runID>-<run counter>".
  std::string runKey() const;
  // Ctrl+S and Ctrl+L: the above with their log lines and status messages. Ctrl+L reads and
  // checks the file on a task of its own (a big save takes tens of milliseconds, which would
  // stall the window and the broadcast); finishLoad, each update, applies it when it is read.
  // A press while a load is on its way does nothing.
  void saveGameByKey();
  void loadGameByKey();
  void finishLoad();
  bool loadPending() const { return pendingLoad_.valid(); }
  // F while paused: the creature under the pointer becomes a favourite.
  void addHoveredFavorite();
  // The living creature under the pointer over the pond (the F key and the designer ask this).
  SwimletPtr hoveredSwimlet() const;

  // The simulation: pond, predators, islands, effects and swarms, stepped in one order.
  World world;
  // Families and names, the chatter and its bubbles, the name labels.
  Narration narration;
  // The kept swimlets ("favorites.json"), added to every new world.
  FavoritesStore favorites;
  // This run's records and the all-time board ("leaderboard.json"); the panel shows them.
  Leaderboard leaderboard;
  // The pointer, the key tests (physical and virtual keys) and whether touch is in use
  // (in.usingTouch(): the touch texts and layout rules read it).
  Input in;
  // The algae layer (repainted a little each frame), the viewers' food grid, and the
  // creatures' batched drawing.
  AlgaeLayer algaeLayer;
  FoodGrid foodGrid;
  SwimletPainter swimletPainter;

  // The screens and panels over the pond, each owning its state. The prompt is modal and
  // stops everything else while it shows; the others are asked in turn (screens()).
  NewWorldPrompt prompt;
  AboutPages about;
  Console console;
  Designer designer;
  SidePanel sidePanel;
  LeaderboardPanel board;
  // The scaled layer the leaderboard, the side panel and the designer draw in.
  PanelLayer panelLayer;

  // The pond's story: every family's living count over the run, its page over the pond (G)
  // and the files written when a run ends (game_story.cpp).
  Story story;
  StoryShow storyShow;
  StoryPage storyPage;
  void toggleStory();
  // Each update tick: unattended showings; while running, a sample when one is due.
  void updateStoryShow() { storyShow.update(clock().now()); }
  void stepStory();
  void drawStory(platform::Canvas& screen);
  // The run ends (a new world, a load, quitting): its story goes to the history folder (the
  // files written beside the game, by fileWrites_).
  void writeStoryOfRun();
  // The story of the run that ends, small, on its summary card; the next run's starts empty.
  void endStory(Card& summary);

  // Alarms over population and food, nature's rescue (-auto) and the keep-alive.
  Alarms alarms;
  // A random point of the visible pond: x below worldViewWidth(), y below the world's height
  // (nature's rescue, the keep-alive and the viewers' mud command).
  std::pair<int, int> randomWorldSpot() const;

  // The touch bar, its menu, the joystick and the gestures on the water (touch mode only).
  TouchControls touch;
  // What the touch controls see of the game this tick.
  TouchSituation touchSituation() const;
  // The height the touch bar keeps at the bottom of the pond (0 when it is not shown).
  int touchBarRow() const { return TouchControls::barRow(touchSituation()); }
  // A world action of the pointer or a gesture may act at (x, y): not paused, inside the
  // world view, no scroll bar dragged and no design being placed.
  bool worldTouchAllowed(int x, int y) const;

  // Going live (game_broadcast.cpp): the encoder configuration, the broadcast in progress and
  // its on-screen texts; the live chat's reader and poster.
  Broadcast broadcast;
  ViewerChat chat;

  // --- viewer commands (game_broadcast.cpp) ---
  // One command word with its argument, run under `who` (a viewer's display name, or "@you"
  // from the console); gives whether it counts as run.
  bool runCommand(const std::string& who, const std::string& word, const std::string& arg);
  // A whole typed line ("!food C4") run under `who`; false when it is no command or did not run.
  bool runCommand(const std::string& who, std::string_view text);
  // One chat message: cooldown per viewer and command, then runCommand; whether it ran.
  bool runChatCommand(const std::string& channelID, const std::string& displayName, const std::string& text,
                      TimePoint now);
  // Going off air without waiting for the encoder.
  void stopStreaming();
  // The height kept free at the bottom of the screen for the stream texts (0 when none show).
  int streamTextRow() const;
  // Offers a text to the chat poster; nothing while not posting.
  void queueChatPost(const std::string& text) { chat.queuePost(text); }

  // Keyboard shortcuts (key_bindings.cpp): the table, and the pointer's actions on the pond.
  Shortcuts shortcuts;
  void handleKeys(platform::Host& host);
  void pointerActions();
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

  std::string statusMsg;
  TimePoint statusTime{};

  std::atomic<bool> quitRequested{false};
  bool paused = false;

  // Layout.
  int outsideHeight = 0;
  bool sizedOnce = false;
  std::array<bool, 2> panelsWere{false, false};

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
  // The calls a new game, a new run and a load make into the subsystems, named for what they do
  // there, each forwarding to the subsystem that owns it. Screens and panels are members above.
  // ---------------------------------------------------------------------------------------
  // Building a game and starting a run.
  void loadLeaderboard();
  void loadFavorites();
  void ensureFirstPredator() {
    PredatorRoster::preloadSprites();
    if (world.predators.size() == 0) world.predators.addPredator(world.pond);
  }
  void resetChatter() { narration.resetChatter(); }
  void resetKeepAlive() { alarms.resetKeepAlive(); }
  void resetMilestones() { narration.milestones().reset(); }
  void resetAlarms() { alarms.reset(); }
  void seedFavorites(int ox, int oy);
  void saveFavoritesIfDirty() { favorites.saveIfDirty(); }
  void startRun() {
    narration.startRun();
    leaderboard.startRun(world.predators.predators());
  }
  void addHighlight(int kind, const std::string& text) { narration.addHighlight(kind, text, clock().now()); }
  // The population milestone already reached by `count` swimlets (so that no "New population
  // peak" announces them); a new world passes initRozirozu, a load the living count.
  void setPopulationMilestone(int count) { narration.milestones().setPopulation(count); }
  // The generation and family milestones already reached by the creatures in the slots (a load).
  void setMilestonesFromPond() { narration.setMilestonesFromPond(); }
  // Loading a world. Families: the lineage counter rises to at least `n` (never falls); the
  // highest lineage the all-time records hold under a run key (0 until the records exist);
  // names and voices for loaded creatures that lack them.
  void raiseNextLineage(int n) { narration.raiseLineagesTo(n); }
  int highestRecordedLineage(const std::string& key) const { return leaderboard.highestRecordedLineage(key); }
  void nameOldRozirozu() { narration.lineages().nameOldRozirozu(world.pond); }
  void voiceOldRozirozu() { narration.lineages().voiceOldRozirozu(world.pond); }
  // The leaderboard's run: the key a loaded world carries (empty: none) and the run counter.
  std::string boardKey() const { return leaderboard.key(); }
  void setBoardKey(const std::string& key) { leaderboard.setKey(key); }
  int boardRun() const { return leaderboard.run(); }
  // Every update tick: this run's records every 30 ticks, the board file every 3600 unpaused.
  void updateLeaderboard();
  // Each update tick.
  void goLiveIfAsked();
  bool claimTouch(const TouchPoint& t) { return touch.claim(t, touchSituation(), in); }
  void updateTouch() { touch.update(touchSituation(), in); }
  void handleChat();
  // Keys whose features arrive later.
  bool hasLeadPredator() const { return world.predators.lead() != nullptr; }
  void startLeadBite() { world.predators.leadBite(); }
  void toggleLeadAuto() { world.predators.toggleLeadAuto(); }
  void toggleLeadHuntMode() { world.predators.toggleLeadHuntMode(); }
  void addPredatorByKey();
  void removePredatorByKey() { world.predators.removeNewestByKey(); }
  // Escape: the designer's first, else it leaves fullscreen.
  void editorEscape(platform::Host& host) {
    if (!designer.escape() && host.isFullscreen()) host.setFullscreen(false);
  }
  bool dropIslandAt(int x, int y) { return world.islands.dropIsland(world.pond, world.predators.predators(), x, y); }
  void removeIslandAt(int x, int y) { world.islands.removeIslandAt(x, y); }
  void noteIslandDrop(int x, int y) { narration.islandDropped(x, y); }
  bool scrollDragging() const { return sidePanel.favorites().dragging(); }
  void toggleStreaming();
  void startSwarmByKey();
  void touchWorld() { touch.touchWorld(in, touchSituation()); }
  // A favourite's "Edit" in the favourites list: the designer opens on it.
  void editFavoriteInDesigner(int index);
  // Each update tick while running.
  void stepChatter() { narration.stepChatter(); }
  void stepKeepAlive() { alarms.stepKeepAlive(world.pond, updateCount); }
  void updateCards();
  // Family sizes (and the family events they raise) and the milestones.
  void checkMilestones() { narration.checkMilestones(); }
  void checkAlarms() { alarms.check(world.pond); }
  // Each drawn frame.
  void drawSwimletNames(platform::Canvas& screen) { narration.drawSwimletNames(screen, worldText()); }
  void drawChatter(platform::Canvas& screen) {
    narration.drawChatter(screen, visiblePond(), worldText(), highlightsLeft());
  }
  // The highlights' left edge: right of the leaderboard panel as it slides.
  int highlightsLeft() const;
  void drawCards(platform::Canvas& screen);
  void drawHighlights(platform::Canvas& screen);
  void drawAlarms(platform::Canvas& screen);
  void drawStreamText(platform::Canvas& screen);
  // The console's height and place in screen pixels (the stream texts and alarms stand above).
  int consoleHeight() const { return Console::height(worldText()); }
  ConsoleRect consoleRect() const;
  ConsolePlace consolePlace() const;
  void drawSwimletTooltip(platform::Canvas& screen) { sidePanel.drawTooltip(screen, worldText()); }
  void captureStreamFrame(platform::Canvas& screen) { broadcast.capture(screen, clock().now()); }
  void drawLiveIndicator(platform::Canvas& screen);
  void drawKeepAlive(platform::Canvas& screen) { alarms.drawKeepAlive(screen, worldViewWidth()); }
  void drawTouch(platform::Canvas& screen) { touch.draw(screen, touchSituation()); }
  void dropBubbleImages() { narration.dropBubbleImages(); }
  // Figures the HEALTH line reads.
  int islandCount() const { return world.islands.count(); }
  bool chatReading() const { return chat.reading(); }
  std::string streamHealthText() const { return broadcast.healthText(); }
  std::array<int, 8> effectFigures() const { return world.effects.figures(); }  // active, then pool figures
  int alarmsRaised() const { return alarms.raised(); }
  int autoRescues() const { return alarms.rescues(); }
  // Shutdown and the new-world prompt.
  void stopChat() { chat.stop(); }
  void startChat() { chat.start(clock().now(), broadcast.text().chat); }
  // Merges this run into the records; the file is written beside the game.
  void saveLeaderboard();
  void waitForFiles() { fileWrites_.wait(); }
  void shutdownStreaming();
  // The summary card of the run that ends (its records refreshed), shown once the new world is
  // set up.
  Card takeWorldSummary();
  void showWorldSummary(Card summary) { narration.cards().showSummary(std::move(summary)); }

  // The screens asked in turn each tick, in this order, and what they need to draw.
  std::array<Screen*, 5> screens() { return {&about, &console, &designer, &board, &sidePanel}; }
  UiView uiView() const;

 private:
  explicit Game(base::Clock& clock) : clock_(&clock) {}
  // Connects the simulation's reports that the game shows (status line, highlights).
  void wireSubsystems();
  void buildShortcuts();
  void startNewWorld();
  void frameGap(std::optional<TimePoint>& last);
  void drawScene(platform::Canvas& screen);
  void drawStatus(platform::Canvas& screen);
  void drawPauseOverlay(platform::Canvas& screen);
  // The leaderboard, the side panel (not behind the new-world prompt) and the designer, in the
  // scaled panel layer.
  void drawPanels(platform::Canvas& screen, const UiView& view, TimePoint now);
  PanelContext panelContext();
  // The pond's share of a new run, a step and a frame (game_pond.cpp).
  void initPondRun(int ox, int oy);
  void drawPondBackground(platform::Canvas& screen);
  int drawCreatures(platform::Canvas& screen);  // gives the number of living creatures drawn

  base::Clock* clock_;
  // The first start's how-to page is open and the pond waits for it to close.
  bool waitsForHowTo_ = false;
  // The window host of the tick being run (the fullscreen keys act on it).
  platform::Host* tickHost_ = nullptr;
  std::future<base::Result<SaveData>> pendingLoad_;  // Ctrl+L's file, being read and checked
  // The story and record files being written beside the game; waitForFiles returns once
  // every file handed over so far is written.
  BackgroundWriter fileWrites_;
};

}  // namespace game
