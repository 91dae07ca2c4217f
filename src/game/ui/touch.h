#pragma once
// Touch controls: a bar of buttons along the bottom of the pond, a menu above it, and while the
// player steers the lead predator a joystick and a Bite button; gestures on the water use the
// selected tool. Shown only in touch mode (the last pointer input came from a touch).
//
// Buttons only press virtual keys (Input::pressKey), so each runs the keyboard shortcut's own
// code one tick later. Sizes are screen pixels scaled by the screen factor k: tpx(n) =
// ceil(n * k); labels are drawn at 13 * k pixels.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ui/input.h"

namespace platform {
class Canvas;
}

namespace game {

enum class TouchTool : int { Swimlet = 0, Algae = 1, Mud = 2, Sink = 3 };
// The state of the current touch on the water.
enum class GestureMode : int { None = 0, Pressed = 1, Dragging = 2, Held = 3, TwoFingers = 4 };

inline constexpr int kHoldTicks = 30;        // a still finger held this long drops mud or sinks
inline constexpr double kSteerStraight = 25;  // degrees: both pushes, straight on

// What the controls need to know of the game this tick.
struct TouchSituation {
  int screenW = 0, screenH = 0;
  double k = 1;                 // screen factor
  int panelsLeft = 0;           // screen x right of the designer and leaderboard panels
  int worldViewRight = 0;       // the side panel's edge, or the screen's
  int worldViewCenter = 0;
  int textLine = 0;             // line height at the world text size
  bool touchMode = false;
  bool keyboardTaken = false;   // about box, console or a name field has the keyboard
  bool promptOpen = false;
  bool designerOpen = false;
  bool paused = false;
  bool overCreature = false;    // paused with a creature under the pointer
  bool lead = false;            // a lead predator exists
  bool leadAuto = false;
  bool leadOpportunistic = false;
  double leadHeading = 0;       // degrees
  bool boardShown = false, namesShown = true, chatterShown = true, panelShown = false;
  bool storyShown = false;
  int updateCount = 0;
};

// One on-screen control. A round control is hit within w / 2 + reach of its centre, a
// rectangle when the point lies in [x, x + w) x [y, y + h).
struct TouchControl {
  int x = 0, y = 0, w = 0, h = 0;
  std::string label;
  bool on = false;
  bool round = false;
  bool stick = false;
  int reach = 0;
  // What a press does: keys to press, a tool to select, the menu to flip or a menu item
  // (which closes the menu unless it keeps it open).
  std::vector<Key> keys;
  int tool = -1;
  bool flipsMenu = false;
  bool menuItem = false;
  bool keepsMenuOpen = false;
  bool hit(int px, int py) const;
};

// The world actions of gestures, done by the game.
struct TouchWorldHooks {
  // Not paused, inside the world view, no scroll bar dragged, no design being placed.
  std::function<bool(int x, int y)> allowed;
  std::function<bool(int x, int y)> onLand;
  std::function<void(int x, int y)> addSwimlet;
  std::function<void(int x, int y)> addFood;
  std::function<void(int x, int y)> dropMud;
  std::function<void(int x, int y)> removeIsland;
  // The pond's last food point.
  std::function<std::pair<int, int>()> lastFood;
};

class TouchControls {
 public:
  TouchWorldHooks hooks;

  // The controls for this situation, in hit-test order; empty outside touch mode or while a
  // box or text field has the keyboard.
  std::vector<TouchControl> controls(const TouchSituation& s) const;
  // A touch that has just begun: whether a control (or an open menu) takes it. Presses run at
  // once, on touch down.
  bool claim(const TouchPoint& t, const TouchSituation& s, Input& in);
  // Once per update tick right after Input::update: leaving touch mode closes the menu and
  // stops steering; the joystick presses the steering keys.
  void update(const TouchSituation& s, Input& in);
  // The pointer's actions in touch mode (the finger that drives the pointer).
  void touchWorld(const Input& in, const TouchSituation& s);
  // The tool at (x, y): a creature, food, mud or sinking.
  void useTool(int x, int y);
  // The height the bar keeps at the bottom of the pond (0 when it is not shown).
  static int barRow(const TouchSituation& s);

  TouchTool tool() const { return tool_; }
  bool menuOpen() const { return menu_; }
  bool steering() const { return stickOn_; }
  GestureMode mode() const { return mode_; }

  // The menu's labels and whether each is on, in order.
  static std::vector<std::pair<std::string, bool>> menuLabels(const TouchSituation& s);

  // --- drawing (touch_draw.cpp) ---
  void draw(platform::Canvas& screen, const TouchSituation& s) const;

 private:
  void press(const TouchControl& c, Input& in);
  void hold(int x, int y);

  TouchTool tool_ = TouchTool::Swimlet;
  bool menu_ = false;
  bool stickOn_ = false;
  std::int64_t stickID_ = 0;
  int stickX_ = 0, stickY_ = 0;
  GestureMode mode_ = GestureMode::None;
  int startX_ = 0, startY_ = 0, startAt_ = 0;
  int lastX_ = 0, lastY_ = 0;
  // The drawing's kept picture of the controls (touch_draw.cpp), made on first draw.
  struct Art;
  mutable std::shared_ptr<Art> art_;
};

// ceil(n * k) pixels.
int tpx(double n, double k);

}  // namespace game
