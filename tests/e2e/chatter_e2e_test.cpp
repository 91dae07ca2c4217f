// Chatter in the real window: lines spoken in bubbles after an island drop, C hiding and
// silencing them and C again bringing them back, and a lines file of the user's own in the
// data folder (its lines only, bad rows reported, names filled in; comments only fall back).
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <regex>

#include "harness.h"

using namespace e2e;

namespace {

// Paints `count` swimlets around (x, y) with paint mode on.
void paintSwimlets(GameProcess& game, const std::string& win, int x, int y, int count) {
  ASSERT_TRUE(game.keyUntilLog(win, "t", "Pointer: paint mode on")) << game.log();
  const int before = game.logCount("Pointer: swimlet added at ");
  game.xdotool("mousemove --window " + win + " " + std::to_string(x) + " " + std::to_string(y));
  game.xdotool("mousedown 1");
  for (int i = 0; i < 40 && game.logCount("Pointer: swimlet added at ") < before + count; ++i)
    game.xdotool("mousemove --window " + win + " " + std::to_string(x - 40 + (i * 7) % 80) + " " +
                 std::to_string(y - 30 + (i * 13) % 60));
  const bool added = game.waitForLog("Pointer: swimlet added at ", 30s, before + count);
  game.xdotool("mouseup 1");
  ASSERT_TRUE(added) << game.log();
  ASSERT_TRUE(game.keyUntilLog(win, "t", "Pointer: paint mode off"));
}

// Drops a mud island at (x, y): D held and a click, held until the game reports the drop.
void dropIsland(GameProcess& game, const std::string& win, int x, int y) {
  const int before = game.logCount("Pointer: island dropped at ");
  game.xdotool("windowfocus " + win);
  game.xdotool("mousemove --window " + win + " " + std::to_string(x) + " " + std::to_string(y));
  game.xdotool("keydown d");
  game.xdotool("mousedown 1");
  const bool dropped = game.waitForLog("Pointer: island dropped at ", 20s, before + 1);
  game.xdotool("mouseup 1");
  game.xdotool("keyup d");
  ASSERT_TRUE(dropped) << game.log();
}

// Pixels that differ between two screenshots below the status line (ImageMagick).
long differingPixels(const fs::path& a, const fs::path& b) {
  const std::string crop = " -crop 1280x700+0+60 +repage ";
  const std::string out = capture("compare -metric AE \\( " + a.string() + crop + "\\) \\( " + b.string() + crop +
                                  "\\) null: 2>&1");
  try {
    return std::stol(out);
  } catch (...) {
    return -1;
  }
}

// The "Chatter (trigger, voice): line" lines of a log.
std::vector<std::string> chatterLines(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while ((at = log.find("Chatter (", at)) != std::string::npos) {
    const std::size_t end = log.find('\n', at);
    lines.push_back(log.substr(at, end - at));
    at = end;
  }
  return lines;
}

}  // namespace

