/*
 * Derives names from a swimlet's body, draws personal names from syllables, and checks names
 * against a list of blocked words. A family name joins size, colour and noun, each worked out from
 * the cells, and its science name agrees in gender with the genus. The word check runs in stages:
 * nameWords() cuts the text into words, plain() folds each to bare letters, and BlockedWords
 * compares the result. List entries go through the same folding, so both sides must keep using
 * plain(). swimletName() relies on that check too, and loads the built-in list on first use.
 */
#include "game/narration/names.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/log.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/embedded.h"

namespace game {

namespace {

// --- trait nouns, genera and colours ---

struct TypeWords {
  std::array<std::string_view, 3> nouns;  // by trait level
  std::string_view genus;
  bool feminine;
};
// Indexed by cell type number, so the rows must stay in the order of the cell type values.
constexpr std::array<TypeWords, kNumCellTypes> kTypeWords = {{
    {{"Drifter", "Drifter", "Drifter"}, "Vagulus", false},
    {{"Peeper", "Watcher", "Seer"}, "Ocularia", true},
    {{"Skitterer", "Strider", "Longstrider"}, "Pedipes", false},
    {{"Nibbler", "Gulper", "Devourer"}, "Gulosus", false},
    {{"Dreamer", "Thinker", "Sage"}, "Cerebrina", true},
    {{"Sprout", "Bloomer", "Spawner"}, "Gemmula", true},
}};

constexpr ColorWords kEbony{"Ebony", "niger", "nigra"};
constexpr ColorWords kIvory{"Ivory", "albus", "alba"};
constexpr ColorWords kSlate{"Slate", "cinereus", "cinerea"};
struct HueRow {
  double below;  // degrees, exclusive
  ColorWords words;
};
// The first row whose bound lies above the hue wins, so the bounds must rise. Red lies on both
// sides of 0 degrees, hence the two Crimson rows; the last bound, 361, takes in everything from
// 340 up.
constexpr std::array<HueRow, 9> kHueRows = {{
    {20, {"Crimson", "rubrus", "rubra"}},
    {45, {"Amber", "fulvus", "fulva"}},
    {70, {"Gold", "aureus", "aurea"}},
    {160, {"Jade", "viridis", "viridis"}},
    {200, {"Teal", "cyaneus", "cyanea"}},
    {250, {"Cobalt", "caeruleus", "caerulea"}},
    {290, {"Violet", "violaceus", "violacea"}},
    {340, {"Rose", "roseus", "rosea"}},
    {361, {"Crimson", "rubrus", "rubra"}},
}};

// --- personal names ---

constexpr std::array<std::string_view, 24> kOnsets = {"b", "d", "f", "g",  "k",  "l",  "m",  "n",
                                                      "p", "r", "s", "t",  "v",  "z",  "br", "gr",
                                                      "kr", "th", "sh", "qu", "zh", "dr", "fl", "st"};
constexpr std::array<std::string_view, 8> kVowels = {"a", "e", "i", "o", "u", "ai", "ou", "y"};
// The repeated empty entries are weights: a drawn coda is blank three times in eleven.
constexpr std::array<std::string_view, 11> kCodas = {"", "", "", "n", "r", "k", "x", "th", "l", "s", "m"};
// Three syllables of six bytes would make 18, so this limit does turn some draws down.
constexpr std::size_t kMaxPersonalNameBytes = 16;

// Short pieces of rude words and slurs that the syllables could spell by chance.
constexpr std::array<std::string_view, 23> kGeneratedNameFragments = {
    "fuk", "fuq", "kunt", "shit", "dik",  "kok",  "cok", "nig", "fag", "tit",  "kum", "cum",
    "sex", "seks", "piss", "porn", "nazi", "rape", "puta", "puto", "ass", "dild", "anal"};

// The endings a whole blocked word may carry and still match.
constexpr std::array<std::string_view, 9> kWholeSuffixes = {"", "s", "es", "er", "ers", "ed", "ing", "y", "z"};

// --- characters ---

// Lower case where a simple pair exists (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic);
// full-width Latin letters fold to plain ASCII ones.
int lowerChar(int c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0x80) return c;
  // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  // Capitals and small letters alternate here: capitals are even in these ranges and odd in those
  // of the next line.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c % 2 == 0 ? c + 1 : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0xFF21 && c <= 0xFF3A) return c - 0xFF21 + 'a';
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0xFF41 + 'a';
  return c;
}

bool isLetter(int c) {
  // Callers pass a negative decoding result through unfolded; it counts as a non-letter and so
  // ends a word.
  if (c < 0) return false;
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  struct Range {
    int lo, hi;
  };
  static constexpr Range kLetters[] = {
      {0xAA, 0xAA},     {0xB5, 0xB5},     {0xBA, 0xBA},     {0xC0, 0xD6},     {0xD8, 0xF6},
      {0xF8, 0x2AF},    {0x370, 0x373},   {0x376, 0x377},   {0x37B, 0x37D},   {0x386, 0x386},
      {0x388, 0x3FF},   {0x400, 0x481},   {0x48A, 0x52F},   {0x531, 0x556},   {0x561, 0x587},
      {0x5D0, 0x5EA},   {0x620, 0x64A},   {0x671, 0x6D3},   {0x904, 0x939},   {0xE01, 0xE30},
      {0x10A0, 0x10FF}, {0x1E00, 0x1FBC}, {0x3041, 0x3096}, {0x30A1, 0x30FA}, {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},
  };
  for (const Range& r : kLetters)
    if (c >= r.lo && c <= r.hi) return true;
  return false;
}

// The letter a look-alike character stands for, or 0.
char lookAlike(int c) {
  switch (c) {
    case '0': return 'o';
    case '1': case '!': case '|': return 'i';
    case '3': return 'e';
    case '4': case '@': return 'a';
    case '5': case '$': return 's';
    case '7': case '+': return 't';
    case '8': return 'b';
    case '9': return 'g';
    default: return 0;
  }
}

// Changes ASCII capitals only, so the bytes of longer UTF-8 characters pass through untouched.
std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool endsWith(std::string_view s, std::string_view tail) {
  // The size test must come first: the unsigned subtraction would wrap when the tail is longer
  // than s.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The pieces are views into s, which has to outlive them; runs of blanks give no empty pieces.
std::vector<std::string_view> splitFields(std::string_view s) {
  std::vector<std::string_view> words;
  constexpr std::string_view ws = " \t\n\r\v\f";
  std::size_t i = 0;
  while (i < s.size()) {
    i = s.find_first_not_of(ws, i);
    if (i == std::string_view::npos) break;
    std::size_t e = s.find_first_of(ws, i);
    if (e == std::string_view::npos) e = s.size();
    words.push_back(s.substr(i, e - i));
    i = e;
  }
  return words;
}

}  // namespace

bool isFamilyVoice(std::string_view voice) {
  return std::find(kFamilyVoices.begin(), kFamilyVoices.end(), voice) != kFamilyVoices.end();
}

std::string displayName(const Swimlet& s) {
  if (!s.name.empty()) return s.name;
  if (!s.cardName.empty()) return s.cardName;
  if (!s.ownName.empty()) return s.ownName;
  return "Swimlet Info";
}

std::string familyLabel(const Swimlet& s) {
  if (!s.familyName.empty()) return s.familyName;
  return "Lineage " + std::to_string(s.lineage);
}

Rgba bodyColor(const Swimlet& s) {
  const auto cells = s.cells();
  // Besides avoiding a division by zero below, this grey makes colorOf() answer Slate.
  if (cells.empty()) return Rgba{128, 128, 128, 255};
  long long r = 0, g = 0, b = 0;
  for (const Cell& c : cells) {
    r += c.cellColor.r;
    g += c.cellColor.g;
    b += c.cellColor.b;
  }
  const auto n = static_cast<long long>(cells.size());
  return Rgba{static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n), static_cast<std::uint8_t>(b / n),
              255};
}

