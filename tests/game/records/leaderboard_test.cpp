// The leaderboard: this run's records, the merge into the all-time board, the file's reader and
// the unreadable file kept aside.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/random.h"
#include "fakes/log_capture.h"
#include "fakes/temp_dir.h"
#include "game/records/leaderboard.h"

namespace {

using namespace game;
namespace fs = std::filesystem;

// A swimlet of `cells` cells in lineage `lineage`.
SwimletPtr member(int lineage, int age = 0, int generation = 1, int children = 0, int cells = 3) {
  auto s = newSwimlet();
  Cell c;
  c.size = c.maxSize = 10;
  for (int i = 0; i < cells; ++i) s->putCell(i, c);
  s->lineage = lineage;
  // Lineage 0 gets an empty family name. Any other number gets a name made from it, so lineage 5
  // is "Family 5", and the tests look for these names in rows and records.
  s->familyName = lineage ? fmt::format("Family {}", lineage) : "";
  s->age = age;
  s->generation = generation;
  s->children = children;
  return s;
}

// Fills the pond's slots from 0 and resets the count, so a second call replaces the population.
// Slots past the new count keep their old pointers and are outside numRozirozu. The list is taken
// by value, so moving out of it leaves the caller's own pointers intact: a test can hold on to a
// swimlet and mark it dead later.
void place(Pond& pond, std::vector<SwimletPtr> list) {
  pond.numRozirozu = 0;
  for (SwimletPtr& s : list) pond.rozirozu[static_cast<std::size_t>(pond.numRozirozu++)] = std::move(s);
}

PredatorPtr predator(int color, int kills, int ate) {
  auto p = std::make_shared<Predator>();
  p->colorIndex = color;
  p->kills = kills;
  p->predatorsAte = ate;
  return p;
}

TEST(Leaderboard, FamiliesAreRankedByLivingThenGenerationThenLineage) {
  Pond pond;
  // Lineage 0 has three members here, more than any other, so it would lead the list if it counted
  // as a family.
  place(pond, {member(7), member(3), member(5, 0, 4), member(5), member(3), member(9), member(2, 0, 2), member(0),
               member(0), member(0), member(11), member(12)});
  pond.rozirozu[5]->isAlive = false;  // lineage 9 has no living member
  Leaderboard b;
  b.startRun({});
  b.refresh(pond);
  std::vector<int> order;
  // The list stops at five rows, so lineage 12, last of the three that tie with one member of
  // generation 1, is left out.
  for (const FamilyRow& r : b.families()) order.push_back(r.lineage);
  // 3 and 5 have two members (5 has generation 4); 2 has generation 2; 7, 11, 12 tie: by number.
  EXPECT_EQ(order, (std::vector<int>{5, 3, 2, 7, 11}));
  EXPECT_EQ(b.families()[0].living, 2);
  EXPECT_EQ(b.families()[0].gen, 4);
  EXPECT_EQ(b.families()[0].name, "Family 5");
  // The lineage map, and not just the ranked list, leaves out a lineage with no living member and
  // lineage 0.
  EXPECT_EQ(b.lineages().count(9), 0u);
  EXPECT_EQ(b.lineages().count(0), 0u);
}

TEST(Leaderboard, ARecordHolderThatDiesStaysUntilBeaten) {
  Pond pond;
  // Beats the other swimlet on all three counts: age 500 against 100, 4 children against 1, and 10
  // cells against 3.
  SwimletPtr old = member(1, 500, 1, 4, 10);
  place(pond, {old, member(1, 100, 1, 1, 3)});
  Leaderboard b;
  std::vector<std::string> changes;
  // Keeps a call when the holder really changes, so the list checked at the end is right whether
  // or not a refresh also reports an unchanged holder.
  b.events.chatterRecord = [&](const std::string& t, const SwimletPtr& before, const SwimletPtr& now) {
    if (before != now) changes.push_back(t);
  };
  b.startRun({});
  b.refresh(pond);
  EXPECT_EQ(b.oldest(), old);
  EXPECT_EQ(b.parent(), old);
  EXPECT_EQ(b.biggest(), old);
  // The dead swimlet stays in its slot and the younger one is still alive, yet the refresh must
  // not hand the record to the living one with its lower age.
  old->isAlive = false;
  b.refresh(pond);
  EXPECT_EQ(b.oldest(), old);
  SwimletPtr young = member(1, 501, 1, 4, 10);  // older, equal children and cells
  place(pond, {old, young});
  b.refresh(pond);
  EXPECT_EQ(b.oldest(), young);
  EXPECT_EQ(b.parent(), old);   // ties keep the holder
  EXPECT_EQ(b.biggest(), old);
  // The first refresh sets all three records in the order age, children, size. The second changes
  // nothing. The third changes the age alone, 501 over 500, which gives the fourth entry.
  EXPECT_EQ(changes, (std::vector<std::string>{"record_oldest", "record_children", "record_biggest", "record_oldest"}));
}

TEST(Leaderboard, RecordRunMergesFamiliesSwimletsAndPredators) {
  Pond pond;
  Leaderboard b;
  b.startRun({});
  // Family 1 grows to 3, then shrinks: its record keeps the peak and is updated in place.
  place(pond, {member(1, 10), member(1, 20), member(1, 30, 2)});
  b.refresh(pond);
  b.recordRun("run-1", "id", "2025-03-07");
  // One living member is left, with generation 3. The merge has to raise the generation from 2 to
  // 3 while the peak stays at 3, so the two values move independently.
  place(pond, {member(1, 40, 3)});
  b.refresh(pond);
  b.recordRun("run-1", "id", "2025-03-08");
  ASSERT_EQ(b.record().families.size(), 1u);
  // Refers into the board's own list, so these checks are done before the next recordRun changes
  // the board.
  const FamilyRecord& f = b.record().families[0];
  // The key is the run key, a dash and the lineage. The second recordRun makes the same key and so
  // finds the first entry again, which is why the list still has one family.
  EXPECT_EQ(f.key, "run-1-1");
  EXPECT_EQ(f.peak, 3);
  EXPECT_EQ(f.generation, 3);
  EXPECT_EQ(f.date, "2025-03-08");
  ASSERT_TRUE(f.swimlet);
  EXPECT_EQ(f.swimlet->age, 40);  // a copy of the oldest member at the last refresh
  EXPECT_NE(f.swimlet, pond.rozirozu[0]);

  // Predators: none without a score; a record is replaced unless the new score is lower.
  PredatorPtr idle = predator(0, 0, 0), hunter = predator(3, 2, 1);
  b.registerPredator(idle);
  b.registerPredator(hunter);
  // Registering twice is harmless: hunter keeps number 2 and the list stays at two entries.
  // Numbers are given from 1 in order of registration.
  b.registerPredator(hunter);
  EXPECT_EQ(b.predators().size(), 2u);
  EXPECT_EQ(idle->boardID, 1);
  EXPECT_EQ(hunter->boardID, 2);
  b.recordRun("run-1", "id", "d");
  ASSERT_EQ(b.record().predators.size(), 1u);
  // The predator's key uses the second argument of recordRun with "-p" and the board number,
  // unlike a family's key, which uses the first. The idle one has score 0 and gets no record, so
  // the entry is p2 and not p1.
  EXPECT_EQ(b.record().predators[0].key, "id-p2");
  EXPECT_EQ(b.record().predators[0].name, "Predator Red");
  EXPECT_EQ(b.record().predators[0].score, 5);
  EXPECT_EQ(b.record().predators[0].color, 3);
  hunter->kills = 0;  // a lower score (as after a restart with the same key) keeps the record
  b.recordRun("run-1", "id", "d");
  EXPECT_EQ(b.record().predators[0].score, 5);
  // The live ranking follows the current figures. With no kills left, hunter still has one
  // predator eaten, which puts it ahead of idle.
  EXPECT_EQ(b.rankedPredators().front(), hunter);
}

TEST(Leaderboard, SwimletRecordsAreReplacedOnlyWhenBeaten) {
  struct Case {
    int stored, now;
    bool replaced;
  };
  // An equal value keeps the stored holder, so 5000 against 5000 changes nothing, while 5001
  // replaces it and 10 does not.
  for (const Case c : {Case{5000, 5000, false}, Case{5000, 5001, true}, Case{5000, 10, false}}) {
    Leaderboard b;
    AllTimeBoard board;
    board.oldest = SwimletRecord{"Old", "Lineage 1", c.stored, "2020-01-01", nullptr};
    b.setRecord(board);
    b.startRun({});
    Pond pond;
    SwimletPtr s = member(4, c.now);
    s->name = "Newcomer";
    place(pond, {s});
    // The refresh makes the newcomer this run's oldest, whatever the stored record says. The
    // comparison with the all-time value comes in recordRun, so both calls are needed in this
    // order.
    b.refresh(pond);
    b.recordRun("k", "id", "2025-01-01");
    ASSERT_TRUE(b.record().oldest);
    EXPECT_EQ(b.record().oldest->name, c.replaced ? "Newcomer" : "Old") << c.stored << " vs " << c.now;
    if (c.replaced) {
      EXPECT_EQ(b.record().oldest->value, c.now);
      // A swimlet record's lineage field holds the family's name as text, not its number.
      EXPECT_EQ(b.record().oldest->lineage, "Family 4");
      ASSERT_TRUE(b.record().oldest->swimlet);
    }
  }
}

TEST(Leaderboard, TenFamiliesAreKeptAndOnlyTheKeptAreCopied) {
  Leaderboard b;
  AllTimeBoard board;
  // Fills the board to its limit of ten with equal entries, peak 5 and generation 2, so that one
  // more family must push another out.
  for (int i = 0; i < 10; ++i) board.families.push_back({fmt::format("old-{}", i), "F", 5, 2, "d", nullptr});
  b.setRecord(board);
  b.startRun({});
  Pond pond;
  // Lineage 1: peak 5, generation 2 (ties the stored ones: they keep their places, it is dropped);
  // lineage 2: peak 6 goes first.
  std::vector<SwimletPtr> list;
  for (int i = 0; i < 5; ++i) list.push_back(member(1, 0, 2));
  // Six members of generation 1 beat peak 5 with generation 2: the peak is compared before the
  // generation.
  for (int i = 0; i < 6; ++i) list.push_back(member(2));
  place(pond, list);
  b.refresh(pond);
  b.recordRun("run", "id", "d");
  const auto& fam = b.record().families;
  ASSERT_EQ(fam.size(), 10u);
  EXPECT_EQ(fam[0].key, "run-2");
  ASSERT_TRUE(fam[0].swimlet);
  // The old entries move down one place in unchanged order: old-0 is now at 1 and old-8 at 9,
  // while old-9 falls off the end. They were stored without a swimlet and must not gain one.
  for (std::size_t i = 1; i < fam.size(); ++i) {
    EXPECT_EQ(fam[i].key, fmt::format("old-{}", i - 1));
    EXPECT_FALSE(fam[i].swimlet);
  }
}

TEST(Leaderboard, HighestRecordedLineageReadsOnlyTheRunsKeys) {
  Leaderboard b;
  AllTimeBoard board;
  for (const char* key : {"abc-1-4", "abc-1-17", "abc-12-99", "abc-1-x", "abc-1-", "zzz", "abc-1-3-5"})
    board.families.push_back({key, "F", 1, 1, "d", nullptr});
  b.setRecord(board);
  // Of these keys, 4 and 17 count for "abc-1". "abc-12-99" belongs to another run although its
  // text starts the same way, and the endings "x", nothing and "3-5" are not a lineage number of
  // this run.
  EXPECT_EQ(b.highestRecordedLineage("abc-1"), 17);
  EXPECT_EQ(b.highestRecordedLineage("abc-12"), 99);
  EXPECT_EQ(b.highestRecordedLineage("nothing"), 0);
  EXPECT_EQ(b.highestRecordedLineage(""), 0);
}

TEST(Leaderboard, TheFileReadsBackTheSame) {
  const std::string text = R"({
  "families": [{"key": "r-3", "name": "Moss", "peak": 12, "generation": 4, "date": "2025-03-07",
                "swimlet": {"cells": {"130": {"type": 1, "size": 8, "max_size": 10}}, "lineage": 3}}],
  "oldest": {"name": "Brak", "lineage": "Moss", "value": 5000, "date": "2025-03-07"},
  "predators": [{"key": "u-p1", "name": "Predator Teal", "kills": 4, "ate": 1, "score": 7, "date": "d", "color": 2},
                {"key": "u-p2", "name": "Somebody", "kills": 1, "ate": 0, "score": 1, "date": "d", "color": 5}]
})";
  auto board = readLeaderboard(text);
  ASSERT_TRUE(board.ok()) << board.error().message;
  EXPECT_EQ(board->families.size(), 1u);
  ASSERT_TRUE(board->families[0].swimlet);
  EXPECT_TRUE(board->oldest);
  // A record absent from the file is an empty optional, not an error.
  EXPECT_FALSE(board->mostChildren);
  EXPECT_EQ(board->predators[0].color, 7);  // from the name, not the stored 2
  // "Somebody" names no colour, so the stored 5 is dropped and the index falls back to 0.
  EXPECT_EQ(board->predators[1].color, 0);
  const std::string once = base::toIndentedJson(toJson(*board));
  EXPECT_LT(once.find("\"families\""), once.find("\"oldest\""));
  EXPECT_LT(once.find("\"oldest\""), once.find("\"predators\""));
  auto again = readLeaderboard(once);
  ASSERT_TRUE(again.ok());
  // Compares two written forms and not the original text, because reading already changes the
  // colours: 2 becomes 7 and 5 becomes 0. After one pass the result must be stable.
  EXPECT_EQ(base::toIndentedJson(toJson(*again)), once);

  // A null list or record is read like a missing one, without an error.
  for (const char* empty : {"{}", R"({"families": null, "predators": null, "oldest": null})"}) {
    auto e = readLeaderboard(empty);
    ASSERT_TRUE(e.ok()) << empty;
    EXPECT_TRUE(e->families.empty());
    EXPECT_FALSE(e->oldest);
  }
}

