// The pond's story: sampling, merging and the memory bound, its JSON and CSV forms, the
// unattended showings, and its files.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <sstream>

#include "base/random.h"
#include "fakes/temp_dir.h"
#include "game/sim/world_save.h"
#include "game/story/story.h"
#include "game/story/story_draw.h"
#include "game/story/story_files.h"
#include "platform/graphics.h"

namespace {

using namespace game;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Feeds Story with made-up censuses and checks what it keeps: samples at the due interval, pairs
// merged when it is full, families, marks and run time. addSample stores a census at the given
// time, due tells whether a time is late enough, and step looks at a whole pond and also notes
// extinctions and rescues. Stories then go through JSON, a save, CSV and the run files, and are
// compared after reading back. StoryShow is tested apart on time points handed to it, so the test
// never waits.
FamilyCensus family(int lineage, int living, std::string name = {}) {
  FamilyCensus f;
  f.lineage = lineage;
  f.living = living;
  f.name = name.empty() ? fmt::format("Family {}", lineage) : std::move(name);
  f.founder = fmt::format("Founder{}", lineage);
  // Red is cut to a byte: lineage 6 gives 240, while 7 gives 280, kept as 24.
  f.color = Rgba{static_cast<std::uint8_t>(lineage * 40), 100, 200, 255};
  return f;
}

PondCensus census(std::vector<FamilyCensus> families, int generation = 1) {
  PondCensus c;
  c.families = std::move(families);
  c.generation = generation;
  // Summed from the moved-in list, because the argument no longer holds the families at this
  // point.
  for (const auto& f : c.families) c.living += f.living;
  return c;
}

// Adds n samples, each at the time the story asks for next.
void addDue(Story& s, int n, const PondCensus& c) {
  // Starts at the last sample's time, so a second call goes on where the first stopped. Trying
  // whole seconds until one is due follows the interval as it doubles.
  double t = s.empty() ? 0 : s.samples().back().time;
  for (int i = 0; i < n; ++i) {
    while (!s.due(t)) t += 1;
    s.addSample(t, c);
  }
}

TEST(StoryTest, SamplesAreDueEveryIntervalOfRunTime) {
  Story s;
  EXPECT_TRUE(s.due(0));
  s.addSample(0, census({family(1, 3)}));
  struct Case {
    double t;
    bool due;
  } cases[] = {{0, false}, {4.99, false}, {5, true}, {7, true}};
  // The limit itself counts: 5 is due, 4.99 is not.
  for (const Case& c : cases) EXPECT_EQ(s.due(c.t), c.due) << c.t;
}

TEST(StoryTest, FullStoriesMergePairsAndDoubleTheInterval) {
  // The 2000th sample sets off a merge: 1000 remain and the interval goes from 5 to 10. Each
  // further 1000 fill the story again, so 3000 added give an interval of 20, 4000 give 40 and 5000
  // give 80. The last 500 of 5500 then simply add up to 1500.
  struct Case {
    int added;
    std::size_t samples;
    double interval;
  } cases[] = {{1, 1, 5},          {1999, 1999, 5},    {2000, 1000, 10},
               {2001, 1001, 10},   {3000, 1000, 20},   {5000, 1000, 80},   {5500, 1500, 80}};
  for (const Case& c : cases) {
    Story s;
    addDue(s, c.added, census({family(1, 2)}));
    EXPECT_EQ(s.samples().size(), c.samples) << c.added;
    EXPECT_EQ(s.interval(), c.interval) << c.added;
    // Merged samples stand at the start of what they cover, one interval apart.
    if (s.samples().size() > 2) {
      EXPECT_EQ(s.samples()[2].time - s.samples()[1].time, c.interval) << c.added;
    }
  }
}

TEST(StoryTest, MergingAveragesEachFamilyAndKeepsTheHigherGeneration) {
  Story s;
  // 1998 samples leave room for two more, which become the last pair when the 2000th sets off the
  // merge.
  addDue(s, 1998, census({family(1, 3)}, 4));
  s.addSample(s.samples().back().time + 5, census({family(1, 3), family(2, 1)}, 4));
  s.addSample(s.samples().back().time + 5, census({family(1, 4), family(3, 3)}, 6));
  ASSERT_EQ(s.samples().size(), 1000u);
  const StorySample& last = s.samples().back();
  EXPECT_EQ(last.generation, 6);
  ASSERT_EQ(last.counts.size(), 3u);
  // The last pair holds 3 and 4 of the first family, 1 and 0 of the second, 0 and 3 of the third.
  // A family missing from one sample counts as 0 there, which gives 3.5, 0.5 and 1.5.
  EXPECT_DOUBLE_EQ(s.livingIn(999, 0), 3.5);
  EXPECT_DOUBLE_EQ(s.livingIn(999, 1), 0.5);
  EXPECT_DOUBLE_EQ(s.livingIn(999, 2), 1.5);
  EXPECT_DOUBLE_EQ(s.livingIn(0, 0), 3);
  // The peak stays at the highest count seen and is not averaged down to 3.5.
  EXPECT_EQ(s.families()[0].peak, 4);
}

TEST(StoryTest, TheHeadlineGivesTheHighestGenerationOfTheRunNotTheLast) {
  Story s;
  EXPECT_EQ(storyHeadline(s), "");
  s.addSample(0, census({family(1, 3)}, 2));
  s.addSample(5, census({family(1, 9), family(2, 4)}, 7));
  s.addSample(10, census({family(3, 2)}, 1));  // the pond died out and was rescued
  // Lineages 1, 2 and 3 were seen over the run, the last sample is at 10 s, and 7 comes from the
  // middle sample although the last has 1.
  EXPECT_EQ(storyHeadline(s), "3 families over 10s, up to generation 7");
}

TEST(StoryTest, FamiliesKeepTheirFoundingOrderAndTheirLatestName) {
  Story s;
  s.addSample(0, census({family(7, 2), family(3, 1)}));
  s.addSample(5, census({family(3, 1, "Renamed"), family(9, 4)}));
  ASSERT_EQ(s.families().size(), 3u);
  // The order goes by lineage number: 7 stood before 3 in the first census, yet 3 comes first.
  EXPECT_EQ(s.families()[0].lineage, 3);
  EXPECT_EQ(s.families()[1].lineage, 7);
  EXPECT_EQ(s.families()[2].lineage, 9);
  EXPECT_EQ(s.families()[0].name, "Renamed");
  EXPECT_EQ(s.families()[0].founder, "Founder3");
}

TEST(StoryTest, ADayAtTheHighestSpeedStaysWithinTheBound) {
  // A day of run time: forty families alive at once, the pond turning over a family a minute,
  // long names; and the worst a story can hold: 150 families in every sample, 2,000 families
  // in all, names of the longest kind.
  struct Case {
    // New families number 1,440 over the busy day (86,400 s / 60) and 17,280 in the worst case
    // (86,400 / 5), more than a story may hold.
    const char* what;
    int alive;
    double newFamilyEvery;
    std::size_t nameBytes;
  } cases[] = {{"a busy day", 40, 60, 30}, {"the worst", 150, 5, kStoryMaxTextBytes}};
  for (const Case& c : cases) {
    Story s;
    base::Rng rng(4);
    int first = 1;
    double nextNew = 0;
    for (double t = 0; t < 86400; t += 5) {
      if (t >= nextNew) {
        // The living lineages run from `first` upwards, so raising it by one drops the oldest
        // family and brings in a new one.
        ++first;
        nextNew += c.newFamilyEvery;
      }
      std::vector<FamilyCensus> fams;
      for (int i = 0; i < c.alive; ++i)
        fams.push_back(family(first + i, 1 + static_cast<int>(rng.random(3)),
                              std::string(c.nameBytes, static_cast<char>('a' + (first + i) % 26))));
      if (s.due(t)) s.addSample(t, census(std::move(fams)));
    }
    // Strictly below, because reaching the maximum is what sets off a merge.
    EXPECT_LT(s.samples().size(), kStoryMaxSamples) << c.what;
    EXPECT_LE(s.families().size(), kStoryMaxFamilies) << c.what;
    EXPECT_LT(s.memoryBytes(), kStoryMemoryBound) << c.what << ": " << s.memoryBytes();
    // The bound must be met by coarser samples, not by losing the end of the day. Merges near
    // 10,000, 20,000, 40,000 and 80,000 s bring the interval to 80 s, so the last sample lies
    // within 80 s of the end.
    EXPECT_GT(s.samples().back().time, 86000) << c.what;
  }
}

// The CSV parsed back, one row per family count.
struct CsvRow {
  double time;
  int lineage;
  std::string name;
  double living;
};
// Checks the header, then splits each line by hand: a comma inside quotes is text, and a doubled
// quote stands for one. It reads line by line, so a name holding a line break would not parse.
std::vector<CsvRow> parseCsv(const std::string& text) {
  std::vector<CsvRow> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "time_s,family,family_name,living");
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::string cur;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char ch = line[i];
      if (quoted) {
        // The doubled quote has to be tested first, or its first half would be taken for the end
        // of the quoted field. The extra ++i skips the second half.
        if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') cur += '"', ++i;
        else if (ch == '"') quoted = false;
        else cur += ch;
      } else if (ch == '"') {
        quoted = true;
      } else if (ch == ',') {
        fields.push_back(cur), cur.clear();
      } else {
        cur += ch;
      }
    }
    // No comma follows the last field, so it is added after the loop.
    fields.push_back(cur);
    EXPECT_EQ(fields.size(), 4u) << line;
    // A row of another length has already been reported; leaving it out avoids reading fields that
    // are not there.
    if (fields.size() == 4) rows.push_back({std::stod(fields[0]), std::stoi(fields[1]), fields[2], std::stod(fields[3])});
  }
  return rows;
}

