// The console driven through the game's update step: opening, typing, history, replies.
#include <gtest/gtest.h>

#include "../shell/game_fixture.h"
#include "game/ui/command_words.h"
#include "game/creatures/swimlet.h"
#include "game/ui/console.h"

namespace {

// Drives the console the way a player does: helpers queue typed characters and key states, a tick
// feeds them to the game's update step, and the tests then read the line, the history, the help
// flag and the status message. Text and keys are separate inputs, so a helper that types must be
// followed by a tick before its effect shows. Reply tests skip the keyboard and call
// runLocalCommand, which returns the reply directly and leaves the history alone. The fixture's
// game carries state from step to step within a test, so the order of lines matters.
class ConsoleTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g->layout(1280, 800);
    g->speedLevel = 0;
  }
  // Only queues the text; the next tick delivers it. The lambda copies the string because it runs
  // after this call has returned.
  void type(const std::string& text) {
    pending.push_back([=](platform::InputState& in) { in.addTyped(text); });
  }
  // The second tick lets the game see the key up, so that calling this twice with one key counts
  // as two presses.
  void key(Key k) {
    press(k, true);
    tick();
    press(k, false);
    tick();
  }
  // The key and its character arrive in the same tick, as from a real keyboard.
  void openConsole() {
    press(Key::Slash, true);
    type("/");
    tick();
    press(Key::Slash, false);
    tick();
    ASSERT_TRUE(g->console.isOpen());
  }
  // The text gets a tick of its own so that it is in the line before Enter is read. It lands after
  // the "!" already there: "fly" submits "!fly".
  void submitLine(const std::string& text) {
    type(text);
    tick();
    key(Key::Enter);
  }
};

}  // namespace

TEST_F(ConsoleTest, SlashOpensWithABangOnlyAndTypingIsPrintableAsciiUpTo60) {
  openConsole();
  EXPECT_EQ(g->console.text(), "!");
  // Both bytes of the accented letter and the control byte are dropped, while the spaces on either
  // side of the letter stay, hence two spaces in the result.
  type("food \xc3\xa9 c4\x01");
  tick();
  EXPECT_EQ(g->console.text(), "!food  c4");
  // The line holds 9 characters here, so 80 more would make 89; the limit of 60 counts the "!"
  // too.
  type(std::string(80, 'x'));
  tick();
  EXPECT_EQ(g->console.text().size(), 60u);
  press(Key::Backspace, true);
  tick();
  EXPECT_EQ(g->console.text().size(), 59u);
  tick(28);  // held 29 ticks: no repeat yet
  EXPECT_EQ(g->console.text().size(), 59u);
  tick();  // the 30th
  EXPECT_EQ(g->console.text().size(), 58u);
  press(Key::Backspace, false);
  key(Key::Escape);
  EXPECT_FALSE(g->console.isOpen());
  EXPECT_EQ(g->console.text(), "");
}

TEST_F(ConsoleTest, KeysTypedIntoItDoNotReachTheShortcuts) {
  g->setPaused(true);
  // Starting 10 lower leaves room to rise: at its upper limit, an Equal that leaked through to the
  // shortcuts would change nothing and go unnoticed.
  const int capacity = g->world.pond.carryingCapacity - 10;
  g->world.pond.carryingCapacity = capacity;
  openConsole();
  type("p");
  key(Key::P);
  key(Key::ArrowUp);
  key(Key::Equal);
  EXPECT_TRUE(g->paused);
  EXPECT_EQ(g->world.pond.carryingCapacity, capacity);
  EXPECT_TRUE(g->console.isOpen());
}

TEST_F(ConsoleTest, Replies) {
  struct Case {
    bool paused;
    const char* line;
    const char* reply;
  };
  // The rows share one game and run in order. "Keepalive isn't on" holds because the keepalive
  // rows before it are all refused. An unknown word is reported as such even while paused, and the
  // 30-digit number must get the too-large reply, not overflow into a valid one.
  const std::vector<Case> cases = {
      {false, "food C4", "Commands start with ! (like !food C4)"},
      {false, "!fly", "Unknown command: !fly"},
      {false, "!KeepAlive 0", "Use !keepalive 30 (minutes) or !keepalive off"},
      {false, "!keepalive 1441", "At most 1440 minutes (a day)"},
      {false, "!keepalive 123456789012345678901234567890", "At most 1440 minutes (a day)"},
      {false, "!keepalive off", "Keepalive isn't on"},
      {true, "!keepalive abc", "Use !keepalive 30 (minutes) or !keepalive off"},  // runs while paused
      {true, "!food C4", "Paused: command not run"},
      {true, "!mud D5", "Paused: command not run"},
      {true, "!fly", "Unknown command: !fly"},
      // Viewer commands that did not run get their explanation; those that ran none.
      {false, "!food z9", "No grid cell Z9 (A1 to H6)"},
      {false, "!mud C44", "No grid cell C44 (A1 to H6)"},
      {false, "!name", "Type a name: !name Bob"},
      {false, "!family   ", "Type a name: !family Bob"},
      {false, "!FOOD c4", ""},
      {false, "!swarm", ""},
  };
  for (const Case& c : cases) {
    g->setPaused(c.paused);
    EXPECT_EQ(g->console.runLocalCommand(c.line), c.reply) << c.line;
  }
  // Every living creature has a name already.
  game::Pond& pond = g->world.pond;
  for (int i = 0; i < pond.numRozirozu; ++i)
    if (auto& s = pond.rozirozu[static_cast<std::size_t>(i)]) s->name = "Named";
  EXPECT_EQ(g->console.runLocalCommand("!name Bob"), "No unnamed swimlet to name");
}

