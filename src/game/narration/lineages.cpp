/*
 * Gives creatures their lineage number, generation, names and voice. A founder gets a number from
 * the counter and a family name made from its body, while a newborn copies its first parent's
 * family and draws only a personal name. Taken family names gather in one set, which nameFamily()
 * checks and extends and startRun() rebuilds. A loaded world goes through numbering, naming and
 * voicing in that order, as the later steps group creatures by lineage.
 */
#include "game/narration/lineages.h"

#include <algorithm>
#include <map>

#include "game/narration/names.h"

namespace game {

namespace {

// Clamping keeps the span inside the slot array whatever the count says; slots within it may be
// null, so callers test each one.
std::span<const SwimletPtr> slotsInUse(const Pond& pond) {
  return std::span<const SwimletPtr>(pond.rozirozu.data(),
                                     static_cast<std::size_t>(std::clamp(pond.numRozirozu, 0, kSwimletSlots)));
}

}  // namespace

int LineageCounter::next(std::span<const SwimletPtr> slots) {
  for (const SwimletPtr& s : slots)
    if (s) raiseTo(s->lineage);
  if (last_ < kMaxLineage) ++last_;
  return last_;
}

void LineageCounter::raiseTo(int n) { last_ = std::max(last_, std::clamp(n, 0, kMaxLineage)); }

void Lineages::startLineage(const Pond& pond, Swimlet& s) {
  s.lineage = counter_.next(slotsInUse(pond));
  s.generation = 1;
  s.ownName = swimletName(names_);
  nameFamily(pond, s);
  s.voice = familyVoice(s, names_);
}

void Lineages::inheritLineage(Swimlet& child, const Swimlet& first, const Swimlet& second) {
  child.lineage = first.lineage;
  child.familyName = first.familyName;
  child.scienceName = first.scienceName;
  child.familyByViewer = first.familyByViewer;
  child.voice = first.voice;
  // Capping before adding one keeps the result within kMaxGeneration; parents of generations 3 and
  // 7 give 8.
  child.generation = std::min(std::max(first.generation, second.generation), kMaxGeneration - 1) + 1;
  child.ownName = swimletName(names_);
}

void Lineages::nameFamily(const Pond& pond, Swimlet& s) {
  const FamilyNames names = familyNames(s);
  // Names carried by living creatures join the set first, since they may have been given
  // elsewhere; s is left out of this scan.
  for (const SwimletPtr& other : slotsInUse(pond))
    if (other && other.get() != &s && other->isAlive && !other->familyName.empty())
      familyNamesUsed_.insert(other->familyName);
  std::string chosen = names.family;
  // With "Jade Strider" and "Jade Strider II" taken, n moves from 2 to 3 and gives "Jade Strider
  // III".
  for (int n = 2; familyNamesUsed_.count(chosen) != 0; ++n) chosen = names.family + " " + roman(n);
  familyNamesUsed_.insert(chosen);
  s.familyName = std::move(chosen);
  s.scienceName = names.science;
  s.familyByViewer = false;
}

void Lineages::startRun(const Pond& pond) {
  familyNamesUsed_.clear();
  for (const SwimletPtr& s : slotsInUse(pond))
    if (s && !s->familyName.empty()) familyNamesUsed_.insert(s->familyName);
}

void Lineages::adoptLoadedWorld(const Pond& pond) {
  const auto slots = slotsInUse(pond);
  for (const SwimletPtr& s : slots)
    if (s) counter_.raiseTo(s->lineage);
  // Creatures left at lineage 0 would be grouped as one family by the two steps below.
  for (const SwimletPtr& s : slots)
    if (s && s->lineage == 0) startLineage(pond, *s);
  nameOldRozirozu(pond);
  voiceOldRozirozu(pond);
}

void Lineages::nameOldRozirozu(const Pond& pond) {
  const auto slots = slotsInUse(pond);
  for (const SwimletPtr& s : slots)
    if (s && s->ownName.empty()) s->ownName = swimletName(names_);
  // The oldest unnamed member of each lineage names its family (the first found on a tie).
  std::map<int, Swimlet*> eldest;
  for (const SwimletPtr& s : slots) {
    if (!s || !s->familyName.empty()) continue;
    auto [it, fresh] = eldest.try_emplace(s->lineage, s.get());
    if (!fresh && s->age > it->second->age) it->second = s.get();
  }
  for (auto& [lineage, founder] : eldest) {
    nameFamily(pond, *founder);
    for (const SwimletPtr& s : slots) {
      if (!s || s->lineage != lineage || !s->familyName.empty()) continue;
      s->familyName = founder->familyName;
      s->scienceName = founder->scienceName;
    }
  }
}

void Lineages::voiceOldRozirozu(const Pond& pond) {
  const auto slots = slotsInUse(pond);
  std::map<int, std::string> voices;
  // The last valid voice found in a lineage wins; a lineage without one gets a voice from its
  // first voiceless member, shared through the map.
  for (const SwimletPtr& s : slots)
    if (s && isFamilyVoice(s->voice)) voices[s->lineage] = s->voice;
  for (const SwimletPtr& s : slots) {
    if (!s || isFamilyVoice(s->voice)) continue;
    auto it = voices.find(s->lineage);
    if (it == voices.end()) it = voices.emplace(s->lineage, familyVoice(*s, names_)).first;
    s->voice = it->second;
  }
}

}  // namespace game
