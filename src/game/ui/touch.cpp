/*
 * Lays out the touch controls for the current situation and turns touches into virtual key
 * presses, steering or actions on the water. controls() builds the list afresh from the situation
 * and the menu flag, and claim() and update() both work from it, so a control that is not listed
 * can neither be pressed nor steer. claim() takes a new touch and either presses a control or ties
 * the finger to the joystick; update() then follows that finger each tick. touchWorld() runs a
 * separate gesture state machine that acts through the hooks, with the tool last chosen on the
 * bar.
 */
#include "game/ui/touch.h"

#include <algorithm>
#include <cmath>

#include "base/angles.h"
#include "game/ui/text.h"

namespace game {

int tpx(double n, double k) { return static_cast<int>(std::ceil(n * k)); }

namespace {

double labelSize(double k) { return 13 * k; }

// The width fits the label plus 16 * k pixels but never drops below 48 * k: at k = 1 a 50-pixel
// label gives 66, a 20-pixel one 48.
TouchControl button(const std::string& label, bool on, std::vector<Key> keys, int x, int y, double k) {
  TouchControl c;
  c.x = x;
  c.y = y;
  c.w = std::max(tpx(48, k), textWidth(label, labelSize(k)) + tpx(16, k));
  c.h = tpx(48, k);
  c.label = label;
  c.on = on;
  c.keys = std::move(keys);
  return c;
}

int barY(const TouchSituation& s) { return s.screenH - tpx(48, s.k) - tpx(10, s.k); }

}  // namespace

// A round control uses w for both axes, so h plays no part. With w = 100 and reach = 20, points up
// to 70 pixels from the centre hit.
bool TouchControl::hit(int px, int py) const {
  if (round) {
    const double dx = px - (x + w / 2.0), dy = py - (y + w / 2.0);
    const double r = w / 2.0 + reach;
    return dx * dx + dy * dy <= r * r;
  }
  return px - x >= 0 && px - x < w && py - y >= 0 && py - y < h;
}

// An open designer still keeps the row, because its Close button sits on the bar; a prompt places
// its buttons elsewhere and frees it.
int TouchControls::barRow(const TouchSituation& s) {
  if (!s.touchMode || s.keyboardTaken || s.promptOpen) return 0;
  return tpx(48, s.k) + tpx(10, s.k);
}

// The order is fixed: controls() pairs these labels by index with its key table and picks out
// items 12 and 13, so an entry added or moved here must change there too.
std::vector<std::pair<std::string, bool>> TouchControls::menuLabels(const TouchSituation& s) {
  return {
      {"Swarm", false},
      {"More predators", false},
      {"Fewer predators", false},
      {"Auto hunt", s.lead && s.leadAuto},
      {s.lead && s.leadOpportunistic ? "Hunt: nearest" : "Hunt: locked", false},
      {"Leaderboard", s.boardShown},
      {"More room", false},
      {"Less room", false},
      {"Design a swimlet", false},
      {"Names", s.namesShown},
      {"Chatter", s.chatterShown},
      {"Side panel", s.panelShown},
      {"Bigger text", false},
      {"Smaller text", false},
      {"How to play", false},
      {"Save", false},
      {"Load", false},
      {"New world", false},
      {"Pond's story", s.storyShown},
  };
}

std::vector<TouchControl> TouchControls::controls(const TouchSituation& s) const {
  std::vector<TouchControl> out;
  if (!s.touchMode || s.keyboardTaken) return out;
  const double k = s.k;
  const int by = barY(s);
  const int left = s.panelsLeft + tpx(10, k);
  const int gap = tpx(6, k);

  if (s.promptOpen) {
    const int w = tpx(96, k);
    const int y = (5 * s.textLine + s.screenH + 40) / 2 + 16;
    // Both buttons get the same width w, which the x of Yes already assumes; their inner edges lie
    // 2 * gap either side of the centre.
    TouchControl yes = button("Yes", false, {Key::Y}, s.worldViewCenter - w - 2 * gap, y, k);
    TouchControl no = button("No", false, {Key::N}, s.worldViewCenter + 2 * gap, y, k);
    yes.w = no.w = w;
    out.push_back(yes);
    out.push_back(no);
    return out;
  }
  if (s.designerOpen) {
    out.push_back(button("Close", false, {Key::Escape}, left, by, k));
    return out;
  }

  int x = left;
  const char* tools[] = {"Swimlet", "Algae", "Mud", "Sink"};
  for (int i = 0; i < 4; ++i) {
    // The names stand in the order of TouchTool's values, since press() casts the index back to
    // the enum.
    TouchControl c = button(tools[i], static_cast<int>(tool_) == i, {}, x, by, k);
    c.tool = i;
    out.push_back(c);
    x += c.w + gap;
  }
  x += gap;
  // The width comes from "Pause" in both states, so the buttons to the right stay put when the
  // label turns to "Play".
  const int pauseW = button("Pause", false, {}, 0, 0, k).w;
  TouchControl pause = button(s.paused ? "Play" : "Pause", s.paused, {Key::P}, x, by, k);
  pause.w = pauseW;
  out.push_back(pause);
  x += pause.w + gap;
  const TouchControl slower = button("Slower", false, {Key::ArrowLeft}, x, by, k);
  out.push_back(slower);
  x += slower.w + gap;
  const TouchControl faster = button("Faster", false, {Key::ArrowRight}, x, by, k);
  out.push_back(faster);
  x += faster.w + gap;
  TouchControl menu = button("Menu", menu_, {}, x, by, k);
  menu.flipsMenu = true;
  out.push_back(menu);
  x += menu.w + gap;
  // Keep comes last in the row, so its coming and going moves no other button.
  if (s.paused && s.overCreature) out.push_back(button("Keep", false, {Key::F}, x, by, k));

  if (menu_) {
    static const std::vector<std::vector<Key>> keys = {
        {Key::B},           {Key::BracketRight},
        {Key::BracketLeft}, {Key::A},
        {Key::M},           {Key::Tab},
        {Key::ArrowUp},     {Key::ArrowDown},
        {Key::E},           {Key::L},
        {Key::C},           {Key::H},
        {Key::ControlLeft, Key::Equal}, {Key::ControlLeft, Key::Minus},
        {Key::I},           {Key::ControlLeft, Key::S},
        {Key::ControlLeft, Key::L},     {Key::ShiftLeft, Key::N},
        {Key::G},
    };
    const auto labels = menuLabels(s);
    const int n = static_cast<int>(labels.size());
    const int cw = tpx(124, k), ch = tpx(44, k);
    // At least one row, or the division below could be by zero. At k = 1 and screenH = 480, by is
    // 422 and 8 rows fit, so 19 items take 3 columns and 7 rows; at screenH = 300 only 4 rows fit
    // and they take 5 columns.
    const int rowsFit = std::max(1, (by - 2 * gap - tpx(10, k)) / (ch + gap));
    int cols = (n + rowsFit - 1) / rowsFit;
    if (cols < 4) cols = 3;
    const int rows = (n + cols - 1) / cols;
    const int bottom = by - 2 * gap;  // the last row ends here
    for (int j = 0; j < n; ++j) {
      const int col = j % cols, row = j / cols;
      TouchControl c;
      c.x = left + col * (cw + gap);
      // Rows are stacked up from the bar. In the 480-pixel example bottom is 410, so the last row
      // starts at 366 and the first at 66.
      c.y = bottom - (rows - row) * ch - (rows - 1 - row) * gap;
      c.w = cw;
      c.h = ch;
      c.label = labels[static_cast<std::size_t>(j)].first;
      c.on = labels[static_cast<std::size_t>(j)].second;
      c.keys = keys[static_cast<std::size_t>(j)];
      c.menuItem = true;
      // Bigger and Smaller text stay open so that they can be tapped repeatedly.
      c.keepsMenuOpen = j == 12 || j == 13;
      out.push_back(c);
    }
    // Returning here leaves out the joystick, so opening the menu also ends steering at the next
    // update().
    return out;
  }

  if (s.lead && !s.leadAuto && !s.paused) {
    // Doubling the rounded radius keeps the diameter even. At k = 1 the hit circle of radius 70
    // reaches 2 pixels into the bar; the bar's buttons come earlier in the list and win there.
    const int stickD = 2 * tpx(50, k);
    TouchControl stick;
    stick.x = left + tpx(10, k);
    stick.y = by - 3 * gap - stickD;
    stick.w = stick.h = stickD;
    stick.round = stick.stick = true;
    stick.reach = tpx(20, k);
    out.push_back(stick);
    const int biteD = 2 * tpx(34, k);
    TouchControl bite;
    bite.x = s.worldViewRight - tpx(20, k) - biteD;
    bite.y = by - 3 * gap - biteD;
    bite.w = bite.h = biteD;
    bite.round = true;
    bite.label = "Bite";
    bite.keys = {Key::Space};
    out.push_back(bite);
  }
  return out;
}

void TouchControls::press(const TouchControl& c, Input& in) {
  if (c.tool >= 0) tool_ = static_cast<TouchTool>(c.tool);
  if (c.flipsMenu) menu_ = !menu_;
  for (Key key : c.keys) in.pressKey({key});
  if (c.menuItem && !c.keepsMenuOpen) menu_ = false;
}

// The first control hit wins. The list is a copy, so a press that changes the menu does not
// disturb the loop.
bool TouchControls::claim(const TouchPoint& t, const TouchSituation& s, Input& in) {
  const std::vector<TouchControl> list = controls(s);
  for (const TouchControl& c : list) {
    if (!c.hit(t.x, t.y)) continue;
    // Only the finger's id and position are kept here; steering keys are pressed by update().
    if (c.stick) {
      stickOn_ = true;
      stickID_ = t.id;
      stickX_ = t.x;
      stickY_ = t.y;
    } else {
      press(c, in);
    }
    return true;
  }
  // A touch beside the open menu closes it and is used up, so it does not also act on the water.
  if (menu_ && !list.empty()) {
    menu_ = false;
    return true;
  }
  return false;
}

void TouchControls::update(const TouchSituation& s, Input& in) {
  if (!s.touchMode) {
    menu_ = false;
    stickOn_ = false;
  }
  if (!stickOn_) return;
  const auto finger = std::find_if(in.touches.begin(), in.touches.end(), [&](const TouchPoint& t) { return t.id == stickID_; });
  const std::vector<TouchControl> list = controls(s);
  const auto stick = std::find_if(list.begin(), list.end(), [](const TouchControl& c) { return c.stick; });
  // Steering ends when the finger lifts or the joystick leaves the list, for example on pause or
  // auto hunt. It takes a new touch to resume.
  if (finger == in.touches.end() || stick == list.end() || !s.lead) {
    stickOn_ = false;
    return;
  }
  stickX_ = finger->x;
  stickY_ = finger->y;
  // The push is measured from the joystick's centre, not from where the finger landed. Inside the
  // dead zone of 10 * k pixels no key is pressed.
  const double dx = stickX_ - (stick->x + stick->w / 2.0), dy = stickY_ - (stick->y + stick->w / 2.0);
  const double dead = tpx(10, s.k);
  if (dx * dx + dy * dy < dead * dead) return;
  const double direction = std::atan2(dy, dx) * 180.0 / 3.14159265358979323846;
  const double diff = base::angleDiff(direction, s.leadHeading);
  // The limits count as straight: a difference of 25 or -25 presses both keys, 26 only Period and
  // -26 only Comma.
  if (std::fabs(diff) <= kSteerStraight) in.pressKey({Key::Comma, Key::Period});
  else if (diff < 0) in.pressKey({Key::Comma});
  else in.pressKey({Key::Period});
}

void TouchControls::useTool(int x, int y) {
  switch (tool_) {
    case TouchTool::Swimlet:
      if (hooks.addSwimlet) hooks.addSwimlet(x, y);
      // touchWorld() spaces the swimlets of a drag from this point; algae is spaced from the
      // lastFood hook instead.
      lastX_ = x;
      lastY_ = y;
      break;
    case TouchTool::Algae:
      if (hooks.addFood) hooks.addFood(x, y);
      break;
    case TouchTool::Mud:
      if (hooks.dropMud) hooks.dropMud(x, y);
      break;
    case TouchTool::Sink:
      if (hooks.removeIsland) hooks.removeIsland(x, y);
      break;
  }
}

// Ignores the selected tool. Without an onLand hook every point counts as water.
void TouchControls::hold(int x, int y) {
  if (hooks.onLand && hooks.onLand(x, y)) {
    if (hooks.removeIsland) hooks.removeIsland(x, y);
  } else if (hooks.dropMud) {
    hooks.dropMud(x, y);
  }
}

void TouchControls::touchWorld(const Input& in, const TouchSituation& s) {
  // Whether a world action may act at (x, y) now: checked where a tap, drag, hold or
  // two-finger plant acts, not only when the finger went down (the game may have been paused
  // since).
  auto allowed = [&](int x, int y) { return !hooks.allowed || hooks.allowed(x, y); };
  const int x = in.x, y = in.y;
  if (in.touching && in.primaryJustPressed()) {
    // A press that starts where nothing is allowed stays None, so the rest of that gesture is
    // ignored.
    mode_ = GestureMode::None;
    if (allowed(x, y)) {
      mode_ = GestureMode::Pressed;
      startX_ = x;
      startY_ = y;
      startAt_ = s.updateCount;
    }
  }
  if (mode_ == GestureMode::None) return;
  if (!in.down[0] && in.wasDown[0]) {
    // A tap acts where the finger went down, not where it lifted. The other modes have already
    // acted, so their release does nothing more.
    if (mode_ == GestureMode::Pressed && allowed(startX_, startY_)) useTool(startX_, startY_);
    mode_ = GestureMode::None;
    return;
  }
  if (!in.down[0]) return;
  if (in.free.size() < 2) {
    if (mode_ == GestureMode::Pressed) {
      const double dx = x - startX_, dy = y - startY_;
      const double drag = tpx(12, s.k);
      if (dx * dx + dy * dy >= drag * drag) {
        mode_ = GestureMode::Dragging;
        // The drag's first action lands at its start point; with Mud or Sink it is also the only
        // one.
        if (allowed(startX_, startY_)) useTool(startX_, startY_);
      } else if (s.updateCount - startAt_ >= kHoldTicks) {
        // The mode changes even when the action is not allowed, so a hold is tried just once per
        // touch.
        mode_ = GestureMode::Held;
        if (allowed(startX_, startY_)) hold(startX_, startY_);
      }
    } else if (mode_ == GestureMode::Dragging && allowed(x, y)) {
      if (tool_ == TouchTool::Swimlet) {
        const double dx = x - lastX_, dy = y - lastY_;
        const double step = tpx(40, s.k);
        if (dx * dx + dy * dy >= step * step) useTool(x, y);
      } else if (tool_ == TouchTool::Algae) {
        const auto [fx, fy] = hooks.lastFood ? hooks.lastFood() : std::pair<int, int>{x - 100, y};
        const double dx = x - fx, dy = y - fy;
        if (dx * dx + dy * dy >= 400 && hooks.addFood) hooks.addFood(x, y);
      }
    }
    return;
  }
  if (mode_ == GestureMode::Held) return;
  const int mx = (in.free[0].x + in.free[1].x) / 2, my = (in.free[0].y + in.free[1].y) / 2;
  if (allowed(mx, my)) {
    // The first tick with two fingers plants at once; later ones wait until the midpoint is 20
    // pixels from the last food.
    bool plant = mode_ != GestureMode::TwoFingers;
    if (!plant) {
      const auto [fx, fy] = hooks.lastFood ? hooks.lastFood() : std::pair<int, int>{mx - 100, my};
      const double dx = mx - fx, dy = my - fy;
      plant = dx * dx + dy * dy >= 400;
    }
    if (plant && hooks.addFood) hooks.addFood(mx, my);
  }
  // Set even if nothing was planted, so that lifting one finger does not turn the gesture back
  // into a tap or drag.
  mode_ = GestureMode::TwoFingers;
}

}  // namespace game
