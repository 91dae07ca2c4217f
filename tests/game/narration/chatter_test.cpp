// The chatter engine on its own clock: filling lines, the queue of big moments and its cap,
// cooldowns, discards, moments on the same tick, hidden speakers, switching off, the order of
// waiting moments, and the reporters that turn simulation events into moments.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "base/log.h"
#include "fakes/log_capture.h"
#include "helpers.h"

namespace game {
namespace {

using narrationtest::Stage;
using narrationtest::swimletAt;

// A line comes back as nullopt as soon as one of its blanks has no value or an empty one, so a
// caller can drop it rather than show a hole. Braces around something that is not a valid blank
// name are plain text and never make the line fail.
TEST(FillLine, OnePassAndOnlyRealBlanks) {
  const ChatterVars vars{{"name", "Bob"}, {"family", "Slate Drifter"}, {"empty", ""}};
  struct Case {
    const char* text;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"{name} says hi", "Bob says hi"},
      {"hi {name}", "hi Bob"},
      {"{name}{family}", "BobSlate Drifter"},
      {"{Name}, {}, {x1} and {name", "{Name}, {}, {x1} and {name"},  // not blanks: as written
      {"{{name}}", "{Bob}"},
      {"{nobody} here", std::nullopt},
      {"{empty} here", std::nullopt},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fillLine(c.text, vars), c.want) << c.text;
  // A swimlet named "{family}" says it as written: inserted values are never filled again.
  EXPECT_EQ(fillLine("I am {name} of the {family}", {{"name", "{family}"}, {"family", "X"}}),
            "I am {family} of the X");
}

TEST(FillLine, ALineInCapitalsGetsItsBlanksInCapitals) {
  // The family value holds both kinds of letter: \xC3\xA9 is a small letter outside ASCII and must
  // stay small, while the plain x at the end must become X. Uppercasing byte by byte with a locale
  // could damage the two-byte characters.
  const ChatterVars vars{{"direction", "southeast"}, {"name", "Bob"}, {"count", "12"}, {"family", "Caf\xC3\xA9 \xCE\xA9x"}};
  struct Case {
    const char* text;
    const char* want;
  };
  // Only the letters outside the blanks decide whether a line is a shout, and it takes more than
  // one, all of them capitals. So "I {name}" and "{name}!!" leave Bob as given, while digits such
  // as 12 pass through a shouted line unchanged.
  const Case cases[] = {
      {"THE EARTH ATTACKS FROM THE {direction}!", "THE EARTH ATTACKS FROM THE SOUTHEAST!"},
      {"FROM THIS DAY ON I AM {name}!", "FROM THIS DAY ON I AM BOB!"},
      {"{count}! THE POND TREMBLES!", "12! THE POND TREMBLES!"},
      // Letters outside ASCII are left as they are.
      {"I AM THE LAST {family}!", "I AM THE LAST CAF\xC3\xA9 \xCE\xA9X!"},
      {"I am {name}.", "I am Bob."},              // mixed case: as given
      {"{name} is OK", "Bob is OK"},
      {"I {name}", "I Bob"},                      // one capital is no shout
      {"{name}!!", "Bob!!"},                      // no letters of its own
  };
  for (const Case& c : cases) EXPECT_EQ(fillLine(c.text, vars), std::string(c.want)) << c.text;
}

TEST(Compass, EightWordsWithYDown) {
  // Each word covers 45 degrees centred on its direction, with the lower edge included: 22.4 is
  // still east, 22.5 is already southeast, and 337.5 is east again. Angles wrap first, so -45 is
  // read as 315 and 720 as 0. NaN falls back to east instead of indexing with a meaningless
  // number.
  const std::pair<double, const char*> cases[] = {
      {0, "east"},      {22.4, "east"},     {22.5, "southeast"}, {90, "south"},  {135, "southwest"},
      {180, "west"},    {225, "northwest"}, {270, "north"},      {315, "northeast"}, {337.5, "east"},
      {-45, "northeast"}, {720, "east"},    {std::nan(""), "east"}};
  for (const auto& [deg, word] : cases) EXPECT_EQ(compass(deg), word) << deg;
  // The first pair is where one looks from and the second where one looks to. Because y grows
  // downwards, a step of +10 in y is south, not north.
  EXPECT_EQ(compassTo(0, 0, 0, 10), "south");
  EXPECT_EQ(compassTo(0, 0, -5, -5), "northwest");
}

TEST(Fullness, MeanAndLeast) {
  Swimlet s;
  // A swimlet without cells counts as completely full, which avoids a division by zero and keeps
  // it from looking hungry.
  EXPECT_EQ(fullness(s), (std::pair<double, double>{1, 1}));
  Cell a, b, none;
  a.size = 5, a.maxSize = 10;
  b.size = 12, b.maxSize = 10;  // over-full counts as more than 1 in the mean only
  none.size = 3, none.maxSize = 0;
  s.putCell(0, a);
  s.putCell(1, b);
  s.putCell(2, none);
  const auto [mean, least] = fullness(s);
  // The mean is (0.5 + 1.2) / 2 = 0.85. The cell with maxSize 0 is left out of both results:
  // counted as 0 it would pull the least down to 0, and counted as 1 it would raise the mean to
  // 0.9.
  EXPECT_DOUBLE_EQ(mean, 0.85);
  EXPECT_DOUBLE_EQ(least, 0.5);
}

TEST(PredatorSwatch, TheBodyColourThroughTheFilter) {
  Predator p;
  p.SetColor(0);
  EXPECT_EQ(predatorSwatch(p), (Rgba{84, 113, 177, 255}));
  // This colour is checked loosely, by red outweighing blue and by full opacity, while colour 0
  // above pins the exact result.
  p.SetColor(3);
  const Rgba red = predatorSwatch(p);
  EXPECT_GT(red.r, red.b) << "Red is reddish";
  EXPECT_EQ(red.a, 255);
}

// The fault: ordering moments by a comparison that drew fresh random numbers is no strict weak
// order, and std::sort may then run off the array (the sanitizer build runs this too).
TEST(MomentOrder, SixtyTwoMomentsOneJitterEachAPointAheadAlwaysFirst) {
  base::Rng rng(77);
  for (int round = 0; round < 300; ++round) {
    std::vector<int> scores(62);
    // Scores from so small a range give many ties among 62 moments, which is where the jitter
    // decides and where an inconsistent comparison would show.
    for (int& s : scores) s = rng.random(6);
    const std::vector<std::size_t> order = jitteredOrder(scores, rng);
    ASSERT_EQ(order.size(), 62u);
    // Together with the size check this shows that no index was lost or repeated by the sort.
    ASSERT_EQ(std::set<std::size_t>(order.begin(), order.end()).size(), 62u);
    // Every pair is compared, not just neighbours. Scores are whole numbers, so "less than the
    // earlier score + 1" means "not higher": a 4 must come before a 3, while two 3s may come in
    // either order.
    for (std::size_t i = 0; i < order.size(); ++i)
      for (std::size_t j = i + 1; j < order.size(); ++j)
        ASSERT_LT(scores[order[j]], scores[order[i]] + 1) << "a moment a point ahead came later";
  }
}

// Each row is trigger, voice and text. Tests below rely on the gaps as well as the rows: hungry
// has no documentary line, and extinction has one line for a predator and one for the narrator, so
// an added row can change what they prove.
const char* kLines =
    "named | cute | hi {viewer}!!\n"
    "named | deadpan | Named by {viewer}.\n"
    "record_oldest | cute | so old!!\n"
    "hungry | cute | nom nom!!\n"
    "hungry | deadpan | Could eat.\n"
    "swimlet_eaten | cute | bye {target}!!\n"
    "swimlet_eaten | deadpan | {target} is gone.\n"
    "tun_curl | predator | curling up.\n"
    "extinction | predator | {predator} ate them all.\n"
    "extinction | documentary | The pond is empty.\n";

TEST(ChatterQueue, AFifthBigMomentIsDroppedAndOldOnesAreDiscarded) {
  Stage st(kLines);
  std::vector<SwimletPtr> s;
  for (int i = 0; i < 5; ++i) s.push_back(st.add(swimletAt(100 + 80 * i, 200, "cute")));
  // All five are noted on the same tick, before the clock moves, so nothing has been spoken yet to
  // make room and the cap of four has to drop one.
  for (int i = 0; i < 5; ++i) st.chatter().noteSwimlet("named", s[i], {{"viewer", "v" + std::to_string(i)}});
  EXPECT_EQ(st.chatter().queue().size(), 4u);
  // Spoken at once (no line yet), then every 120 ticks: the third waits 241 ticks and is
  // discarded with the fourth.
  int spoken = 0;
  // A line was spoken on this very tick when lastAt equals the clock. 400 ticks reach past 241 and
  // 361, the turns the third and fourth moments would have had, so a missing discard would raise
  // the count above 2.
  for (int t = 0; t < 400; ++t) {
    st.step();
    if (st.chatter().lastAt() == st.chatter().clock()) ++spoken;
  }
  EXPECT_EQ(spoken, 2);
  EXPECT_TRUE(st.chatter().queue().empty());
  // saidAt is asked with the unfilled text, so lines with different viewers share one entry, and
  // it holds the latest time: the first was said at tick 1, the second at 1 + 120 = 121.
  EXPECT_EQ(st.chatter().saidAt("hi {viewer}!!"), 121);
}

TEST(ChatterQueue, CooldownsMakeBigTriggersOrdinaryForAWhile) {
  Stage st(kLines);
  auto s = st.add(swimletAt(300, 200, "cute"));
  EXPECT_FALSE(st.chatter().triggerSaidAt("record_oldest")) << "never spoken is not spoken at tick 0";
  // Stopping at 999 makes the next step speak at exactly 1000, which keeps the sums below simple.
  st.step(999);
  st.chatter().noteSwimlet("record_oldest", s);
  EXPECT_EQ(st.chatter().queue().size(), 1u) << "never spoken: big";
  st.step();
  EXPECT_EQ(st.chatter().triggerSaidAt("record_oldest"), 1000);
  st.step(1000);
  st.chatter().noteSwimlet("record_oldest", s);
  EXPECT_TRUE(st.chatter().queue().empty());
  EXPECT_EQ(st.chatter().moments().count("record_oldest"), 1u) << "cooling down: an ordinary moment";
  // The clock is now 1000 + 1000 + 2600 = 4600, exactly 3600 after the line said at 1000, so the
  // cooldown is over at 3600 ticks and not one later.
  st.step(2600);
  st.chatter().noteSwimlet("record_oldest", s);
  EXPECT_EQ(st.chatter().queue().size(), 1u) << "3600 ticks later: big again";
  // A trigger without a cooldown is always big.
  st.chatter().noteSwimlet("named", s, {{"viewer", "a"}});
  st.step();
  st.chatter().noteSwimlet("named", s, {{"viewer", "b"}});
  EXPECT_FALSE(st.chatter().queue().empty());
}

TEST(ChatterMoments, SameTickKeepsTheBetterOneAndEqualsTheLater) {
  Stage st(kLines);
  auto plain = st.add(swimletAt(100, 200, "cute"));
  auto named = st.add(swimletAt(200, 200, "cute", "Bob"));
  auto other = st.add(swimletAt(300, 200, "cute"));
  // moments() keeps one entry per trigger, so these calls compete for a single place, and the
  // score matters only between moments of the same tick.
  st.chatter().noteSwimlet("swimlet_eaten", named, {{"target", "A"}});
  st.chatter().noteSwimlet("swimlet_eaten", plain, {{"target", "B"}});
  EXPECT_EQ(st.chatter().moments().at("swimlet_eaten").swimlet, named) << "a viewer-named bystander scores 3 more";
  st.chatter().noteSwimlet("swimlet_eaten", other, {{"target", "C"}});
  EXPECT_EQ(st.chatter().moments().at("swimlet_eaten").swimlet, named);
  // Moving the clock by one is what lets the plain swimlet win below. Without this step the named
  // one would keep its place with its 3 extra points.
  st.step();
  st.chatter().noteSwimlet("swimlet_eaten", plain, {{"target", "D"}});
  EXPECT_EQ(st.chatter().moments().at("swimlet_eaten").swimlet, plain) << "a later tick replaces it";
  st.chatter().noteSwimlet("swimlet_eaten", other, {{"target", "E"}});
  EXPECT_EQ(st.chatter().moments().at("swimlet_eaten").swimlet, other) << "equal scores: the later one";
}

TEST(ChatterMoments, OrdinaryLinesWaitTheirTurnAndExpire) {
  Stage st(kLines);
  auto s = st.add(swimletAt(300, 200, "cute"));
  st.chatter().noteSwimlet("hungry", s);
  EXPECT_FALSE(st.stepUntilSpoken(119)) << "the first ordinary line waits 120 ticks after a reset";
  EXPECT_TRUE(st.stepUntilSpoken(2));
  EXPECT_EQ(st.lastLine(), "nom nom!!");
  const int next = st.chatter().nextAt();
  // The wait for the next ordinary line is drawn anew each time from 240 up to 479 ticks, so the
  // test reads nextAt instead of assuming a number.
  EXPECT_GE(next - st.chatter().clock(), 240);
  EXPECT_LT(next - st.chatter().clock(), 480);
  // A moment older than 180 ticks is gone before its turn.
  st.chatter().noteSwimlet("hungry", s);
  // This stops one tick short of the turn. The moment noted above is by now at least 239 ticks old
  // and too old to be said, so only the fresh note below can give a line.
  st.step(next - st.chatter().clock() - 1);
  st.chatter().noteSwimlet("hungry", s);  // refreshed: this one is spoken
  EXPECT_TRUE(st.stepUntilSpoken(2));
  const int again = st.chatter().nextAt();
  st.chatter().noteSwimlet("hungry", s);
  // The moment was noted when the previous line was spoken and the gap is at least 240 ticks, so
  // it has passed the limit of 180 whatever gap was drawn.
  st.step(again - st.chatter().clock() - 1);
  EXPECT_FALSE(st.stepUntilSpoken(500)) << "noted 181 or more ticks before its turn";
}

TEST(ChatterMoments, AHighlightHoldsOrdinaryLinesBack) {
  Stage st(kLines);
  auto s = st.add(swimletAt(300, 200, "cute"));
  st.step(100);
  // The highlight comes at tick 100 and asks for 60 quiet ticks. The first ordinary line,
  // otherwise due around 120, therefore cannot come before 160, and the 59 steps below end at 159.
  st.chatter().highlightAdded();
  st.chatter().noteSwimlet("hungry", s);
  EXPECT_FALSE(st.stepUntilSpoken(59));
  EXPECT_TRUE(st.stepUntilSpoken(40));
  EXPECT_GE(st.chatter().clock(), 160);
}

TEST(ChatterSpeakers, HiddenUnderAPanelNotSpokenAndNoTrace) {
  Stage st(kLines);
  PondView view{0, 400, 480};
  // The hook captures view by reference, so changing view.right later in the test moves the panel
  // without setting the hook again.
  st.narration.hooks.visiblePond = [&] { return view; };
  auto under = st.add(swimletAt(500, 200, "cute"));
  st.chatter().noteSwimlet("named", under, {{"viewer", "v"}});
  st.chatter().noteSwimlet("hungry", under);
  EXPECT_FALSE(st.stepUntilSpoken(200));
  EXPECT_TRUE(st.chatter().queue().empty()) << "the big moment was tried and lost";
  EXPECT_EQ(st.chatter().moments().count("hungry"), 1u) << "the ordinary one waits";
  // An attempt that nobody could see must not count as said. Otherwise it would start a cooldown
  // for a line that never appeared.
  EXPECT_FALSE(st.chatter().triggerSaidAt("named"));
  EXPECT_FALSE(st.chatter().triggerSaidAt("hungry"));
  view.right = 640;  // the panel closes
  EXPECT_TRUE(st.sayAtNextTurn("hungry", under));
  EXPECT_EQ(st.lastLine(), "nom nom!!");
}

TEST(ChatterSpeakers, SwitchedOffLosesMomentsForGood) {
  Stage st(kLines);
  auto s = st.add(swimletAt(300, 200, "cute"));
  st.chatter().noteSwimlet("named", s, {{"viewer", "v"}});
  st.narration.setChatterHidden(true);
  st.step();
  EXPECT_TRUE(st.chatter().queue().empty()) << "emptied every tick";
  st.chatter().noteSwimlet("hungry", s);
  // While chatter is off, new moments are refused when they are noted, besides the queue being
  // emptied on each tick. Both are needed so that nothing old is spoken after switching back on.
  st.chatter().noteSwimlet("named", s, {{"viewer", "w"}});
  EXPECT_TRUE(st.chatter().moments().empty());
  st.step(10);
  st.narration.setChatterHidden(false);
  EXPECT_FALSE(st.stepUntilSpoken(600));
  // 1 + 10 + 600 = 611: hidden ticks count like any others.
  EXPECT_EQ(st.chatter().clock(), 611) << "the clock ran all along";
}

TEST(ChatterLines, ChatLinesOnlyWhileTheChatIsRead) {
  // The fourth field, chat, ties a line to the chatReading hook. It is the only hungry line here,
  // so with the hook answering false the swimlet has nothing to say.
  Stage st("hungry | cute | type !food pls!! | chat\n");
  auto s = st.add(swimletAt(300, 200, "cute"));
  bool reading = false;
  st.narration.hooks.chatReading = [&] { return reading; };
  EXPECT_FALSE(st.sayAtNextTurn("hungry", s));
  reading = true;
  EXPECT_TRUE(st.sayAtNextTurn("hungry", s));
}

TEST(ChatterLines, BlanksDecideWhichLinesCanBeSaid) {
  Stage st("many_children | cute | {children} babies!!\nhungry | cute | {children} kids and hungry\n"
           "hungry | cute | {family}: {families}, gen {generation}\n");
  auto s = st.add(swimletAt(300, 200, "cute"));
  s->children = 1;
  // The line is picked by chance among those that can be filled, so one correct pick would prove
  // little. Five in a row make a wrongly allowed {children} line likely to show.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(st.sayAtNextTurn("hungry", s));
    EXPECT_EQ(st.lastLine(), "Slate Drifter: Slate Drifters, gen 2") << "no {children} for one child";
  }
  // With seven children both hungry lines can be filled. The {children} one has never been said,
  // so it goes ahead of the line just repeated five times and is sure to come up.
  s->children = 7;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(st.sayAtNextTurn("hungry", s));
  EXPECT_TRUE(st.chatter().saidAt("{children} kids and hungry"));
}

