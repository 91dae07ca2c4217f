#pragma once
// The small buttons of the panels (side panel, favourites list, leaderboard), in interface
// units, lit while the pointer (mouseX, mouseY) is over them.
#include <string_view>

namespace platform {
class Canvas;
}

namespace game {

inline constexpr double kPanelText = 12;  // every panel text, in interface units

// A 14-unit-high button of the given width with its label centred on it.
void drawTextButton(platform::Canvas& c, int x, int y, int width, std::string_view label, bool active, int mouseX,
                    int mouseY);
// A round button of radius 7 centred at (x, y): a green plus, or a red X.
void drawRoundButton(platform::Canvas& c, bool plus, int x, int y, int mouseX, int mouseY);

}  // namespace game
