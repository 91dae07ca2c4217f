// Alarms, nature's rescue and the keep-alive on a pond of their own, with recording hooks.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "base/log.h"
#include "base/random.h"
#include "fakes/log_capture.h"
#include "game/algae/algae.h"
#include "game/creatures/breeding.h"
#include "game/creatures/swimlet.h"
#include "game/population/alarms.h"

using game::Alarms;
using game::SwimletAlarm;
using fakes::LogCapture;

namespace {

struct AlarmFixture {
  game::Pond pond;
  base::Rng rng{7};
  Alarms alarms{rng};
  std::vector<std::string> highlights;
  std::vector<std::string> notes;
  int favorites = 0;  // what the favourites hook adds after an extinction

  AlarmFixture() {
    base::sharedRng().seed(3);
    game::setPondSize(pond, 640, 480);
    alarms.hooks.addHighlight = [this](int kind, const std::string& text) {
      EXPECT_EQ(kind, 1);
      highlights.push_back(text);
    };
    alarms.hooks.noteSwimlet = [this](const std::string& t, const game::SwimletPtr& s) {
      EXPECT_TRUE(s && s->isAlive);
      notes.push_back(t);
    };
    alarms.hooks.noteRandomSwimlet = [this](const std::string& t) { notes.push_back(t); };
    alarms.hooks.noteNarrator = [this](const std::string& t) { notes.push_back("narrator " + t); };
    alarms.hooks.noteExtinction = [this] { notes.push_back("extinction"); };
    alarms.hooks.randomWorldSpot = [this] { return std::pair<int, int>{rng.random(640), rng.random(480)}; };
    alarms.hooks.spawnFavorites = [this] { return favorites; };
    alarms.hooks.elapsedTime = [] { return std::chrono::seconds(3723) + std::chrono::milliseconds(400); };
    setFood(0.5);
  }
  // Exactly n living creatures.
  void setLiving(int n) {
    game::clearSlots(pond);
    for (int i = 0; i < n; ++i) game::addSwimletAt(pond, 40 + (i % 10) * 60, 40 + (i / 10) * 60);
  }
  // Algae on about this share of the field.
  void setFood(double share) {
    pond.worldMap.reset(640, 480);
    const auto n = static_cast<std::size_t>(share * 640 * 480);
    for (std::size_t i = 0; i < n; ++i) pond.worldMap.set(i, 1);
  }
  // The alarm checks of `ticks` update ticks of running time.
  void run(int ticks) {
    for (int t = 0; t < ticks; t += game::kAlarmCheckEvery) alarms.check(pond);
  }
  int living() const { return game::livingCount(pond); }
  bool highlighted(const std::string& text) const {
    return std::find(highlights.begin(), highlights.end(), text) != highlights.end();
  }
};

}  // namespace

TEST(Alarms, LevelsByLivingCount) {
  const std::vector<std::pair<int, SwimletAlarm>> cases = {
      {0, SwimletAlarm::Extinct},    {1, SwimletAlarm::LastAlive}, {2, SwimletAlarm::Endangered},
      {3, SwimletAlarm::Endangered}, {4, SwimletAlarm::None},      {150, SwimletAlarm::None},
  };
  for (const auto& [living, level] : cases) EXPECT_EQ(game::swimletAlarmFor(living), level) << living;
}

TEST(Alarms, OnlyAnEntryFromNoneCountsAndRecoveryNamesTheCount) {
  AlarmFixture f;
  LogCapture log;
  struct Step {
    int living;
    int raised;          // alarms counted after this check
    const char* logged;  // alarm line logged by this check, or null
  };
  const std::vector<Step> steps = {
      {5, 0, nullptr},
      {3, 1, "Alarm: Rozirozu are endangered! Add swimlets"},
      {1, 1, "Alarm: Last swimlet alive! Add a mate"},
      {0, 1, "Alarm: Extinct! Add swimlets to bring life back"},
      {4, 1, nullptr},  // recovery
      {2, 2, "Alarm: Rozirozu are endangered! Add swimlets"},
  };
  for (const Step& s : steps) {
    const int before = log.count("Alarm: ");
    f.setLiving(s.living);
    f.alarms.check(f.pond);
    EXPECT_EQ(f.alarms.raised(), s.raised) << s.living;
    if (s.logged) {
      EXPECT_TRUE(log.contains(s.logged)) << s.living;
    }
    EXPECT_EQ(log.count("Alarm: "), before + (s.logged ? 1 : 0)) << s.living;
  }
  EXPECT_TRUE(f.highlighted("The last swimlet died after 1h2m3s"));
  EXPECT_TRUE(f.highlighted("Recovery! Back to 4 swimlets"));
  EXPECT_TRUE(log.contains("Recovery! Back to 4 swimlets"));
  const std::vector<std::string> notes = {"last_swimlet_alive", "extinction", "recovery"};
  EXPECT_EQ(f.notes, notes);
  EXPECT_EQ(f.alarms.rescues(), 0);
}