TEST(ChatterLines, FreshLinesFirstThenRecentOnes) {
  Stage st("hungry | cute | one\nhungry | cute | two\n");
  auto s = st.add(swimletAt(300, 200, "cute"));
  std::set<std::string> said;
  // Two turns are enough because a line never said goes first. With a plain random pick the same
  // line could come twice and the set would hold one entry.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(st.sayAtNextTurn("hungry", s));
    said.insert(st.lastLine());
  }
  EXPECT_EQ(said, (std::set<std::string>{"one", "two"})) << "a line never said is picked before a recent one";
  EXPECT_TRUE(st.sayAtNextTurn("hungry", s)) << "all recent: one is still picked";
}

TEST(ChatterLines, VoicesCaptionsAndDebugLog) {
  fakes::LogCapture log;
  base::setDebugMode(true);
  Stage st(kLines);
  // A voice that is not known falls back to documentary. Since kLines has no hungry line in that
  // voice, the swimlet stays silent instead of borrowing a line from another voice.
  auto odd = st.add(swimletAt(300, 200, "shouty"));  // a voice read from a file: counts as missing
  EXPECT_FALSE(st.sayAtNextTurn("hungry", odd)) << "documentary has no hungry line here";
  auto cute = st.add(swimletAt(400, 200, "cute"));
  ASSERT_TRUE(st.sayAtNextTurn("hungry", cute));
  base::setDebugMode(false);
  EXPECT_TRUE(log.contains("Chatter (hungry, cute): nom nom!!"));
  const Bubble& b = st.chatter().bubbles().back();
  EXPECT_FALSE(b.caption);
  EXPECT_EQ(b.edge, (Rgba{170, 170, 170, 255})) << "grey (128) brightened to 170";
  // A bubble lives 150 ticks plus 4 for each byte of its text: "nom nom!!" has 9, which gives 186.
  EXPECT_EQ(b.life, 150 + 4 * 9);
}