TEST(Leaderboard, TheReaderRefusesBadFilesWhole) {
  struct Case {
    std::string text, error;
  };
  const std::vector<Case> cases = {
      {"[]", "leaderboard"},
      {"{\"families\": [", "leaderboard: "},
      {R"({"families": {}})", "leaderboard: \"families\": expected a list"},
      {R"({"families": [{"peak": -1}]})", "leaderboard: families[0]"},
      {R"({"families": [{"peak": 1.5}]})", "leaderboard: families[0]"},
      {R"({"families": [{"generation": 2000000001}]})", "leaderboard: families[0]"},
      // A lineage number beyond the limit would let the lineage counter overflow.
      {R"({"families": [{"key": "r-2000000001"}]})", "leaderboard: families[0]: \"key\" ends in a lineage above"},
      {R"({"families": [{"key": "r-99999999999999999999"}]})", "leaderboard: families[0]: \"key\""},
      {R"({"families": [{"swimlet": {"lineage": "x"}}]})", "leaderboard: families[0]: swimlet"},
      {R"({"oldest": {"value": "old"}})", "leaderboard: \"oldest\""},
      {R"({"biggest": 3})", "leaderboard: \"biggest\""},
      {R"({"predators": [{"score": 1e300}]})", "leaderboard: predators[0]"},
      {R"({"predators": [{"color": "blue"}]})", "leaderboard: predators[0]"},
      {"{\"predators\": [{\"name\": \"" + std::string(kMaxNameBytes + 1, 'x') + "\"}]}", "leaderboard: predators[0]"},
  };
  for (const Case& c : cases) {
    // Called without a list for skipped entries, the reader fails on the first bad entry and gives
    // no board. With that list, as in the next test, it drops the entry and goes on.
    auto r = readLeaderboard(c.text);
    ASSERT_FALSE(r.ok()) << c.text.substr(0, 80);
    // rfind with position 0 tests for a prefix. The rows fix how a message starts, which names the
    // place, and leave its remaining words free.
    EXPECT_EQ(r.error().message.rfind(c.error, 0), 0u) << r.error().message;
  }
}

