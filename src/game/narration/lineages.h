#pragma once
// Families: lineage numbers, generations, the family names taken in this run, and the naming
// of founders, newborns and creatures of a loaded world. Names and voices come from a
// generator of this object's own, so naming never moves the simulation's random sequence.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>

#include "base/random.h"
#include "game/creatures/swimlet.h"
#include "game/world/pond.h"

namespace game {

// The last lineage number handed out. It only rises: next() gives a number above every number
// given before and above every lineage a creature in the given slots holds, and raiseTo()
// never lowers it. It stops at kMaxLineage (the largest number a file may hold) rather than
// overflow; reaching it would take two billion founders.
class LineageCounter {
 public:
  int last() const { return last_; }
  int next(std::span<const SwimletPtr> slots);
  // Makes sure later numbers are above n (clamped to 0..kMaxLineage).
  void raiseTo(int n);

 private:
  int last_ = 0;
};

class Lineages {
 public:
  explicit Lineages(std::uint64_t nameSeed = 1) : names_(nameSeed) {}

  // Restarts the names generator: the same seed gives the same names and voices.
  void seedNames(std::uint64_t seed) { names_.seed(seed); }

  // A founder: a new lineage number, generation 1, a personal name, a unique family name from
  // its body, and a voice. Other creatures of the pond keep their names out of its way.
  void startLineage(const Pond& pond, Swimlet& s);
  // A child joins its first parent's family (number, names, voice) one generation above the
  // older parent, with a personal name of its own.
  void inheritLineage(Swimlet& child, const Swimlet& first, const Swimlet& second);
  // Gives s a family name no other living creature carries and none taken earlier in this
  // run ("... II", "... III"), the science name of its body, and clears familyByViewer.
  void nameFamily(const Pond& pond, Swimlet& s);

  // A run starts: the family names taken so far are forgotten, except those of the creatures
  // in the slots (founders named before the run began keep theirs to themselves).
  void startRun(const Pond& pond);

  // A loaded world: raises the counter past every lineage in the slots, founds a lineage for
  // creatures without one, then names and voices the creatures that lack them.
  void adoptLoadedWorld(const Pond& pond);
  // The steps of adoptLoadedWorld: personal names for those without; a family name per
  // lineage from its oldest unnamed member, copied to the others; voices shared per lineage
  // (a voice that is not one of the four family voices counts as missing).
  void nameOldRozirozu(const Pond& pond);
  void voiceOldRozirozu(const Pond& pond);

  // Keeps later lineage numbers above n (numbers recorded elsewhere, such as the all-time
  // records of a continued run).
  void raiseLineagesTo(int n) { counter_.raiseTo(n); }
  int lastLineage() const { return counter_.last(); }

  bool familyNameTaken(const std::string& name) const { return familyNamesUsed_.count(name) != 0; }
  std::size_t familyNamesTaken() const { return familyNamesUsed_.size(); }

 private:
  LineageCounter counter_;
  std::unordered_set<std::string> familyNamesUsed_;
  base::Rng names_;
};

}  // namespace game
