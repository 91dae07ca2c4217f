#pragma once
// Highlights: short one-line notices stacked at the top left of the pond (a milestone, a
// predator's frenzy, a viewer's command, an alarm), each shown for six seconds of wall-clock
// time, at most four at once. The kind gives the colour of the notice's bar.
#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "base/clock.h"
#include "game/creatures/cell.h"
#include "game/world/highlight_kind.h"

namespace platform {
class Canvas;
}

namespace game {

inline constexpr std::size_t kMaxHighlights = 4;
inline constexpr base::Duration kHighlightLife = std::chrono::seconds(6);

struct Highlight {
  std::string text;
  int kind = kHighlightWorld;
  base::TimePoint shown{};
};

// The bar colour of a kind (kinds outside 0..3 take the world's).
Rgba highlightColor(int kind);

class Highlights {
 public:
  // Appends a notice; the oldest beyond four goes at once.
  void add(int kind, std::string text, base::TimePoint now);
  // Drops the notices shown six seconds ago or more.
  void expire(base::TimePoint now);
  void clear() { list_.clear(); }
  // Oldest first.
  const std::deque<Highlight>& list() const { return list_; }
  // When the last notice was added (kept after it expires); nothing before the first.
  std::optional<base::TimePoint> lastAdded() const { return lastAdded_; }

  // --- drawing (highlights_draw.cpp) ---
  // Newest first from (x, 40) downward, text at `textPixels`: a dark box, the kind's bar, white
  // text. Call expire first.
  void draw(platform::Canvas& screen, int x, double textPixels) const;
  // The box the notices fill when drawn so: (x, 40), as wide as the widest, down to the last
  // one's bottom; empty (0 x 0) without notices.
  struct Area {
    int x = 0, y = 0, w = 0, h = 0;
  };
  Area area(int x, double textPixels) const;

 private:
  std::deque<Highlight> list_;
  std::optional<base::TimePoint> lastAdded_;
};

}  // namespace game