TEST(ChatterLines, LongValuesAreCutAndThreeBubblesAtMost) {
  Stage st("named | cute | {viewer}\n");
  std::string viewer;
  while (viewer.size() < 5000) viewer += "\xF0\x9F\x90\x9F";  // 4-byte characters
  for (int i = 0; i < 4; ++i) {
    auto s = st.add(swimletAt(100 + 100 * i, 200, "cute"));
    // The leading "ab" shifts the four-byte characters off the limit. Without it 64 bytes would
    // hold exactly 16 of them and a careless cut would go unnoticed; with it 62 bytes are left,
    // room for 15 whole characters.
    st.chatter().noteSwimlet("named", s, {{"viewer", "ab" + viewer}});
    ASSERT_TRUE(st.stepUntilSpoken(200));
  }
  EXPECT_EQ(st.chatter().bubbles().size(), 3u);
  const std::string& text = st.chatter().bubbles().back().text;
  EXPECT_EQ(text.size(), 62u) << "2 + 15 four-byte characters: cut to 64 bytes on a boundary";
  // 62 bytes would give 150 + 4 * 62 = 398 ticks, so the upper limit applies.
  EXPECT_EQ(st.chatter().bubbles().back().life, 330) << "at most 330 ticks";
}

TEST(ChatterReporters, ExtinctionByTheFirstPredatorOrACentredCaption) {
  Stage st(kLines);
  st.narration.hooks.visiblePond = [] { return PondView{100, 500, 480}; };
  st.chatter().chatterExtinction();
  ASSERT_TRUE(st.stepUntilSpoken(2));
  EXPECT_EQ(st.lastLine(), "The pond is empty.");
  EXPECT_TRUE(st.chatter().bubbles().back().caption);
  // With no predator the narrator speaks, and the caption sits in the middle of the visible part:
  // (100 + 500) / 2 = 300, not the middle of the whole pond.
  EXPECT_DOUBLE_EQ(st.chatter().bubbles().back().x, 300);
  st.predatorAt(200, 200, 2);
  std::set<std::string> lines;
  // Who speaks is left to chance once a predator exists, so the round is repeated until both lines
  // can be expected. The reset in each round clears the waiting times, so the line comes within
  // two ticks.
  for (int i = 0; i < 20; ++i) {
    st.chatter().reset();
    st.chatter().chatterExtinction();
    ASSERT_TRUE(st.stepUntilSpoken(2));
    lines.insert(st.lastLine());
  }
  EXPECT_EQ(lines, (std::set<std::string>{"The pond is empty.", "Magenta ate them all."}));
}

