/*
 * Counts the living swimlets into a census and compares it with ascending tables of round numbers.
 * takeCensus() gathers all the figures in one pass, and check() announces what lies above the
 * stored counters, raising each counter before its callbacks run. setFromCensus() raises the
 * generation and family counters silently, so it has to come before the first check() of a loaded
 * world; the population has its own setter.
 */
#include "game/narration/milestones.h"

#include <fmt/format.h>

#include "game/narration/highlights.h"
#include "game/narration/names.h"

namespace game {

std::optional<int> milestonePassed(std::span<const int> table, int reached, int value) {
  std::optional<int> out;
  // The table ascends, so the last match is the largest: reached 10 and value 60 pass 25 and 50
  // and give 50.
  for (int v : table)
    if (v > reached && v <= value) out = v;
  return out;
}

int milestoneReached(std::span<const int> table, int value) {
  int out = 0;
  for (int v : table)
    if (v <= value) out = v;
  return out;
}

Census takeCensus(const Pond& pond, base::Rng& rng) {
  Census c;
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const SwimletPtr& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (!s || !s->isAlive) continue;
    ++c.living;
    const int n = ++c.counts[s->lineage];
    // The nth member found replaces the pick with chance 1/n, which leaves all equally likely: of
    // three, the first stays with 1/2 * 2/3 = 1/3.
    if (rng.random(n) == 0) c.representatives[s->lineage] = s;
    if (n == 1) c.labels[s->lineage] = familyLabel(*s);
    c.highestGeneration = std::max(c.highestGeneration, s->generation);
    // Matches a generation that is itself in the table: 25 gives 25, while 30 also gives 25 and is
    // passed over.
    if (milestoneReached(kGenerationMilestones, s->generation) == s->generation)
      c.firstOfGeneration.try_emplace(s->generation, s);
  }
  return c;
}

void Milestones::reset() {
  population_ = 0;
  generation_ = 0;
  families_.clear();
}

int Milestones::family(int lineage) const {
  const auto it = families_.find(lineage);
  return it == families_.end() ? 0 : it->second;
}

void Milestones::setFromCensus(const Census& census) {
  generation_ = std::max(generation_, milestoneReached(kGenerationMilestones, census.highestGeneration));
  for (const auto& [lineage, count] : census.counts) {
    // Lineage 0 stands for creatures without a family, so their number is no family's size.
    if (lineage == 0) continue;
    int& m = families_[lineage];
    m = std::max(m, milestoneReached(kFamilyMilestones, count));
  }
}

void Milestones::check(const Census& census) {
  const auto highlight = [&](int kind, const std::string& text) {
    if (events.addHighlight) events.addHighlight(kind, text);
  };
  if (const auto v = milestonePassed(kPopulationMilestones, population_, census.living)) {
    population_ = *v;
    highlight(kHighlightWorld, fmt::format("New population peak: {} swimlets", *v));
  }
  for (const auto& [lineage, count] : census.counts) {
    if (lineage == 0) continue;
    const auto v = milestonePassed(kFamilyMilestones, family(lineage), count);
    if (!v) continue;
    families_[lineage] = *v;
    const auto label = census.labels.find(lineage);
    highlight(kHighlightFamilies, fmt::format("The {} family just hit {} swimlets",
                                              label == census.labels.end() ? std::string() : label->second, *v));
    const auto rep = census.representatives.find(lineage);
    if (events.note && rep != census.representatives.end())
      events.note("family_size_milestone", rep->second, {{"count", std::to_string(*v)}});
  }
  if (const auto v = milestonePassed(kGenerationMilestones, generation_, census.highestGeneration)) {
    generation_ = *v;
    highlight(kHighlightFamilies, fmt::format("Generation {} is born", *v));
    // The milestone may have no creature exactly on it: a highest generation of 27 with nobody at
    // 25 gives the highlight but no chatter.
    const auto first = census.firstOfGeneration.find(*v);
    if (events.note && first != census.firstOfGeneration.end())
      events.note("generation_milestone", first->second, {{"generation", std::to_string(*v)}});
  }
}

}  // namespace game