// One bad entry costs that entry alone: the others are kept and the bad one is named by its
// place. Each row: the file, the keys and record kept, the places skipped.
TEST(Leaderboard, ABadEntryIsSkippedAndTheRestKept) {
  const std::string good1 = R"({"key": "r-1", "name": "Moss", "peak": 4})";
  const std::string good2 = R"({"key": "r-3", "name": "Fern", "peak": 2})";
  const std::string teal = R"({"key": "u-p1", "name": "Predator Teal", "score": 7})";
  struct Case {
    std::string text;
    std::vector<std::string> families, predators;
    bool oldest;
    std::vector<std::string> skipped;  // how each skipped entry's message starts
  };
  // Places count from 0 in the file as written, skipped entries included: with a bad second
  // family, the message says families[1] although the kept list closes up to r-1 and r-3. A list
  // of the wrong type costs that whole list, and the records and other lists are still read.
  const std::vector<Case> cases = {
      {R"({"families": [)" + good1 + R"(, {"key": "r-2", "peak": -1}, )" + good2 + "]}",
       {"r-1", "r-3"}, {}, false, {"families[1]: \"peak\""}},
      {R"({"families": [)" + good1 + R"(, null, {"swimlet": {"lineage": "x"}}], "predators": [)" + teal + "]}",
       {"r-1"}, {"u-p1"}, false, {"families[1]: expected an object", "families[2]: swimlet"}},
      {R"({"families": 7, "oldest": {"name": "Brak", "value": 5}, "predators": [{"score": "x"}, )" + teal + "]}",
       {}, {"u-p1"}, true, {"\"families\": expected a list", "predators[0]"}},
      {R"({"families": [)" + good1 + R"(], "biggest": {"value": -3}})", {"r-1"}, {}, false, {"\"biggest\""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> skipped;
    auto r = readLeaderboard(c.text, &skipped);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
    std::vector<std::string> families, predators;
    for (const auto& f : r->families) families.push_back(f.key);
    for (const auto& p : r->predators) predators.push_back(p.key);
    EXPECT_EQ(families, c.families) << c.text;
    EXPECT_EQ(predators, c.predators) << c.text;
    EXPECT_EQ(r->oldest.has_value(), c.oldest) << c.text;
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same
    // counter.
    ASSERT_EQ(skipped.size(), c.skipped.size()) << c.text;
    for (std::size_t i = 0; i < skipped.size(); ++i) EXPECT_EQ(skipped[i].rfind(c.skipped[i], 0), 0u) << skipped[i];
  }
}

TEST(Leaderboard, AFileWithABadFamilyIsKeptInPlaceAndItsGoodOnesSavedAgain) {
  TempDir dir;
  const fs::path file = dir / "leaderboard.json";
  writeFile(file, R"({"families": [{"key": "r-1", "name": "Moss", "peak": 4}, {"key": "r-2", "name": "Reed", "peak": -1},
                                   {"key": "r-3", "name": "Fern", "peak": 2}]})");
  fakes::LogCapture log;
  Leaderboard b;
  b.setFile(file);
  b.load();
  ASSERT_EQ(b.record().families.size(), 2u);
  EXPECT_TRUE(log.contains("Leaderboard: " + file.string() + ": skipped families[1]: ")) << log.all();
  // Only a file that can't be read as a whole is moved aside; one with a bad entry stays where it
  // is.
  EXPECT_FALSE(fs::exists(dir / "leaderboard.json.corrupt"));
  Pond pond;
  b.startRun({});
  // The pond is empty, so the save adds no family and writes the two that were loaded. Reed,
  // skipped on load, is gone from the file after this.
  ASSERT_TRUE(b.save(pond, "k", "id").ok());
  auto back = readLeaderboard(readFile(file));
  ASSERT_TRUE(back.ok());
  ASSERT_EQ(back->families.size(), 2u);
  EXPECT_EQ(back->families[0].name, "Moss");
  EXPECT_EQ(back->families[1].name, "Fern");
}