ColorWords colorOf(int red, int green, int blue, int /*alpha*/) {
  const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
  const double mx = std::max({r, g, b});
  const double mn = std::min({r, g, b});
  // Brightness is judged before hue: a strongest channel under 0.25 is Ebony whatever its tint.
  if (mx < 0.25) return kEbony;
  const double spread = mx - mn;
  // Near-greys leave here, which also keeps spread above zero for the divisions that follow.
  if (spread < 0.15) return mx > 0.75 ? kIvory : kSlate;
  double sixths;
  if (mx == r) sixths = std::fmod((g - b) / spread, 6.0);
  else if (mx == g) sixths = 2 + (b - r) / spread;
  else sixths = 4 + (r - g) / spread;
  // For (90, 210, 110) green is strongest, so sixths is 2 + 20/120 and the hue 130, Jade. For
  // (200, 40, 80) it is -40/160, or -15 degrees, which wraps to 345 and falls in the second
  // Crimson row.
  double hue = sixths * 60;
  if (hue < 0) hue += 360;
  for (const HueRow& row : kHueRows)
    if (hue < row.below) return row.words;
  return kHueRows[0].words;
}

// Plain cells never compete, so a single leg among twenty plain cells makes the type kLeg. On
// equal counts the type listed first in the loop wins, because only a strictly larger count
// replaces the best.
int dominantType(const Swimlet& s) {
  std::array<int, kNumCellTypes> count{};
  // Types outside the table are skipped, as they would index past the array.
  for (const Cell& c : s.cells())
    if (c.cellType >= 0 && c.cellType < kNumCellTypes) ++count[static_cast<std::size_t>(c.cellType)];
  int best = kPlain, bestCount = 0;
  for (int t : {kLeg, kEye, kMouth, kBrain, kBreeder}) {
    if (count[static_cast<std::size_t>(t)] > bestCount) {
      best = t;
      bestCount = count[static_cast<std::size_t>(t)];
    }
  }
  return best;
}

