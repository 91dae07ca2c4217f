#include "game/shell/startup_hooks.h"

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