TEST(StoryTest, TheCsvReadBackEqualsTheSamples) {
  Story s;
  // The quotes and the comma in the name force quoting. 1999 samples leave the next one to set off
  // the merge, which gives counts with halves.
  addDue(s, 1999, census({family(1, 2, "Tiny \"Jade\", Peeper"), family(2, 5)}));
  s.addSample(s.samples().back().time + 5, census({family(2, 3), family(4, 1)}));  // merges: halves
  const std::vector<CsvRow> rows = parseCsv(storyCsv(s));
  std::size_t r = 0;
  for (const StorySample& sample : s.samples()) {
    for (const StoryCount& c : sample.counts) {
      ASSERT_LT(r, rows.size());
      const StoryFamily& f = s.families()[c.family];
      EXPECT_DOUBLE_EQ(rows[r].time, sample.time);
      EXPECT_EQ(rows[r].lineage, f.lineage);
      EXPECT_EQ(rows[r].name, f.name);
      EXPECT_DOUBLE_EQ(rows[r].living, c.living());
      ++r;
    }
  }
  EXPECT_EQ(r, rows.size());
  // Lineage 4 is in one sample of the last pair only: 0 and 1 average to 0.5.
  EXPECT_EQ(rows.back().living, 0.5);
}

TEST(StoryTest, TheJsonFormReadsBackTheSameAndContinuesFromItsTime) {
  Story s;
  addDue(s, 30, census({family(1, 2), family(5, 7)}, 3));
  s.mark(42, StoryMarkKind::Extinction);
  s.mark(50, StoryMarkKind::Rescue);
  s.step(152, Pond{}, 0);  // the latest run time seen
  const std::string text = toJson(s).dump();
  auto back = storyFromJson(*base::parseJson(text));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(toJson(*back).dump(), text);
  EXPECT_EQ(back->runTime(0), s.lastTime());
  // runTime adds the new session's clock to the time the story had reached, so a loaded run goes
  // on from there and does not start at 0.
  EXPECT_EQ(back->runTime(10), s.lastTime() + 10);
  // Equal content still gets another version, so whoever holds the old number can tell that the
  // story was exchanged.
  EXPECT_NE(back->version(), s.version());
}

