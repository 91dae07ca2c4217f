#pragma once
// The shape of every screen and panel drawn over the pond (the new-world prompt, the about
// pages, the console, the designer, the side panel, the leaderboard): an object that owns its
// state, reads input in update and draws itself, so that the game holds one member per screen
// and asks them in turn.
#include "base/clock.h"
#include "game/ui/input.h"

namespace platform {
class Canvas;
}

namespace game {

using base::Duration;
using base::TimePoint;

// What a screen needs to know of the window when it draws: the world (logical screen) size,
// the centre of the visible pond, the text size in pixels and whether touch is in use.
struct UiView {
  int width = 0, height = 0;
  int centerX = 0;
  double textSize = 14;
  bool touch = false;
};

class Screen {
 public:
  virtual ~Screen() = default;
  // Shown (or sliding) now.
  virtual bool isOpen() const = 0;
  // True while the screen keeps the keyboard to itself (a modal box, a text field with the
  // focus): the game's shortcuts are not read then.
  virtual bool takesKeys() const { return false; }
  // One update tick while the game runs. Gives true when it took the input.
  virtual bool update(const Input& in, TimePoint now) = 0;
  virtual void draw(platform::Canvas& screen, const UiView& view, TimePoint now) const = 0;
};

}  // namespace game
