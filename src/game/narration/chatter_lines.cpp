/*
 * Holds the table of known triggers and turns a text of "trigger | voice | text [| chat]" rows
 * into spoken lines grouped by trigger, then voice. loadChatter runs once and hands an optional
 * override path to loadChatterFrom, which reads and parses that file and falls back to the
 * embedded text when it gives no good line. Both sources pass through parseChatter, which checks
 * each row against the trigger table, the voices and the blank names. A bad row costs only itself:
 * it becomes a numbered error for the log and parsing goes on.
 */
#include "game/narration/chatter_lines.h"

#include <algorithm>
#include <fmt/format.h>
#include <mutex>

#include "base/file_read.h"
#include "base/log.h"
#include "base/text.h"
#include "base/value_text.h"
#include "game/files/data_dir.h"
#include "platform/embedded.h"

namespace game {

namespace {

// Short names for the blank masks keep the table rows narrow; masks combine with |, and 0 means no
// blanks.
constexpr unsigned S = kSwimletBlanks;
constexpr unsigned P = kBlankPredator;
constexpr unsigned T = kBlankTarget;
constexpr unsigned V = kBlankViewer;
constexpr unsigned C = kBlankCount;
constexpr unsigned G = kBlankGeneration;
constexpr unsigned D = kBlankDirection;
constexpr unsigned Fam = kBlankFamily | kBlankFamilies;

// findTrigger hands out pointers into this vector, so it must stay const. It is built at run time
// during start-up, so a static initializer in another source file must not rely on it.
const std::vector<ChatterTrigger> kTriggers = {
    // name, big, prio, cooldown, blanks when a swimlet (or nobody) speaks, when a predator does
    {"predator_eats_tun", true, 9, 600, 0, P | T},
    {"predator_eaten", true, 9, 600, S | P | T, 0},
    {"predator_eaten_rival", true, 9, 600, 0, P | T},
    {"tun_curl", true, 8, 600, 0, P},
    {"tun_wake", true, 8, 600, 0, P},
    {"feeding_frenzy", true, 9, 600, 0, P | C},
    {"named", true, 10, 0, S | V, 0},
    {"family_renamed", true, 10, 0, S | V, 0},
    {"family_size_milestone", true, 8, 600, S | C, 0},
    {"generation_milestone", true, 8, 600, S | G, 0},
    {"last_of_family", true, 8, 1800, S, 0},
    {"family_extinct", true, 8, 1800, S | Fam, 0},
    {"last_swimlet_alive", true, 10, 0, S, 0},
    {"extinction", true, 10, 0, 0, P},
    {"recovery", true, 10, 0, S, 0},
    {"record_oldest", true, 7, 3600, S, 0},
    {"record_children", true, 7, 3600, S, 0},
    {"record_biggest", true, 7, 3600, S, 0},
    {"island_drop", true, 8, 180, S | D, 0},
    {"island_sink", true, 7, 600, S | D, 0},
    {"rescue_newcomer", true, 9, 0, S, 0},
    {"rescue_food", true, 9, 0, S | D, 0},
    {"viewer_food", true, 10, 0, S | V | D, 0},
    {"viewer_swimlet", true, 10, 0, S | V, 0},
    {"viewer_mud", true, 10, 0, S | V | D, 0},
    {"viewer_predator", true, 10, 0, 0, P | V},
    {"viewer_predator_swimlet", true, 10, 0, S | P | V, 0},
    {"predator_arrives", true, 9, 300, 0, P},
    {"predator_arrives_swimlet", true, 9, 300, S | P, 0},
    {"predator_eats_swimlet", false, 8, 0, 0, P | T},
    {"swimlet_eaten", false, 8, 0, S | P | T, 0},
    {"escaped", false, 7, 0, S | P, 0},
    {"bite_missed_predator", false, 7, 0, 0, P | T},
    {"bite_missed_swimlet", false, 7, 0, S | P, 0},
    {"predator_picks_loner", false, 7, 0, 0, P | T},
    {"predator_confused", false, 7, 0, 0, P},
    {"hunted", false, 6, 0, S | P, 0},
    {"panic_start", false, 6, 0, S | P, 0},
    {"panic_spread", false, 5, 0, S, 0},
    {"birth_parent", false, 5, 0, S, 0},
    {"birth_first_words", false, 5, 0, S, 0},
    {"swimlet_starved", false, 5, 0, S | T, 0},
    {"swarm_settle", false, 4, 0, S, 0},
    {"predator_bump", false, 4, 0, 0, P | T},
    {"predator_blocked", false, 4, 0, 0, P | T},
    {"stuck_ashore", false, 4, 0, S, 0},
    {"blocked_island", false, 3, 0, S, 0},
    {"predator_hunting_named", false, 5, 0, 0, P | T},
    {"swarm_straggler", false, 4, 0, S | P, 0},
    {"swarm_hungry", false, 4, 0, S, 0},
    {"starving", false, 3, 0, S, 0},
    {"predator_hungry", false, 3, 0, 0, P},
    {"hungry", false, 2, 0, S, 0},
    {"swarming", false, 2, 0, S, 0},
    {"old_age", false, 2, 0, S, 0},
    {"many_children", false, 2, 0, S, 0},
    {"tun_sleep_talk", false, 2, 0, 0, P},
    {"plump", false, 1, 0, S, 0},
    {"sees_food", false, 1, 0, S | D, 0},
    {"sees_nothing", false, 1, 0, S, 0},
    {"crowded", false, 1, 0, S | C, 0},
    {"alone", false, 1, 0, S, 0},
};

// The text's length in characters (a byte that does not start a character counts as one).
std::size_t charCount(std::string_view s) {
  // Continuation bytes (binary 10xxxxxx) are skipped, so the two bytes C3 A9 count as 1.
  std::size_t n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Empty when the row is good, else the message.
std::string checkRow(const std::vector<std::string_view>& f) {
  // This check comes first because the ones below index f[0] to f[2]; the first failure decides
  // the message.
  if (f.size() != 3 && f.size() != 4) return "want trigger | voice | text [| chat]";
  // A trailing bar also makes a fourth field, an empty one, so "a | b | c |" is refused here.
  if (f.size() == 4 && f[3] != "chat") {
    // The tag is shown as written, cut like a quoted row, control characters as "?".
    std::string tag(base::cutAtCharBoundary(f[3], kMaxQuotedRowBytes));
    // Without the cast, a signed char would make every UTF-8 byte negative, and those would turn
    // into "?" too.
    for (char& c : tag)
      if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return "unknown tag " + tag;
  }
  if (!findTrigger(f[0])) return "unknown trigger";
  if (std::find(kChatterVoices.begin(), kChatterVoices.end(), f[1]) == kChatterVoices.end()) return "unknown voice";
  const std::string_view text = f[2];
  if (text.empty() || charCount(text) > kMaxChatterTextChars)
    return fmt::format("text empty or over {} characters", kMaxChatterTextChars);
  // Two spaces in a row are refused here as well. The length was tested before this, in
  // characters, so a short text with one emoji gets this message and not the one about length.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c > 126 || (c == ' ' && i > 0 && text[i - 1] == ' '))
      return "only printable ASCII (no emoji, curly quotes or the ellipsis character)";
  }
  // Each unknown blank overwrites the one before, so the last one visited is reported. Only the
  // name is checked, not whether the trigger's masks include that blank.
  std::string unknown;
  forEachBlank(text, [&](std::string_view blank) {
    if (blankBit(blank) == 0) unknown = "{" + std::string(blank) + "}";
  });
  if (!unknown.empty()) return "unknown blank " + unknown;
  return {};
}

ChatterSet builtInLines() {
  ParsedChatter p = parseChatter(builtInChatterText());
  for (const std::string& e : p.errors) base::logf("Chatter: built-in lines: %s (skipped)", e);
  // The move is needed to avoid a copy, since a member of a local is not moved implicitly on
  // return.
  return std::move(p.lines);
}

}  // namespace

// The bit is the name's index in kBlankNames, so index 3 gives 8. Reordering that list changes the
// bits; 0 is left to mean an unknown name.
unsigned blankBit(std::string_view name) {
  for (std::size_t i = 0; i < kBlankNames.size(); ++i)
    if (kBlankNames[i] == name) return 1u << i;
  return 0;
}

const std::vector<ChatterTrigger>& chatterTriggers() { return kTriggers; }

// Null for an unknown name; otherwise the pointer stays good for as long as the table lives.
const ChatterTrigger* findTrigger(std::string_view name) {
  for (const ChatterTrigger& t : kTriggers)
    if (t.name == name) return &t;
  return nullptr;
}

std::size_t ParsedChatter::lineCount() const {
  std::size_t n = 0;
  for (const auto& [trigger, voices] : lines)
    for (const auto& [voice, list] : voices) n += list.size();
  return n;
}

ParsedChatter parseChatter(std::string_view text) {
  ParsedChatter out;
  // A byte order mark left in place would become part of the first row's first field and spoil its
  // match.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int number = 0;
  std::size_t start = 0;
  std::vector<std::string_view> fields;
  // The test is <= so that the piece after the last newline is still visited: "a\n" gives the rows
  // "a" and "". The last pass sets start to size + 1, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view row = base::trimSpaceView(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank and "#" rows are skipped, so the number in an error matches the line in
    // the file.
    ++number;
    if (row.empty() || row.front() == '#') continue;
    fields.clear();
    std::size_t from = 0;
    // Splits at every bar and keeps empty fields; there is no escape, so a spoken text cannot
    // contain a bar.
    for (;;) {
      const std::size_t bar = row.find('|', from);
      fields.push_back(base::trimSpaceView(row.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from)));
      if (bar == std::string_view::npos) break;
      from = bar + 1;
    }
    if (const std::string message = checkRow(fields); !message.empty()) {
      out.errors.push_back(
          fmt::format("line {}: {}: {}", number, message, base::quoted(base::cutAtCharBoundary(row, kMaxQuotedRowBytes))));
      continue;
    }
    // The fields are views into the input, so they are copied to let the result outlive it. Map
    // entries appear only for accepted rows, and a repeated row is stored again. Four fields can
    // only mean "chat" here, as checkRow refused other tags.
    out.lines[std::string(fields[0])][std::string(fields[1])].push_back(
        ChatterLine{std::string(fields[2]), fields.size() == 4});
  }
  return out;
}