TEST(ChatterReporters, ExtinctionIsAMomentAtTheMiddleOfTheVisiblePondWhoeverSpeaks) {
  Stage st(kLines);
  st.narration.hooks.visiblePond = [] { return PondView{100, 500, 480}; };
  st.predatorAt(200, 200, 2);
  std::set<bool> byPredator;
  for (int i = 0; i < 20; ++i) {
    st.chatter().reset();
    st.chatter().chatterExtinction();
    ASSERT_EQ(st.chatter().queue().size(), 1u);
    // The event is read while it still waits in the queue, before any step could take it out. The
    // predator stands at 200, 200, so using its own place instead of the middle (300, 480 / 2 =
    // 240) would show.
    const ChatEvent& e = st.chatter().queue().back();
    byPredator.insert(e.pred != nullptr);
    EXPECT_DOUBLE_EQ(e.x, 300) << (e.pred ? "a predator's" : "the narrator's");
    EXPECT_DOUBLE_EQ(e.y, 240) << (e.pred ? "a predator's" : "the narrator's");
  }
  EXPECT_EQ(byPredator, (std::set<bool>{false, true}));
}

TEST(ChatterReporters, RecordsSpeakAfterTheRunsOwnFirstStepsNotTheProgramsSteps) {
  Stage st(kLines);
  auto before = st.add(swimletAt(200, 200, "cute"));
  auto now = st.add(swimletAt(300, 200, "cute"));
  st.world.pond.simSteps = 50000;  // steps of earlier runs in this program
  // startRun remembers the step count of this moment, and records are measured from there: 52999 -
  // 50000 = 2999 is too early, 3000 is enough. Without it the 50000 older steps would let a record
  // through at once.
  st.narration.startRun();         // a new world (or a load) begins a run
  st.world.pond.simSteps += 2999;
  st.chatter().chatterRecord("record_oldest", before, now);
  EXPECT_TRUE(st.chatter().queue().empty()) << "2999 steps into the run";
  st.world.pond.simSteps += 1;
  st.chatter().chatterRecord("record_oldest", before, now);
  EXPECT_EQ(st.chatter().queue().size(), 1u) << "3000 steps into the run";
}

