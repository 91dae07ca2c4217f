#pragma once
// The chatter engine: decides who says what and when. The simulation reports moments (a kill,
// a birth, an island dropping) by trigger with the swimlet or predator concerned and the
// values of the line's blanks; the engine keeps at most one ordinary line on screen every 4 to
// 8 seconds, lets big moments through sooner, avoids repeating itself, fills quiet moments
// with ambient remarks, picks a line of the speaker's voice and opens a speech bubble.
//
// Its clock counts unpaused update ticks (60 a second). Its coin flips, shuffles, jitters and
// the ambient sight probe draw from a generator of its own, so narration never changes the
// simulation. Nothing here draws.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/random.h"
#include "game/narration/bubbles.h"
#include "game/narration/chatter_lines.h"
#include "game/predators/roster.h"
#include "game/world/pond.h"

namespace game {

inline constexpr std::size_t kMaxBlankValueBytes = 64;  // each blank's value is cut to this
inline constexpr int kMaxBigQueue = 4;

// One reported moment.
struct ChatEvent {
  std::string trigger;
  SwimletPtr swimlet;   // speaker, or empty
  PredatorPtr pred;     // speaker, or empty
  double x = 0, y = 0;  // where it happened, for an event without a speaker
  ChatterVars vars;     // blank -> value (never empty values)
  int at = 0;           // chatter clock when noted
};

// Per family: living members at the last check, the most seen, and its label.
struct FamilyWatch {
  int size = 0;
  int peak = 0;
  std::string name;
  std::string plural;
};

// A spoken line offered to the live-chat poster.
struct ChatterPost {
  std::string trigger;
  std::string speaker;  // display name, "Predator Blue", or empty for the narrator
  std::string line;     // the filled line
  std::string family;   // the speaking creature's family label; empty for a predator or the narrator
};

// What the engine reads from the rest of the game. Empty hooks: the whole pond is visible,
// the live chat is not read, nothing is posted.
struct ChatterHooks {
  std::function<PondView()> visiblePond;
  std::function<bool()> chatReading;
  // Seam for chat posting: a big line, or one said by a viewer-named swimlet. Must not wait.
  std::function<void(const ChatterPost&)> offerChatPost;
};

class Chatter {
 public:
  Chatter() = default;
  // The pond and roster the moments come from; both must outlive the engine's use of them.
  void attach(const Pond& pond, const PredatorRoster& roster) {
    pond_ = &pond;
    roster_ = &roster;
  }
  void seed(std::uint64_t s) { rng_.seed(s); }
  // Uses these lines instead of the loaded ones (tests, benches). Kept across resets.
  void useLines(ChatterSet lines);

  ChatterHooks hooks;

  // --- reports ---
  // A moment; unknown triggers and moments while switched off are dropped. Values are cut to
  // 64 bytes on a character boundary; empty values are left out.
  void note(const std::string& trigger, const SwimletPtr& swimlet, const PredatorPtr& pred, ChatterVars vars,
            double x = 0, double y = 0);
  // A moment spoken by a swimlet, with its own blanks under the given ones.
  void noteSwimlet(const std::string& trigger, const SwimletPtr& s, const ChatterVars& vars = {});
  // A moment at a world point: the nearest living swimlet within radius speaks it (with the
  // compass direction toward the point), else the narrator at the point.
  void chatterNear(const std::string& trigger, const std::vector<std::pair<std::string, std::string>>& pairs,
                   double x, double y, double radius);
  void chatterKill(const PredatorPtr& pred, const SwimletPtr& victim);
  void chatterPredatorEaten(const PredatorPtr& eater, const PredatorPtr& eaten);
  void chatterPredatorArrives(const PredatorPtr& pred, const std::string& viewer);
  void chatterBirth(const SwimletPtr& parent, const SwimletPtr& child);
  void chatterStarved(const SwimletPtr& dead);
  void chatterTargets(const PredatorPtr& pred, const SwimletPtr& previous, const SwimletPtr& now,
                      const SwimletPtr& nearestSeen);
  void chatterLostPrey(const PredatorPtr& pred, const SwimletPtr& prey, bool hidden);
  void chatterMissed(const PredatorPtr& pred, const SwimletPtr& target);
  // A run record changed hands (records: record_oldest, record_children, record_biggest).
  void chatterRecord(const std::string& trigger, const SwimletPtr& previous, const SwimletPtr& now);
  // The pond emptied (alarms): a moment at the centre of the visible pond, said by the first
  // predator with chance 1 in 2, else by the narrator.
  void chatterExtinction();
  // A random living swimlet says it (alarms' "recovery", "rescue_food" without a point).
  void chatterRandomSwimlet(const std::string& trigger);
  // Per lineage, the living members and one of them; family events follow from the changes.
  void watchFamilies(const std::map<int, int>& counts, const std::map<int, SwimletPtr>& representatives);
  // Counts the living members of every lineage and picks a random one of each, then
  // watchFamilies (every 30 update ticks).
  void checkFamilies();
  // A highlight notice appeared: ordinary lines wait a second (seam for highlights and cards).
  void highlightAdded() { highlightAt_ = frame_; }