std::string builtInChatterText() { return platform::embeddedText("chatter/chatter.en.txt").value_or(""); }

ChatterSet loadChatterFrom(const std::optional<std::filesystem::path>& overridePath) {
  if (overridePath) {
    const std::string path = overridePath->string();
    // A FIFO, a device or a folder is refused without waiting, as is a file over 1 MiB.
    const auto text = base::readDataFile(*overridePath, kMaxChatterFileBytes);
    // The outer test is for a failed read, the inner one for missing contents. A read that
    // succeeds without contents reaches the built-in lines with no log entry.
    if (text && *text) {
      ParsedChatter p = parseChatter(**text);
      for (const std::string& e : p.errors) base::logf("Chatter: %s: %s (skipped)", path, e);
      // One good line is enough for the file to replace the built-in set entirely; the two are
      // never merged.
      if (p.lineCount() > 0) {
        base::logf("Chatter: lines from %s", path);
        return std::move(p.lines);
      }
      base::logf("Chatter: no good lines in %s; using the built-in ones", path);
    } else if (!text) {
      base::logf("Chatter: %s; using the built-in lines", text.error().message);
    }
  }
  return builtInLines();
}

// Concurrent first callers wait until the set is filled, and later calls return the same object,
// so a file edited after that is not read again. If loading throws, the next call tries again.
const ChatterSet& loadChatter() {
  static std::once_flag once;
  static ChatterSet lines;
  std::call_once(once, [] {
    std::optional<std::filesystem::path> path;
    if (auto p = dataPath(std::filesystem::path("chatter") / "chatter.en.txt")) path = *p;
    lines = loadChatterFrom(path);
  });
  return lines;
}

}  // namespace game
