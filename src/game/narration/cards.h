#pragma once
// Cards: the larger panels in the middle of the pond. A title card for the first four seconds
// of the program; a spotlight every few minutes on the biggest family, the oldest swimlet or
// the top hunter (10 seconds, never within 180 seconds of the last attempt or of a run's start,
// never within 45 seconds of a highlight, never while paused or over another card); and the
// summary of a world that has just ended (14 seconds into the new one). Cards fade in and out
// over 0.7 seconds. Times are wall-clock times of the game's replaceable clock.
//
// What a card tells comes from the run's records, handed in as plain facts (SpotlightFacts,
// SummaryFacts), so nothing here reads the leaderboard. Nothing here draws but cards_draw.cpp.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "game/creatures/swimlet.h"

namespace platform {
class Canvas;
class Graphics;
class Image;
}  // namespace platform

namespace game {

using namespace std::chrono_literals;

inline constexpr base::Duration kTitleLife = 4s;
inline constexpr base::Duration kSpotlightLife = 10s;
inline constexpr base::Duration kSummaryLife = 14s;
inline constexpr base::Duration kSpotlightEvery = 180s;
inline constexpr base::Duration kSpotlightQuietAfterHighlight = 45s;
inline constexpr base::Duration kCardFade = 700ms;

struct Card {
  std::string title;
  std::vector<std::string> lines;
  SwimletPtr thumbOf;            // the swimlet pictured, or none
  // A picture under the lines, artHeight high and as wide as the card's text (at least
  // artWidth), drawn at (x, y) with the card's fading alpha.
  std::function<void(platform::Canvas&, int x, int y, int w, int h, double alpha)> art;
  int artWidth = 0, artHeight = 0;
  base::TimePoint shown{};
  base::Duration life{};
};

// What a spotlight may show.
struct SpotlightFacts {
  struct Family {
    std::string name, science;
    int living = 0, gen = 0;
    SwimletPtr oldest;
  };
  struct Hunter {
    std::string name;  // "Predator Blue"
    int kills = 0, ate = 0;
  };
  std::optional<Family> biggestFamily;  // this run's first family row
  SwimletPtr oldest;                    // this run's oldest swimlet
  std::string oldestFamily;             // its family's label
  std::optional<Hunter> topHunter;      // of the predators not eaten, the best scorer
};

// What the summary of an ended world tells.
struct SummaryFacts {
  base::Duration ran{};
  int peakPopulation = 0, born = 0;
  std::string biggestFamily;  // plural name; empty: no line
  int biggestPeak = 0;
  std::string longestLine;    // plural name; empty: no line
  int longestGen = 0;         // no line unless above 1
  std::string topHunter;      // "Predator Blue"; no line unless it ate a swimlet
  int hunterKills = 0;
};

// 0 before `shown` and after `life`; else rising and falling over 0.7 s, at most 1.
double cardAlpha(base::TimePoint shown, base::Duration life, base::TimePoint now);
// Simulation steps (60 a second) as a duration text: whole seconds under a minute ("45s"),
// else whole minutes ("3m0s", "1h5m0s").
std::string stepsToTime(long long steps);
// The summary card of an ended world.
Card worldSummary(const SummaryFacts& facts, base::TimePoint now);

// Where cards are drawn and at what size.
struct CardView {
  int worldHeight = 0;
  int centerX = 0;          // the centre of the visible pond
  double textPixels = 14;   // the current text size on the world's scale
  bool aboutOpen = false;   // the title card waits behind the about pages
};

class Cards {
 public:
  Cards();
  ~Cards();
  Cards(const Cards&) = delete;
  Cards& operator=(const Cards&) = delete;

  // The title card starts now (program start).
  void startTitle(base::TimePoint now) { title_ = now; }
  // Once per unpaused update tick: expired cards go, and a spotlight comes when one is due
  // (the facts are asked for only then).
  void update(base::TimePoint now, bool paused, base::TimePoint runStart,
              std::optional<base::TimePoint> lastHighlight, const std::function<SpotlightFacts()>& facts);
  bool spotlightDue(base::TimePoint now, bool paused, base::TimePoint runStart,
                    std::optional<base::TimePoint> lastHighlight) const;
  // The next spotlight kind with something to show, trying at most the three in turn.
  std::optional<Card> spotlightCard(const SpotlightFacts& facts);
  // The summary of the world that ended shows from its `shown` time (logged in debug mode, as
  // every card shown: "Card: <title>").
  void showSummary(Card card);
  // A new run or a loaded world: the spotlight on the world before goes at once.
  void endSpotlight();

  bool titleShowing() const { return title_.has_value(); }
  const std::optional<Card>& spotlight() const { return spotlight_; }
  const std::optional<Card>& summary() const { return summary_; }
  int nextKind() const { return nextKind_; }

  // --- drawing (cards_draw.cpp) ---
  // The title card, the summary and the spotlight. Thumbnails are made on first use with the
  // given maker and released when their card goes.
  using ThumbMaker = std::function<std::optional<platform::Image>(platform::Graphics&, const Swimlet&)>;
  void draw(platform::Canvas& screen, const CardView& view, base::TimePoint now, const ThumbMaker& thumbs);

 private:
  struct Art;
  void drawCard(platform::Canvas& screen, const CardView& view, const Card& card, int top, Rgba accent,
                double alpha, const ThumbMaker& thumbs, bool spotlight);
  void drawTitle(platform::Canvas& screen, const CardView& view, double alpha);
  void dropThumb(bool spotlight);

  std::optional<base::TimePoint> title_;
  std::optional<Card> spotlight_, summary_;
  std::optional<base::TimePoint> lastSpotlight_;
  int nextKind_ = 0;
  std::unique_ptr<Art> art_;
};

}  // namespace game
