#include "game/shell/program.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <stop_token>
#include <thread>

#include "base/heap.h"
#include "base/log.h"
#include "game/shell/command_line.h"
#include "game/shell/game.h"
#include "game/shell/headless.h"
#include "game/shell/log_file.h"
#include "game/shell/startup_hooks.h"
#include "platform/window.h"

namespace game {
namespace {

constexpr const char* kVersion = ROZIROZU_VERSION;

// Interrupt and terminate are taken by one waiting thread: the first calls `first` (which asks
// the game, or the sign-in, to end in order), a later one ends the process at once. Signals
// within a second of the first are the same request: a supervisor that signals the process and
// then its group (timeout, systemd) sends two at once, and must not cost the run its records.
class SignalWatcher {
 public:
  static constexpr std::chrono::seconds kSameRequest{1};

  explicit SignalWatcher(std::function<void()> first)
      : thread_([first = std::move(first)](std::stop_token stop) {
          sigset_t set;
          sigemptyset(&set);
          sigaddset(&set, SIGINT);
          sigaddset(&set, SIGTERM);
          std::optional<std::chrono::steady_clock::time_point> firstAt;
          const timespec poll{0, 100'000'000};
          while (!stop.stop_requested()) {
            if (sigtimedwait(&set, nullptr, &poll) < 0) continue;
            const auto now = std::chrono::steady_clock::now();
            if (!firstAt) {
              firstAt = now;
              first();
            } else if (now - *firstAt < kSameRequest) {
              base::logLine("Signal repeated within a second: the same request to end");
            } else {
              base::logLine("Forced exit");
              std::fflush(stdout);
              std::_Exit(1);
            }
          }
        }) {}

 private:
  std::jthread thread_;
};

// Blocks the two signals in this thread before any other thread exists, so that every thread
// inherits the mask and only the watcher receives them.
void blockShutdownSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int runProgram(int argc, char** argv) {
  base::limitHeapArenas();
  blockShutdownSignals();
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string program = argc > 0 ? std::string(argv[0]) : std::string("rozirozu");
  const ParsedCommandLine cl = parseCommandLine(args);
  if (cl.showHelp) {
    std::fputs(usageText(program).c_str(), stdout);
    return 0;
  }
  if (cl.showVersion) {
    std::fputs(versionText(kVersion).c_str(), stdout);
    return 0;
  }
  if (!cl.error.empty()) {
    std::fprintf(stderr, "%s\n%s", cl.error.c_str(), usageText(program).c_str());
    return 2;
  }
  const Switches& sw = cl.switches;

  // The sign-in runs alone, whatever else is given with it.
  if (!sw.youtubeLogin && sw.goLive && !sw.stream) base::fatal("-go-live only works together with -stream");
  base::setDebugMode(sw.debug);
  if (sw.youtubeLogin) {
    // The signals are blocked in every thread, so the sign-in can be ended only through them.
    std::stop_source cancel;
    base::Status st;
    {
      SignalWatcher watcher([&cancel] { cancel.request_stop(); });
      st = runYoutubeLogin(cancel.get_token());
    }
    if (!st) base::fatal("YouTube sign-in: " + st.error().message);
    return 0;
  }

  // -headless: the pond without a window, on the terminal; nothing below runs.
  const auto headless = headlessOptions(sw);
  if (!headless) {
    std::fprintf(stderr, "%s\n", headless.error().message.c_str());
    return 1;
  }
  if (*headless) {
    std::atomic<bool> stop{false};
    SignalWatcher watcher([&stop] { stop.store(true); });
    return runHeadlessProgram(**headless, stop);
  }

  setupLogging(sw.debug, kVersion);
  if (sw.debug) {
    base::logLine("=== DEBUG MODE ENABLED ===");
    base::logf("Starting Rozirozu %s", kVersion);
  }

  platform::WindowOptions window;
  window.width = 1280;
  window.height = 800;
  window.minWidth = kMinWorldWidth;
  window.minHeight = kMinWorldHeight;
  window.resizable = true;
  window.title = std::string(kVersion) == "dev" ? std::string("Rozirozu") : std::string("Rozirozu ") + kVersion;
  window.icons = windowIcons();

  base::debugf("Creating game...");
  auto created = Game::create();
  if (!created) base::fatal(created.error().message);
  Game& game = **created;
  if (sw.debug) {
    base::logLine("Game created successfully");
    base::logf("Initial swimlets: %d\n", game.initRozirozu);
    base::logLine("Running game loop...");
    base::logLine("Controls:");
    base::logLine("  - Resize window by dragging edges");
    base::logLine("  - F11 or maximize button for fullscreen");
    base::logLine("  - ESC to exit fullscreen");
  }
  if (sw.autoMode) {
    enableAutoMode(game);
    base::logLine("Auto: predator on auto, and nature rescues the world after 60s of an unanswered alarm");
  }
  setTitleCardClock(game);
  game.about.setStreaming(sw.stream);
  if (!sw.stream) game.showHowToIfNew();
  if (sw.stream) {
    if (auto st = enableStreaming(game); !st) base::fatal("Can't enable streaming: " + st.error().message);
    setGoLiveAtStart(game, sw.goLive);
  }
  if (auto st = enableChat(game); !st) base::fatal("Can't read YouTube chat: " + st.error().message);
  enableChatPosting(game);

  base::Status loopResult;
  {
    SignalWatcher watcher([&game] {
      base::logLine("Shutting down...");
      game.quitRequested.store(true);
    });
    loopResult = platform::runGame(game, window);
    game.shutdown();
  }
  if (!loopResult) base::fatal(loopResult.error().message);
  return 0;
}

}  // namespace game