TEST(ChatterMoments, AMomentWhoseCountOrStateNoLongerHoldsIsNotSpoken) {
  const char* lines =
      "last_swimlet_alive | cute | {name} is the last swimlet\n"
      "last_of_family | cute | last {family}\n"
      "family_extinct | cute | bye {families}\n"
      "family_size_milestone | cute | {count} of us\n"
      "extinction | documentary | The pond is empty.\n";
  struct Case {
    const char* trigger;
    // For a milestone, count is the number claimed by the line, and it is compared with the living
    // family when the turn comes.
    ChatterVars vars;
    int livingThen;  // of the speaker's family (lineage 1) when noted, the speaker included
    int livingNow;   // when its turn comes
    bool spoken;
    const char* what;
  };
  const Case cases[] = {
      {"last_swimlet_alive", {}, 1, 1, true, "still the last"},
      {"last_swimlet_alive", {}, 1, 4, false, "four live now"},
      {"last_of_family", {}, 1, 1, true, "still the last of its family"},
      {"last_of_family", {}, 1, 3, false, "its family grew again"},
      {"family_size_milestone", {{"count", "3"}}, 3, 3, true, "three strong"},
      {"family_size_milestone", {{"count", "3"}}, 3, 2, false, "one died since"},
      {"family_extinct", {{"families", "Jade Seers"}, {"family", "Jade Seer"}}, 1, 1, true, "the Seers are gone"},
  };
  for (const Case& c : cases) {
    Stage st(lines);
    // The speaker is added first and so has index 0 in the pond. The loop that ends lives starts
    // at livingNow, which is at least 1, so the speaker survives: going from 3 to 2 ends only
    // index 2.
    auto speaker = st.add(swimletAt(300, 200, "cute"));
    for (int i = 1; i < c.livingThen; ++i) st.add(swimletAt(100 + 20 * i, 300, "cute"));
    st.chatter().noteSwimlet(c.trigger, speaker, c.vars);
    // These arrive after the moment was noted but before any step, so only a second check at
    // speaking time can notice them.
    for (int i = c.livingThen; i < c.livingNow; ++i) st.add(swimletAt(100 + 20 * i, 350, "cute"));
    for (int i = c.livingNow; i < c.livingThen; ++i) st.world.pond.rozirozu[static_cast<std::size_t>(i)]->isAlive = false;
    EXPECT_EQ(st.stepUntilSpoken(2), c.spoken) << c.trigger << ": " << c.what;
  }
  {
    // A family that is gone, and comes back under the same name before the line is said.
    Stage st(lines);
    auto speaker = st.add(swimletAt(300, 200, "cute"));
    // The name in the moment matches the speaker's own living family, unlike the Jade Seers case
    // above, where no living swimlet bears the lost name.
    st.chatter().noteSwimlet("family_extinct", speaker, {{"families", "Slate Drifters"}, {"family", "Slate Drifter"}});
    EXPECT_FALSE(st.stepUntilSpoken(2)) << "the speaker is of that family: it lives on";
  }
  {
    Stage st(lines);
    st.chatter().chatterExtinction();
    st.add(swimletAt(300, 200, "cute"));  // a newcomer before the narrator's turn
    EXPECT_FALSE(st.stepUntilSpoken(2)) << "the pond is not empty any more";
  }
}

