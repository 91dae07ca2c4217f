#include "game/shell/startup_hooks.h"

#include "game/shell/game.h"

namespace game {

base::Status runYoutubeLogin() { return base::makeError("sign-in is not available in this build"); }
std::vector<platform::PixelsRGBA> windowIcons() { return {}; }
void enableAutoMode(Game& /*game*/) {}
void setTitleCardClock(Game& /*game*/) {}
base::Status enableStreaming(Game& /*game*/) { return base::makeError("streaming is not available in this build"); }
void setGoLiveAtStart(Game& /*game*/, bool /*on*/) {}
base::Status enableChat(Game& /*game*/) { return {}; }
void enableChatPosting(Game& /*game*/) {}

}  // namespace game