TEST(Alarms, TheAlarmAgeRunsOnAcrossLevels) {
  AlarmFixture f;
  f.alarms.setAutoRescue(true);
  f.setLiving(3);
  f.run(1800);  // half a minute endangered
  f.setLiving(0);
  f.run(1770);  // then extinct: 3570 ticks of alarm in all, no rescue yet
  EXPECT_EQ(f.alarms.rescues(), 0);
  f.alarms.check(f.pond);
  EXPECT_EQ(f.alarms.rescues(), 1);
  EXPECT_EQ(f.alarms.swimletAlarmAge(), 0);
}

TEST(Alarms, NatureRescuesOnlyInUnattendedMode) {
  struct Case {
    bool autoRescue;
    int living;
    int favorites;
    int minAdded, maxAdded;  // creatures added after a minute
  };
  const std::vector<Case> cases = {
      {false, 0, 0, 0, 0},    // without unattended mode nothing is ever rescued
      {false, 2, 0, 0, 0},
      {true, 0, 3, 2 + 3, 16 + 3},  // extinct: 2 to 16 newcomers and every favourite
      {true, 2, 3, 4, 4},           // endangered: four newcomers, no favourites
  };
  for (const Case& c : cases) {
    AlarmFixture f;
    LogCapture log;
    f.favorites = c.favorites;
    f.alarms.setAutoRescue(c.autoRescue);
    f.setLiving(c.living);
    f.run(3570);
    EXPECT_EQ(f.living(), c.living);
    f.run(4000 - 3570);
    const int added = f.living() - c.living + (c.living == 0 ? c.favorites : 0);
    EXPECT_GE(added, c.minAdded) << c.autoRescue << " " << c.living;
    EXPECT_LE(added, c.maxAdded) << c.autoRescue << " " << c.living;
    EXPECT_EQ(f.alarms.rescues(), c.autoRescue ? 1 : 0);
    if (c.autoRescue) {
      const std::string line = "Nature stepped in: " + std::to_string(added) + " swimlets arrived";
      EXPECT_TRUE(f.highlighted(line)) << line;
      EXPECT_TRUE(log.contains(line)) << line;
      EXPECT_NE(std::find(f.notes.begin(), f.notes.end(), "rescue_newcomer"), f.notes.end());
    }
  }
}

TEST(Alarms, FoodAlarmNeedsTwentyLowAndFallingChecksAndEndsAtThreePercent) {
  AlarmFixture f;
  f.setLiving(10);
  // Low but rising never raises it.
  for (int i = 0; i < 30; ++i) {
    f.setFood(0.001 + i * 0.0005);
    f.alarms.check(f.pond);
  }
  EXPECT_FALSE(f.alarms.foodAlarm());
  EXPECT_EQ(f.alarms.foodLowChecks(), 0);
  // Low and not rising: on at the 20th check.
  f.setFood(0.01);
  for (int i = 0; i < 19; ++i) f.alarms.check(f.pond);
  EXPECT_FALSE(f.alarms.foodAlarm());
  f.alarms.check(f.pond);
  EXPECT_TRUE(f.alarms.foodAlarm());
  EXPECT_EQ(f.alarms.raised(), 1);
  // Between 0.02 and 0.03 it stays on; at 0.03 it goes off.
  f.setFood(0.025);
  f.alarms.check(f.pond);
  EXPECT_TRUE(f.alarms.foodAlarm());
  f.setFood(0.031);
  f.alarms.check(f.pond);
  EXPECT_FALSE(f.alarms.foodAlarm());
}

