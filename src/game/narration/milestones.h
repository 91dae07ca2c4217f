#pragma once
// Milestones: the population, a family's size and the generations passing round numbers, each
// announced once by a highlight (and, for families and generations, a line of chatter). The
// counters only rise; a new world or a loaded one sets them to what is already there, so that
// nothing announces the creatures a run starts with.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "base/random.h"
#include "game/creatures/swimlet.h"
#include "game/world/pond.h"

namespace game {

inline constexpr std::array<int, 8> kPopulationMilestones = {10, 25, 50, 75, 100, 150, 200, 300};
inline constexpr std::array<int, 5> kFamilyMilestones = {10, 25, 50, 100, 200};
inline constexpr std::array<int, 7> kGenerationMilestones = {10, 25, 50, 100, 200, 500, 1000};

// The largest value of an ascending table above `reached` and not above `value`; nothing
// when there is none (a jump past two values gives only the larger).
std::optional<int> milestonePassed(std::span<const int> table, int reached, int value);
// The largest value of the table not above `value` (0 when none).
int milestoneReached(std::span<const int> table, int value);

// The living swimlets counted once for the milestone check and the chatter's family watch.
struct Census {
  int living = 0;
  std::map<int, int> counts;                 // lineage -> living members
  std::map<int, SwimletPtr> representatives; // lineage -> one member, each equally likely
  std::map<int, std::string> labels;         // lineage -> family label
  int highestGeneration = 0;
  std::map<int, SwimletPtr> firstOfGeneration;  // for each generation of the table: the first found
};
Census takeCensus(const Pond& pond, base::Rng& rng);

struct MilestoneEvents {
  std::function<void(int kind, const std::string& text)> addHighlight;
  // A chatter moment for a swimlet, with blanks besides its own ("count", "generation").
  std::function<void(const std::string& trigger, const SwimletPtr& s, const std::map<std::string, std::string>& vars)>
      note;
};

class Milestones {
 public:
  MilestoneEvents events;

  // Everything back to 0 (a new world, before its first creatures count).
  void reset();
  // The population milestone already reached by `count` swimlets.
  void setPopulation(int count) { population_ = milestoneReached(kPopulationMilestones, count); }
  // The generation and family milestones already reached by the creatures counted (a load).
  void setFromCensus(const Census& census);
  // Announces the milestones passed since the last check.
  void check(const Census& census);

  int population() const { return population_; }
  int generation() const { return generation_; }
  int family(int lineage) const;

 private:
  int population_ = 0;
  int generation_ = 0;
  std::map<int, int> families_;
};

}  // namespace game
