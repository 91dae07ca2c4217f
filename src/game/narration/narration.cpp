/*
 * Connects a pond simulation to the parts that narrate it. After listen, births, deaths, hunts and
 * island events reach the lineages or the chatter through callbacks stored in the simulation's own
 * objects. A milestone's highlight takes a longer way: it leaves through hooks.addHighlight, and
 * the owner is expected to call addHighlight back with a time, which stores it and tells the
 * chatter. Until listen has set the pond, the census calls do nothing.
 */
#include "game/narration/narration.h"

#include <exception>
#include <random>
#include <string>

#include "base/log.h"

namespace game {

// Both values are drawn before seed is called, so a failure returns an error and leaves both
// generators as they were.
base::Status Narration::seedFromSystem() {
  try {
    std::random_device rd;
    const auto draw64 = [&rd] {
      // The source gives 32 bits a call, so two calls fill 64; the first is widened before the
      // shift, or its bits would be lost. Draws of 1 and 2 give 0x100000002.
      const std::uint64_t high = rd();
      return (high << 32) ^ rd();
    };
    const std::uint64_t names = draw64();
    seed(names, draw64());
  } catch (const std::exception& e) {
    return base::makeError(std::string("narration: the system's random source failed: ") + e.what());
  }
  return {};
}

void Narration::seed(std::uint64_t names, std::uint64_t chatter) {
  lineages_.seedNames(names);
  chatter_.seed(chatter);
}

// The callbacks capture this object, so it must outlive their last call. They look up hooks when
// they run, so hooks may be set or changed after listen; an empty one is skipped or given a
// default.
void Narration::listen(Pond& pond, PredatorRoster& predators, IslandField& islands, SwarmEvents& swarm) {
  pond_ = &pond;
  chatter_.attach(pond, predators);
  chatter_.hooks.visiblePond = [this] {
    return hooks.visiblePond ? hooks.visiblePond() : PondView{0, pond_->worldWidth, pond_->worldHeight};
  };
  chatter_.hooks.chatReading = [this] { return hooks.chatReading && hooks.chatReading(); };
  chatter_.hooks.offerChatPost = [this](const ChatterPost& post) {
    if (hooks.offerChatPost) hooks.offerChatPost(post);
  };

  milestones_.events.addHighlight = [this](int kind, const std::string& text) {
    if (hooks.addHighlight) hooks.addHighlight(kind, text);
  };
  milestones_.events.note = [this](const std::string& trigger, const SwimletPtr& s, const ChatterVars& vars) {
    chatter_.noteSwimlet(trigger, s, vars);
  };

  PondHooks& h = pond.hooks;
  h.startLineage = [this](const SwimletPtr& s) {
    if (s) lineages_.startLineage(*pond_, *s);
  };
  h.inheritLineage = [this](const SwimletPtr& child, const SwimletPtr& first, const SwimletPtr& second) {
    if (child && first && second) lineages_.inheritLineage(*child, *first, *second);
  };
  h.chatterBirth = [this](const SwimletPtr& parent, const SwimletPtr& child) { chatter_.chatterBirth(parent, child); };
  h.chatterStarved = [this](const SwimletPtr& dead) { chatter_.chatterStarved(dead); };

  PredatorEvents& e = predators.events;
  // A predator speaks here, so the swimlet argument is null.
  e.note = [this](const std::string& trigger, const PredatorPtr& speaker, const ChatterVars& vars) {
    chatter_.note(trigger, nullptr, speaker, vars);
  };
  e.chatterPredatorArrives = [this](const PredatorPtr& p, const std::string& viewer) {
    chatter_.chatterPredatorArrives(p, viewer);
  };
  e.chatterTargets = [this](const PredatorPtr& p, const SwimletPtr& before, const SwimletPtr& now,
                            const SwimletPtr& seen) { chatter_.chatterTargets(p, before, now, seen); };
  e.chatterLostPrey = [this](const PredatorPtr& p, const SwimletPtr& prey, bool hidden) {
    chatter_.chatterLostPrey(p, prey, hidden);
  };
  e.chatterMissed = [this](const PredatorPtr& p, const SwimletPtr& target) { chatter_.chatterMissed(p, target); };
  e.chatterKill = [this](const PredatorPtr& p, const SwimletPtr& victim) { chatter_.chatterKill(p, victim); };
  e.chatterPredatorEaten = [this](const PredatorPtr& eater, const PredatorPtr& victim) {
    chatter_.chatterPredatorEaten(eater, victim);
  };

  islands.events.islandSink = [this](double x, double y, double radius) {
    chatter_.chatterNear("island_sink", {}, x, y, radius);
  };
  islands.events.blockedIsland = [this](const SwimletPtr& s) { chatter_.noteSwimlet("blocked_island", s); };
  islands.events.stuckAshore = [this](const SwimletPtr& s) { chatter_.noteSwimlet("stuck_ashore", s); };

  swarm.note = [this](const std::string& trigger, const SwimletPtr& s, const ChatterVars& vars) {
    chatter_.noteSwimlet(trigger, s, vars);
  };
}

void Narration::addHighlight(int kind, const std::string& text, base::TimePoint now) {
  highlights_.add(kind, text, now);
  chatter_.highlightAdded();
  base::debugf("Highlight: %s", text);
}

// One census serves both, so they judge the same counts. The chatter gets them first, before a
// milestone can send it a note.
void Narration::checkMilestones() {
  if (!pond_) return;
  const Census census = takeCensus(*pond_, censusRng_);
  chatter_.watchFamilies(census.counts, census.representatives);
  milestones_.check(census);
}

void Narration::setMilestonesFromPond() {
  if (pond_) milestones_.setFromCensus(takeCensus(*pond_, censusRng_));
}

// Without a pond only the lineages are skipped; the chatter and the spotlight still start afresh.
void Narration::startRun() {
  if (pond_) lineages_.startRun(*pond_);
  chatter_.startRun();
  cards_.endSpotlight();
}

}  // namespace game