// Nature's food counts and is announced only when a patch really started: neither with 40
// patches growing nor with land everywhere; the next try comes a minute later.
TEST(Alarms, FoodRescueWithNoRoomIsNotCounted) {
  struct Case {
    const char* what;
    bool fullOfPatches;
    bool landEverywhere;
  };
  const std::vector<Case> cases = {{"40 patches", true, false}, {"land everywhere", false, true}};
  for (const Case& c : cases) {
    AlarmFixture f;
    LogCapture log;
    f.setLiving(10);
    f.setFood(0.001);
    f.alarms.setAutoRescue(true);
    if (c.fullOfPatches)
      for (int i = 0; i < game::kMaxFoodPatches; ++i) f.pond.foodSprouts.push_back(game::FoodSprout{10 + i, 10, 0, 0, false});
    if (c.landEverywhere) f.pond.landMask.assign(640 * 480, 1);
    const std::size_t patches = f.pond.foodSprouts.size();
    f.run(20 * 30 + 3600);  // the alarm, then a minute of it
    ASSERT_TRUE(f.alarms.foodAlarm()) << c.what;
    EXPECT_EQ(f.alarms.rescues(), 0) << c.what;
    EXPECT_FALSE(f.highlighted("Nature stepped in: food is growing")) << c.what;
    EXPECT_EQ(f.pond.foodSprouts.size(), patches) << c.what;
    EXPECT_EQ(log.count("no room for food"), 1) << c.what;
    // Room again: the next try, a minute later, plants.
    f.pond.foodSprouts.clear();
    f.pond.landMask.clear();
    f.run(3570);
    EXPECT_EQ(f.alarms.rescues(), 0) << c.what;
    f.run(30);
    EXPECT_EQ(f.alarms.rescues(), 1) << c.what;
    EXPECT_EQ(f.pond.foodSprouts.size(), 6u) << c.what;
    EXPECT_TRUE(f.highlighted("Nature stepped in: food is growing")) << c.what;
  }
}

TEST(Alarms, FoodRescueRedrawsSpotsOnLand) {
  AlarmFixture f;
  f.setLiving(0);
  // Land on the left three quarters: most spots fall on land, yet all six patches start.
  f.pond.landMask.assign(640 * 480, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 480; ++x) f.pond.landMask[static_cast<std::size_t>(y) * 640 + x] = 1;
  f.alarms.rescueFood(f.pond);
  int started = 0;
  for (const auto& s : f.pond.foodSprouts) started += s.x >= 480 ? 1 : 0;
  EXPECT_GE(started, 5);  // eight tries each: a patch is lost only with chance 0.75^8 = 0.1
  EXPECT_EQ(f.alarms.rescues(), 1);
  EXPECT_EQ(f.notes.back(), "narrator rescue_food");  // nobody lives to say it
}

TEST(Alarms, AlarmTextsNameTheViewerCommandWhileTheChatIsRead) {
  AlarmFixture f;
  f.setLiving(1);
  f.setFood(0.001);
  f.run(21 * 30);  // the first check compares with the share of no check (0)
  const std::vector<std::string> plain = {"Last swimlet alive! Add a mate", "Food is running low! Plant food"};
  const std::vector<std::string> chat = {"Last swimlet alive! Add a mate or type !swimlet",
                                         "Food is running low! Plant food or type !food"};
  EXPECT_EQ(f.alarms.texts(false), plain);
  EXPECT_EQ(f.alarms.texts(true), chat);
}

TEST(KeepAlive, CommandReplies) {
  struct Case {
    const char* arg;
    const char* reply;
    bool onAfter;
  };
  const std::vector<Case> cases = {
      {"0", "Use !keepalive 30 (minutes) or !keepalive off", false},
      {"abc", "Use !keepalive 30 (minutes) or !keepalive off", false},
      {"-5", "Use !keepalive 30 (minutes) or !keepalive off", false},
      {"+5", "Use !keepalive 30 (minutes) or !keepalive off", false},
      {"5 min", "Use !keepalive 30 (minutes) or !keepalive off", false},
      {"-99999999999999999999999", "Use !keepalive 30 (minutes) or !keepalive off", false},
      {"1441", "At most 1440 minutes (a day)", false},
      {"4294967297", "At most 1440 minutes (a day)", false},  // 2^32 + 1 does not wrap to 1
      {"99999999999999999999999999999999", "At most 1440 minutes (a day)", false},
      {"off", "Keepalive isn't on", false},
      {"  STOP ", "Keepalive isn't on", false},
      {"1440", "", true},
      {"", "", true},  // ten minutes
  };
  for (const Case& c : cases) {
    AlarmFixture f;
    EXPECT_EQ(f.alarms.runKeepAlive(f.pond, c.arg, 30), c.reply) << c.arg;
    EXPECT_EQ(f.alarms.keepAlive().on(), c.onAfter) << c.arg;
  }
}

