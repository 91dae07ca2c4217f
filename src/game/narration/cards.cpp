/*
 * Decides when cards come and go and what they say. update drops expired cards, then asks
 * spotlightDue, and when that agrees fetches the facts and lets spotlightCard build a card;
 * drawing later reads the stored cards and their times. The spotlight and the summary each have a
 * picture slot, so dropThumb must run before a card is replaced or cleared, or the next card would
 * show the former swimlet.
 */
#include "game/narration/cards.h"

#include <algorithm>
#include <fmt/format.h>

#include "base/log.h"
#include "base/value_text.h"
#include "game/narration/names.h"

namespace game {

double cardAlpha(base::TimePoint shown, base::Duration life, base::TimePoint now) {
  const base::Duration age = now - shown;
  if (age < base::Duration{0} || age > life) return 0;
  const double fade = std::chrono::duration<double>(kCardFade).count();
  // With a fade of 0.7 s, an age of 0.35 s gives 0.5, and so does 0.35 s before the end. A life
  // shorter than two fades never reaches 1.
  const double in = std::chrono::duration<double>(age).count() / fade;
  const double out = std::chrono::duration<double>(life - age).count() / fade;
  return std::min({1.0, in, out});
}

std::string stepsToTime(long long steps) {
  const long long secs = std::max(0LL, steps) / 60;
  if (secs < 60) return base::durationText(std::chrono::seconds(secs));
  // 89 seconds give 119 / 60 = 1 minute, 90 seconds give 120 / 60 = 2.
  const long long minutes = (secs + 30) / 60;  // to the nearest minute, halves up
  return base::durationText(std::chrono::minutes(minutes));
}

Card worldSummary(const SummaryFacts& f, base::TimePoint now) {
  Card c;
  c.title = "The last world";
  // A negative running time counts as zero. round goes to the nearest second and takes the even
  // one on a tie, so 2.5 s becomes 2 s.
  const auto ran = std::chrono::round<std::chrono::seconds>(std::max(f.ran, base::Duration{0}));
  c.lines.push_back("Ran for " + base::durationText(ran));
  c.lines.push_back(fmt::format("Peak population {}, {} born", f.peakPopulation, f.born));
  if (!f.biggestFamily.empty()) c.lines.push_back(fmt::format("Biggest family: {} ({})", f.biggestFamily, f.biggestPeak));
  if (!f.longestLine.empty() && f.longestGen > 1)
    c.lines.push_back(fmt::format("Longest line: {}, {} generations", f.longestLine, f.longestGen));
  if (!f.topHunter.empty() && f.hunterKills >= 1)
    c.lines.push_back(fmt::format("Top hunter: {}, {} eaten", f.topHunter, f.hunterKills));
  c.shown = now;
  c.life = kSummaryLife;
  return c;
}

void Cards::update(base::TimePoint now, bool paused, base::TimePoint runStart,
                   std::optional<base::TimePoint> lastHighlight, const std::function<SpotlightFacts()>& facts) {
  if (title_ && now - *title_ > kTitleLife) title_.reset();
  if (spotlight_ && now - spotlight_->shown > spotlight_->life) {
    dropThumb(true);
    spotlight_.reset();
  }
  if (summary_ && now - summary_->shown > summary_->life) {
    dropThumb(false);
    summary_.reset();
  }
  if (!spotlightDue(now, paused, runStart, lastHighlight)) return;
  // Stamped before it is known whether there is anything to show, so an attempt without a card
  // also waits the full interval instead of asking for the facts again at the next tick.
  lastSpotlight_ = now;
  if (std::optional<Card> card = spotlightCard(facts ? facts() : SpotlightFacts{})) {
    card->shown = now;
    card->life = kSpotlightLife;
    base::debugf("Card: %s", card->title);
    spotlight_ = std::move(card);
  }
}

void Cards::showSummary(Card card) {
  dropThumb(false);
  base::debugf("Card: %s", card.title);
  summary_ = std::move(card);
}

void Cards::endSpotlight() {
  if (!spotlight_) return;
  dropThumb(true);
  spotlight_.reset();
}

bool Cards::spotlightDue(base::TimePoint now, bool paused, base::TimePoint runStart,
                         std::optional<base::TimePoint> lastHighlight) const {
  if (spotlight_ || summary_ || title_ || paused) return false;
  // The first attempt counts from the run's start and needs more than 180 seconds; later ones
  // count from the last attempt and come at exactly 180.
  if (lastSpotlight_ ? now - *lastSpotlight_ < kSpotlightEvery : now - runStart <= kSpotlightEvery) return false;
  return !lastHighlight || now - *lastHighlight >= kSpotlightQuietAfterHighlight;
}

std::optional<Card> Cards::spotlightCard(const SpotlightFacts& f) {
  for (int tries = 0; tries < 3; ++tries) {
    const int kind = nextKind_;
    // The turn passes on even when this kind has nothing to show. If kind 0 is skipped and 1 makes
    // a card, the next spotlight starts with 2; after three skips the turn is back where it began.
    nextKind_ = (nextKind_ + 1) % 3;
    Card c;
    if (kind == 0) {
      if (!f.biggestFamily || f.biggestFamily->living <= 2) continue;
      const auto& fam = *f.biggestFamily;
      c.title = "Biggest family: " + familyPlural(fam.name);
      c.lines.push_back(fmt::format("{} alive, generation {}", fam.living, fam.gen));
      if (!fam.science.empty()) c.lines.push_back(fam.science);
      c.thumbOf = fam.oldest;
    } else if (kind == 1) {
      if (!f.oldest || !f.oldest->isAlive || f.oldest->age <= 0) continue;
      c.title = "Oldest swimlet: " + displayName(*f.oldest);
      c.lines.push_back("of the " + familyPlural(f.oldestFamily));
      c.lines.push_back(fmt::format("Alive for {}, {} children", stepsToTime(f.oldest->age), f.oldest->children));
      c.thumbOf = f.oldest;
    } else {
      if (!f.topHunter || f.topHunter->kills < 1) continue;
      c.title = "Top hunter: " + f.topHunter->name;
      c.lines.push_back(fmt::format("{} swimlets eaten", f.topHunter->kills));
      if (f.topHunter->ate > 0) c.lines.push_back(fmt::format("and {} other predators", f.topHunter->ate));
    }
    return c;
  }
  return std::nullopt;
}

}  // namespace game