TEST(StoryTest, TheReaderRefusesBadStoriesAndSaysWhere) {
  const std::string fam = R"({"lineage":1,"name":"A","founder":"B","color":[1,2,3],"peak":2})";
  // A sample is a flat list: its time first, then from the third entry on pairs of family index
  // and living count. With one family, [0,1,1,2] points at index 1, which does not exist, and
  // [0,1,0] lacks its count. Living counts of 0 and 151 are refused, and a time may neither pass
  // the story's own nor go back.
  struct Case {
    std::string json;
    std::string error;
  } cases[] = {
      {"[]", "story: expected an object"},
      {R"({"interval":1})", "story: \"interval\""},
      {R"({"time":-1})", "story: \"time\""},
      {R"({"families":{}})", "story: \"families\": expected a list"},
      {R"({"families":[{"lineage":0,"name":"A","color":[1,2,3]}]})", "story: families[0]"},
      {R"({"families":[{"lineage":1,"name":"A","color":[1,2]}]})", "story: families[0]: \"color\""},
      {R"({"families":[{"lineage":1,"name":"A","color":[1,2,256]}]})", "story: families[0]: \"color\""},
      {R"({"families":[{"lineage":1,"name":"A\u0001","color":[1,2,3]}]})", "control characters"},
      {R"({"families":[)" + fam + "," + fam + "]}", "lineage 1 twice"},
      {R"({"time":10,"families":[)" + fam + R"(],"samples":[[0,1,1,2]]})", "story: samples[0]: \"family\""},
      {R"({"time":10,"families":[)" + fam + R"(],"samples":[[0,1,0]]})", "story: samples[0]: expected"},
      {R"({"time":10,"families":[)" + fam + R"(],"samples":[[0,1,0,0]]})", "story: samples[0]: living"},
      {R"({"time":10,"families":[)" + fam + R"(],"samples":[[0,1,0,151]]})", "story: samples[0]: living"},
      {R"({"time":10,"families":[)" + fam + R"(],"samples":[[11,1,0,1]]})", "story: samples[0]: time"},
      {R"({"time":10,"families":[)" + fam + R"(],"samples":[[5,1,0,1],[4,1,0,1]]})", "story: samples[1]: time"},
      {R"({"time":10,"marks":[[3,"flood"]]})", "story: marks[0]: unknown kind"},
      {R"({"time":10,"marks":[[30,"rescue"]]})", "story: marks[0]: time"},
  };
  for (const Case& c : cases) {
    auto j = base::parseJson(c.json);
    // The text must be valid JSON, so that the refusal comes from the story reader and not from
    // the parser.
    ASSERT_TRUE(j) << c.json;
    auto read = storyFromJson(*j);
    ASSERT_FALSE(read) << c.json;
    EXPECT_NE(read.error().message.find(c.error), std::string::npos) << c.json << " -> " << read.error().message;
  }
  // Too many samples.
  base::Json many = {{"time", 1e6}, {"samples", base::Json::array()}};
  // The times rise and stay below 1e6, which leaves the number of samples as the only fault.
  for (std::size_t i = 0; i < kStoryMaxSamples; ++i) many["samples"].push_back({static_cast<double>(i), 1});
  EXPECT_FALSE(storyFromJson(many));
}

