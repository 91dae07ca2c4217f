#pragma once
// Start-up steps of the command line, each handing over to the subsystem that owns it, so that
// the start-up reads in one place and the shell holds none of their state.
#include <stop_token>
#include <vector>

#include "base/result.h"
#include "platform/graphics.h"

namespace game {

class Game;

// The -youtube-login run; `stop` ends it at once, storing nothing.
base::Status runYoutubeLogin(std::stop_token stop);
// The window icons, smallest first.
std::vector<platform::PixelsRGBA> windowIcons();
// -auto: nature's rescue and the first predator on auto.
void enableAutoMode(Game& game);
// The title card's clock.
void setTitleCardClock(Game& game);
// -stream: the encoder configuration, and going live at start with -go-live.
base::Status enableStreaming(Game& game);
void setGoLiveAtStart(Game& game, bool on);
// The live chat reader and poster.
base::Status enableChat(Game& game);
void enableChatPosting(Game& game);

}  // namespace game