TEST(ChatterReporters, TargetsLonersAndConfusion) {
  Stage st("hunted | cute | {predator} hunts me\npredator_picks_loner | predator | {target} alone\n"
           "predator_confused | predator | confused\n");
  auto p = st.predatorAt(50, 50);
  auto a = st.add(swimletAt(300, 200, "cute"));
  auto b = st.add(swimletAt(310, 205, "cute"));  // a and b swarm together
  auto loner = st.add(swimletAt(500, 300, "cute", "Lonely"));
  a->boidActive = b->boidActive = true;
  auto& c = st.chatter();
  // The second and third arguments are the old and the new target. Having none before and none
  // now, with a swimlet passed as the fourth, raises confusion.
  c.chatterTargets(p, nullptr, nullptr, a);
  EXPECT_EQ(c.moments().count("predator_confused"), 1u);
  c.chatterTargets(p, a, a, a);
  EXPECT_EQ(c.moments().size(), 1u) << "the same target: nothing";
  c.chatterTargets(p, nullptr, loner, a);
  ASSERT_EQ(c.moments().count("predator_picks_loner"), 1u);
  EXPECT_EQ(c.moments().at("predator_picks_loner").vars.at("target"), "Lonely");
  // b has a beside it, 10 across and 5 down, with both swarming, so this target raises hunted and
  // not the loner remark.
  c.chatterTargets(p, nullptr, b, nullptr);
  ASSERT_EQ(c.moments().count("hunted"), 1u);
  EXPECT_EQ(c.moments().at("hunted").swimlet, b);
  EXPECT_EQ(c.moments().at("hunted").vars.at("predator"), "Blue");
}

