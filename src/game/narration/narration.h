#pragma once
// The narration of a pond, as one object: families and names (lineages.h), the chatter engine
// (chatter.h) with its speech bubbles, and the name labels over creatures that viewers named.
// The game holds one Narration, connects it to the simulation's hooks once (listen) and
// forwards its per-tick, per-run and per-frame calls to it.
//
// Everything runs on the game-loop thread. Names and voices draw from one generator of this
// object's own, the chatter's coin flips from another; neither touches the simulation's.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/result.h"
#include "game/islands/islands.h"
#include "game/narration/cards.h"
#include "game/narration/chatter.h"
#include "game/narration/highlights.h"
#include "game/narration/lineages.h"
#include "game/narration/milestones.h"
#include "game/predators/roster.h"
#include "game/swarm/swarm.h"
#include "game/world/pond.h"

namespace platform {
class Canvas;
}

namespace game {

class NarrationArt;

// What narration reads from the rest of the game. Empty hooks: the whole pond is visible, the
// live chat is not read, spoken lines are not posted.
struct NarrationHooks {
  // The visible part of the pond (panels move its edges).
  std::function<PondView()> visiblePond;
  // True while the live chat is read: only then are "chat" lines spoken.
  std::function<bool()> chatReading;
  // Chat posting: a spoken big line (or one by a viewer-named swimlet). Highlights stay on
  // screen. Must not wait.
  std::function<void(const ChatterPost&)> offerChatPost;
  // A milestone raised a highlight (the game adds it with its clock's time).
  std::function<void(int kind, const std::string& text)> addHighlight;
};

class Narration {
 public:
  Narration();
  ~Narration();
  Narration(const Narration&) = delete;
  Narration& operator=(const Narration&) = delete;

  // Seeds the names generator and the chatter's generator from the system's random source
  // (names differ from run to run), or with given values (tests).
  base::Status seedFromSystem();
  void seed(std::uint64_t names, std::uint64_t chatter);

  // Connects the simulation's reports: the pond's family and narration hooks, the predators'
  // and islands' events and the swarm's. The parts must outlive this object's use of them.
  void listen(Pond& pond, PredatorRoster& predators, IslandField& islands, SwarmEvents& swarm);
  NarrationHooks hooks;

  // --- runs and worlds ---
  // A run begins (after its first creatures are placed).
  void startRun();
  // A new game or a loaded world: the chatter starts over (its lines are kept).
  void resetChatter() { chatter_.reset(); }
  // A loaded world (with lineages().nameOldRozirozu / voiceOldRozirozu): later lineage numbers
  // stay above n, the highest a loaded creature or the records of the continued run hold.
  void raiseLineagesTo(int n) { lineages_.raiseLineagesTo(n); }

  // --- every tick ---
  void stepChatter() { chatter_.step(); }
  // Every 30 ticks (the milestone check): family sizes, and the family events they raise.
  void checkFamilies() { chatter_.checkFamilies(); }
  // The player dropped an island at (x, y).
  void islandDropped(double x, double y) { chatter_.chatterNear("island_drop", {}, x, y, 220); }

  // --- milestones, highlights and cards ---
  // A six-second notice: kept (the newest four), ordinary chatter held back a second, offered
  // to the chat poster, and logged in debug mode ("Highlight: <text>").
  void addHighlight(int kind, const std::string& text, base::TimePoint now);
  // Every 30 ticks: the living are counted once for the chatter's family watch and for the
  // population, family and generation milestones.
  void checkMilestones();
  // A loaded world: the family and generation milestones its creatures already reached.
  void setMilestonesFromPond();
  Milestones& milestones() { return milestones_; }
  const Milestones& milestones() const { return milestones_; }
  Highlights& highlights() { return highlights_; }
  const Highlights& highlights() const { return highlights_; }
  Cards& cards() { return cards_; }
  const Cards& cards() const { return cards_; }

  // --- switches ---
  bool chatterHidden() const { return chatter_.hidden(); }
  void setChatterHidden(bool hidden) { chatter_.setHidden(hidden); }
  bool namesHidden() const { return namesHidden_; }
  void setNamesHidden(bool hidden) { namesHidden_ = hidden; }

  // --- drawing (narration_draw.cpp) ---
  // The name labels over living creatures that carry a given name, at text size `textPixels`.
  void drawSwimletNames(platform::Canvas& screen, double textPixels);
  // The bubbles, oldest first, inside the visible pond; boxes are rendered once at
  // `textPixels` and kept until dropped. They keep clear of their speakers' name labels and of
  // the highlights, drawn from x = highlightsX.
  void drawChatter(platform::Canvas& screen, const PondView& view, double textPixels, int highlightsX = 10);
  // Frees every cached image (a new text size or screen scale): made again at the next draw.
  void dropBubbleImages();

  Lineages& lineages() { return lineages_; }
  const Lineages& lineages() const { return lineages_; }
  Chatter& chatter() { return chatter_; }
  const Chatter& chatter() const { return chatter_; }

 private:
  Pond* pond_ = nullptr;
  Lineages lineages_;
  Chatter chatter_;
  Milestones milestones_;
  Highlights highlights_;
  Cards cards_;
  base::Rng censusRng_{0x63656e737573ull};
  bool namesHidden_ = false;
  std::unique_ptr<NarrationArt> art_;
};

}  // namespace game
