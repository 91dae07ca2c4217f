/*
 * Edits the console's one-line field tick by tick and runs what it holds. While open, update()
 * applies typed characters and Backspace, then passes Enter to submit(), which trims the line,
 * records it in the history and hands it to runLocalCommand(). That either answers by itself or
 * calls a hook, and a non-empty reply goes to the status line. The field, history_ and histPos_
 * work together: a position equal to the history's size stands for a fresh "!".
 */
#include "game/ui/console.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "game/ui/command_words.h"
#include "game/ui/text.h"

namespace game {

namespace {

// Changes A to Z only, so bytes outside ASCII pass through and the locale plays no part.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return out;
}

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (i < line.size()) {
    while (i < line.size() && space(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !space(line[i])) ++i;
    // Trailing spaces leave i equal to start, so they add no empty word.
    if (i > start) out.emplace_back(line.substr(start, i - start));
  }
  return out;
}

// Whether a name has anything left once cleaned for display: a printable character that is
// not a space.
bool hasPrintable(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c > ' ' && c < 127; });
}

}  // namespace

const std::vector<std::string>& consoleHelpLines() {
  static const std::vector<std::string> lines = {
      "!food C4\tdrop food in a cell, A1 to H6 (no cell: anywhere)",
      "!swimlet C4\tadd a swimlet in a cell (or anywhere)",
      "!mud C4\tdrop a mud island in a cell (or anywhere)",
      "!predator\tadd a predator",
      "!swarm\tstart a swarm",
      "!name Bob\tname a swimlet that has no name yet",
      "!family Bob\tname the largest family",
      "!keepalive 30\tkeep the pond alive for 30 minutes (off: stop)",
      "!help\tthis list",
  };
  return lines;
}

void Console::open() {
  open_ = true;
  justOpened_ = true;
  showHelp_ = false;
  field_.setText("!");
  // One past the newest entry, so the first Up shows the last line run.
  histPos_ = static_cast<int>(history_.size());
  ticks_ = 0;
}

bool Console::update(const Input& in, TimePoint /*now*/) {
  if (!open_) return false;
  ++ticks_;
  // The key that opened the console is not typed into it.
  if (!justOpened_) field_.setText(field_.text() + in.typed());
  justOpened_ = false;
  if (backspaceFires(in.holdTicks(Key::Backspace)) && field_.length() > 0) {
    std::string t = field_.text();
    t.pop_back();  // printable ASCII only: one byte a character
    field_.setText(t);
  }
  // Keys are tested after the text edits, so characters typed in the same tick as Enter belong to
  // the line that runs.
  if (in.physicalJustPressed(Key::Enter) || in.physicalJustPressed(Key::NumpadEnter)) {
    submit();
  } else if (in.physicalJustPressed(Key::Escape)) {
    open_ = false;
    showHelp_ = false;
    field_.clear();
  } else if (in.physicalJustPressed(Key::ArrowUp)) {
    browse(-1);
  } else if (in.physicalJustPressed(Key::ArrowDown)) {
    browse(+1);
  }
  return true;
}

void Console::browse(int step) {
  if (history_.empty()) return;
  const int n = static_cast<int>(history_.size());
  // With 3 lines kept and the position at 3, Up gives 2 (the newest) and Down returns to 3, the
  // fresh "!". Further presses stay at either end.
  histPos_ = std::clamp(histPos_ + step, 0, n);
  field_.setText(histPos_ == n ? std::string("!") : history_[static_cast<std::size_t>(histPos_)]);
}

void Console::submit() {
  const std::string line = base::trimSpace(field_.text());
  field_.setText("!");
  if (line.empty() || line == "!") return;
  // Only a repeat of the newest line is skipped; an equal line further back stays and is stored
  // again.
  if (history_.empty() || history_.back() != line) history_.push_back(line);
  while (history_.size() > kConsoleHistory) history_.pop_front();
  histPos_ = static_cast<int>(history_.size());
  const std::string reply = runLocalCommand(line);
  if (!reply.empty() && hooks.setStatus) hooks.setStatus(reply);
}

std::string Console::runLocalCommand(std::string_view line) {
  const std::vector<std::string> w = words(line);
  // Set anew for each line, so running anything else hides the list.
  showHelp_ = !w.empty() && (lower(w[0]) == "!help" || lower(w[0]) == "help");
  if (showHelp_) return {};
  if (w.empty() || w[0].empty() || w[0][0] != '!') return "Commands start with ! (like !food C4)";
  const std::string command = lower(std::string_view(w[0]).substr(1));
  std::string argument;
  // Rejoins the words with single spaces: "!name Bob   Lee" gives the argument "Bob Lee".
  for (std::size_t i = 1; i < w.size(); ++i) argument += (i > 1 ? " " : "") + w[i];
  // Handled before the pause test, so it also works in a paused game.
  if (command == "keepalive") return hooks.keepAlive ? hooks.keepAlive(argument) : std::string();
  if (!isViewerCommand(command)) return "Unknown command: !" + command;
  if (hooks.paused && hooks.paused()) return "Paused: command not run";
  // A false result or an unset hook falls through to the explanations below.
  if (hooks.runCommand && hooks.runCommand(std::string(kConsoleWho), command, argument)) return {};
  if (command == "food" || command == "swimlet" || command == "mud") return "No grid cell " + upper(argument) + " (A1 to H6)";
  if (command == "name" || command == "family") {
    if (hasPrintable(argument)) return "No unnamed swimlet to name";
    return "Type a name: !" + command + " Bob";
  }
  return "!" + command + " didn't run";
}

int Console::height(double textSize) { return std::max(22, lineHeight(textSize) + 6); }

ConsoleRect Console::rect() const {
  const int h = height(place_.textSize);
  // Leaves 10 pixels at each side and 8 below: left 200, right 1000, screenH 600 and height 22
  // give x 210, y 570, w 780.
  return ConsoleRect{place_.left + 10, place_.screenH - h - 8, place_.right - place_.left - 20, h};
}

}  // namespace game
