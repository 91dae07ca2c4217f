// Console lines on any bytes, through a game built without a window (private data folder,
// fake clock). Each line is run twice: as bytes straight into Console::runLocalCommand, and
// typed into the open console and submitted with Enter.
//
// Properties: the reply is the one the line's first word calls for ("Commands start with !",
// "Unknown command: !word", "Paused: command not run", a keep-alive reply, nothing for a command
// that ran, or the command's own explanation); the keep-alive never runs longer than 1440
// minutes and a start sets a whole number of minutes; the history holds at most 50 trimmed
// printable lines, never the same one twice in a row, ends with the line just submitted, and
// the field reads "!" again after Enter.
//
// The first byte sets the situation: bit 0 pauses the game. The rest is lines.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/printf.h>

#include "base/clock.h"
#include "fuzz_check.h"
#include "game/population/alarms.h"
#include "game/shell/game.h"
#include "game/ui/command_words.h"
#include "game/ui/console.h"
#include "game/ui/input.h"
#include "platform/input.h"

using fuzz::check;

namespace {

std::filesystem::path gHome;
base::FakeClock gClock;
platform::InputState gKeys;
game::Input gInput;
std::unique_ptr<game::Game> gGame;

void removeHome() {
  gGame.reset();
  std::error_code ec;
  if (!gHome.empty()) std::filesystem::remove_all(gHome, ec);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isSpace(line[i])) ++i;
    const std::size_t b = i;
    while (i < line.size() && !isSpace(line[i])) ++i;
    if (i > b) out.emplace_back(line.substr(b, i - b));
  }
  return out;
}