TEST(Leaderboard, ListsKeepTheFirstTen) {
  std::string families, predators;
  for (int i = 0; i < 12; ++i) {
    // Doubled braces are fmt's way to write one literal brace. The comma goes before each entry
    // but the first, so the list stays valid JSON.
    families += fmt::format("{}{{\"key\": \"r-{}\", \"peak\": {}}}", i ? "," : "", i, i);
    predators += fmt::format("{}{{\"key\": \"u-p{}\", \"score\": {}}}", i ? "," : "", i, i);
  }
  auto r = readLeaderboard(fmt::format(R"({{"families": [{}], "predators": [{}]}})", families, predators));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->families.size(), 10u);
  EXPECT_EQ(r->predators.size(), 10u);
  // The cut follows the file's order and not the values: r-10 and r-11 have the highest peaks here
  // and are still the ones dropped.
  EXPECT_EQ(r->families.back().key, "r-9");
}

TEST(Leaderboard, AnUnreadableFileIsKeptAsideAndTheBackupTried) {
  const std::string good = R"({"families": [{"key": "r-1", "name": "Moss", "peak": 3}]})";
  struct Case {
    const char* what;
    std::optional<std::string> backup;
    std::size_t families;  // read from the backup
  };
  for (const Case& c : {Case{"no backup", std::nullopt, 0}, Case{"good backup", good, 1},
                        Case{"bad backup", std::string("{nope"), 0}}) {
    // Each case needs its own directory, as files left by an earlier one would change the number
    // given to the file kept aside.
    TempDir dir;
    const fs::path file = dir / "leaderboard.json";
    writeFile(file, "{\"families\": [ broken");
    // Takes the plain ".corrupt" name beforehand, so the reader has to pick the next free one,
    // ".corrupt.1".
    writeFile(dir / "leaderboard.json.corrupt", "an older one");
    if (c.backup) writeFile(dir / "leaderboard.json.bak", *c.backup);
    fakes::LogCapture log;
    Leaderboard b;
    b.setFile(file);
    b.load();
    EXPECT_EQ(b.record().families.size(), c.families) << c.what;
    // The earlier file kept aside is never replaced.
    EXPECT_EQ(readFile(dir / "leaderboard.json.corrupt"), "an older one") << c.what;
    EXPECT_EQ(readFile(dir / "leaderboard.json.corrupt.1"), "{\"families\": [ broken") << c.what;
    // The bad file is moved, not copied, which leaves its old place empty for the next save.
    EXPECT_FALSE(fs::exists(file)) << c.what;
    EXPECT_TRUE(log.contains("Leaderboard: can't read " + file.string())) << log.all();
    EXPECT_TRUE(log.contains("kept it as " + (dir / "leaderboard.json.corrupt.1").string())) << log.all();

    // The next save writes a good board where the bad file was.
    Pond pond;
    place(pond, {member(2)});
    b.startRun({});
    ASSERT_TRUE(b.save(pond, "k", "id").ok());
    auto back = readLeaderboard(readFile(file));
    ASSERT_TRUE(back.ok()) << c.what;
    // No refresh is called here, so the extra family, lineage 2, shows that save takes in the pond
    // itself before writing. With the good backup that makes 1 + 1 = 2 families, otherwise 1.
    EXPECT_EQ(back->families.size(), c.families + 1) << c.what;
  }
}