TEST(ChatterEndToEnd, LinesInBubblesAndCHidesAndSilencesThem) {
  Xvfb x;
  ASSERT_TRUE(x.ok());
  TempHome home;
  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 20s));
  EXPECT_TRUE(game.log().find("Chatter: lines from") == std::string::npos) << "no override file here";

  // An island dropped among swimlets is spoken about at once.
  paintSwimlets(game, win, 560, 400, 12);
  dropIsland(game, win, 600, 430);
  ASSERT_TRUE(game.waitForLog("Chatter (island_drop, ", 20s)) << game.log();
  const std::regex line(R"(Chatter \([a-z_]+, (documentary|deadpan|cute|dramatic|predator)\): \S.*)");
  for (const std::string& l : chatterLines(game.log())) EXPECT_TRUE(std::regex_match(l, line)) << l;

  // Paused with a bubble up, C takes it off the screen: the frames differ by the bubble. A
  // bubble may have run out before the pause on a slow machine: then C is switched back, and
  // the next island's line is tried.
  bool bubbleHidden = false;
  for (int attempt = 0; attempt < 3 && !bubbleHidden; ++attempt) {
    if (attempt > 0) {
      ASSERT_TRUE(game.keyUntilLog(win, "c", "Chatter: On"));
      ASSERT_TRUE(game.keyUntilLog(win, "p", "Paused: false"));
      const int spoken = game.logCount("Chatter (");
      dropIsland(game, win, 560 + 40 * attempt, 360);
      ASSERT_TRUE(game.waitForLog("Chatter (", 30s, spoken + 1)) << game.log();
    }
    ASSERT_TRUE(game.keyUntilLog(win, "p", "Paused: true"));
    const fs::path shown = game.windowShot(win, "chatter-bubble-shown");
    ASSERT_TRUE(game.keyUntilLog(win, "c", "Chatter: Off"));
    bubbleHidden = waitUntil(
        [&] { return differingPixels(shown, game.windowShot(win, "chatter-bubble-hidden")) > 300; }, 10s);
  }
  EXPECT_TRUE(bubbleHidden) << "no bubble disappeared with C";
  ASSERT_TRUE(game.keyUntilLog(win, "p", "Paused: false"));

  // Switched off, what happens is not spoken, then or later.
  dropIsland(game, win, 700, 300);
  ASSERT_TRUE(game.keyUntilLog(win, "c", "Chatter: On"));
  const std::string log = game.log();
  const std::size_t off = log.rfind("Chatter: Off"), on = log.rfind("Chatter: On");
  ASSERT_LT(off, on);
  EXPECT_EQ(log.find("Chatter (", off), log.find("Chatter (", on)) << "a line was spoken while switched off";

  // On again, lines come back.
  const int spoken = game.logCount("Chatter (");
  dropIsland(game, win, 500, 300);
  EXPECT_TRUE(game.waitForLog("Chatter (", 30s, spoken + 1)) << game.log();
  game.windowShot(win, "chatter-back-on");
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}

TEST(ChatterEndToEnd, AUsersLinesFileReplacesTheBuiltInLines) {
  Xvfb x;
  ASSERT_TRUE(x.ok());
  TempHome home;
  const fs::path file = home.path() / ".config" / "Rozirozu" / "chatter" / "chatter.en.txt";
  fs::create_directories(file.parent_path());
  {
    std::ofstream f(file);
    f << "# my own lines\n";
    for (const char* voice : {"documentary", "deadpan", "cute", "dramatic"})
      f << "island_drop | " << voice << " | {name} of the {families}, gen {generation}\n";
    f << "island_drop | cute | mud!! {direction}!! | chat\n";
    f << "bad | row\n";
  }
  GameProcess game(home.path(), x.display(), {"-debug"});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty()) << game.err();
  ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 20s));
  const std::string path = file.string();
  EXPECT_EQ(game.logCount("Chatter: lines from " + path), 1) << game.log();
  EXPECT_EQ(game.logCount("Chatter: " + path + ": line 7: want trigger | voice | text [| chat]: \"bad | row\" (skipped)"),
            1)
      << game.log();

  paintSwimlets(game, win, 560, 400, 12);
  dropIsland(game, win, 600, 430);
  ASSERT_TRUE(game.waitForLog("Chatter (island_drop, ", 20s)) << game.log();
  // A generated name, a family plural (with its numeral, if any) and a generation.
  const std::regex filled(
      R"(Chatter \(island_drop, (documentary|deadpan|cute|dramatic)\): [A-Z][a-z]+ of the ([A-Z][a-z]+ )+?[A-Za-z]+s( [IVX]+)?, gen [0-9]+)");
  const std::vector<std::string> lines = chatterLines(game.log());
  ASSERT_FALSE(lines.empty());
  for (const std::string& l : lines) EXPECT_TRUE(std::regex_match(l, filled)) << "only the file's lines: " << l;
  EXPECT_EQ(game.log().find("mud!!"), std::string::npos) << "no chat line without the live chat";
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}

TEST(ChatterEndToEnd, ALinesFileOfCommentsFallsBackToTheBuiltInLines) {
  Xvfb x;
  ASSERT_TRUE(x.ok());
  TempHome home;
  const fs::path file = home.path() / ".config" / "Rozirozu" / "chatter" / "chatter.en.txt";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "# nothing but comments\n\n# here\n";
  GameProcess game(home.path(), x.display(), {});
  ASSERT_FALSE(game.windowId(30s).empty()) << game.err();
  EXPECT_TRUE(game.waitForLog("Chatter: no good lines in " + file.string() + "; using the built-in ones", 20s))
      << game.log();
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}