std::string asciiCase(std::string s, bool up) {
  for (char& c : s) {
    if (up && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!up && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// "Keepalive: about N swimlets, M min left" with M from 1 to 1440.
bool keepAliveStatusReply(const std::string& r) {
  int target = -1, minutes = -1, used = 0;
  if (std::sscanf(r.c_str(), "Keepalive: about %d swimlets, %d min left%n", &target, &minutes, &used) != 2) return false;
  return static_cast<std::size_t>(used) == r.size() && target >= 0 && minutes >= 1 &&
         minutes <= game::kKeepAliveMaxMinutes && r == fmt::sprintf("Keepalive: about %d swimlets, %d min left", target, minutes);
}

bool keepAliveReply(const std::string& r) {
  return r.empty() || r == "Keepalive isn't on" || r == "Use !keepalive 30 (minutes) or !keepalive off" ||
         r == "At most 1440 minutes (a day)" || keepAliveStatusReply(r);
}

// The reply the line calls for, by its first word; what a command that reached the pond
// replies depends on the pond, so there any of its forms is taken.
void checkReply(std::string_view line, const std::string& reply, bool paused) {
  const std::string shown(line.substr(0, 200));
  const std::vector<std::string> w = words(line);
  if (!w.empty() && (asciiCase(w[0], false) == "!help" || asciiCase(w[0], false) == "help")) {
    check(reply.empty(), "!help shows the list of commands, not a status reply", shown + " -> " + reply);
    return;
  }
  if (w.empty() || w[0][0] != '!') {
    check(reply == "Commands start with ! (like !food C4)", "a line without ! is told how commands start", shown);
    return;
  }
  const std::string command = asciiCase(w[0].substr(1), false);
  std::string argument;
  for (std::size_t i = 1; i < w.size(); ++i) argument += (i > 1 ? " " : "") + w[i];
  if (command == "keepalive") {
    check(keepAliveReply(reply), "!keepalive gives a keep-alive reply", shown + " -> " + reply);
    return;
  }
  if (!game::isViewerCommand(command)) {
    check(reply == "Unknown command: !" + command, "an unknown word is named back in lower case", shown + " -> " + reply);
    return;
  }
  if (paused) {
    check(reply == "Paused: command not run", "while paused no viewer command runs", shown + " -> " + reply);
    return;
  }
  if (reply.empty()) return;  // it ran
  if (command == "food" || command == "swimlet" || command == "mud") {
    check(reply == "No grid cell " + asciiCase(argument, true) + " (A1 to H6)", "a bad cell is named in capitals",
          shown + " -> " + reply);
  } else if (command == "name" || command == "family") {
    // A name with something printable in it found nobody to name; else it was missing.
    const bool named = std::any_of(argument.begin(), argument.end(), [](char c) { return c > ' ' && c < 127; });
    check(reply == (named ? "No unnamed swimlet to name" : "Type a name: !" + command + " Bob"),
          "a name command explains its refusal", shown + " -> " + reply);
  } else {
    check(reply == "!" + command + " didn't run", "other commands say they did not run", shown + " -> " + reply);
  }
}

void checkKeepAlive(std::string_view line, const std::string& reply) {
  const game::KeepAlive& k = gGame->alarms.keepAlive();
  check(k.left >= 0 && k.left <= game::kKeepAliveMaxMinutes * 3600, "the keep-alive never exceeds 1440 minutes",
        std::to_string(k.left));
  const std::vector<std::string> w = words(line);
  if (w.empty() || asciiCase(w[0], false) != "!keepalive" || !reply.empty()) return;
  const std::string arg = w.size() > 1 ? asciiCase(w[1], false) : "";
  if (w.size() == 2 && (arg == "off" || arg == "stop")) {
    check(!k.on(), "!keepalive off stops it");
  } else {
    check(k.on() && k.left % 3600 == 0, "a keep-alive start sets whole minutes", std::to_string(k.left));
  }
}

// One update of the console with the keyboard changed by `change`: the console's own update
// step, as the game calls it each tick (the whole game tick would cost a hundred times more).
template <typename F>
void consoleTick(F change) {
  gKeys.beginTick();
  change(gKeys);
  gInput.update(gKeys);
  gGame->console.update(gInput, gClock.now());
  gClock.advance(std::chrono::milliseconds(16));
}

void checkHistory() {
  const auto& h = gGame->console.history();
  check(h.size() <= game::kConsoleHistory, "the history holds at most 50 lines", std::to_string(h.size()));
  for (std::size_t i = 0; i < h.size(); ++i) {
    const std::string& e = h[i];
    check(!e.empty() && e != "!" && e.size() <= game::kConsoleMaxChars, "a history line is a real line", e);
    check(e.front() != ' ' && e.back() != ' ', "a history line is trimmed", e);
    for (char c : e) check(c >= 32 && c <= 126, "a history line is printable ASCII", e);
    if (i > 0) check(h[i - 1] != e, "the history never repeats a line twice in a row", e);
  }
  check(gGame->console.historyPos() == static_cast<int>(h.size()), "after Enter the history points past its end");
}

void typeAndSubmit(std::string_view line) {
  gGame->console.open();
  consoleTick([](platform::InputState&) {});  // the tick it opens takes no typing
  consoleTick([&](platform::InputState& in) { in.addTyped(std::string(line)); });
  const std::string typed = gGame->console.text();
  check(typed.size() <= game::kConsoleMaxChars && typed.front() == '!', "the field starts with ! and keeps to 60", typed);
  const auto before = gGame->console.history();
  consoleTick([](platform::InputState& in) { in.setKey(platform::Key::Enter, true); });
  consoleTick([](platform::InputState& in) { in.setKey(platform::Key::Enter, false); });
  check(gGame->console.isOpen() && gGame->console.text() == "!", "the console stays open with ! after Enter",
        gGame->console.text());
  checkHistory();
  std::size_t b = 0, e = typed.size();
  while (b < e && typed[b] == ' ') ++b;
  while (e > b && typed[e - 1] == ' ') --e;
  const std::string trimmed = typed.substr(b, e - b);
  const auto& h = gGame->console.history();
  if (trimmed.empty() || trimmed == "!") {
    check(h == before, "an empty line is not kept");
  } else {
    check(!h.empty() && h.back() == trimmed, "the submitted line ends the history", trimmed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  std::string tmpl = (std::filesystem::temp_directory_path() / "rozirozu-fuzz-console-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) std::abort();
  gHome = tmpl;
  setenv("HOME", gHome.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (gHome / ".config").c_str(), 1);
  std::atexit(removeHome);
  auto made = game::Game::create(gClock);
  if (!made.ok()) std::abort();
  gGame = std::move(*made);
  gGame->layout(1280, 800);
  gGame->speedLevel = 0;  // the pond stands still: the commands alone change it
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool paused = (data[0] & 1) != 0;
  std::string_view rest = fuzz::text(data + 1, size - 1);

  // Each input starts from a closed console with no history and no keep-alive.
  game::ConsoleHooks hooks = gGame->console.hooks;
  gGame->console = game::Console();
  gGame->console.hooks = std::move(hooks);
  gGame->alarms.resetKeepAlive();
  gGame->setPaused(paused);

  for (int lines = 0; lines < 80 && !rest.empty(); ++lines) {
    const std::string_view line = fuzz::firstLine(rest);
    const std::string reply = gGame->console.runLocalCommand(line);
    checkReply(line, reply, paused);
    checkKeepAlive(line, reply);
    typeAndSubmit(line);
    check(gGame->paused == paused, "console lines never pause or resume the game");
  }
  return 0;
}
