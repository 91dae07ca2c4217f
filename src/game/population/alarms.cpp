/*
 * Turns the living count and the food share into alarms, and adds creatures or food when an alarm
 * goes unanswered or a keep-alive is running. Each check first settles the alarm levels and then
 * ages them, so a rescue acts on the level just found; its effect on the alarm shows at the next
 * check. The keep-alive has its own clock and state and works whether or not an alarm is up,
 * sharing only the code that adds newcomers and picks spots. Log lines are written even when no
 * hooks are set.
 */
#include "game/population/alarms.h"

#include <fmt/printf.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/log.h"
#include "base/text.h"
#include "base/value_text.h"
#include "game/algae/algae.h"
#include "game/creatures/breeding.h"
#include "game/swarm/swarm.h"

namespace game {

SwimletAlarm swimletAlarmFor(int living) {
  if (living <= 0) return SwimletAlarm::Extinct;
  if (living == 1) return SwimletAlarm::LastAlive;
  if (living <= 3) return SwimletAlarm::Endangered;
  return SwimletAlarm::None;
}

int keepAliveTarget(double average, int carryingCapacity) {
  // The mean is a count of creatures (0 to 150); anything else is clamped before the cast.
  const double rounded = std::trunc(std::clamp(average, 0.0, 1e6) + 0.5);
  // The capacity is applied last and so wins over the floor of 20: a mean of 12 gives 20, but 15
  // in a pond with room for 15.
  return std::min(std::max(20, static_cast<int>(rounded)), carryingCapacity);
}

namespace {

std::string_view alarmText(SwimletAlarm level) {
  switch (level) {
    case SwimletAlarm::Endangered: return kEndangeredText;
    case SwimletAlarm::LastAlive: return kLastAliveText;
    case SwimletAlarm::Extinct: return kExtinctText;
    case SwimletAlarm::None: break;
  }
  return {};
}

// The running time to the nearest second as 1h2m3s, 4m5s or 42s.
std::string wholeSeconds(base::Duration d) {
  // A tie goes to the even second, so 2.5 s reads as 2s; a negative time reads as zero.
  const auto secs = std::chrono::round<std::chrono::seconds>(d);
  return base::durationText(std::max(secs, std::chrono::seconds(0)));
}

// Food patches growing (shore patches do not count against the limit).
int growingPatches(const Pond& pond) {
  int n = 0;
  for (const FoodSprout& s : pond.foodSprouts) n += s.shore ? 0 : 1;
  return n;
}

}  // namespace

void Alarms::highlight(const std::string& text) const {
  base::logLine(text);
  if (hooks.addHighlight) hooks.addHighlight(kHighlightWorld, text);
}

std::pair<int, int> Alarms::spot() const {
  return hooks.randomWorldSpot ? hooks.randomWorldSpot() : std::pair<int, int>{0, 0};
}

void Alarms::check(Pond& pond) {
  const int living = livingCount(pond);
  const SwimletAlarm level = swimletAlarmFor(living);
  if (level != swimletAlarm_) {
    // Counted and started from zero only when leaving None. Falling from Endangered to LastAlive
    // keeps the age, so a worsening alarm doesn't put the rescue off.
    if (swimletAlarm_ == SwimletAlarm::None) {
      ++alarmsRaised_;
      swimletAlarmAge_ = 0;
    } else if (level == SwimletAlarm::None) {
      highlight(fmt::sprintf("Recovery! Back to %d swimlets", living));
      if (hooks.noteRandomSwimlet) hooks.noteRandomSwimlet("recovery");
    }
    if (level != SwimletAlarm::None) base::logf("Alarm: %s", alarmText(level));
    if (level == SwimletAlarm::LastAlive && hooks.noteRandomSwimlet) hooks.noteRandomSwimlet("last_swimlet_alive");
    if (level == SwimletAlarm::Extinct) {
      const base::Duration ran = hooks.elapsedTime ? hooks.elapsedTime() : base::Duration{0};
      highlight("The last swimlet died after " + wholeSeconds(ran));
      if (hooks.noteExtinction) hooks.noteExtinction();
    }
    swimletAlarm_ = level;
  }

  const double share = foodShare(pond);
  // A low share counts only while it isn't rising: 0.019 then 0.018 adds one, and 0.0185 after
  // that sets the count back to 0. Twenty in a row, at 30 ticks each, are about ten seconds.
  if (share < kFoodLowShare && share <= lastFoodShare_) ++foodLowChecks_;
  else foodLowChecks_ = 0;
  lastFoodShare_ = share;
  if (foodAlarm_) {
    // The higher bar for recovery keeps the alarm from flickering: a share of 0.025 neither raises
    // it nor ends it.
    if (share >= kFoodRecoveredShare) foodAlarm_ = false;
  } else if (foodLowChecks_ >= kFoodLowChecks) {
    foodAlarm_ = true;
    ++alarmsRaised_;
    foodAlarmAge_ = 0;
    base::logf("Alarm: %s", kFoodLowText);
  }

  if (swimletAlarm_ != SwimletAlarm::None) {
    // The check that raises the alarm already adds its 30 ticks, so the 120th check reaches 3600.
    swimletAlarmAge_ += kAlarmCheckEvery;
    if (autoRescue_ && swimletAlarmAge_ >= kRescueAfter) {
      rescueRozirozu(pond, living);
      // Cleared whether or not the rescue added anyone, so the next attempt comes a full minute
      // later.
      swimletAlarmAge_ = 0;
    }
  }
  if (foodAlarm_) {
    foodAlarmAge_ += kAlarmCheckEvery;
    if (autoRescue_ && foodAlarmAge_ >= kRescueAfter) {
      rescueFood(pond);
      foodAlarmAge_ = 0;
    }
  }
}

// The result can be shorter than n, or empty, because a creature that finds no place is skipped.
std::vector<SwimletPtr> Alarms::addNewcomers(Pond& pond, int n) {
  std::vector<SwimletPtr> made;
  for (int i = 0; i < n; ++i) {
    const auto [x, y] = spot();
    if (SwimletPtr s = addSwimletAt(pond, x, y)) made.push_back(std::move(s));
  }
  // Founders are chosen once the whole group exists, and from the newcomers alone.
  ensureSwarmFounders(std::span<const SwimletPtr>(made), *rng_);
  return made;
}

void Alarms::rescueRozirozu(Pond& pond, int living) {
  const int n = living > 0 ? 4 : 2 + rng_->random(15);
  const std::vector<SwimletPtr> made = addNewcomers(pond, n);
  int total = static_cast<int>(made.size());
  // Favourites return only after an extinction. They count towards the total, so a rescue made of
  // them alone still succeeds.
  if (living == 0 && hooks.spawnFavorites) total += hooks.spawnFavorites();
  if (total == 0) {
    base::logLine("Nature could not step in: no free slot for a swimlet");
    return;
  }
  ++autoRescues_;
  highlight(fmt::sprintf("Nature stepped in: %d swimlets arrived", total));
  // The speaker is picked from the newcomers, so nobody speaks when only favourites arrived.
  if (!made.empty() && hooks.noteSwimlet)
    hooks.noteSwimlet("rescue_newcomer", made[static_cast<std::size_t>(rng_->random(static_cast<int>(made.size())))]);
}

void Alarms::rescueFood(Pond& pond) {
  // A spot on land is drawn again a few times: a patch dropped there reaches only the water
  // around it, and nature's help should grow where the swimlets are. With 40 patches growing, no
  // spot takes one.
  int started = 0;
  for (int i = 0; i < 6; ++i) {
    for (int tries = 0; tries < kFoodSpotTries; ++tries) {
      // Counted afresh on each try, since the patches started here use up the limit too. The break
      // leaves only the inner loop; the remaining patches then stop at their first try.
      if (growingPatches(pond) >= kMaxFoodPatches) break;
      const auto [x, y] = spot();
      if (isLand(pond, x, y)) continue;
      if (addFood(pond, x, y)) {
        ++started;
        break;
      }
    }
  }
  if (started == 0) {
    base::logf("Nature could not step in: no room for food (%d patches growing); trying again in a minute",
               growingPatches(pond));
    return;
  }
  ++autoRescues_;
  highlight("Nature stepped in: food is growing");
  // With nobody alive there is no creature to speak, so the narrator does.
  if (livingCount(pond) > 0) {
    if (hooks.noteRandomSwimlet) hooks.noteRandomSwimlet("rescue_food");
  } else if (hooks.noteNarrator) {
    hooks.noteNarrator("rescue_food");
  }
}

std::vector<std::string> Alarms::texts(bool chatReading) const {
  std::vector<std::string> lines;
  if (swimletAlarm_ != SwimletAlarm::None) {
    lines.emplace_back(alarmText(swimletAlarm_));
    if (chatReading) lines.back() += " or type !swimlet";
  }
  if (foodAlarm_) {
    lines.emplace_back(kFoodLowText);
    if (chatReading) lines.back() += " or type !food";
  }
  return lines;
}

// The order of the tests decides the meaning: an empty argument shows the status while the
// keep-alive is on and starts one of 10 minutes while it is off. A number replaces a running one.
std::string Alarms::runKeepAlive(const Pond& pond, std::string_view argument, double average) {
  std::string arg = base::trimSpace(argument);
  std::transform(arg.begin(), arg.end(), arg.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (arg == "off" || arg == "stop") {
    if (!keepAlive_.on()) return "Keepalive isn't on";
    stopKeepAlive("Keepalive stopped");
    return {};
  }
  if (arg.empty() && keepAlive_.on()) return keepAliveStatus();

  const std::variant<int, std::string> read = keepAliveMinutes(arg);
  if (const std::string* reply = std::get_if<std::string>(&read)) return *reply;
  const int minutes = std::get<int>(read);
  keepAlive_.target = keepAliveTarget(average, pond.carryingCapacity);
  // Minutes become ticks at 3600 each: 30 minutes are 108000.
  keepAlive_.left = minutes * 3600;
  // A full minute before tick 0, so the first top-up may be narrated even early in a run.
  keepAlive_.lastNote = -3600;
  // Called directly because highlight() would log this text as well, and the log gets its own line
  // below.
  if (hooks.addHighlight)
    hooks.addHighlight(kHighlightWorld,
                       fmt::sprintf("Keepalive: about %d swimlets for %d min", keepAlive_.target, minutes));
  base::logf("Keepalive on: target %d swimlets for %d min", keepAlive_.target, minutes);
  return {};
}

void Alarms::stopKeepAlive(const std::string& message) {
  if (!keepAlive_.on()) return;
  keepAlive_ = KeepAlive{};
  highlight(message);
}

std::string Alarms::keepAliveStatus() const {
  // Rounded up, so 3601 ticks show 2 min, and the last minute shows 1 until the end.
  return fmt::sprintf("Keepalive: about %d swimlets, %d min left", keepAlive_.target, (keepAlive_.left + 3599) / 3600);
}

void Alarms::stepKeepAlive(Pond& pond, int updateCount) {
  if (!keepAlive_.on()) return;
  if (--keepAlive_.left <= 0) {
    keepAlive_ = KeepAlive{};
    highlight("Keepalive ended");
    return;
  }
  if (updateCount % kKeepAliveEvery != 0) return;
  // The capacity is applied again because it may have dropped since the keep-alive began.
  const int goal = std::min(keepAlive_.target, pond.carryingCapacity);
  const int living = livingCount(pond);
  if (living >= goal && foodShare(pond) >= kFoodLowShare) return;
  // A goal of 30 with 28 living adds two, with 10 living adds four. At 35 living with low food it
  // adds none, and only food is tried.
  const std::vector<SwimletPtr> made = addNewcomers(pond, std::clamp(goal - living, 0, 4));
  const auto [fx, fy] = spot();
  // A spot that takes no food is not tried again now; a later top-up picks another.
  addFood(pond, fx, fy);
  if (updateCount - keepAlive_.lastNote >= 3600) {
    keepAlive_.lastNote = updateCount;
    if (!made.empty() && hooks.noteSwimlet)
      hooks.noteSwimlet("rescue_newcomer", made[static_cast<std::size_t>(rng_->random(static_cast<int>(made.size())))]);
  }
}

void Alarms::reset() {
  swimletAlarm_ = SwimletAlarm::None;
  foodAlarm_ = false;
  foodLowChecks_ = 0;
  // After a reset, any share above 0 counts as rising at the first check, so it adds no low check.
  lastFoodShare_ = 0;
  swimletAlarmAge_ = 0;
  foodAlarmAge_ = 0;
  alarmsRaised_ = 0;
  autoRescues_ = 0;
}

std::variant<int, std::string> keepAliveMinutes(std::string_view arg) {
  const std::string usage = "Use !keepalive 30 (minutes) or !keepalive off";
  arg = base::trimSpaceView(arg);
  if (arg.empty()) return 10;
  long long minutes = 0;
  const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), minutes);
  if (end != arg.data() + arg.size()) return usage;  // junk after the digits
  const std::string tooMany = fmt::sprintf("At most %d minutes (a day)", kKeepAliveMaxMinutes);
  // An overflowing number has had all its digits read, so it passes the test for junk. Its sign
  // then picks the reply: the usage text if negative, the limit if positive.
  if (ec == std::errc::result_out_of_range) return arg.front() == '-' ? usage : tooMany;
  if (ec != std::errc() || minutes <= 0) return usage;
  if (minutes > kKeepAliveMaxMinutes) return tooMany;
  return static_cast<int>(minutes);
}

}  // namespace game
