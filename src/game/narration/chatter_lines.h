#pragma once
// The chatter lines: what swimlets and predators can say, by trigger (the kind of moment) and
// voice (the speaker's manner), with blanks such as {name} filled when a line is spoken. The
// lines come from a plain text file (format in assets/chatter/chatter.en.txt): the one built
// into the program, or a user's copy in the data folder, which replaces it whole.
//
// Also the table of the 62 triggers: whether a trigger is big (let through sooner), its base
// score, its cooldown in chatter ticks (60 a second), and the blanks its moments can fill.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

inline constexpr std::size_t kMaxChatterTextChars = 80;
// An error quotes at most this many bytes of its row.
inline constexpr std::size_t kMaxQuotedRowBytes = 200;
// The override file is read only when it is a regular file of at most this size.
inline constexpr std::uintmax_t kMaxChatterFileBytes = 1 << 20;

// The ten blanks, as bits.
enum ChatterBlank : unsigned {
  kBlankName = 1u << 0,
  kBlankFamily = 1u << 1,
  kBlankFamilies = 1u << 2,
  kBlankPredator = 1u << 3,
  kBlankTarget = 1u << 4,
  kBlankViewer = 1u << 5,
  kBlankCount = 1u << 6,
  kBlankChildren = 1u << 7,
  kBlankGeneration = 1u << 8,
  kBlankDirection = 1u << 9,
};
// The blanks describing a speaking swimlet ({children} only when it has more than one child).
inline constexpr unsigned kSwimletBlanks = kBlankName | kBlankFamily | kBlankFamilies | kBlankChildren | kBlankGeneration;
inline constexpr std::array<std::string_view, 10> kBlankNames = {"name",   "family", "families", "predator", "target",
                                                                 "viewer", "count",  "children", "generation",
                                                                 "direction"};
// The bit of a blank name, or 0 when it is not one of the ten.
unsigned blankBit(std::string_view name);

struct ChatterTrigger {
  std::string_view name;
  bool big;                // spoken soon after it happens (a queue of its own)
  int prio;                // base score among waiting moments
  int cooldown;            // chatter ticks during which a spoken big trigger counts as ordinary; 0 none
  unsigned swimletFills;   // blanks its moments can fill when a swimlet (or nobody) speaks
  unsigned predatorFills;  // blanks its moments can fill when a predator speaks; 0: predators never do
};
// In the order of the table (62 rows).
const std::vector<ChatterTrigger>& chatterTriggers();
// The row of a trigger name, or null.
const ChatterTrigger* findTrigger(std::string_view name);
// The five voices: the four family voices, then "predator".
inline constexpr std::array<std::string_view, 5> kChatterVoices = {"documentary", "deadpan", "cute", "dramatic",
                                                                   "predator"};

struct ChatterLine {
  std::string text;   // blanks still in braces
  bool chat = false;  // asks viewers for a command: used only while the live chat is read
  friend bool operator==(const ChatterLine&, const ChatterLine&) = default;
};
// Trigger -> voice -> lines in file order.
using ChatterSet = std::map<std::string, std::map<std::string, std::vector<ChatterLine>>>;

struct ParsedChatter {
  ChatterSet lines;
  // One per rejected row: line <n>: <message>: "<row, quoted>".
  std::vector<std::string> errors;
  std::size_t lineCount() const;
};
// Reads a lines file. A bad row is skipped with one error naming its number (from 1, comment
// rows counted); a UTF-8 byte-order mark at the start is skipped.
ParsedChatter parseChatter(std::string_view text);

// Calls fn(name) for each blank ({letters in lower case}) in the text, in order; other brace
// forms are not blanks.
template <class Fn>
void forEachBlank(std::string_view text, Fn&& fn) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') continue;
    std::size_t j = i + 1;
    while (j < text.size() && text[j] >= 'a' && text[j] <= 'z') ++j;
    if (j > i + 1 && j < text.size() && text[j] == '}') {
      fn(text.substr(i + 1, j - i - 1));
      i = j;
    }
  }
}

// The lines in use, chosen once: the override file when it gives at least one line, else the
// built-in lines. Every choice and every bad row is logged ("Chatter: ..."). `overridePath`
// is the file to try (none: the built-in lines only). The file is read only when it is a
// regular file of at most 1 MiB; a missing or unreadable one is not reported.
ChatterSet loadChatterFrom(const std::optional<std::filesystem::path>& overridePath);
// The data folder's "chatter/chatter.en.txt" (when the data folder is known), loaded on the
// first call and kept for the life of the process.
const ChatterSet& loadChatter();
// The built-in lines file's text.
std::string builtInChatterText();

}  // namespace game