TEST(StoryTest, TheSaveKeepsTheStoryAndAnOldSaveReadsWithAnEmptyOne) {
  World world;
  SaveData save = takeSave(world, "run-1", "2026-01-01T00:00:00+00:00");
  addDue(save.story, 12, census({family(2, 4), family(3, 1)}, 2));
  save.story.mark(20, StoryMarkKind::Rescue);
  const std::string text = base::toIndentedJson(toJson(save));
  auto read = readSave(text);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(toJson(read->story).dump(), toJson(save.story).dump());

  auto old = base::parseJson(text);
  old->erase("story");
  auto oldRead = saveFromJson(*old);
  ASSERT_TRUE(oldRead) << oldRead.error().message;
  EXPECT_TRUE(oldRead->story.empty());
  EXPECT_TRUE(oldRead->story.families().empty());

  (*old)["story"] = {{"interval", "5"}};
  auto bad = saveFromJson(*old);
  ASSERT_FALSE(bad);
  // rfind from position 0 can match only at the start, so the message must begin with this path.
  EXPECT_EQ(bad.error().message.rfind("save: story: ", 0), 0u) << bad.error().message;
}

TEST(StoryTest, MarksComeFromThePondDyingOutAndFromRescues) {
  Story s;
  Pond pond;
  pond.rozirozu[0] = newSwimlet();
  pond.rozirozu[0]->lineage = 1;
  pond.numRozirozu = 1;
  EXPECT_TRUE(s.step(0, pond, 0));
  // One second after the first sample nothing is due yet.
  EXPECT_FALSE(s.step(1, pond, 0));
  pond.rozirozu[0]->isAlive = false;
  s.step(2, pond, 0);
  // Still empty, but only the change from living to none makes a mark, so no second extinction
  // follows.
  s.step(3, pond, 0);
  // The last argument rising from 0 to 1 makes the rescue mark, though the pond passed in still
  // has no living creature.
  s.step(4, pond, 1);
  ASSERT_EQ(s.marks().size(), 2u);
  EXPECT_EQ(s.marks()[0].time, 2);
  EXPECT_EQ(s.marks()[0].kind, StoryMarkKind::Extinction);
  EXPECT_EQ(s.marks()[1].time, 4);
  EXPECT_EQ(s.marks()[1].kind, StoryMarkKind::Rescue);
}

