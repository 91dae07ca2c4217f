#pragma once
// Alarms over the pond's population and food, nature's rescue in unattended mode, and the
// keep-alive that tops up creatures and algae for a number of minutes.
//
// Clocks count update ticks (60 a second): the alarm check runs every 30th tick while the game
// runs, an alarm left unanswered for 3600 ticks (a minute of running time) is answered by nature
// when unattended mode is on, and the keep-alive counts its time down tick by tick.
//
// Everything here runs on the game loop's thread. Narration, highlights, favourites and the
// visible pond are reached through AlarmHooks; an empty hook does nothing (an empty
// randomWorldSpot gives a spot anywhere in the world).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/clock.h"
#include "base/random.h"
#include "game/world/highlight_kind.h"
#include "game/world/pond.h"

namespace platform {
class Canvas;
}

namespace game {

// The creature alarm's levels, worst last.
enum class SwimletAlarm : int { None = 0, Endangered = 1, LastAlive = 2, Extinct = 3 };
// 3 for no living creature, 2 for one, 1 for two or three, 0 for four or more.
SwimletAlarm swimletAlarmFor(int living);

inline constexpr int kAlarmCheckEvery = 30;       // update ticks between checks
inline constexpr int kRescueAfter = 3600;         // update ticks of an unanswered alarm
inline constexpr double kFoodLowShare = 0.02;     // below this and not rising counts as low
inline constexpr double kFoodRecoveredShare = 0.03;
inline constexpr int kFoodLowChecks = 20;         // consecutive low checks that raise the alarm
inline constexpr int kKeepAliveMaxMinutes = 1440;
inline constexpr int kKeepAliveEvery = 300;       // update ticks between keep-alive top-ups
// Spots tried for each food patch of a rescue before that patch is given up (land, or a spot
// where nothing grows).
inline constexpr int kFoodSpotTries = 8;

// The keep-alive: ticks left (0 when off), the population to keep, and the tick of its last
// narration.
struct KeepAlive {
  int left = 0;
  int target = 0;
  int lastNote = 0;
  bool on() const { return left > 0; }
};

struct AlarmHooks {
  // A six-second notice (kind 1, the world).
  std::function<void(int kind, const std::string& text)> addHighlight;
  // Narration: a moment spoken by the given creature with its own blanks.
  std::function<void(const std::string& trigger, const SwimletPtr& speaker)> noteSwimlet;
  // Narration: a random living creature speaks it with its own blanks; nothing when none lives.
  std::function<void(const std::string& trigger)> noteRandomSwimlet;
  // Narration: the narrator at the middle of the visible pond.
  std::function<void(const std::string& trigger)> noteNarrator;
  // Narration of an extinction (the first predator or the narrator).
  std::function<void()> noteExtinction;
  // A random point of the visible pond.
  std::function<std::pair<int, int>()> randomWorldSpot;
  // Every favourite into the pond (after an extinction); gives how many were added.
  std::function<int()> spawnFavorites;
  // The run's running time (for "The last swimlet died after ...").
  std::function<base::Duration()> elapsedTime;
};

// What the alarm boxes need of the screen: the world's height, the middle of the visible pond,
// the text size, how far other rows at the bottom lift the boxes, whether the live chat is read
// (the boxes then name the viewer command) and the time in milliseconds (the pulse).
struct AlarmView {
  int worldHeight = 0;
  int centerX = 0;
  double textSize = 14;
  int lift = 0;
  bool chatReading = false;
  std::int64_t millis = 0;
};

class Alarms {
 public:
  explicit Alarms(base::Rng& rng = base::sharedRng()) : rng_(&rng) {}

  AlarmHooks hooks;

  // --- unattended mode: set once at start, kept for the program's life ---
  void setAutoRescue(bool on) { autoRescue_ = on; }
  bool autoRescue() const { return autoRescue_; }

  // --- the check, every 30th update tick while running ---
  void check(Pond& pond);
  // Nature's rescues (check calls them; open for tests).
  void rescueRozirozu(Pond& pond, int living);
  void rescueFood(Pond& pond);

  // The on-screen lines, in order: the creature alarm, then the food alarm.
  std::vector<std::string> texts(bool chatReading) const;

  // --- keep-alive ---
  // The console's command on its argument: the reply, empty when a highlight tells the outcome.
  // `average` is the run's mean living count; the target stays within the carrying capacity.
  std::string runKeepAlive(const Pond& pond, std::string_view argument, double average);
  void stopKeepAlive(const std::string& message);
  // One update tick while running; updateCount is the game's tick counter.
  void stepKeepAlive(Pond& pond, int updateCount);
  // "Keepalive: about %d swimlets, %d min left".
  std::string keepAliveStatus() const;
  const KeepAlive& keepAlive() const { return keepAlive_; }

  // --- runs ---
  // A new run or a load: alarms and counters clear (unattended mode stays).
  void reset();
  // A new run or a load: the keep-alive stops, silently.
  void resetKeepAlive() { keepAlive_ = KeepAlive{}; }

  // --- reading ---
  SwimletAlarm swimletAlarm() const { return swimletAlarm_; }
  bool foodAlarm() const { return foodAlarm_; }
  int foodLowChecks() const { return foodLowChecks_; }
  int swimletAlarmAge() const { return swimletAlarmAge_; }
  int foodAlarmAge() const { return foodAlarmAge_; }
  // Fields 8 and 9 of the run statistics line.
  int raised() const { return alarmsRaised_; }
  int rescues() const { return autoRescues_; }

  // --- drawing (alarms_draw.cpp) ---
  // The alarm boxes stacked upwards from the bottom of the pond, pulsing; nothing without one.
  void draw(platform::Canvas& screen, const AlarmView& view) const;
  // While the keep-alive is on, its status at the top right of the visible pond (not scaled).
  void drawKeepAlive(platform::Canvas& screen, int worldViewWidth) const;

 private:
  void highlight(const std::string& text) const;
  std::pair<int, int> spot() const;
  // Adds n random creatures at random spots, with swarm founders among them; gives them.
  std::vector<SwimletPtr> addNewcomers(Pond& pond, int n);

  base::Rng* rng_;
  bool autoRescue_ = false;
  SwimletAlarm swimletAlarm_ = SwimletAlarm::None;
  bool foodAlarm_ = false;
  int foodLowChecks_ = 0;
  double lastFoodShare_ = 0;
  int swimletAlarmAge_ = 0;
  int foodAlarmAge_ = 0;
  int alarmsRaised_ = 0;
  int autoRescues_ = 0;
  KeepAlive keepAlive_;
  // The drawing's kept texts (alarms_draw.cpp), made on first draw.
  struct Art;
  mutable std::shared_ptr<Art> art_;
};

// The keep-alive's target: the run's mean rounded, at least 20, at most the capacity.
int keepAliveTarget(double average, int carryingCapacity);
// The number of minutes of "!keepalive N": 10 when empty; otherwise a decimal integer from 1 to
// 1440, else the reply to show ("At most 1440 minutes (a day)" above the range, the usage text
// for anything else).
std::variant<int, std::string> keepAliveMinutes(std::string_view arg);

// The alarm lines' texts (without the chat's suffix).
inline constexpr std::string_view kEndangeredText = "Rozirozu are endangered! Add swimlets";
inline constexpr std::string_view kLastAliveText = "Last swimlet alive! Add a mate";
inline constexpr std::string_view kExtinctText = "Extinct! Add swimlets to bring life back";
inline constexpr std::string_view kFoodLowText = "Food is running low! Plant food";

}  // namespace game