TEST(ChatterReporters, FamilyWatchRaisesLastOfFamilyAndExtinct) {
  Stage st("last_of_family | cute | last {family}\nfamily_extinct | cute | bye {families}\n");
  auto last = st.add(swimletAt(300, 200, "cute"));
  auto witness = st.add(swimletAt(400, 200, "cute"));
  witness->lineage = 2;
  witness->familyName = "Jade Seer";
  auto& c = st.chatter();
  // The first call only sets what later calls are compared with. Family 2 starts with one member
  // and stays there, which raises nothing: last_of_family needs a fall to one, as from 5 to 1
  // below.
  c.watchFamilies({{1, 5}, {2, 1}}, {{1, last}, {2, witness}});
  c.watchFamilies({{1, 1}, {2, 1}}, {{1, last}, {2, witness}});
  ASSERT_EQ(c.queue().size(), 1u);
  EXPECT_EQ(c.queue().back().trigger, "last_of_family");
  // Family 1 is missing from both maps, so its name can only come from what the watch remembered.
  // The entry is then forgotten, so the same loss is not reported on the next call.
  c.watchFamilies({{2, 1}}, {{2, witness}});
  ASSERT_EQ(c.queue().size(), 2u);
  EXPECT_EQ(c.queue().back().trigger, "family_extinct");
  EXPECT_EQ(c.queue().back().vars.at("families"), "Slate Drifters") << "the lost family's name";
  EXPECT_EQ(c.families().count(1), 0u);
}

