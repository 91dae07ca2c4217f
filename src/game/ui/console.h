#pragma once
// The command console: a one-line field at the bottom of the pond, opened with the slash key,
// in which the player types the viewers' commands ("!food C4", "!mud B2", ...) and the local
// "!keepalive". It keeps the last 50 lines it ran, stays open after Enter and closes with
// Escape. "!help" lists the commands over it. Only physical keys reach it (the touch controls
// are hidden while it is open).
//
// The console runs nothing itself: the keep-alive and the viewer commands are reached through
// ConsoleHooks, wired by the game.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/ui/screen.h"
#include "game/ui/text_field.h"

namespace game {

inline constexpr std::size_t kConsoleMaxChars = 60;
inline constexpr std::size_t kConsoleHistory = 50;

struct ConsoleHooks {
  // "!keepalive" with its argument: the reply (empty when a highlight tells the outcome). It
  // runs also while the game is paused.
  std::function<std::string(const std::string& argument)> keepAlive;
  std::function<bool()> paused;
  // A viewer command run under the name `who` ("@you"): whether it counts as run. Empty: none
  // runs (every command gets its explanation).
  std::function<bool(const std::string& who, const std::string& command, const std::string& argument)> runCommand;
  // The status line.
  std::function<void(const std::string& text)> setStatus;
};

// Where the console sits: between the panels (x from left to right) at the bottom of a screen
// `screenH` high, with the text size of the pond.
struct ConsoleRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct ConsolePlace {
  int left = 0, right = 0, screenH = 0;
  double textSize = 14;
};

// The console's commands with their arguments, one a line, as "!help" lists them: the command,
// a tab, what it does.
const std::vector<std::string>& consoleHelpLines();

class Console final : public Screen {
 public:
  Console() : field_(kConsoleMaxChars, printableAscii) {}

  ConsoleHooks hooks;

  bool isOpen() const override { return open_; }
  // Its text field has the keyboard while it is open.
  bool takesKeys() const override { return open_; }
  // One update tick: typed characters (not in the tick it opened), Backspace, then Enter, Escape,
  // Up or Down. Gives true while open (it takes the keys).
  bool update(const Input& in, TimePoint now) override;
  void draw(platform::Canvas& screen, const UiView& view, TimePoint now) const override;
  // The slash key: open with "!".
  void open();

  // Runs the line as Enter does (trimmed; history; the reply on the status line).
  void submit();
  // One line: the reply for the status line, or empty. "!help" (or "help") shows the list of
  // commands over the console until the next line runs or the console closes.
  std::string runLocalCommand(std::string_view line);
  bool showsHelp() const { return open_ && showHelp_; }

  const std::string& text() const { return field_.text(); }
  const std::deque<std::string>& history() const { return history_; }
  int historyPos() const { return histPos_; }
  // The field's height at a text size: a line and 6 pixels, at least 22.
  static int height(double textSize);
  // Where it is drawn (set by the game each tick: panels and text size move it).
  void place(const ConsolePlace& p) { place_ = p; }
  ConsoleRect rect() const;

 private:
  void browse(int step);
  void drawHelp(platform::Canvas& screen, const ConsoleRect& r, double size) const;

  bool open_ = false;
  bool justOpened_ = false;
  bool showHelp_ = false;
  TextField field_;
  std::deque<std::string> history_;
  int histPos_ = 0;
  int ticks_ = 0;  // update ticks while open (the cursor blinks every 30)
  ConsolePlace place_;
  // The drawing's kept texts (console_draw.cpp), made on first draw.
  struct Art;
  mutable std::shared_ptr<Art> art_;
};

}  // namespace game