TEST(Leaderboard, AMissingFileGivesAnEmptyBoardSilently) {
  TempDir dir;
  fakes::LogCapture log;
  Leaderboard b;
  b.setFile(dir / "leaderboard.json");
  b.load();
  EXPECT_TRUE(b.record().families.empty());
  EXPECT_FALSE(log.contains("Leaderboard"));
  EXPECT_FALSE(fs::exists(dir / "leaderboard.json.corrupt"));
}

TEST(GameTime, UnderAMinuteInSecondsElseMinutesAndSeconds) {
  // Sixty ticks make a second and part seconds are dropped, so 59 ticks are still "0s". 3900 ticks
  // are 65 seconds, shown as "1m05s" with the seconds padded to two digits.
  const std::vector<std::pair<long long, std::string>> cases = {
      {0, "0s"}, {59, "0s"}, {60 * 59, "59s"}, {3600, "1m00s"}, {3600 + 5 * 60, "1m05s"}, {-5, "0s"}};
  for (const auto& [ticks, text] : cases) EXPECT_EQ(gameTime(ticks), text) << ticks;
}

}  // namespace

namespace {

TEST(Leaderboard, AnOverlongRunKeyStillWritesABoardThatReadsBack) {
  Leaderboard b;
  b.startRun({});
  Pond pond;
  place(pond, {member(7)});
  b.refresh(pond);
  // 302 bytes: 300 letters and one character of two bytes in UTF-8.
  const std::string longKey = std::string(300, 'k') + "\xc3\xa9";
  b.recordRun(longKey, std::string(300, 'u'), "d");
  ASSERT_EQ(b.record().families.size(), 1u);
  EXPECT_LE(b.record().families[0].key.size(), kMaxRecordKeyBytes);
  // The shortening must come out of the run key and spare the ending, because the lineage is read
  // back from the digits after the last dash.
  EXPECT_EQ(b.record().families[0].key.substr(b.record().families[0].key.size() - 2), "-7");
  // The reader refuses entries that break its limits, so a key written too long would cost the
  // board on the next load.
  auto back = readLeaderboard(base::toIndentedJson(toJson(b.record())));
  EXPECT_TRUE(back.ok()) << back.error().message;
}

}  // namespace
