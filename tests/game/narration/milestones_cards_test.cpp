// Milestones, highlights and cards: which round numbers are announced and when, the four
// newest highlights for six seconds, and the spotlight and summary cards on a fake clock.
#include <gtest/gtest.h>

#include "helpers.h"

namespace {

using namespace game;
using namespace game::narrationtest;
using namespace std::chrono_literals;

// One hour past the clock's zero, so that the summary test can step back by a whole hour and land
// on zero, not on a negative time.
const base::TimePoint kStart = base::TimePoint(1h);

// milestonePassed picks the largest table entry that is above `reached` and not above `value`.
// From 0 to 30 both 10 and 25 qualify and 25 is returned; the 10 is passed over in silence. A
// value below what was reached, such as 20 after 25, gives nullopt.
TEST(Milestones, TheLargestValuePassedOnly) {
  struct Case {
    std::vector<int> table;
    int reached, value;
    std::optional<int> passed;
  };
  const std::vector<Case> cases = {
      {{10, 25, 50, 75, 100, 150, 200, 300}, 10, 24, std::nullopt},  // a run of 12 grown to 24
      {{10, 25, 50, 75, 100, 150, 200, 300}, 10, 25, 25},
      {{10, 25, 50, 100, 200}, 0, 30, 25},                           // 8 to 30: one, for 25
      {{10, 25, 50, 100, 200}, 25, 20, std::nullopt},                // milestones only rise
      {{10, 25, 50, 100, 200, 500, 1000}, 1000, 5000, std::nullopt},
      {{10, 25}, 0, 9, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(milestonePassed(c.table, c.reached, c.value), c.passed) << c.reached << " " << c.value;
  // milestoneReached answers with a table entry, not with the count itself: 12 gives 10, 9 lies
  // under the first entry and gives 0, and 1000 gives 300.
  EXPECT_EQ(milestoneReached(kPopulationMilestones, 12), 10);
  EXPECT_EQ(milestoneReached(kPopulationMilestones, 9), 0);
  EXPECT_EQ(milestoneReached(kPopulationMilestones, 1000), 300);
}

// A stage whose milestone highlights and chatter notes are recorded.
struct MilestoneStage : Stage {
  std::vector<std::pair<int, std::string>> highlights;
  MilestoneStage() {
    // The hook holds a pointer to this very stage, so a copied stage would go on writing into the
    // list of the first one.
    narration.hooks.addHighlight = [this](int kind, const std::string& text) { highlights.emplace_back(kind, text); };
  }
  // swimletAt makes every swimlet lineage 1 and generation 2, so both are overwritten after the
  // add. Repeated calls add to the pond and do not replace what is there.
  void fill(int count, int lineage, int generation) {
    for (int i = 0; i < count; ++i) {
      SwimletPtr s = add(swimletAt(10 + i, 10));
      s->lineage = lineage;
      s->generation = generation;
    }
  }
};

TEST(Milestones, PopulationFamilyAndGenerationAreAnnouncedOnce) {
  MilestoneStage st;
  st.fill(8, 1, 2);
  st.fill(4, 0, 2);
  // Tells the milestones that 12 swimlets are nothing new, so the first check stays silent about
  // 10.
  st.narration.milestones().setPopulation(12);  // a new world of 12
  st.narration.checkMilestones();
  EXPECT_TRUE(st.highlights.empty());
  // Population goes from 12 to 34 and passes 25; family 1 passes 10 and 25 together and only the
  // larger is told; the generation goes from 2 to 12 and passes 10.
  st.fill(22, 1, 12);  // 34 swimlets, 30 of family 1 (8 -> 30 at once), generation 12
  st.narration.checkMilestones();
  EXPECT_EQ(st.highlights, (std::vector<std::pair<int, std::string>>{
                               {1, "New population peak: 25 swimlets"},
                               {2, "The Slate Drifter family just hit 25 swimlets"},
                               {2, "Generation 10 is born"}}));
  st.highlights.clear();
  // The pond has not changed since the last check, so silence here shows that checkMilestones
  // stored what it announced.
  st.narration.checkMilestones();
  EXPECT_TRUE(st.highlights.empty());
}

TEST(Milestones, ALoadedPondAnnouncesNothingItAlreadyHad) {
  MilestoneStage st;
  st.fill(40, 3, 60);
  st.narration.milestones().reset();
  st.narration.milestones().setPopulation(40);
  // Takes the family and generation marks from the creatures present: 40 members rest on milestone
  // 25 and generation 60 on 50. Without these marks the check below would announce both as news.
  st.narration.setMilestonesFromPond();
  EXPECT_EQ(st.narration.milestones().population(), 25);
  EXPECT_EQ(st.narration.milestones().generation(), 50);
  EXPECT_EQ(st.narration.milestones().family(3), 25);
  st.narration.checkMilestones();
  EXPECT_TRUE(st.highlights.empty());
}

TEST(Highlights, FourNewestForSixSeconds) {
  Stage st;
  std::vector<ChatterPost> posts;
  st.narration.hooks.offerChatPost = [&](const ChatterPost& p) { posts.push_back(p); };
  // The highlights are one second apart, so they expire one at a time. The remainder keeps the
  // kind within 0 to 3, and the fifth uses kind 0 again.
  for (int i = 0; i < 5; ++i) st.narration.addHighlight(i % 4, "h" + std::to_string(i), kStart + i * 1s);
  const auto& list = st.narration.highlights().list();
  ASSERT_EQ(list.size(), 4u);  // the fifth pushed out the oldest at once
  EXPECT_EQ(list.front().text, "h1");
  EXPECT_EQ(list.back().text, "h4");
  EXPECT_TRUE(posts.empty());  // highlights are not posted to the chat
  st.narration.highlights().expire(kStart + 7s - 1ms);  // h1 added at 1 s: 6 s old at 7 s
  EXPECT_EQ(st.narration.highlights().list().front().text, "h1");
  // The limit is inclusive: at exactly 6 s h1 goes, while h2, added a second later, is 5 s old and
  // stays.
  st.narration.highlights().expire(kStart + 7s);
  EXPECT_EQ(st.narration.highlights().list().front().text, "h2");
  st.narration.highlights().expire(kStart + 20s);
  EXPECT_TRUE(st.narration.highlights().list().empty());
  // The time of the last highlight outlives the emptied list; it is the kind of time Cards::update
  // takes to keep spotlights away from highlights.
  EXPECT_EQ(st.narration.highlights().lastAdded(), kStart + 4s);
  EXPECT_EQ(highlightColor(0), (Rgba{230, 80, 80, 255}));
  EXPECT_EQ(highlightColor(3), (Rgba{170, 120, 255, 255}));
}

SpotlightFacts everything() {
  SpotlightFacts f;
  // One creature serves as the family's oldest and the pond's oldest, so a change through either
  // pointer shows in both. Its age is in steps, 60 to the second: 9000 steps are 150 s, which the
  // card rounds to "3m0s".
  auto oldest = swimletAt(1, 1, "deadpan", "Brak");
  oldest->age = 60 * 150;
  oldest->children = 3;
  f.biggestFamily = SpotlightFacts::Family{"Slate Drifter", "Pedipes griseus", 4, 7, oldest};
  f.oldest = oldest;
  f.oldestFamily = "Slate Drifter";
  f.topHunter = SpotlightFacts::Hunter{"Predator Teal", 5, 1};
  return f;
}

// A refused update is not an attempt: after three refusals the card still comes at 181 s, with no
// new wait of 180 s.
TEST(Cards, SpotlightsRotateAndWaitTheirTurn) {
  Cards cards;
  const auto facts = [] { return everything(); };
  const std::optional<base::TimePoint> noHighlight;
  // Never within 180 s of the run's start, nor while paused, nor within 45 s of a highlight.
  cards.update(kStart + 180s, false, kStart, noHighlight, facts);
  EXPECT_FALSE(cards.spotlight());
  cards.update(kStart + 181s, true, kStart, noHighlight, facts);
  EXPECT_FALSE(cards.spotlight());
  cards.update(kStart + 181s, false, kStart, kStart + 140s, facts);
  EXPECT_FALSE(cards.spotlight());
  // The last highlight is exactly 45 s old, which is enough; the 41 s of the call before were not.
  cards.update(kStart + 181s, false, kStart, kStart + 136s, facts);
  ASSERT_TRUE(cards.spotlight());
  EXPECT_EQ(cards.spotlight()->title, "Biggest family: Slate Drifters");
  EXPECT_EQ(cards.spotlight()->lines, (std::vector<std::string>{"4 alive, generation 7", "Pedipes griseus"}));
  // Shown 10 s; the next one 180 s after this attempt.
  cards.update(kStart + 191s, false, kStart, noHighlight, facts);
  EXPECT_TRUE(cards.spotlight());
  cards.update(kStart + 192s, false, kStart, noHighlight, facts);
  EXPECT_FALSE(cards.spotlight());
  // Counted from the attempt at 181 s, this is 179 s and too early; 361 s makes the full 180.
  cards.update(kStart + 360s, false, kStart, noHighlight, facts);
  EXPECT_FALSE(cards.spotlight());
  cards.update(kStart + 361s, false, kStart, noHighlight, facts);
  ASSERT_TRUE(cards.spotlight());
  EXPECT_EQ(cards.spotlight()->title, "Oldest swimlet: Brak");
  EXPECT_EQ(cards.spotlight()->lines, (std::vector<std::string>{"of the Slate Drifters", "Alive for 3m0s, 3 children"}));
  cards.update(kStart + 541s, false, kStart, noHighlight, facts);
  ASSERT_TRUE(cards.spotlight());
  EXPECT_EQ(cards.spotlight()->title, "Top hunter: Predator Teal");
  EXPECT_EQ(cards.spotlight()->lines, (std::vector<std::string>{"5 swimlets eaten", "and 1 other predators"}));
}

TEST(Cards, NothingToShowStillCountsAsAnAttempt) {
  Cards cards;
  int asked = 0;
  // Counts how often the facts are asked for. Each call builds new ones, so the creature marked
  // dead here affects no other call.
  const auto nothing = [&] {
    ++asked;
    SpotlightFacts f = everything();
    f.biggestFamily->living = 2;  // two members are no family to speak of
    f.oldest->isAlive = false;
    f.topHunter->kills = 0;
    return f;
  };
  cards.update(kStart + 181s, false, kStart, std::nullopt, nothing);
  EXPECT_FALSE(cards.spotlight());
  EXPECT_EQ(asked, 1);
  // Only 119 s after the empty attempt, so the facts are not even gathered.
  cards.update(kStart + 300s, false, kStart, std::nullopt, nothing);
  EXPECT_EQ(asked, 1);
  cards.update(kStart + 361s, false, kStart, std::nullopt, nothing);
  EXPECT_EQ(asked, 2);
}

TEST(Cards, TheSummaryShowsOverTheNewWorldAndExpiresWhilePaused) {
  SummaryFacts f;
  // 83.6 s is told as "1m24s": the running time is rounded to the nearest second.
  f.ran = 83s + 600ms;
  f.peakPopulation = 40;
  f.born = 77;
  f.biggestFamily = "Slate Drifters";
  f.biggestPeak = 12;
  f.longestLine = "Mosses";
  f.longestGen = 1;  // one generation: no line
  f.topHunter = "Predator Red";
  f.hunterKills = 3;
  const Card c = worldSummary(f, kStart);
  EXPECT_EQ(c.title, "The last world");
  EXPECT_EQ(c.lines, (std::vector<std::string>{"Ran for 1m24s", "Peak population 40, 77 born",
                                                "Biggest family: Slate Drifters (12)", "Top hunter: Predator Red, 3 eaten"}));
  Cards cards;
  cards.showSummary(c);
  // While it shows no spotlight comes; paused, it still expires by the clock.
  cards.update(kStart + 14s, true, kStart - 1h, std::nullopt, [] { return everything(); });
  EXPECT_TRUE(cards.summary());
  EXPECT_FALSE(cards.spotlight());
  // At exactly 14 s the summary was still up; one millisecond more removes it.
  cards.update(kStart + 14s + 1ms, true, kStart - 1h, std::nullopt, [] { return everything(); });
  EXPECT_FALSE(cards.summary());
}

TEST(Cards, FadeAndTimes) {
  struct Case {
    base::Duration age;
    double alpha;
  };
  // Half strength at 350 ms and again 350 ms before the end shows that the fade out mirrors the
  // fade in. At either end and outside the 10 s, as with an age of -1 ms, the card is invisible.
  for (const Case c : {Case{-1ms, 0}, Case{0s, 0}, Case{350ms, 0.5}, Case{5s, 1}, Case{9650ms, 0.5}, Case{10s, 0},
                       Case{10001ms, 0}})
    EXPECT_NEAR(cardAlpha(kStart, 10s, kStart + c.age), c.alpha, 1e-9) << c.age.count();
  // Under a minute, part seconds are cut off: 59 s and 59 steps give "59s". From a minute on, the
  // time is rounded to whole minutes, halves upward: 89 s give "1m0s" and 90 s give "2m0s".
  const std::vector<std::pair<long long, std::string>> times = {
      {0, "0s"}, {60 * 45, "45s"}, {60 * 59 + 59, "59s"}, {60 * 89, "1m0s"}, {60 * 90, "2m0s"}, {60 * 3900, "1h5m0s"}};
  for (const auto& [steps, text] : times) EXPECT_EQ(stepsToTime(steps), text) << steps;
}

}  // namespace
