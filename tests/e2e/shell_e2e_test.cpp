// The program end to end: switches, the window, signals and shutdown, the log, resizing.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <thread>

#include "harness.h"

using namespace e2e;

TEST(ShellEndToEnd, GoLiveAloneIsRefusedWithoutOpeningAWindow) {
  TempHome home;
  GameProcess game(home.path(), "", {"-go-live"});
  EXPECT_EQ(game.waitExit(20s), 1);
  EXPECT_NE(game.err().find("-go-live only works together with -stream"), std::string::npos) << game.err();
  EXPECT_FALSE(fs::exists(game.dataDir() / "rozirozu.log"));
}

TEST(ShellEndToEnd, HelpListsEverySwitch) {
  TempHome home;
  GameProcess game(home.path(), "", {"-h"});
  EXPECT_EQ(game.waitExit(20s), 0);
  // Asked for, the listing is the program's output; only errors go to standard error.
  EXPECT_EQ(game.err(), "");
  const std::string help = game.out();
  for (const char* text :
       {"-debug", "Enable debug logging", "-auto",
        "Run unattended: the predator starts in auto mode, and nature adds swimlets or food when an alarm goes "
        "unanswered for 60s",
        "-youtube-login",
        "Sign in to YouTube so the game can post to your stream's chat, then exit (needs YOUTUBE_CLIENT_ID and "
        "YOUTUBE_CLIENT_SECRET)",
        "-stream",
        "Enable streaming to YouTube; go live with Cmd/Ctrl+Y (needs ffmpeg and YOUTUBE_STREAM_KEY or STREAM_URL)",
        "-go-live", "With -stream: go live as soon as the game starts, without Cmd/Ctrl+Y (for unattended restarts)",
        "-version", "Print the version and exit", "-h"})
    EXPECT_NE(help.find(text), std::string::npos) << text;
}

TEST(ShellEndToEnd, StartUpFailuresSayWhyOnTheTerminal) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"streaming without a key", {"-stream"}, {{"YOUTUBE_STREAM_KEY", ""}, {"STREAM_URL", ""}},
       "Can't enable streaming: "},
      {"no display", {}, {}, "No display to open the window on"},
      {"an unknown switch", {"-nope"}, {}, "flag provided but not defined: -nope"},
  };
  for (const Case& c : cases) {
    TempHome home;
    GameProcess game(home.path(), "", c.args, c.env);
    EXPECT_NE(game.waitExit(20s).value_or(0), 0) << c.what;
    EXPECT_NE(game.err().find(c.says), std::string::npos) << c.what << ": " << game.err();
    EXPECT_EQ(game.out(), "") << c.what;
  }
}

TEST(ShellEndToEnd, VersionPrintsOneLineAndOpensNothing) {
  TempHome home;
  GameProcess game(home.path(), "", {"-version"});
  EXPECT_EQ(game.waitExit(20s), 0);
  EXPECT_EQ(game.out(), "Rozirozu 0.2.0\n");
  EXPECT_EQ(game.err(), "");
  EXPECT_FALSE(fs::exists(game.dataDir() / "rozirozu.log"));
}

class WindowedGame : public ::testing::Test {
 protected:
  Xvfb x;
  TempHome home;
  void SetUp() override { ASSERT_TRUE(x.ok()) << "Xvfb did not start"; }
};

TEST_F(WindowedGame, OpensTitledWindowAndEndsInOrderOnOneInterrupt) {
  {
    GameProcess game(home.path(), x.display(), {"-debug"});
    const std::string win = game.windowId(30s);
    ASSERT_FALSE(win.empty()) << game.err();
    std::string title;
    for (int i = 0; i < 50 && title.empty(); ++i) {  // the window may still be mapping
      title = game.xdotool("getwindowname " + win);
      if (title.empty()) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(title, "Rozirozu 0.2.0");
    const std::string geometry = game.xdotool("getwindowgeometry " + win);
    EXPECT_NE(geometry.find("1280x800"), std::string::npos) << geometry;
    // The run's statistics line is printed at exit once the pond has been drawn.
    ASSERT_TRUE(game.waitForLog("Draw: Frame 60", 20s)) << game.log();
    game.screenshot("shell-first-launch");
    game.signal(SIGINT);
    EXPECT_EQ(game.waitExit(20s), 0) << game.err();
    // initial,max,births,cycles,seconds,average,runID,alarms,rescues
    const std::regex stats(R"((^|\n)\d+,\d+,\d+,(5|25|50),\d+,\d+\.\d{3},[0-9a-f-]{36},\d+,\d+\n)");
    EXPECT_TRUE(std::regex_search(game.out(), stats)) << game.out();
    const std::string log = game.log();
    EXPECT_EQ(log.substr(20, 15), "Rozirozu 0.2.0\n") << log;
    EXPECT_NE(log.find("Shutting down..."), std::string::npos);
  }
  // A second launch keeps the first log as the old one.
  GameProcess again(home.path(), x.display(), {});
  ASSERT_FALSE(again.windowId(30s).empty());
  again.signal(SIGTERM);
  EXPECT_EQ(again.waitExit(20s), 0);
  EXPECT_NE(readFile(again.dataDir() / "rozirozu.old.log").find("Shutting down..."), std::string::npos);
}

TEST_F(WindowedGame, SecondInterruptExitsAtOnceWithStatusOne) {
  GameProcess game(home.path(), x.display(), {});
  ASSERT_FALSE(game.windowId(30s).empty());
  // Two interrupts sent at once would merge into one pending signal; an interrupt and a
  // terminate stay two, and are taken in that order.
  game.signal(SIGINT);
  game.signal(SIGTERM);
  EXPECT_EQ(game.waitExit(20s), 1);
  EXPECT_NE(game.log().find("Forced exit"), std::string::npos);
}

TEST_F(WindowedGame, HealthLineEveryFiveSecondsShowsTheResizedWorld) {
  GameProcess game(home.path(), x.display(), {});
  const std::string win = game.windowId(30s);
  ASSERT_FALSE(win.empty());
  ASSERT_TRUE(game.waitForLog("HEALTH: ", 20s)) << game.log();
  EXPECT_NE(game.log().find("World=1280x800"), std::string::npos);
  game.xdotool("windowsize " + win + " 1000 400");
  ASSERT_TRUE(game.waitForLog("World=1200x480", 20s)) << game.log();
  game.screenshot("shell-resized-1000x400");
  game.signal(SIGINT);
  EXPECT_EQ(game.waitExit(20s), 0);
}
