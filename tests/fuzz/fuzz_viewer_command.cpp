// A viewer's chat line on any bytes: the command split, cleanText at the limits the game uses,
// viewerDisplayName and gridPoint. Cleaned text is printable ASCII within its limit, with no
// double, leading or trailing space, and cleaning it again changes nothing; a display name is
// "A viewer" or starts with "@"; a split word is lower case with no white space; a grid point
// lies inside the view; the word and the argument's words hold no white space of any kind (a
// full-width space splits like a plain one); the name and text as logged hold no control or
// invisible format character. The first line is the display name, the rest the message.
#include <algorithm>
#include <string>

#include "base/random.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/value_text.h"
#include "fuzz_check.h"
#include "game/algae/algae_draw.h"
#include "game/broadcast/commands.h"

using fuzz::check;

namespace {

void checkClean(const std::string& s, std::size_t max) {
  check(s.size() <= max, "cleaned text within its limit", s);
  for (char c : s) check(c >= 32 && c <= 126, "cleaned text is printable ASCII", s);
  check(s.empty() || (s.front() != ' ' && s.back() != ' '), "no space at either end", s);
  check(s.find("  ") == std::string::npos, "no double space", s);
  check(base::cleanText(s, max) == s, "cleaning twice changes nothing", s);
}

// Whether a text holds no white space as cleanText counts it (Unicode spaces included).
bool noSpaceChar(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 1;
    if (base::isSpaceChar(base::decodeUtf8(s, i, len))) return false;
    i += len;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = fuzz::text(data, size);
  const std::string_view name = fuzz::firstLine(rest);
  const std::string_view message = rest;

  for (std::size_t max : {std::size_t{0}, std::size_t{16}, std::size_t{18}, std::size_t{24}, std::size_t{200}})
    checkClean(base::cleanText(message, max), max);

  const std::string who = game::viewerDisplayName(name);
  check(who == "A viewer" || who.front() == '@', "a display name is \"A viewer\" or starts with @", who);
  checkClean(who, game::kMaxViewerNameChars + 1);

  // What the log shows of a viewer's name and text: nothing that breaks the line, steers a
  // terminal or reorders the line on screen.
  for (const std::string& shown : {base::escapeControl(name), base::quoted(message)}) {
    for (std::size_t i = 0; i < shown.size();) {
      std::size_t len = 1;
      const int cp = base::decodeUtf8(shown, i, len);
      check(cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp <= 0x9F) && !base::isFormatChar(cp),
            "logged text holds no control or invisible format character", shown);
      i += len;
    }
  }

  if (auto cmd = game::splitCommand(message)) {
    check(!message.empty(), "a command came from some text");
    check(noSpaceChar(cmd->word), "the word holds no white space", cmd->word);
    for (char c : cmd->word) check(!(c >= 'A' && c <= 'Z'), "the word is lower case", cmd->word);
    check(cmd->arg.empty() || (cmd->arg.front() != ' ' && cmd->arg.back() != ' '), "no space at the argument's ends");
    check(cmd->arg.find("  ") == std::string::npos, "argument words joined by single spaces", cmd->arg);
    // Word by word: two words of broken UTF-8 run together could read as a space between them.
    for (std::size_t b = 0; b <= cmd->arg.size();) {
      const std::size_t e = std::min(cmd->arg.find(' ', b), cmd->arg.size());
      check(noSpaceChar(cmd->arg.substr(b, e - b)), "argument words hold no other white space", cmd->arg);
      b = e + 1;
    }
    check(game::splitCommand("!" + cmd->word + " " + cmd->arg) == cmd, "a split line splits the same again");
  }

  base::Rng rng(size);
  constexpr int kW = 1070, kH = 800;
  if (auto p = game::gridPoint(message, kW, kH, rng)) {
    check(p->first >= 0 && p->first < kW && p->second >= 0 && p->second < kH, "a grid point lies in the view");
    check(base::trimSpace(message).size() == 2, "a grid cell is two characters");
  }
  return 0;
}
