// The game's side of going live and of the viewer commands: the Ctrl+Y toggle, the stream
// texts over the pond, and running the live chat's commands on the game loop.
#include <fmt/printf.h>

#include "base/log.h"
#include "base/mathutil.h"
#include "base/random.h"
#include "base/text.h"
#include "base/value_text.h"
#include "game/shell/game.h"
#include "game/ui/text.h"

namespace game {

// Goes through toggleStreaming, so a start asked for on the command line gets the same checks,
// status texts and chat start as the key.
void Game::goLiveIfAsked() {
  if (!broadcast.takeGoLiveRequest()) return;
  base::logLine("Going live (-go-live)");
  toggleStreaming();
}

// Does nothing when broadcasting is not enabled. The chat starts only after broadcast.start has
// succeeded, so a failed start returns with the error shown and the chat untouched.
void Game::toggleStreaming() {
  if (!broadcast.enabled()) return;
  if (broadcast.live()) {
    broadcast.stop(clock().now());
    stopChat();
    setStatus("Streaming stopped");
    return;
  }
  // The screen as it is now: the encoder scales it to the stream's size on its own threads.
  CaptureSource src{world.pond.worldWidth, world.pond.worldHeight, platform::PixelOrder::RGBA};
  // RGBA stands unless the tick's host has graphics to ask for its own order; both pointers may be
  // null.
  if (platform::Graphics* g = tickHost_ ? tickHost_->graphics() : nullptr) src.order = g->nativeOrder();
  if (base::Status st = broadcast.start(clock().now(), src); !st) {
    base::logf("Can't start streaming: %s", st.error().message);
    setStatus("Can't stream: " + st.error().message);
    return;
  }
  startChat();
  setStatus("LIVE: streaming started");
}

// Ends the broadcast alone: unlike the toggle, it leaves the chat and the status text as they are.
void Game::stopStreaming() { broadcast.stop(clock().now()); }

void Game::shutdownStreaming() {
  chat.shutdown();
  broadcast.shutdown(clock().now());
}

// The height drawStory keeps free under its page, 0 when there is nothing to show. The row counts
// as taken for as long as the chat is read and tips exist, even while no tip is visible, so the
// page does not jump as tips fade.
int Game::streamTextRow() const {
  const bool banner = broadcast.enabled() && !broadcast.text().banner.empty();
  const bool tips = chat.reading() && !broadcast.text().tips.empty();
  return banner || tips ? lineHeight(worldText()) + 14 : 0;
}

// Slides along with the board: at slide 0.5, 310 * 0.5 gives 155, which toScreen converts before
// the fixed 24 is added.
void Game::drawLiveIndicator(platform::Canvas& screen) {
  broadcast.drawLiveBadge(screen, toScreen(base::roundHalfAway(310 * board.slide()) + 24), worldText());
}

void Game::drawStreamText(platform::Canvas& screen) {
  const bool reading = chat.reading();
  if (!broadcast.enabled() && !reading) return;
  const StreamText& text = broadcast.text();
  const double size = worldText();
  const int h = lineHeight(size);
  const int y = console.isOpen() ? screen.height() - h - consoleHeight() - 26 : screen.height() - h - 18;
  if (reading) {
    // Tips are timed from the start of the chat, and one at opacity 0 is not drawn.
    const auto [tip, opacity] = tipNow(text.tips, clock().now() - chat.startedAt());
    if (opacity > 0) {
      // Clears whichever left panel reaches further: designer at 1 and board at 0.5 give max(300,
      // 155) = 300.
      const int x = toScreen(std::max(base::roundHalfAway(300 * designer.slide()), base::roundHalfAway(310 * board.slide()))) + 10;
      drawBox(screen, tip, x, y, 30, 90, 50, 230, size, opacity);
    }
  }
  if (broadcast.enabled() && !text.banner.empty()) {
    // The banner is placed from its right end, so a longer text grows to the left and stays off
    // the side panel.
    const int edge = sidePanel.shown() ? screen.width() - toScreen(kSidePanelWidth) : screen.width();
    drawBox(screen, text.banner, edge - textWidth(text.banner, size) - 30, y, 60, 40, 110, 230, size, 1.0);
  }
}

bool Game::runCommand(const std::string& who, const std::string& word, const std::string& arg) {
  CommandTarget t{world, narration, worldViewWidth(), {}, base::sharedRng()};
  t.hooks.addHighlight = [this](int kind, const std::string& text) { addHighlight(kind, text); };
  t.hooks.setStatus = [this](const std::string& text) { setStatus(text); };
  t.hooks.randomWorldSpot = [this] { return randomWorldSpot(); };
  // The game:: is needed: the bare name would find only the member overloads, which take no
  // CommandTarget.
  return game::runCommand(t, who, word, arg);
}

bool Game::runCommand(const std::string& who, std::string_view text) {
  auto cmd = splitCommand(text);
  return cmd && runCommand(who, cmd->word, cmd->arg);
}

bool Game::runChatCommand(const std::string& channelID, const std::string& displayName, const std::string& text,
                          TimePoint now) {
  auto cmd = splitCommand(text);
  if (!cmd) return false;
  // Keyed by channel ID, not display name, so a new name does not reset the wait. Each command
  // word cools down separately.
  const std::string key = channelID + "|" + cmd->word;
  if (chat.cooldowns.coolingDown(key, now)) return false;
  if (!runCommand(viewerDisplayName(displayName), cmd->word, cmd->arg)) return false;
  // Reached only when the command ran, so a mistyped or refused one costs the viewer no wait.
  chat.cooldowns.start(key, now);
  return true;
}

void Game::handleChat() {
  for (const chat::Message& m : chat.take(kChatMessagesPerTick)) {
    // The name and text are a viewer's: escaped, so that they stay on this one log line.
    const std::string who = base::escapeControl(m.Author);
    // Messages are taken during a pause too and dropped, so they do not run late when the game
    // goes on.
    if (paused) {
      base::logf("Chat: %s: %s (dropped: paused)", who, base::quoted(m.Text));
    } else if (runChatCommand(m.AuthorID, m.Author, m.Text, clock().now())) {
      base::logf("Chat: %s: %s (ran)", who, base::quoted(m.Text));
    } else if (!m.Text.empty() && m.Text.front() == '!') {
      // While the game runs, ordinary talk gets no log line; only text starting with '!' is
      // reported as ignored.
      base::logf("Chat: %s: %s (ignored: unknown, invalid or cooling down)", who, base::quoted(m.Text));
    }
  }
}

}  // namespace game