TEST(StoryTest, UnattendedShowingsComeEveryPeriodAndTheKeyClosesThem) {
  base::TimePoint t0{};
  StoryShow show;
  show.setAuto(30min, t0);
  show.update(t0 + 29min);
  EXPECT_FALSE(show.open());
  show.update(t0 + 30min);
  EXPECT_TRUE(show.open());
  EXPECT_TRUE(show.shownByItself());
  show.update(t0 + 30min + 14s);
  EXPECT_TRUE(show.open());
  // An unattended showing lasts 15 s: open after 14, closed at 15.
  show.update(t0 + 30min + 15s);
  EXPECT_FALSE(show.open());
  // The period runs from the start of the last showing: counted from its end, the next would come
  // only at 60 min 15 s.
  show.update(t0 + 60min);
  ASSERT_TRUE(show.open());
  show.toggle();  // the key closes an unattended showing
  EXPECT_FALSE(show.open());
  show.toggle();
  // A showing falls due at 90 min while the player's page is open. It must not take the page over,
  // or the page would close after 15 s.
  show.update(t0 + 90min);
  show.update(t0 + 91min);
  EXPECT_TRUE(show.open());  // the player's page stays
  show.setAuto(0min, t0);
  EXPECT_FALSE(show.nextAuto());

  // No value means 30 minutes, 0 is accepted, and 1440, one day, is the most. "00007" is refused
  // although it would read as a number.
  struct Case {
    std::string value;
    std::optional<int> minutes;
  } cases[] = {{"", 30}, {"0", 0}, {"45", 45}, {"1440", 1440}, {"1441", {}}, {"-1", {}}, {"5m", {}}, {"00007", {}}};
  for (const Case& c : cases) {
    auto every = storyAutoEvery(c.value);
    EXPECT_EQ(every.ok(), c.minutes.has_value()) << c.value;
    if (every && c.minutes) {
      EXPECT_EQ(*every, std::chrono::minutes(*c.minutes)) << c.value;
    }
  }
}

TEST(StoryTest, TimesAndFileNames) {
  // At most two units are shown, a zero one is dropped and fractions are cut. 12000 s is 3 h
  // (10800) and 1200 s, so "3h 20m"; 187200 s is 2 d (172800) and 14400 s, so "2d 4h".
  struct TimeCase {
    double seconds;
    const char* text;
  } times[] = {{0, "0s"}, {45.9, "45s"}, {60, "1m"}, {725, "12m 5s"}, {3600, "1h"}, {12000, "3h 20m"}, {187200, "2d 4h"}};
  for (const TimeCase& c : times) EXPECT_EQ(storyTimeText(c.seconds), c.text) << c.seconds;
  // Dots, slashes and spaces turn into underscores one for one, so "../../" becomes six of them
  // and no path separator is left in the file name. An empty key becomes "run", and 300 characters
  // are cut to 100.
  struct StemCase {
    std::string key;
    std::string stem;
  } stems[] = {{"6f1c-2", "6f1c-2"}, {"../../etc/passwd", "______etc_passwd"}, {"", "run"}, {"a b.c", "a_b_c"},
               {std::string(300, 'x'), std::string(100, 'x')}};
  for (const StemCase& c : stems) EXPECT_EQ(storyFileStem(c.key), c.stem) << c.key;
}

TEST(StoryTest, RunFilesAreWrittenWholeAndOnlyTheLatestKept) {
  TempDir dir;
  Story s;
  addDue(s, 40, census({family(1, 3), family(2, 6)}));
  ASSERT_TRUE(writeStoryFiles(dir.path(), "abc-1", s).ok());
  EXPECT_EQ(readFile(dir / "abc-1.csv"), storyCsv(s));
  const std::string png = readFile(dir / "abc-1.png");
  auto px = platform::decodePNG(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  ASSERT_TRUE(px) << px.error().message;
  EXPECT_EQ(px->width, kStoryFileWidth);
  EXPECT_EQ(px->height, kStoryFileHeight);
  // A story without samples counts as written, yet leaves no CSV behind.
  EXPECT_TRUE(writeStoryFiles(dir.path(), "empty", Story{}).ok());
  EXPECT_FALSE(fs::exists(dir / "empty.csv"));

  // 53 runs, each older than the next; a file of something else stays.
  TempDir many;
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < 53; ++i)
    for (const char* ext : {".csv", ".png"}) {
      const fs::path p = many / fmt::format("run{}{}", i, ext);
      writeFile(p, "x");
      // Run i is 100 - i hours old, so run 0 is the oldest. The times are set by hand because
      // files written in one go would lie too close together to be put in order.
      fs::last_write_time(p, now - std::chrono::hours(100 - i));
    }
  writeFile(many / "notes.txt", "mine");
  pruneStoryFiles(many.path(), kStoryRunsKept);
  // 50 of the 53 runs stay, so run 0 to run 2 go. The CSV and the PNG of a run count as one and
  // leave together.
  for (int i = 0; i < 53; ++i) EXPECT_EQ(fs::exists(many / fmt::format("run{}.csv", i)), i >= 3) << i;
  for (int i = 0; i < 53; ++i) EXPECT_EQ(fs::exists(many / fmt::format("run{}.png", i)), i >= 3) << i;
  EXPECT_TRUE(fs::exists(many / "notes.txt"));
}

}  // namespace
