#pragma once
// The roster of one to eight predators: adding, removing and resetting them, their colours and
// the lead (entry 0, the one the player steers), and the predators' share of every simulation
// step: movement with tun events, bumping, choosing targets, biting and eating.
//
// Time comes from the pond: `pond.simSteps` (target choice every 10th step, the feeding-frenzy
// window) and `pond.updateCount` (at most one bite per predator per update tick). The game keeps
// both current before each step.
//
// Narration, highlights, the status line, particles and the leaderboard are reached only through
// the hooks in PredatorEvents; an empty hook does nothing.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/random.h"
#include "game/predators/predator.h"
#include "game/world/pond.h"

namespace platform {
class Canvas;
}

namespace game {

class PredatorArt;

inline constexpr int kMaxPredators = 8;
inline constexpr double kPredatorVision = 250;
inline constexpr double kPredatorBumpDistance = 36;

// One particle of an eaten predator flying toward the eater's mouth.
struct PredatorSlurpParticle {
  double x = 0, y = 0;          // start
  double toX = 0, toY = 0;      // the eater's mouth
  std::uint8_t r = 210, g = 180, b = 140, a = 255;
  double size = 8;
};

using ChatterVars = std::map<std::string, std::string>;

struct PredatorEvents {
  // The one-line status message and the six-second notices (kind 0 is predators).
  std::function<void(const std::string& text)> setStatus;
  std::function<void(int kind, const std::string& text)> addHighlight;

  // Narration.
  std::function<void(const std::string& trigger, const PredatorPtr& speaker, const ChatterVars& vars)> note;
  std::function<void(const PredatorPtr& p, const std::string& viewer)> chatterPredatorArrives;
  std::function<void(const PredatorPtr& p, const SwimletPtr& before, const SwimletPtr& now,
                     const SwimletPtr& nearestSeen)>
      chatterTargets;
  std::function<void(const PredatorPtr& p, const SwimletPtr& prey, bool hidden)> chatterLostPrey;
  std::function<void(const PredatorPtr& p, const SwimletPtr& target)> chatterMissed;
  std::function<void(const PredatorPtr& p, const SwimletPtr& victim)> chatterKill;
  std::function<void(const PredatorPtr& eater, const PredatorPtr& victim)> chatterPredatorEaten;

  // Particles: the slurp of an eaten creature toward the mouth, and one particle of an eaten
  // predator (return false when the pool is full; no more are offered for that predator).
  std::function<void(const SwimletPtr& victim, double mouthX, double mouthY)> createSlurpEffect;
  std::function<bool(const PredatorSlurpParticle& particle)> addPredatorSlurpParticle;

  // Leaderboard: a predator joined the roster (register it, giving it a boardID when it has
  // none), or was removed by the player (drop it from the board's list).
  std::function<void(const PredatorPtr& p)> registerOnBoard;
  std::function<void(const PredatorPtr& p)> leaveBoard;

  // Swarm mates of a creature (other swarming creatures within 50 pixels). Empty: counted here
  // from the creatures' boidActive flags and body centres.
  std::function<int(const Swimlet& s)> swarmMates;
};

class PredatorRoster {
 public:
  PredatorRoster();
  ~PredatorRoster();
  PredatorRoster(const PredatorRoster&) = delete;
  PredatorRoster& operator=(const PredatorRoster&) = delete;

  // --- the roster ---
  const std::vector<PredatorPtr>& predators() const { return predators_; }
  int size() const { return static_cast<int>(predators_.size()); }
  // Entry 0, or null.
  PredatorPtr lead() const { return predators_.empty() ? nullptr : predators_.front(); }

  // Adds one predator from a random edge, in the lowest free colour; false with 8 already.
  bool addPredator(const Pond& pond, base::Rng& rng = base::sharedRng());
  // Appends a predator made elsewhere, as it is (colour, modes, position); false with 8 already.
  bool adoptPredator(PredatorPtr p);
  // The lowest colour index no predator uses; a random one when all are used.
  int unusedPredatorColor(base::Rng& rng = base::sharedRng()) const;
  // Rebuilds the roster for a new world: as many predators as before (at least one), all new,
  // keeping the lead's auto mode and hunt mode.
  void resetPredators(const Pond& pond, base::Rng& rng = base::sharedRng());
  // Removes the last predator when more than one exists (the lead stays); no other predator
  // keeps it as a target.
  bool removeNewestPredator();
  // Drops eaten predators and hands the lead on.
  void removeEatenPredators();
  std::string predatorCountStatus() const;
  // Sets the run's bite, kill, feeding and eaten counters to 0 (a new run).
  void resetRunCounters();
  // No predator keeps a creature as its target (the creature slots were replaced: a locked
  // predator would chase a creature no longer in the pond). Predator targets stay.
  void forgetCreatureTargets();

