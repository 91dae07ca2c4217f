/*
 * Checks how swimlets and their families get names and voices, and which names are refused. Bodies
 * are built by hand from typed cells, and the family name, scientific name and voice are read off
 * their cell types, colour and size. Random choices take a generator from the caller, so a seed
 * fixes the result and the shared generator stays untouched. The second half covers the word
 * filter: how entries are parsed, how text is folded and split into words, and what the full check
 * then accepts. Several expectations depend on the exact contents of the embedded word list.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/random.h"
#include "game/narration/names.h"
#include "platform/embedded.h"

namespace game {
namespace {

// The eye range of 30 and leg length of 4 are low enough to earn no special noun. The tests that
// want "Seer" or "Longstrider" raise them to 60 and 6.
Cell cellOf(int type, Rgba color, double maxSize = 12) {
  Cell c;
  c.cellType = type;
  c.cellColor = color;
  c.size = maxSize;
  c.maxSize = maxSize;
  c.eyeRange = 30;
  c.legLength = 4;
  return c;
}

// A body of `n` cells of each listed type, all of one colour and size.
Swimlet body(std::initializer_list<std::pair<int, int>> typeCounts, Rgba color = {128, 128, 128, 255},
             double maxSize = 12) {
  // Cells fill the slots from 0 in the order the types are listed, so a test can put one type
  // before another and see whether that order matters in a tie.
  Swimlet s;
  int slot = 0;
  for (const auto& [type, n] : typeCounts)
    for (int i = 0; i < n; ++i) s.putCell(slot++, cellOf(type, color, maxSize));
  return s;
}

TEST(FamilyNames, FromTheBody) {
  struct Case {
    const char* what;
    Swimlet s;
    const char* family;
    const char* science;
  };
  // Two eyes against one plain cell make the eye the leading type. The range is then raised on all
  // three cells, which turns "Watcher" into "Seer".
  Swimlet eyes = body({{kEye, 2}, {kPlain, 1}}, {250, 250, 250, 255});
  for (Cell& c : eyes.cells()) c.eyeRange = 60;
  Swimlet swarmer = body({{kLeg, 3}}, {20, 30, 200, 255});
  swarmer.hasBoiding = true;
  // With cohesion also 0.6 the three weights average 0.6, which is just enough for "Swarmer".
  // Lowering cohesion to 0.5 in the copy gives about 0.57, and the noun falls back to the one for
  // legs.
  swarmer.separation = swarmer.alignment = 0.6;
  swarmer.cohesion = 0.6;
  Swimlet weakSwarm = swarmer;
  weakSwarm.cohesion = 0.5;  // mean below 0.6: the body's own noun
  Swimlet longLegs = body({{kLeg, 1}}, {200, 20, 20, 255});
  longLegs.cells()[0].legLength = 6;
  std::vector<Case> cases;
  cases.push_back({"all plain, grey", body({{kPlain, 8}}), "Slate Drifter", "Vagulus cinereus"});
  cases.push_back({"no cells: grey, no size word", Swimlet{}, "Slate Drifter", "Vagulus cinereus"});
  cases.push_back({"black", body({{kMouth, 1}}, {0, 0, 0, 255}), "Ebony Nibbler", "Gulosus niger"});
  cases.push_back({"white eyes, far-sighted", eyes, "Ivory Seer", "Ocularia alba"});
  cases.push_back({"hue exactly 20", body({{kBrain, 2}}, {255, 85, 0, 255}), "Amber Thinker", "Cerebrina fulva"});
  cases.push_back({"hue 359.5", body({{kBreeder, 3}}, {255, 0, 2, 255}), "Crimson Spawner", "Gemmula rubra"});
  // Brain cells come first in the slots and leg still wins, so a tie is settled by a fixed order
  // of types and not by position. The next case does the same with mouth before eye.
  cases.push_back({"leg ties brain: leg wins", body({{kBrain, 2}, {kLeg, 2}}, {30, 200, 40, 255}), "Jade Strider",
                   "Pedipes viridis"});
  cases.push_back({"eye beats a later equal mouth", body({{kMouth, 2}, {kEye, 2}}, {20, 180, 170, 255}),
                   "Teal Watcher", "Ocularia cyanea"});
  cases.push_back({"swarm weights 0.6", swarmer, "Cobalt Swarmer", "Pedipes caeruleus"});
  cases.push_back({"swarm weights below 0.6", weakSwarm, "Cobalt Strider", "Pedipes caeruleus"});
  cases.push_back({"long legs", longLegs, "Crimson Longstrider", "Pedipes rubrus"});
  // The largest cell sizes of 10, 11, 14 and 15 each bring their own size word, while 12 and 13
  // bring none. The word goes into the family name only; the scientific name stays as it was.
  cases.push_back({"tiny", body({{kPlain, 2}}, {128, 128, 128, 255}, 10), "Tiny Slate Drifter", "Vagulus cinereus"});
  cases.push_back({"lesser", body({{kPlain, 2}}, {128, 128, 128, 255}, 11), "Lesser Slate Drifter", "Vagulus cinereus"});
  cases.push_back({"middling: no size word", body({{kPlain, 2}}, {128, 128, 128, 255}, 13), "Slate Drifter",
                   "Vagulus cinereus"});
  cases.push_back({"great", body({{kLeg, 1}}, {160, 40, 200, 255}, 14), "Great Violet Strider", "Pedipes violaceus"});
  cases.push_back({"giant, rose", body({{kMouth, 3}}, {230, 40, 150, 255}, 15), "Giant Rose Devourer",
                   "Gulosus roseus"});
  // The scientific name's ending follows its first word, so one colour has several forms: crimson
  // is "rubra" after Gemmula and "rubrus" after Pedipes.
  for (const Case& c : cases) {
    const FamilyNames n = familyNames(c.s);
    EXPECT_EQ(n.family, c.family) << c.what;
    EXPECT_EQ(n.science, c.science) << c.what;
  }
}

TEST(FamilyNames, ColourWords) {
  struct Case {
    int r, g, b;
    const char* word;
  };
  // Hue picks the word for strong colours, and 20 degrees is the first that counts as Amber:
  // 255,85,0 is exactly 20, while 255,84,0 is about 19.8 and still Crimson. Crimson also lies
  // across the wrap at 360, as 255,0,2 at about 359.5 shows. Near-greys go by brightness instead:
  // 200,190,180 has a hue of 30 but is Ivory.
  for (const Case c : {Case{0, 0, 0, "Ebony"}, Case{60, 60, 63, "Ebony"}, Case{255, 255, 255, "Ivory"},
                       Case{128, 128, 128, "Slate"}, Case{200, 190, 180, "Ivory"}, Case{255, 85, 0, "Amber"},
                       Case{255, 84, 0, "Crimson"}, Case{255, 0, 2, "Crimson"}, Case{200, 200, 0, "Gold"},
                       Case{0, 200, 0, "Jade"}, Case{0, 200, 200, "Teal"}, Case{0, 0, 200, "Cobalt"},
                       Case{150, 0, 200, "Violet"}, Case{200, 0, 120, "Rose"}}) {
    EXPECT_EQ(colorOf(c.r, c.g, c.b).word, c.word) << c.r << "," << c.g << "," << c.b;
  }
  // A body without cells has nothing to average, so it gets this fixed grey, which is why it is
  // named "Slate".
  EXPECT_EQ(bodyColor(Swimlet{}), (Rgba{128, 128, 128, 255}));
}

TEST(FamilyNames, BodyColourIsTheTruncatedMean) {
  Swimlet s;
  s.putCell(0, cellOf(kPlain, {10, 11, 255, 9}));
  s.putCell(1, cellOf(kPlain, {11, 12, 0, 9}));
  // The means are 10.5, 11.5 and 127.5, each cut down to a whole number. The cells' alpha of 9 is
  // ignored and the result is opaque.
  EXPECT_EQ(bodyColor(s), (Rgba{10, 11, 127, 255}));
}

TEST(FamilyNames, RomanNumerals) {
  // Nines and fours are written by subtraction, but there is no sign above X, so 40 is four of
  // them. Zero gives an empty text.
  const std::pair<int, const char*> cases[] = {{1, "I"},  {2, "II"},   {3, "III"},   {4, "IV"},  {5, "V"},
                                               {9, "IX"}, {14, "XIV"}, {19, "XIX"},  {40, "XXXX"}, {0, ""}};
  for (const auto& [n, want] : cases) EXPECT_EQ(roman(n), want) << n;
}

TEST(FamilyNames, Plurals) {
  // The last word changes, with a trailing numeral skipped: "Peeper II" becomes "Peepers II". A
  // final s stays, x, z, ch and sh take "es", and y becomes "ies" only after a consonant, so a
  // lone "Y" just takes an s. A name ending in digits gets "family" added. Extra spaces are
  // dropped, but a blank name comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"Great Crimson Strider", "Great Crimson Striders"},
      {"Tiny Jade Peeper II", "Tiny Jade Peepers II"},
      {"Slate Drifters", "Slate Drifters"},
      {"Box", "Boxes"},
      {"Fizz", "Fizzes"},
      {"Crimson Lurch", "Crimson Lurches"},
      {"Jade Marsh", "Jade Marshes"},
      {"Spy", "Spies"},
      {"Day", "Days"},
      {"Y", "Ys"},
      {"Team 42", "Team 42 family"},
      {"  Amber   Sage  ", "Amber Sages"},
      {"XIV", "XIVs"},  // a lone numeral is the word that changes
      {"", ""},
      {"   ", "   "},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(familyPlural(name), want) << '"' << name << '"';
}

// The fields are filled from the weakest to the strongest, so each new one must displace the last:
// ownName, then cardName, then name. The family label likewise prefers familyName to the lineage
// number.
TEST(FamilyNames, DisplayNameAndLabel) {
  Swimlet s;
  EXPECT_EQ(displayName(s), "Swimlet Info");
  s.ownName = "Brakouth";
  EXPECT_EQ(displayName(s), "Brakouth");
  s.cardName = "Spinner";
  EXPECT_EQ(displayName(s), "Spinner");
  s.name = "Bob";
  EXPECT_EQ(displayName(s), "Bob");
  s.lineage = 12;
  EXPECT_EQ(familyLabel(s), "Lineage 12");
  s.familyName = "Ivory Seer";
  EXPECT_EQ(familyLabel(s), "Ivory Seer");
}

TEST(Voices, BrainFamiliesNarrateOthersDrawOneOfThree) {
  base::Rng rng(5);
  EXPECT_EQ(familyVoice(body({{kBrain, 3}}), rng), "documentary");
  std::set<std::string> seen;
  // Brain ties with leg here and leg wins, so "documentary" must not appear. With 200 draws all
  // three other voices turn up, and the fixed seed makes the outcome the same on each run.
  for (int i = 0; i < 200; ++i) seen.insert(familyVoice(body({{kLeg, 2}, {kBrain, 2}}), rng));
  EXPECT_EQ(seen, (std::set<std::string>{"deadpan", "cute", "dramatic"}));
}

TEST(PersonalNames, TenThousandSeededNamesAreShortCapitalisedAndClean) {
  // Both generators make one name per round, so they stay equal only if swimletName draws the same
  // amount from each. A hidden source of chance would break the match.
  base::Rng a(2024), b(2024);
  std::set<std::string> distinct;
  for (int i = 0; i < 10000; ++i) {
    const std::string n = swimletName(a);
    ASSERT_EQ(n, swimletName(b)) << "same seed, same names";
    ASSERT_LE(n.size(), 16u) << n;
    ASSERT_GE(n.size(), 4u) << n;
    ASSERT_TRUE(n[0] >= 'A' && n[0] <= 'Z') << n;
    ASSERT_TRUE(nameIsClean(n)) << n;
    ASSERT_TRUE(nameAllowed(n)) << n;
    distinct.insert(n);
  }
  // Repeats are permitted among the 10000 names, but more than half must differ.
  EXPECT_GT(distinct.size(), 5000u);
}

TEST(PersonalNames, NamingNeverDrawsFromTheSharedGenerator) {
  base::sharedRng().seed(99);
  // A separate generator with the same seed tells what the shared one must return first. Had
  // naming taken even one number from the shared one, the last line would see a later value.
  const std::uint64_t expected = base::Rng(99).next();
  base::Rng mine(1);
  for (int i = 0; i < 100; ++i) (void)swimletName(mine);
  (void)familyVoice(body({{kLeg, 1}}), mine);
  EXPECT_EQ(base::sharedRng().next(), expected);
}

// --- the blocked-words check ---

TEST(BlockedWords, ShippedListHasItsSections) {
  const BlockedWords& list = blockedWords();
  // These counts are tied to the shipped list, so adding or removing an entry means changing them
  // here, and for allowed words also the 27 in the next test.
  EXPECT_EQ(list.whole().size(), 46u);
  EXPECT_EQ(list.fragments().size(), 29u);
  EXPECT_EQ(list.allowed().size(), 27u);
  ASSERT_EQ(generatedNameFragments().size(), 23u);
  for (std::string_view f : generatedNameFragments()) {
    EXPECT_GE(f.size(), 3u) << f;
    EXPECT_LE(f.size(), 5u) << f;
  }
}

TEST(BlockedWords, EveryAllowedWordWouldOtherwiseBeBlocked) {
  // Each "+word" earns its place: without the allowed entries, the other entries reject it.
  const auto text = platform::embeddedText("names/blocked_words.txt");
  ASSERT_TRUE(text);
  std::string withoutAllowed;
  std::vector<std::string> allowedWords;
  std::size_t start = 0;
  // Splits the raw text by hand, because the parsed list no longer has the "+" lines apart from
  // the rest in file order. A last line without a line break ends at the size of the text, and the
  // step past it ends the loop.
  while (start < text->size()) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line[0] == '+') allowedWords.push_back(line.substr(1));
    else withoutAllowed += line + "\n";
  }
  // The same list without its exceptions: each exception must fail here and pass with the shipped
  // list, so an entry that has no effect is found.
  const BlockedWords strict = BlockedWords::parse(withoutAllowed);
  ASSERT_EQ(allowedWords.size(), 27u);
  for (const std::string& w : allowedWords) {
    EXPECT_FALSE(nameAllowed(w, strict)) << w << " is not caught without its entry";
    EXPECT_TRUE(nameAllowed(w)) << w;
  }
}

TEST(BlockedWords, Folding) {
  struct Case {
    const char* text;
    bool squash;
    const char* want;
  };
  // Look-alikes become letters, so "$4|7" gives "sait", and characters without a letter, such as 2
  // and 6, vanish. Squashing shortens a run of one letter to a single one. The literal "\xff\xfe"
  // is closed before "ab" because a and b are hex digits and would be read as part of the escape.
  for (const Case c : {Case{"H3ll0 W0rld!", false, "helloworldi"}, Case{"Hello", true, "helo"},
                       Case{"f-f", true, "ff"},  // a dropped non-letter ends the run
                       Case{"$4|7 8a9", false, "saitbag"}, Case{"2 6 ? #", false, ""},
                       Case{"\xC3\x89t\xC3\xA9", false, "\xC3\xA9t\xC3\xA9"},          // accented letters kept, lower-cased
                       Case{"\xEF\xBC\xA6\xEF\xBD\x95", false, "fu"},                  // full-width letters fold to ASCII
                       Case{"\xff\xfe" "ab\x80", false, "ab"}}) {                      // stray bytes are not letters
    EXPECT_EQ(plain(c.text, c.squash), c.want) << c.text;
  }
}

TEST(BlockedWords, Words) {
  struct Case {
    const char* text;
    std::vector<std::string> want;
  };
  // Single letters in a row are joined into one word until a longer word interrupts them: "a b cd
  // e f" gives "ab", "cd" and "ef". Look-alike digits stay as typed, and pieces that hold nothing
  // but marks or the digits 2 and 6 give no word.
  const Case cases[] = {
      {"Bob the Brave", {"bob", "the", "brave"}},
      {"b.o.b is here", {"bob", "is", "here"}},
      {"a b cd e f", {"ab", "cd", "ef"}},
      {"k1ll3r", {"k1ll3r"}},
      {"--", {}},
      {"2 6 2", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(nameWords(c.text), c.want) << c.text;
}

TEST(BlockedWords, Checks) {
  struct Case {
    const char* text;
    bool allowed;
    const char* what;
  };
  // How far a whole word reaches into a longer one depends on its length. With three letters it
  // does not match inside, with four it matches at the start but not at the end, so "Raped" fails
  // and "Grape" passes, and with five it matches at the end too. Fragments match anywhere, even
  // across a space, and allowed words override both.
  const Case cases[] = {
      {"Bob", true, "an ordinary name"},
      {"Kill", false, "a whole word"},
      {"k i l l", false, "letters spaced out"},
      {"k.i.l.l", false, "letters with dots"},
      {"K1LL", false, "look-alike digits"},
      {"Whoooore", false, "a stretched letter, caught by squashing"},
      {"killing", false, "with an ending"},
      {"murderers", false, "with the ending ers"},
      {"Killdeer", true, "an allowed bird"},
      {"Penistone Rovers", true, "an allowed place among other words"},
      {"Scunthorpe", true, "a fragment inside an allowed place"},
      {"Titan", true, "a 3-letter whole word inside a longer one"},
      {"Classic Bass", true, "a 3-letter whole word at both ends of longer words"},
      {"Oldwhore", false, "a 5-letter whole word at the end of a longer word"},
      {"Grape", true, "a 4-letter whole word at the end of a longer word"},
      {"Rapeseed oil", true, "allowed despite a 4-letter whole word at its start"},
      {"Raped", false, "a 4-letter whole word at the start"},
      {"Hitlers", false, "the ending s"},
      {"xxporn", false, "a fragment anywhere"},
      {"por n", false, "a fragment across words"},
      {"?!,.", true, "a look-alike mark alone folds to one harmless letter"},
      {"2 6 -- 62", true, "only punctuation and the digits 2 and 6"},
      {"", true, "empty (refused elsewhere)"},
  };
  for (const Case& c : cases) EXPECT_EQ(nameAllowed(c.text), c.allowed) << c.what << ": " << c.text;
}

TEST(BlockedWords, GeneratedNameFragments) {
  EXPECT_TRUE(nameIsClean("Brakouth"));
  // Capitals make no difference to the match, as this and the next name show. An empty name
  // contains no fragment and passes.
  EXPECT_FALSE(nameIsClean("Kuntar"));
  EXPECT_FALSE(nameIsClean("DIKON"));
  EXPECT_TRUE(nameIsClean(""));
}

TEST(BlockedWords, ParsingSkipsCommentsAndBlanksAndFoldsEntries) {
  // Entries are trimmed and folded but not squashed, so "Fo0" becomes "foo" with both letters
  // kept. A bare "*" or "+" adds nothing; an empty fragment would be found in every name. The
  // leading "#" decides first, so "#*x" is a comment and no fragment.
  const BlockedWords b = BlockedWords::parse("# c\n\n  Fo0  \n*B4R\n+Fo0d\n*\n+\n#*x\n");
  EXPECT_EQ(b.whole(), (std::unordered_set<std::string>{"foo"}));
  EXPECT_EQ(b.fragments(), (std::vector<std::string>{"bar"}));
  EXPECT_EQ(b.allowed(), (std::unordered_set<std::string>{"food"}));
}

}  // namespace
}  // namespace game