// Returns 0 to 2, the index into the three nouns of a type. Eyes and legs are graded by the mean
// range or length of their cells, other types by how many cells there are: one, two, or three and
// more. Two legs of lengths 2 and 5 average 3.5 and give 1.
int traitLevel(const Swimlet& s, int cellType) {
  int n = 0;
  double sum = 0;
  for (const Cell& c : s.cells()) {
    if (c.cellType != cellType) continue;
    ++n;
    if (cellType == kEye) sum += c.eyeRange;
    else if (cellType == kLeg) sum += c.legLength;
  }
  // No cell of the type means the lowest level, and no division by zero below.
  if (n == 0) return 0;
  if (cellType == kEye) {
    const double mean = sum / n;
    return mean < 30 ? 0 : (mean < 50 ? 1 : 2);
  }
  if (cellType == kLeg) {
    const double mean = sum / n;
    return mean < 3 ? 0 : (mean < 5 ? 1 : 2);
  }
  return n <= 1 ? 0 : (n == 2 ? 1 : 2);
}

FamilyNames familyNames(const Swimlet& s) {
  const Rgba c = bodyColor(s);
  const ColorWords color = colorOf(c.r, c.g, c.b, c.a);
  const int type = dominantType(s);
  const TypeWords& words = kTypeWords[static_cast<std::size_t>(type)];
  std::string_view noun = words.nouns[static_cast<std::size_t>(traitLevel(s, type))];
  // A strong flocking habit replaces the noun only; the genus still follows the dominant type.
  // Weights 0.5, 0.6 and 0.8 average about 0.63 and qualify.
  if (s.hasBoiding && (s.separation + s.alignment + s.cohesion) / 3 >= 0.6) noun = "Swarmer";

  std::string_view size;
  const auto cells = s.cells();
  if (!cells.empty()) {
    double sum = 0;
    for (const Cell& cell : cells) sum += cell.maxSize;
    // A mean from 11.8 up to 13.2 is the ordinary size and adds no word, as does a body without
    // cells.
    const double mean = sum / static_cast<double>(cells.size());
    if (mean < 10.5) size = "Tiny";
    else if (mean < 11.8) size = "Lesser";
    else if (mean < 13.2) size = "";
    else if (mean < 14.5) size = "Great";
    else size = "Giant";
  }
  // A jade body led by two long-legged leg cells of mean size 14 gives "Great Jade Longstrider"
  // and "Pedipes viridis".
  FamilyNames out;
  if (!size.empty()) (out.family += size) += ' ';
  ((out.family += color.word) += ' ') += noun;
  ((out.science += words.genus) += ' ') += words.feminine ? color.feminine : color.masculine;
  return out;
}

// Takes the largest step that still fits, again and again: 14 gives X, then IV. Zero and negative
// numbers give an empty string.
std::string roman(int n) {
  static constexpr std::array<std::pair<int, std::string_view>, 5> kSteps = {
      {{10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}}};
  std::string out;
  for (const auto& [value, digits] : kSteps)
    while (n >= value) {
      out += digits;
      n -= value;
    }
  return out;
}

// Draws whole names until one passes. Each rejected attempt has already advanced the generator, so
// changing a syllable table, the length limit or the word lists can change the names that follow
// from the same seed.
std::string swimletName(base::Rng& rng) {
  for (;;) {
    const int syllables = 2 + rng.random(2);
    std::string name;
    for (int i = 0; i < syllables; ++i) {
      name += kOnsets[static_cast<std::size_t>(rng.random(static_cast<int>(kOnsets.size())))];
      name += kVowels[static_cast<std::size_t>(rng.random(static_cast<int>(kVowels.size())))];
      const bool last = i == syllables - 1;
      // The last syllable always draws an ending, the others one time in three; the short-circuit
      // means the last makes no extra draw for the decision.
      if (last || rng.random(3) == 0) name += kCodas[static_cast<std::size_t>(rng.random(static_cast<int>(kCodas.size())))];
    }
    if (name.size() > kMaxPersonalNameBytes || !nameIsClean(name) || !nameAllowed(name)) continue;
    // Each onset starts with a lower-case ASCII letter, which this arithmetic relies on.
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
  }
}

