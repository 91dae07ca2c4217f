#pragma once
// What the narration's cards tell, taken from the run's records: the spotlight's candidates
// (the biggest family now, the oldest swimlet, the best hunter still in the pond) and the
// summary of a world that has ended.
#include <vector>

#include "base/clock.h"
#include "game/narration/cards.h"
#include "game/predators/predator.h"
#include "game/records/leaderboard.h"

namespace game {

// From the board's last refresh and the predators now in the pond (eaten ones skipped).
SpotlightFacts spotlightFacts(const Leaderboard& board, const std::vector<PredatorPtr>& pond);
// From the board's last refresh: the family with the greatest peak and the one with the
// greatest generation (the first found on ties), and this run's best predator (eaten ones
// included, the earlier on ties).
SummaryFacts summaryFacts(const Leaderboard& board, base::Duration ran, int peakPopulation, int born);

}  // namespace game
