/*
 * Keeps the notices in the order they were added, capped on each add and pruned by age in
 * expire(), and turns a notice's kind into its bar colour.
 */
#include "game/narration/highlights.h"

namespace game {

Rgba highlightColor(int kind) {
  switch (kind) {
    case kHighlightPredators: return {230, 80, 80, 255};
    case kHighlightFamilies: return {240, 200, 60, 255};
    case kHighlightCommands: return {170, 120, 255, 255};
    // The world's own notices land here too.
    default: return {90, 210, 110, 255};
  }
}

void Highlights::add(int kind, std::string text, base::TimePoint now) {
  list_.push_back({std::move(text), kind, now});
  lastAdded_ = now;
  while (list_.size() > kMaxHighlights) list_.pop_front();
}

void Highlights::expire(base::TimePoint now) {
  std::erase_if(list_, [&](const Highlight& h) { return now - h.shown >= kHighlightLife; });
}

}  // namespace game
