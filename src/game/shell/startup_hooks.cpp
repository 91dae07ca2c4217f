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
void setTitleCardClock(Game& /*game*/) {}
base::Status enableStreaming(Game& /*game*/) { return base::makeError("streaming is not available in this build"); }
void setGoLiveAtStart(Game& /*game*/, bool /*on*/) {}
base::Status enableChat(Game& /*game*/) { return {}; }
void enableChatPosting(Game& /*game*/) {}

}  // namespace game