TEST(KeepAlive, StartStatusRestartAndStop) {
  AlarmFixture f;
  LogCapture log;
  EXPECT_EQ(f.alarms.runKeepAlive(f.pond, "", 30.4), "");
  EXPECT_EQ(f.alarms.keepAlive().left, 10 * 3600);
  EXPECT_EQ(f.alarms.keepAlive().lastNote, -3600);
  EXPECT_TRUE(f.highlighted("Keepalive: about 30 swimlets for 10 min"));
  EXPECT_TRUE(log.contains("Keepalive on: target 30 swimlets for 10 min"));
  EXPECT_EQ(f.alarms.runKeepAlive(f.pond, "", 30), "Keepalive: about 30 swimlets, 10 min left");
  f.alarms.stepKeepAlive(f.pond, 1);
  EXPECT_EQ(f.alarms.keepAliveStatus(), "Keepalive: about 30 swimlets, 10 min left");  // counted upwards
  EXPECT_EQ(f.alarms.runKeepAlive(f.pond, "2", 50), "");  // a restart with the new length and target
  EXPECT_EQ(f.alarms.keepAliveStatus(), "Keepalive: about 50 swimlets, 2 min left");
  EXPECT_EQ(f.alarms.runKeepAlive(f.pond, "Off", 50), "");
  EXPECT_FALSE(f.alarms.keepAlive().on());
  EXPECT_TRUE(f.highlighted("Keepalive stopped"));
  EXPECT_TRUE(log.contains("Keepalive stopped"));
  // Running out.
  f.alarms.runKeepAlive(f.pond, "1", 50);
  f.setLiving(60);
  for (int t = 1; t <= 3600; ++t) f.alarms.stepKeepAlive(f.pond, t);
  EXPECT_FALSE(f.alarms.keepAlive().on());
  EXPECT_TRUE(f.highlighted("Keepalive ended"));
}

TEST(KeepAlive, TargetFromTheRunsAverageWithinTheCapacity) {
  const std::vector<std::tuple<double, int, int>> cases = {{12.3, 150, 20}, {80.6, 60, 60}, {44.5, 150, 45},
                                                           {44.4, 150, 44}, {0, 10, 10}};
  for (const auto& [average, capacity, target] : cases)
    EXPECT_EQ(game::keepAliveTarget(average, capacity), target) << average << " " << capacity;
}

TEST(KeepAlive, TopsUpEveryFiveSecondsAndNarratesAtMostOnceAMinute) {
  AlarmFixture f;
  f.alarms.runKeepAlive(f.pond, "30", 0);  // target 20
  // Below the target: at most four a top-up, the first narrated, then none within the minute.
  f.setLiving(5);
  for (int t = 1; t <= 300; ++t) f.alarms.stepKeepAlive(f.pond, t);
  EXPECT_EQ(f.living(), 9);
  EXPECT_EQ(f.notes, std::vector<std::string>{"rescue_newcomer"});
  for (int t = 301; t <= 1500; ++t) f.alarms.stepKeepAlive(f.pond, t);
  EXPECT_EQ(f.living(), 20);
  EXPECT_EQ(f.notes.size(), 1u);
  // At the target with food below 2%: one food patch every five seconds, no creatures.
  f.setFood(0.001);
  f.pond.foodSprouts.clear();
  for (int t = 1501; t <= 2400; ++t) f.alarms.stepKeepAlive(f.pond, t);
  EXPECT_EQ(f.living(), 20);
  EXPECT_EQ(f.pond.foodSprouts.size(), 3u);
}

TEST(KeepAlive, KeepAliveMinutesAreReadWhole) {
  const std::string usage = "Use !keepalive 30 (minutes) or !keepalive off";
  const std::string tooMany = "At most 1440 minutes (a day)";
  const std::pair<std::string, std::variant<int, std::string>> cases[] = {
      {"", 10},       {"30", 30},         {" 1440 ", 1440}, {"1441", tooMany},
      {"99999999999999999999", tooMany},  {"10abc", usage}, {"abc", usage},
      {"0", usage},   {"-5", usage},      {"+5", usage},    {"1.5", usage},
  };
  for (const auto& [arg, want] : cases) EXPECT_EQ(game::keepAliveMinutes(arg), want) << arg;
}
