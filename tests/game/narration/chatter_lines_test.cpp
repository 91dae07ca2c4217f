/*
 * Checks the table of chatter triggers, the parser that turns rows of trigger, voice and text into
 * lines, and the loader that picks between an override file and the built-in text. Parsed lines
 * are grouped by trigger, then by voice, and keep their order. A bad row yields one error and is
 * skipped while the others still count. The built-in text goes through the same parser and must
 * match the table: each line may use only the blanks that its trigger fills. When the loader finds
 * no usable file, it returns the built-in set of 630 lines.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>

#include "fakes/log_capture.h"
#include "fakes/temp_dir.h"
#include "game/narration/chatter_lines.h"

namespace game {
namespace {

// Triggers that only the predator voice speaks. Both the table test and the test of the built-in
// lines rely on this list, so a new trigger of this kind has to be added here as well.
const std::set<std::string_view> kPredatorOnly = {
    "predator_eats_tun", "predator_eaten_rival", "tun_curl",         "tun_wake",
    "feeding_frenzy",    "viewer_predator",      "predator_arrives", "predator_eats_swimlet",
    "bite_missed_predator", "predator_picks_loner", "predator_confused", "predator_bump",
    "predator_blocked",  "predator_hunting_named", "predator_hungry", "tun_sleep_talk"};

TEST(ChatterTriggers, TableHasSixtyTwoRowsInOrder) {
  const auto& t = chatterTriggers();
  ASSERT_EQ(t.size(), 62u);
  EXPECT_EQ(t.front().name, "predator_eats_tun");
  EXPECT_EQ(t.back().name, "alone");
  std::set<std::string_view> names;
  for (const ChatterTrigger& row : t) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    // A predator's moments must not offer blanks that describe a swimlet. The next check ties the
    // list above to the table: a trigger is predator-only exactly when it fills nothing for
    // swimlets. Extinction is exempt, since no swimlet is left to speak and its lines belong to
    // the documentary and predator voices.
    EXPECT_EQ(row.predatorFills == 0 || (row.predatorFills & kSwimletBlanks) == 0, true) << row.name;
    EXPECT_EQ(kPredatorOnly.count(row.name) == 1, row.swimletFills == 0 && row.name != "extinction") << row.name;
  }
  EXPECT_EQ(findTrigger("named")->prio, 10);
  EXPECT_EQ(findTrigger("record_oldest")->cooldown, 3600);
  EXPECT_FALSE(findTrigger("swimlet_eaten")->big);
  EXPECT_EQ(findTrigger("nope"), nullptr);
}

TEST(BuiltInLines, ParseCleanlyWithTheirCounts) {
  const ParsedChatter p = parseChatter(builtInChatterText());
  // The message is evaluated only when the check fails, and then there is at least one error, so
  // front() is not called on an empty list.
  EXPECT_TRUE(p.errors.empty()) << p.errors.front();
  EXPECT_EQ(p.lineCount(), 630u);
  EXPECT_EQ(p.lines.size(), 62u) << "every trigger has lines";
  int chat = 0;
  std::size_t longest = 0;
  std::set<std::string_view> chatTriggers;
  for (const auto& [trigger, voices] : p.lines) {
    const ChatterTrigger* row = findTrigger(trigger);
    ASSERT_TRUE(row) << trigger;
    for (const auto& [voice, lines] : voices) {
      const std::string where = trigger + "/" + voice;
      if (kPredatorOnly.count(trigger)) {
        EXPECT_EQ(voice, "predator") << where;
        EXPECT_GE(lines.size(), 3u) << where;
        EXPECT_LE(lines.size(), 6u) << where;
      } else if (trigger == "extinction") {
        EXPECT_EQ(lines.size(), voice == "documentary" ? 5u : 3u) << where;
        EXPECT_TRUE(voice == "documentary" || voice == "predator") << where;
      } else {
        EXPECT_NE(voice, "predator") << where;
        EXPECT_GE(lines.size(), 3u) << where;
        EXPECT_LE(lines.size(), 4u) << where;
      }
      // The same trigger can fill different blanks depending on who speaks. All voices other than
      // the predator's, documentary included, use the swimlet set.
      const unsigned fills = voice == "predator" ? row->predatorFills : row->swimletFills;
      for (const ChatterLine& l : lines) {
        longest = std::max(longest, l.text.size());
        // Collects one bit for each blank in the line. Masking with the complement of fills leaves
        // just the bits that the trigger cannot supply: used 0101 with fills 0001 leaves 0100, and
        // the line fails.
        unsigned used = 0;
        forEachBlank(l.text, [&](std::string_view b) { used |= blankBit(b); });
        // Every line can be spoken: its blanks are ones its trigger's moments fill.
        EXPECT_EQ(used & ~fills, 0u) << where << ": " << l.text;
        if (l.chat) {
          ++chat;
          chatTriggers.insert(findTrigger(trigger)->name);
          EXPECT_TRUE(l.text.find("!food") != std::string::npos || l.text.find("!swimlet") != std::string::npos)
              << l.text;
        }
      }
    }
    if (!kPredatorOnly.count(trigger) && trigger != "extinction") {
      EXPECT_EQ(voices.size(), 4u) << trigger;
    }
  }
  EXPECT_EQ(chat, 8);
  EXPECT_EQ(chatTriggers, (std::set<std::string_view>{"last_swimlet_alive", "starving", "hungry", "sees_nothing",
                                                      "extinction"}));
  EXPECT_EQ(longest, 46u);
}

TEST(ParseChatter, RowsAndTheirErrors) {
  // Exactly 80 characters is the longest text accepted; the case with one more letter must be
  // refused.
  const std::string eighty(80, 'a');
  struct Case {
    std::string row;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {"tun_curl | predator | zzz", ""},
      {"hungry | cute | hi | chat", ""},
      {"  hungry|cute|hi  \r", ""},
      {"hungry | cute | " + eighty, ""},
      {"hungry | cute | hello {Name}, {} and {x1}", ""},  // not blanks: spoken as written
      {"a | b | c | chat | e", "want trigger | voice | text [| chat]"},
      {"hungry | cute | a|b", "unknown tag b"},
      {"hungry | cute", "want trigger | voice | text [| chat]"},
      {"hungry | cute | hi | Chat", "unknown tag Chat"},
      {"hungery | cute | hi", "unknown trigger"},
      {"hungry | Cute | hi", "unknown voice"},
      {"hungry | cute | ", "text empty or over 80 characters"},
      {"hungry | cute | " + eighty + "b", "text empty or over 80 characters"},
      {"hungry | cute | a\tb", "only printable ASCII (no emoji, curly quotes or the ellipsis character)"},
      {"hungry | cute | a  b", "only printable ASCII (no emoji, curly quotes or the ellipsis character)"},
      {"hungry | cute | \xE2\x80\x9Chi\xE2\x80\x9D", "only printable ASCII (no emoji, curly quotes or the ellipsis character)"},
      {"hungry | cute | yum \xF0\x9F\x98\x8B", "only printable ASCII (no emoji, curly quotes or the ellipsis character)"},
      {"hungry | cute | so\xE2\x80\xA6", "only printable ASCII (no emoji, curly quotes or the ellipsis character)"},
      {"hungry | cute | hi {nme}", "unknown blank {nme}"},
      {"hungry | cute | {nme} and {nmf} and {name}", "unknown blank {nmf}"},
  };
  for (const Case& c : cases) {
    const ParsedChatter p = parseChatter("# comment\n\n" + c.row + "\n");
    if (c.error.empty()) {
      EXPECT_TRUE(p.errors.empty()) << c.row << ": " << (p.errors.empty() ? "" : p.errors[0]);
      EXPECT_EQ(p.lineCount(), 1u) << c.row;
    } else {
      ASSERT_EQ(p.errors.size(), 1u) << c.row;
      // An error reads as line number, reason, then the quoted row. Cutting at the colon before
      // the opening quote leaves the part to compare.
      EXPECT_EQ(p.errors[0].substr(0, p.errors[0].find(": \"")), "line 3: " + c.error) << c.row;
      EXPECT_EQ(p.lineCount(), 0u) << c.row;
    }
  }
}

TEST(ParseChatter, AnUnknownTagIsNamedSafely) {
  // Control characters would reach the log as they are; a huge tag would fill it.
  const ParsedChatter p = parseChatter("hungry | cute | hi | \x1b[2J" + std::string(300, 't'));
  ASSERT_EQ(p.errors.size(), 1u);
  // The escape character becomes a question mark and the tag is cut to 200 characters: 4 for the
  // start plus 196 letters.
  const std::string want = "line 1: unknown tag ?[2J" + std::string(196, 't') + ": ";
  EXPECT_EQ(p.errors[0].substr(0, want.size()), want);
}

TEST(ParseChatter, ErrorTextQuotesTheTrimmedRow) {
  const ParsedChatter p = parseChatter("\n\n\n\n\n\n\n\n\n\n\n  hungry | loud | say \"hi\"  \n");
  ASSERT_EQ(p.errors.size(), 1u);
  // The outer spaces are gone, the quotes inside the row are escaped, and the eleven empty lines
  // before it are counted.
  EXPECT_EQ(p.errors[0], R"(line 12: unknown voice: "hungry | loud | say \"hi\"")");
}

TEST(ParseChatter, QuotedRowsAreCutOnACharacterBoundary) {
  // A bad row of 150 ASCII bytes then 3-byte characters: the quote keeps whole characters
  // up to 200 bytes.
  std::string row = "nope | cute | " + std::string(136, 'a');
  while (row.size() < 400) row += "\xE2\x82\xAC";
  const ParsedChatter p = parseChatter(row);
  ASSERT_EQ(p.errors.size(), 1u);
  const std::string& e = p.errors[0];
  EXPECT_EQ(e.rfind("line 1: unknown trigger: \"", 0), 0u) << e;
  // Takes what lies between the first quote and the last character, which is the closing quote.
  // This works because the row contains no quotes of its own.
  const std::string quoted = e.substr(e.find('"') + 1, e.size() - e.find('"') - 2);
  const std::string want = row.substr(0, 200 - (200 - 150) % 3);  // 150 + 16 x 3 = 198
  EXPECT_EQ(quoted.size(), want.size() + 0) << "quoted text is the cut row, as is";
  EXPECT_EQ(quoted, want);
}

TEST(ParseChatter, ByteOrderMarkAndLineEndings) {
  // If the byte order mark were not removed, it would become part of the first trigger's name and
  // the row would be refused as unknown. The carriage returns must likewise not end up in the
  // text.
  const ParsedChatter p = parseChatter("\xEF\xBB\xBFtun_curl | predator | one\r\ntun_wake | predator | two\r\n");
  EXPECT_TRUE(p.errors.empty());
  ASSERT_EQ(p.lines.at("tun_curl").at("predator").size(), 1u);
  EXPECT_EQ(p.lines.at("tun_wake").at("predator")[0].text, "two");
}

TEST(ParseChatter, KeepsFileOrderAndTheChatTag) {
  const ParsedChatter p = parseChatter("hungry|cute|a\nhungry|cute|b|chat\nhungry|cute|c\n");
  EXPECT_EQ(p.lines.at("hungry").at("cute"),
            (std::vector<ChatterLine>{{"a", false}, {"b", true}, {"c", false}}));
}

// --- the override file ---

class OverrideFile : public ::testing::Test {
 protected:
  TempDir dir;
  fakes::LogCapture log;
  // Built from dir, so dir has to be declared before it: members are initialised in the order of
  // their declaration.
  std::filesystem::path file = dir.path() / "chatter.en.txt";
  // The stream is a temporary that is closed at the end of the statement, so the whole text is in
  // the file before a test loads it. Binary mode keeps the byte count exact for the size limit.
  void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  std::size_t count(const ChatterSet& s) {
    std::size_t n = 0;
    for (const auto& [t, voices] : s)
      for (const auto& [v, lines] : voices) n += lines.size();
    return n;
  }
};

TEST_F(OverrideFile, ItsLinesReplaceTheBuiltInOnes) {
  write("tun_curl | predator | only me\nbad | row | here\n");
  const ChatterSet s = loadChatterFrom(file);
  // One line in all, not 631: a file with at least one good row replaces the whole built-in set,
  // including triggers that it does not mention. Its bad row is logged and does not spoil the
  // rest.
  EXPECT_EQ(count(s), 1u);
  EXPECT_EQ(s.at("tun_curl").at("predator")[0].text, "only me");
  EXPECT_TRUE(log.contains("Chatter: lines from " + file.string()));
  EXPECT_TRUE(log.contains("Chatter: " + file.string() + R"(: line 2: unknown trigger: "bad | row | here" (skipped))"));
}

TEST_F(OverrideFile, CommentsOnlyFallBackToTheBuiltInLines) {
  write("# nothing here\n\n");
  EXPECT_EQ(count(loadChatterFrom(file)), 630u);
  EXPECT_TRUE(log.contains("Chatter: no good lines in " + file.string() + "; using the built-in ones"));
}

TEST_F(OverrideFile, MissingFileIsNotReported) {
  EXPECT_EQ(count(loadChatterFrom(dir.path() / "absent.txt")), 630u);
  // Having no override file is the normal case, so nothing is logged, unlike a file that exists
  // but cannot be used.
  EXPECT_EQ(log.count("Chatter:"), 0);
  EXPECT_EQ(count(loadChatterFrom(std::nullopt)), 630u);
}

TEST_F(OverrideFile, FifoFolderAndHugeFileAreRefusedWithoutWaiting) {
  const std::filesystem::path fifo = dir.path() / "fifo.txt";
  // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody does
  // here. The loader therefore has to look at the file's type before it reads.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(count(loadChatterFrom(fifo)), 630u);  // would block forever if opened for a plain read
  EXPECT_TRUE(log.contains("Chatter: " + fifo.string() + " is not a regular file; using the built-in lines"));

  EXPECT_EQ(count(loadChatterFrom(dir.path())), 630u);
  EXPECT_TRUE(log.contains("Chatter: " + dir.path().string() + " is not a regular file"));

  std::string big;
  while (big.size() <= kMaxChatterFileBytes) big += "tun_curl | predator | zzz\n";
  write(big);
  EXPECT_EQ(count(loadChatterFrom(file)), 630u);
  EXPECT_TRUE(log.contains("Chatter: " + file.string() + " is too large (" + std::to_string(big.size()) + " bytes, at most 1048576); using the built-in lines"));

  // Each row is 26 bytes, so the loop stopped at 40330 rows, or 1048580 bytes. Cutting 4 bytes and
  // ending with a newline leaves the last row without text; it is skipped and the other rows load.
  // A count over 1000 proves that the file was used, as the built-in set has only 630.
  big.resize(kMaxChatterFileBytes);  // exactly 1 MiB is read
  big.back() = '\n';
  write(big);
  EXPECT_GT(count(loadChatterFrom(file)), 1000u);
}

}  // namespace
}  // namespace game
