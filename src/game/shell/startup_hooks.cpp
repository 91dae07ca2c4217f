#include "game/shell/startup_hooks.h"

#include "base/env.h"
#include "base/log.h"
#include "chat/login_run.h"
#include "game/shell/game.h"
#include "platform/icons.h"

namespace game {

base::Status runYoutubeLogin(std::stop_token stop) {
  chat::LoginRunOptions opts;
  opts.stop = std::move(stop);
  return chat::youtubeLogin(opts);
}
std::vector<platform::PixelsRGBA> windowIcons() { return platform::loadWindowIcons(); }
void enableAutoMode(Game& game) {
  // Unattended mode holds for the program's life: new worlds and loads keep it.
  game.alarms.setAutoRescue(true);
  if (auto lead = game.world.predators.lead()) lead->autoMode = true;
  // The pond's story shows by itself now and then, so that a broadcast tells it.
  auto every = storyAutoEvery(base::processEnv("STREAM_STORY_MINUTES"));
  if (!every) base::logf("Story: %s; showing it every 30 minutes", every.error().message);
  const base::Duration gap = every ? *every : base::Duration{kStoryAutoEvery};
  game.storyShow.setAuto(gap, game.clock().now());
}
void setTitleCardClock(Game& game) { game.narration.cards().startTitle(game.clock().now()); }
base::Status enableStreaming(Game& game) {
  if (base::Status st = game.broadcast.enable(); !st) return st;
  game.sidePanel.panelHidden = true;  // the broadcast shows the whole pond
  return {};
}
void setGoLiveAtStart(Game& game, bool on) { game.broadcast.setGoLiveAtStart(on); }
base::Status enableChat(Game& game) { return game.chat.enable(game.broadcast.enabled()); }
void enableChatPosting(Game& game) { game.chat.enablePosting(game.broadcast.enabled()); }

}  // namespace game