TEST(ChatterReporters, CheckFamiliesCountsTheLiving) {
  Stage st;
  for (int i = 0; i < 3; ++i) st.add(swimletAt(100 + 50 * i, 200))->lineage = 4;
  st.add(swimletAt(400, 200))->isAlive = false;
  // Unlike watchFamilies, which is handed its counts, this call gathers them from the pond itself.
  st.chatter().checkFamilies();
  ASSERT_EQ(st.chatter().families().count(4), 1u);
  EXPECT_EQ(st.chatter().families().at(4).size, 3);
  EXPECT_EQ(st.chatter().families().at(4).name, "Slate Drifter");
}

TEST(ChatterAmbient, RemarksNeverMoveTheSimulationsGenerator) {
  Stage st;  // the built-in lines
  for (int i = 0; i < 30; ++i) {
    auto s = st.add(swimletAt(40 + 20 * i, 100 + 10 * (i % 5), "cute"));
    Cell eye = s->cells()[0];
    eye.cellType = kEye;
    eye.eyeRange = 40;
    s->putCell(kRingedSlots[0], eye);
    s->positionCells();
    s->cells()[1].size = 2;  // one starving cell
  }
  st.world.pond.worldMap.reset(640, 480);
  // Seeding comes after the pond is built, so draws made during the setup do not matter. A single
  // draw by the remarks or by the spoken line would make the last check see a later number than
  // the first one for seed 5.
  base::sharedRng().seed(5);
  const std::uint64_t expected = base::Rng(5).next();
  const std::vector<ChatEvent> events = st.chatter().ambientEvents();
  EXPECT_FALSE(events.empty());
  std::set<std::string> triggers;
  for (const ChatEvent& e : events) triggers.insert(e.trigger);
  EXPECT_TRUE(triggers.count("starving"));
  EXPECT_TRUE(triggers.count("sees_nothing"));
  // The limit is 158, while six remarks from each of the 30 swimlets would be 180, so the number
  // of remarks must not simply grow with the pond.
  EXPECT_LE(events.size(), 25u * 6 + 8);
  EXPECT_TRUE(st.stepUntilSpoken(300));
  EXPECT_EQ(base::sharedRng().next(), expected);
}

TEST(BuiltInLines, TheNarratorCanSpeakOfAPointWithNobodyNear) {
  // Events at a point with no swimlet near have only the caller's blanks: no {name}, no
  // {direction}.
  const ParsedChatter p = parseChatter(builtInChatterText());
  const std::pair<const char*, ChatterVars> cases[] = {
      {"island_drop", {}}, {"island_sink", {}}, {"rescue_food", {}},
      {"viewer_food", {{"viewer", "v"}}}, {"viewer_mud", {{"viewer", "v"}}}, {"extinction", {}}};
  for (const auto& [trigger, vars] : cases) {
    int fillable = 0;
    // has_value adds 0 or 1, which counts the lines that need nothing but the caller's blanks.
    // Other lines may use {name}, as long as one remains that can be said without it.
    for (const ChatterLine& l : p.lines.at(trigger).at("documentary")) fillable += fillLine(l.text, vars).has_value();
    EXPECT_GE(fillable, 1) << trigger;
  }
}

TEST(BuiltInLines, EveryLineCanBeFilledByItsTriggersMoments) {
  const ParsedChatter p = parseChatter(builtInChatterText());
  for (const auto& [trigger, voices] : p.lines) {
    const ChatterTrigger* t = findTrigger(trigger);
    for (const auto& [voice, lines] : voices) {
      // A predator and a swimlet can offer different blanks for the same trigger, so a line is
      // held to the set of its own voice. The documentary voice uses the swimlet set.
      const unsigned fills = voice == "predator" ? t->predatorFills : t->swimletFills;
      ChatterVars vars;
      // Bit i stands for the name at index i of kBlankNames, so fills of 5 would offer the names
      // at 0 and 2. Reordering the names without the bits would offer wrong blanks. The value must
      // not be empty, since an empty one counts as missing.
      for (std::size_t i = 0; i < kBlankNames.size(); ++i)
        if (fills & (1u << i)) vars[std::string(kBlankNames[i])] = "x";
      for (const ChatterLine& l : lines) EXPECT_TRUE(fillLine(l.text, vars)) << trigger << "/" << voice << ": " << l.text;
    }
  }
}

}  // namespace
}  // namespace game