// The keep-alive is the console's own: it starts here, paused or not, and is never handed to
// the viewer commands.
TEST_F(ConsoleTest, KeepAliveRunsLocallyAlsoWhilePaused) {
  std::vector<std::string> viewerCommands;
  // Stands in for the viewer commands and records what reaches them. Returning true means the
  // command ran, which is why "!FOOD c4" below gives an empty reply; its word arrives in lower
  // case without the "!".
  g->console.hooks.runCommand = [&](const std::string& who, const std::string& command, const std::string&) {
    EXPECT_EQ(who, "@you");
    viewerCommands.push_back(command);
    return true;
  };
  g->setPaused(true);
  EXPECT_EQ(g->console.runLocalCommand("!keepalive 1"), "");
  EXPECT_TRUE(g->alarms.keepAlive().on());
  // Without an argument the command reports the running keepalive instead of changing it. No tick
  // has passed since the start, so the full minute is left.
  EXPECT_EQ(g->console.runLocalCommand("!keepalive"), "Keepalive: about 20 swimlets, 1 min left");
  EXPECT_EQ(g->console.runLocalCommand("!keepalive off"), "");
  EXPECT_FALSE(g->alarms.keepAlive().on());
  EXPECT_TRUE(viewerCommands.empty());
  EXPECT_FALSE(game::isViewerCommand("keepalive"));
  g->setPaused(false);
  EXPECT_EQ(g->console.runLocalCommand("!FOOD c4"), "");  // ran: no status line
  EXPECT_EQ(viewerCommands, std::vector<std::string>{"food"});
}

TEST_F(ConsoleTest, HistoryKeepsFiftyWithoutRepeatsAndUpDownStopAtItsEnds) {
  openConsole();
  submitLine("fly");  // typed after the "!" the console starts with
  EXPECT_EQ(g->statusMsg, "Unknown command: !fly");
  EXPECT_EQ(g->console.text(), "!");  // stays open with a fresh line
  EXPECT_TRUE(g->console.isOpen());
  // The same line twice in a row is stored once.
  submitLine("fly");
  EXPECT_EQ(g->console.history().size(), 1u);
  submitLine("   ");  // only "!": nothing stored
  EXPECT_EQ(g->console.history().size(), 1u);
  for (int i = 0; i < 50; ++i) g->console.runLocalCommand("!x");  // replies alone store nothing
  EXPECT_EQ(g->console.history().size(), 1u);
  // One entry plus 50 new ones makes 51, so the oldest, "!fly", falls out and "!1" becomes the
  // front.
  for (int i = 1; i <= 50; ++i) submitLine(std::to_string(i));
  ASSERT_EQ(g->console.history().size(), 50u);
  EXPECT_EQ(g->console.history().front(), "!1");
  EXPECT_EQ(g->console.history().back(), "!50");

  key(Key::ArrowUp);
  EXPECT_EQ(g->console.text(), "!50");
  key(Key::ArrowUp);
  EXPECT_EQ(g->console.text(), "!49");
  // From "!49" the first Down gives "!50" and the second leaves the history for the fresh line.
  key(Key::ArrowDown);
  key(Key::ArrowDown);
  EXPECT_EQ(g->console.text(), "!");
  key(Key::ArrowDown);
  EXPECT_EQ(g->console.text(), "!");
  // Two more presses than there are entries, to show that Up stops at the oldest one.
  for (int i = 0; i < 52; ++i) key(Key::ArrowUp);
  EXPECT_EQ(g->console.text(), "!1");
  EXPECT_EQ(g->console.historyPos(), 0);
  // Up, Up, Enter runs an earlier line again.
  for (int i = 0; i < 52; ++i) key(Key::ArrowDown);
  // Back on the fresh line, two Ups pass "!50" and stop at "!49".
  key(Key::ArrowUp);
  key(Key::ArrowUp);
  g->setStatus("");
  key(Key::Enter);
  EXPECT_EQ(g->statusMsg, "Unknown command: !49");
  EXPECT_EQ(g->console.history().back(), "!49");
}

TEST_F(ConsoleTest, HelpListsEveryCommandWithItsArgumentUntilTheNextLine) {
  openConsole();
  // Help is accepted without the "!", unlike "food C4", and in any case or with spaces around it.
  for (const char* line : {"!help", "help", "!HELP", "  help  "}) {
    g->setPaused(true);  // help is the console's own: it answers while paused too
    EXPECT_EQ(g->console.runLocalCommand(line), "") << line;
    EXPECT_TRUE(g->console.showsHelp()) << line;
    g->setPaused(false);
    EXPECT_EQ(g->console.runLocalCommand("!fly"), "Unknown command: !fly");
    EXPECT_FALSE(g->console.showsHelp()) << "after " << line;
  }
  // Each command, the console's own included, with the argument it takes.
  std::string listed;
  for (const std::string& l : game::consoleHelpLines()) listed += l + "\n";
  // A word added to kViewerCommandWords without a help line fails here.
  for (const std::string_view w : game::kViewerCommandWords) EXPECT_NE(listed.find("!" + std::string(w)), std::string::npos) << w;
  for (const char* shown : {"!food C4", "!swimlet C4", "!mud C4", "A1 to H6", "!name Bob", "!family Bob", "!keepalive 30", "off"})
    EXPECT_NE(listed.find(shown), std::string::npos) << shown;
  // Escape closes the list with the console; it opens again without it.
  submitLine("help");
  EXPECT_TRUE(g->console.showsHelp());
  key(Key::Escape);
  EXPECT_FALSE(g->console.showsHelp());
  openConsole();
  EXPECT_FALSE(g->console.showsHelp());
}