// A brain-led body gets the first voice without a draw, so the generator moves on only for the
// other types.
std::string familyVoice(const Swimlet& s, base::Rng& rng) {
  if (dominantType(s) == kBrain) return std::string(kFamilyVoices[0]);
  return std::string(kFamilyVoices[static_cast<std::size_t>(1 + rng.random(3))]);
}

// Makes the last word plural, stepping over a closing numeral: "Jade Strider II" becomes "Jade
// Striders II". Blank text comes back as it was; otherwise the words are rejoined with single
// spaces.
std::string familyPlural(std::string_view name) {
  std::vector<std::string_view> words = splitFields(name);
  if (words.empty()) return std::string(name);
  std::size_t at = words.size() - 1;
  const auto isNumeral = [](std::string_view w) {
    return !w.empty() && w.find_first_not_of("IVXL") == std::string_view::npos;
  };
  // A lone word such as "IX" is the name itself, so at least two words are needed before one
  // counts as a numeral.
  if (words.size() >= 2 && isNumeral(words[at])) --at;
  const std::string lower = asciiLower(words[at]);
  // Labels that end in a number, as familyLabel() makes for a nameless family, take a suffix
  // instead: "Lineage 12 family".
  if (lower.back() >= '0' && lower.back() <= '9') return std::string(name) + " family";

  std::string changed(words[at]);
  const auto isVowel = [](char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; };
  if (endsWith(lower, "s")) {
    // already plural-looking: unchanged
  } else if (endsWith(lower, "x") || endsWith(lower, "z") || endsWith(lower, "ch") || endsWith(lower, "sh")) {
    changed += "es";
  } else if (endsWith(lower, "y") && lower.size() > 1 && !isVowel(lower[lower.size() - 2])) {
    changed.pop_back();
    changed += "ies";
  } else {
    changed += "s";
  }
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ' ';
    out += i == at ? std::string_view(changed) : words[i];
  }
  return out;
}

// --- the blocked-words check ---

std::string plain(std::string_view text, bool squash) {
  // Folds case, swaps look-alikes for letters and drops the rest: "B00-k" gives "book", or "bok"
  // when squashed.
  std::string out;
  out.reserve(text.size());
  // Resetting this after a dropped character means that squashing merges only letters that touch:
  // "o-o" keeps both.
  int last = -1;  // the letter kept just before, or -1 after a non-letter
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    int c = base::decodeUtf8(text, i, len);
    i += len;
    if (c >= 0) c = lowerChar(c);
    if (const char l = lookAlike(c)) c = l;
    if (!isLetter(c)) {
      last = -1;
      continue;
    }
    if (squash && c == last) continue;
    base::appendUtf8(out, static_cast<char32_t>(c));
    last = c;
  }
  return out;
}

// Splits at characters that are neither letters nor look-alikes, then joins neighbouring
// one-character pieces, so "b o o k club" gives "book" and "club". Look-alikes stay as typed,
// leaving their replacement to plain().
std::vector<std::string> nameWords(std::string_view text) {
  // Lower-cased pieces, with their length in characters.
  std::vector<std::pair<std::string, int>> pieces;
  std::string piece;
  int chars = 0;
  const auto endPiece = [&] {
    // Separators in a row leave chars at 0 and add no piece.
    if (chars > 0) pieces.emplace_back(std::move(piece), chars);
    piece.clear();
    chars = 0;
  };
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    int c = base::decodeUtf8(text, i, len);
    i += len;
    if (c >= 0) c = lowerChar(c);
    if (isLetter(c) || lookAlike(c) != 0) {
      base::appendUtf8(piece, static_cast<char32_t>(c));
      ++chars;
    } else {
      endPiece();
    }
  }
  endPiece();

  std::vector<std::string> words;
  std::string run;  // consecutive one-character pieces
  for (auto& [p, n] : pieces) {
    // Pieces are measured in characters, not bytes, so a single accented letter counts as one too.
    if (n == 1) {
      run += p;
      continue;
    }
    if (!run.empty()) words.push_back(std::move(run));
    run.clear();
    words.push_back(std::move(p));
  }
  // Text that ends in single letters still has its run waiting here.
  if (!run.empty()) words.push_back(std::move(run));
  return words;
}