  // --- the clock ---
  // One unpaused update tick: bubbles follow and expire; big moments, then ordinary ones,
  // then ambient remarks get their turn.
  void step();
  // A new game or a loaded world: everything but the lines is cleared, the clock restarts.
  void reset();
  // A run begins (a new world or a loaded one): records change hands aloud only after the
  // run's own first 3000 simulation steps.
  void startRun();
  // Switched off: moments are dropped, bubbles are not drawn; the clock still runs.
  void setHidden(bool hidden) { hidden_ = hidden; }
  bool hidden() const { return hidden_; }

  // --- reading (drawing, tests) ---
  int clock() const { return frame_; }
  int nextAt() const { return nextAt_; }
  int lastAt() const { return lastAt_; }
  std::deque<Bubble>& bubbles() { return bubbles_; }
  const std::deque<Bubble>& bubbles() const { return bubbles_; }
  const std::deque<ChatEvent>& queue() const { return queue_; }
  const std::map<std::string, ChatEvent>& moments() const { return moments_; }
  const std::map<int, FamilyWatch>& families() const { return families_; }
  // The clock when a line (raw text) or a trigger was last spoken; nothing when never.
  std::optional<int> saidAt(const std::string& rawLine) const;
  std::optional<int> triggerSaidAt(const std::string& trigger) const;
  // Frees every bubble's image (a new text size).
  void rerender();

  // --- the steps, open for tests and benches ---
  int momentScore(const ChatEvent& e) const;
  struct Picked {
    std::string raw, filled, voice;
  };
  std::optional<Picked> pickLine(const ChatEvent& e);
  bool speak(const ChatEvent& e);
  // Whether what a moment states still holds now (it may have waited): "extinction" only in
  // an empty pond, "last_swimlet_alive" with one living swimlet, "last_of_family" with one
  // living member of the speaker's family, "family_extinct" with none of that family, and
  // "family_size_milestone" while the family still counts as many as it says.
  bool stillHolds(const ChatEvent& e) const;
  std::vector<ChatEvent> ambientEvents();
  ChatterVars swimletVars(const Swimlet& s) const;
  SwimletPtr nearbySwimlet(const Swimlet* excluded, int lineage, double x, double y, double radius) const;
  SwimletPtr randomSwimlet();

 private:
  void setup();
  const ChatterSet& lines() const { return ownLines_ ? *ownLines_ : *lines_; }
  PondView view() const;
  bool coin() { return rng_.random(2) == 0; }

  const Pond* pond_ = nullptr;
  const PredatorRoster* roster_ = nullptr;
  base::Rng rng_{0x636861747465ull};
  std::optional<ChatterSet> ownLines_;
  const ChatterSet* lines_ = nullptr;
  bool ready_ = false;
  bool hidden_ = false;

  int frame_ = 0;
  int nextAt_ = 0;
  int lastAt_ = 0;
  std::map<std::string, ChatEvent> moments_;
  std::deque<ChatEvent> queue_;
  std::unordered_map<std::string, int> said_;
  std::unordered_map<std::string, int> saidTrig_;
  std::weak_ptr<Swimlet> lastSwimlet_;
  std::weak_ptr<Predator> lastPred_;
  std::deque<Bubble> bubbles_;
  int highlightAt_ = 0;
  std::map<int, FamilyWatch> families_;
  std::int64_t runStartStep_ = 0;  // the pond's step counter when this run began
};

// Indices of `scores` from best to worst, each score raised by its own uniform jitter in
// [0, spread) drawn once: a strict weak order, so sorting is safe (a comparison drawing fresh
// numbers is not), and with spread 1 a score a whole point ahead always comes first. Ties of
// score and jitter keep index order.
std::vector<std::size_t> jitteredOrder(std::span<const int> scores, base::Rng& rng, double spread = 1);

// Fills each blank from vars in one pass (an inserted value is never expanded again); nothing
// when a blank has no value or an empty one. Brace forms that are not blanks stay as written.
// A line written in capitals (its own letters, blanks aside: two or more, none small) gets
// its blanks in capitals too.
std::optional<std::string> fillLine(std::string_view text, const ChatterVars& vars);
// Whether a line's own text, blanks aside, is written in capitals (see fillLine).
bool shouted(std::string_view text);
// The compass word of an angle in degrees (y down, so 90 is "south").
std::string_view compass(double degrees);
std::string_view compassTo(double x1, double y1, double x2, double y2);
// (mean, least) of size / maxSize over cells with a positive maxSize, each at most 1; (1, 1)
// without such cells.
std::pair<double, double> fullness(const Swimlet& s);
// The predator's body colour (84, 113, 177) through its colour filter, 8 bits a component.
Rgba predatorSwatch(const Predator& p);

}  // namespace game
