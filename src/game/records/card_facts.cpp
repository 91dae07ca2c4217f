/*
 * Condenses the leaderboard's records and a list of predators into plain structs of facts. Both
 * builders choose their hunter through one helper, which skips eaten predators for the spotlight
 * and counts them for the summary. A fact without a candidate keeps its default value.
 */
#include "game/records/card_facts.h"

#include "game/narration/names.h"

namespace game {
namespace {

// The best scorer of a list, the first on ties; null when the list is empty.
PredatorPtr bestHunter(const std::vector<PredatorPtr>& list, bool skipEaten) {
  PredatorPtr best;
  for (const PredatorPtr& p : list) {
    if (!p || (skipEaten && p->eaten)) continue;
    if (!best || predatorScore(*p) > predatorScore(*best)) best = p;
  }
  return best;
}

}  // namespace

SpotlightFacts spotlightFacts(const Leaderboard& board, const std::vector<PredatorPtr>& pond) {
  SpotlightFacts f;
  if (!board.families().empty()) {
    // The front row is taken as the biggest, so this depends on the order in which the board keeps
    // its families.
    const FamilyRow& row = board.families().front();
    f.biggestFamily = SpotlightFacts::Family{row.name, row.science, row.living, row.gen, row.oldest};
  }
  f.oldest = board.oldest();
  if (f.oldest) f.oldestFamily = familyLabel(*f.oldest);
  if (const PredatorPtr p = bestHunter(pond, true))
    f.topHunter = SpotlightFacts::Hunter{p->displayName(), p->kills, p->predatorsAte};
  return f;
}

SummaryFacts summaryFacts(const Leaderboard& board, base::Duration ran, int peakPopulation, int born) {
  SummaryFacts f;
  f.ran = ran;
  f.peakPopulation = peakPopulation;
  f.born = born;
  const LineageInfo* biggest = nullptr;
  const LineageInfo* longest = nullptr;
  for (const auto& [lineage, info] : board.lineages()) {
    if (!biggest || info.peak > biggest->peak) biggest = &info;
    if (!longest || info.gen > longest->gen) longest = &info;
  }
  // A winner without a name leaves these fields at their defaults; the place does not pass to the
  // runner-up.
  if (biggest && !biggest->name.empty()) {
    f.biggestFamily = familyPlural(biggest->name);
    f.biggestPeak = biggest->peak;
  }
  if (longest && !longest->name.empty()) {
    f.longestLine = familyPlural(longest->name);
    f.longestGen = longest->gen;
  }
  if (const PredatorPtr p = bestHunter(board.predators(), false)) {
    f.topHunter = p->displayName();
    f.hunterKills = p->kills;
  }
  return f;
}

}  // namespace game