// One entry a line: '*' marks a fragment matched anywhere, '+' a word let through, '#' a comment,
// and a bare line a whole word.
BlockedWords BlockedWords::parse(std::string_view listText) {
  BlockedWords b;
  std::size_t start = 0;
  // The last line needs no newline: end becomes the text's size, and start then passes it and
  // stops the loop.
  while (start <= listText.size()) {
    std::size_t end = listText.find('\n', start);
    if (end == std::string_view::npos) end = listText.size();
    const std::string_view line = base::trimSpaceView(listText.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    const char kind = line.front();
    const std::string entry = plain(kind == '*' || kind == '+' ? line.substr(1) : line, false);
    // An entry without letters folds to nothing; as a fragment, an empty string would match every
    // name.
    if (entry.empty()) continue;
    if (kind == '*') {
      if (std::find(b.fragments_.begin(), b.fragments_.end(), entry) == b.fragments_.end()) b.fragments_.push_back(entry);
    } else if (kind == '+') {
      b.allowed_.insert(entry);
    } else if (b.whole_.insert(entry).second) {
      b.wholeList_.push_back(entry);
    }
  }
  return b;
}

// Expects words already folded by plain(). Fragments are sought in all the words run together, so
// one split over two words is still found; whole entries are compared word by word.
bool BlockedWords::wordsAllowed(std::span<const std::string> words) const {
  std::string joined;
  for (const std::string& w : words) joined += w;
  for (const std::string& f : fragments_)
    if (joined.find(f) != std::string::npos) return false;
  std::string stem;
  for (const std::string& w : words) {
    for (std::string_view suffix : kWholeSuffixes) {
      if (!endsWith(w, suffix)) continue;
      // The suffix list includes the empty one, so the bare word is looked up as well as its
      // stems: "walkers" is tried as "walkers", "walker" and "walk".
      stem.assign(w, 0, w.size() - suffix.size());
      if (whole_.count(stem) != 0) return false;
    }
    for (const std::string& e : wholeList_) {
      // An entry of the word's own length could only match by being equal, which the lookup above
      // has settled.
      if (e.size() >= w.size()) continue;
      // Longer entries also match at the start of a word from 4 bytes and at its end from 5;
      // shorter ones would hit too many ordinary words.
      if (e.size() >= 4 && w.compare(0, e.size(), e) == 0) return false;
      if (e.size() >= 5 && endsWith(w, e)) return false;
    }
  }
  return true;
}

const BlockedWords& blockedWords() {
  static std::once_flag once;
  static BlockedWords list;
  // Concurrent first callers wait here until the list is filled, and later calls read it without
  // changing it. A missing resource is logged once and leaves the list as constructed.
  std::call_once(once, [] {
    const auto text = platform::embeddedText("names/blocked_words.txt");
    if (!text) base::logLine("Names: the built-in blocked-words list is missing");
    else list = BlockedWords::parse(*text);
  });
  return list;
}

bool nameAllowed(std::string_view text) { return nameAllowed(text, blockedWords()); }

bool nameAllowed(std::string_view text, const BlockedWords& list) {
  const std::vector<std::string> words = nameWords(text);
  std::vector<std::string> kept;
  kept.reserve(words.size());
  // Both passes are needed: entries keep their doubled letters, so those match in the first, while
  // the second catches letters repeated for effect, as in "boook" for "bok".
  for (const bool squash : {false, true}) {
    kept.clear();
    for (const std::string& w : words) {
      std::string p = plain(w, false);
      // The exemption compares the unsquashed form in both passes, and an exempt word also stays
      // out of the joined text searched for fragments.
      if (list.isAllowedWord(p)) continue;
      if (squash) p = plain(w, true);
      if (!p.empty()) kept.push_back(std::move(p));
    }
    if (!list.wordsAllowed(kept)) return false;
  }
  return true;
}

// A plain substring test on lower-cased text, without look-alikes or squashing, which suits the
// bare ASCII letters that swimletName() builds from.
bool nameIsClean(std::string_view name) {
  const std::string lower = asciiLower(name);
  for (std::string_view f : kGeneratedNameFragments)
    if (lower.find(f) != std::string::npos) return false;
  return true;
}

// The span refers to a constant array, so it stays valid for the whole run.
std::span<const std::string_view> generatedNameFragments() { return kGeneratedNameFragments; }

}  // namespace game