  // --- one simulation step ---
  // Every predator's step plus the tun events. Call first in the step.
  void updatePredatorMovement(const Pond& pond, base::Rng& rng = base::sharedRng());
  // Separates predators closer than 36 pixels. Call after the movement.
  void collidePredators();
  // Target choice every 10th simulation step, for predators in auto mode.
  void updatePredatorTargets(const Pond& pond);
  // Bite resolution for every biting predator, then removeEatenPredators.
  void updatePredatorBites(Pond& pond, base::Rng& rng = base::sharedRng());

  bool biteSwimlet(Pond& pond, const PredatorPtr& p);
  bool bitePredator(const PredatorPtr& p, base::Rng& rng = base::sharedRng());
  void createPredatorSlurpEffect(const Predator& victim, double mouthX, double mouthY, base::Rng& rng);
  // Feeding-frenzy bookkeeping after a creature kill at simulation step `step`.
  void predatorKilled(const PredatorPtr& p, std::int64_t step);

  // --- queries ---
  // True when land blocks the line of sight from the predator to its target.
  bool preyHidden(const Predator& p, const Pond& pond) const;
  // The nearest predator not curled up, and its distance (null and +infinity when none).
  std::pair<PredatorPtr, double> nearestThreat(double x, double y) const;
  // 1 + 0.25 x min(swarm mates, 4).
  double swarmFactor(const Pond& pond, const Swimlet& s) const;
  int swarmMatesOf(const Pond& pond, const Swimlet& s) const;

  // --- the player's keys ---
  // Comma, Period and Shift, every tick.
  void steer(bool commaHeld, bool periodHeld, bool shiftHeld);
  void clearSteering();
  // Space: the lead starts a bite when it is awake and not biting. False when nothing happened.
  bool leadBite();
  // A: the lead's auto mode. False without a lead.
  bool toggleLeadAuto();
  // M: the lead's hunt mode, copied to every predator, with the status line.
  bool toggleLeadHuntMode();
  // BracketRight: adds a predator, shows the count (or the max) and announces the newcomer.
  bool addPredatorByKey(const Pond& pond, base::Rng& rng = base::sharedRng());
  // BracketLeft: removes the newest when more than one exists; shows the count in every case.
  bool removeNewestByKey();

  // --- world geometry ---
  // Moves every predator (and the point its entry walk heads for) with the world, wrapping
  // positions into the W x H world.
  void shiftWorld(double dx, double dy, int W, int H);

  // --- drawing (predator_draw.cpp) ---
  // Draws every predator in roster order. The sprites are loaded on first use.
  void draw(platform::Canvas& screen);
  // Decodes the sprite bank now (about half a second), so that no picture is decoded once the
  // pond runs; textures are made at the first draw. draw() loads it too if nobody did.
  static void preloadSprites();

  // The player's steering inputs for the lead this tick.
  bool predatorLeftPush = false;
  bool predatorRightPush = false;
  bool predatorReverse = false;

  // This run's counters.
  int predatorBites = 0;
  int predatorKills = 0;
  int predatorFeedings = 0;
  int predatorsEaten = 0;

  PredatorEvents events;

 private:
  void say(const std::string& trigger, const PredatorPtr& speaker, ChatterVars vars) const;
  void status(const std::string& text) const;
  void highlight(const std::string& text) const;
  // No predator keeps `gone` as its target any more.
  void forgetTarget(const Predator* gone);
  void chooseTarget(const PredatorPtr& p, const Pond& pond, std::vector<int>& matesCache) const;

  std::vector<PredatorPtr> predators_;
  std::shared_ptr<PredatorArt> art_;
};

}  // namespace game
