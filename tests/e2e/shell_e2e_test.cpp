// The program end to end: switches, the window, signals and shutdown, the log, resizing.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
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

namespace {

// Whether a signal sent to the process still waits to be taken (the process-wide pending set
// of /proc/PID/status).
bool signalPending(pid_t pid, int sig) {
  const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
  const auto at = status.find("ShdPnd:");
  if (at == std::string::npos) return false;
  const unsigned long long mask = std::strtoull(status.c_str() + at + 7, nullptr, 16);
  return (mask >> (sig - 1)) & 1;
}

// Waits until the game has taken a signal sent to it, polling often: the next one then arrives
// on its own, not merged into the first.
bool taken(pid_t pid, int sig) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (signalPending(pid, sig)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

}  // namespace

TEST_F(WindowedGame, ALaterSecondSignalExitsAtOnceWithStatusOne) {
  GameProcess game(home.path(), x.display(), {});
  ASSERT_FALSE(game.windowId(30s).empty());
  // The display stopped holds the game in its next call to it, so that the orderly end cannot
  // finish before the second signal comes.
  ASSERT_EQ(kill(x.pid(), SIGSTOP), 0);
  struct Resume {
    pid_t pid;
    ~Resume() { kill(pid, SIGCONT); }
  } resume{x.pid()};
  game.signal(SIGINT);
  ASSERT_TRUE(game.waitForLog("Shutting down...", 20s)) << game.log();
  // More than a second after the first: a new request, which forces the exit.
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(game.running()) << game.log();
  game.signal(SIGTERM);
  EXPECT_EQ(game.waitExit(20s), 1);
  EXPECT_NE(game.log().find("Forced exit"), std::string::npos) << game.log();
}

TEST_F(WindowedGame, ASupervisorSignallingTheGameAndItsGroupGetsAnOrderlyEnd) {
  GameProcess game(home.path(), x.display(), {"-debug"});
  ASSERT_FALSE(game.windowId(30s).empty());
  ASSERT_TRUE(game.waitForLog("Update: Frame 60,", 30s)) << game.log();
  // As timeout(1) ends what it runs: terminate to the game, then to its whole group. The
  // second is sent once the game has taken the first, so that the two never merge into one.
  game.signal(SIGTERM);
  ASSERT_TRUE(taken(game.pid(), SIGTERM));
  game.signalGroup(SIGTERM);
  EXPECT_EQ(game.waitExit(30s), 0) << game.log();
  const std::string log = game.log();
  EXPECT_NE(log.find("Signal repeated within a second: the same request to end"), std::string::npos) << log;
  EXPECT_EQ(log.find("Forced exit"), std::string::npos) << log;
  // The shutdown ran whole: the statistics line, and the board written.
  const std::regex stats(R"((^|\n)\d+,\d+,\d+,(5|25|50),\d+,\d+\.\d{3},[0-9a-f-]{36},\d+,\d+\n)");
  EXPECT_TRUE(std::regex_search(game.out(), stats)) << game.out();
  EXPECT_TRUE(fs::is_regular_file(game.dataDir() / "leaderboard.json"));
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
