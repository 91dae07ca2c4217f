#pragma once
// Names: the family name and Latin-style science name a founder's body earns ("Great Crimson
// Strider", "Pedipes rubrus"), generated personal names ("Brakouth"), family voices, plurals
// of family names, the display name and family label, and the blocked-words check that guards
// every name shown (generated ones and, later, those viewers give).
//
// Everything here is a pure function of its arguments except swimletName and familyVoice,
// which draw from the generator they are given, and the blocked-words list, built once from
// the embedded "names/blocked_words.txt".
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/random.h"
#include "game/creatures/cell.h"
#include "game/creatures/swimlet.h"

namespace game {

// The four voices a swimlet family speaks in, and the predators' voice.
inline constexpr std::array<std::string_view, 4> kFamilyVoices = {"documentary", "deadpan", "cute", "dramatic"};
inline constexpr std::string_view kPredatorVoice = "predator";
// True for one of the four family voices (a voice read from a file may be anything).
bool isFamilyVoice(std::string_view voice);

// Display name: name, else cardName, else ownName, else "Swimlet Info".
std::string displayName(const Swimlet& s);
// Family label: familyName, else "Lineage <n>".
std::string familyLabel(const Swimlet& s);

// The mean colour of the cells, each component truncated; (128, 128, 128, 255) without cells.
Rgba bodyColor(const Swimlet& s);

struct ColorWords {
  std::string_view word;        // "Crimson"
  std::string_view masculine;   // "rubrus"
  std::string_view feminine;    // "rubra"
  friend bool operator==(const ColorWords&, const ColorWords&) = default;
};
// The colour word for a mean colour: Ebony when dark, Ivory or Slate when grey, else by hue.
// Alpha is not used.
ColorWords colorOf(int red, int green, int blue, int alpha = 255);

// The cell type that names the family: the first of Leg, Eye, Mouth, Brain, Breeder whose count
// beats every count before it; Plain when the body has none of them.
int dominantType(const Swimlet& s);
// 0, 1 or 2: mean eye range or mean leg length by thresholds; for other types the number of
// such cells (1, 2, 3 or more). 0 when the body has no cell of the type.
int traitLevel(const Swimlet& s, int cellType);

struct FamilyNames {
  std::string family;   // "Great Crimson Strider"
  std::string science;  // "Pedipes rubrus"
  friend bool operator==(const FamilyNames&, const FamilyNames&) = default;
};
// The names the body earns, before making the family name unique.
FamilyNames familyNames(const Swimlet& s);

// Roman numeral from X, IX, V, IV and I only (40 is "XXXX"); empty for 0 or less.
std::string roman(int n);

// A new personal name of 2 or 3 syllables, at most 16 bytes, first letter upper case, that
// passes nameIsClean and nameAllowed. Draws only from rng.
std::string swimletName(base::Rng& rng);
// "documentary" for a Brain-dominated body, else one of deadpan, cute and dramatic drawn from
// rng.
std::string familyVoice(const Swimlet& s, base::Rng& rng);

// The plural of a family name: the last word (or the one before a roman numeral) takes "s",
// "es" or "ies"; a name ending in a digit gets " family". Words are joined by single spaces.
std::string familyPlural(std::string_view name);

// --- the blocked-words check ---

// Lower-cased, look-alike characters replaced (0 o, 1 ! | i, 3 e, 4 @ a, 5 $ s, 7 + t, 8 b,
// 9 g), letters only; with squash, a letter equal to the one kept before it is dropped.
// Letters are ASCII ones and those of the other alphabets of Unicode's letter blocks
// (accented Latin, Greek, Cyrillic, Hebrew, Arabic, kana, CJK, Hangul...); bytes that are not
// UTF-8 count as non-letters.
std::string plain(std::string_view text, bool squash);
// The words of a text: lower-cased pieces between characters that are neither letters nor
// look-alikes, runs of one-character pieces joined ("f.o.o bar" gives "foo", "bar").
std::vector<std::string> nameWords(std::string_view text);

// The blocked-words list: whole words, fragments and allowed ordinary words, all folded.
class BlockedWords {
 public:
  // One entry a line, trimmed; blank lines and "#" comments skipped; "*word" a fragment,
  // "+word" an allowed word, anything else a whole word.
  static BlockedWords parse(std::string_view listText);
  // False when a fragment occurs in the joined words, or a word is a whole word (with one of
  // the suffixes "", s, es, er, ers, ed, ing, y, z), begins with a whole word of 4 or more
  // letters or ends with one of 5 or more.
  bool wordsAllowed(std::span<const std::string> words) const;
  bool isAllowedWord(const std::string& plainWord) const { return allowed_.count(plainWord) != 0; }

  const std::unordered_set<std::string>& whole() const { return whole_; }
  const std::vector<std::string>& fragments() const { return fragments_; }
  const std::unordered_set<std::string>& allowed() const { return allowed_; }

 private:
  std::unordered_set<std::string> whole_;
  std::vector<std::string> fragments_;
  std::unordered_set<std::string> allowed_;
  std::vector<std::string> wholeList_;  // whole_ in file order, for the prefix and suffix scan
};

// The list built into the program, parsed once (thread-safe).
const BlockedWords& blockedWords();
// True when the text passes the check, first without and then with squashing.
bool nameAllowed(std::string_view text);
bool nameAllowed(std::string_view text, const BlockedWords& list);
// True when none of the generated-name fragments occurs in the lower-cased name.
bool nameIsClean(std::string_view name);
// The fragments that reject generated names (3 to 5 letters each).
std::span<const std::string_view> generatedNameFragments();

}  // namespace game
