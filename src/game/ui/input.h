#pragma once
// The game's view of input: one pointer fed by the mouse or by one finger, and key tests in
// which a physical key and a virtual key pressed by an on-screen control count alike.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "platform/input.h"

namespace game {

using platform::Key;

struct TouchPoint {
  std::int64_t id = 0;
  int x = 0, y = 0;
};

class Input {
 public:
  using Claim = std::function<bool(const TouchPoint&)>;

  // Reads this tick's input. claim (may be empty) is offered each touch on the tick it begins;
  // a touch it takes never drives the pointer.
  void update(const platform::InputState& raw, const Claim& claim = {});
  // Presses virtual keys: they are in effect for exactly one tick, the next one.
  void pressKey(std::initializer_list<Key> keys);

  bool held(Key k) const;
  bool justPressed(Key k) const;
  // Ticks the physical key has been held (0 when up).
  int holdTicks(Key k) const { return raw_ ? raw_->holdTicks(k) : 0; }
  // The keyboard alone, without the virtual keys of on-screen controls (text fields).
  bool physicalHeld(Key k) const { return raw_ && raw_->held(k); }
  bool physicalJustPressed(Key k) const { return raw_ && raw_->justPressed(k); }
  // Ctrl or Cmd (either side), Shift: held now, physically or as virtual keys.
  bool ctrlOrCmd() const;
  bool shift() const;
  // The same for a shortcut's key: held now, or held when the physical key went down (a chord
  // whose modifier is let go before its letter is read keeps it).
  bool ctrlOrCmd(Key k) const;
  bool shift(Key k) const;
  const std::string& typed() const;

  std::pair<int, int> cursor() const { return {x, y}; }
  bool usingTouch() const { return touch; }
  double wheel() const { return wheelY; }
  bool primaryJustPressed() const { return down[0] && !wasDown[0]; }
  bool secondaryJustPressed() const { return down[1] && !wasDown[1]; }
  // This tick's input with its pointer taken by another receiver: the buttons neither go down
  // nor come up, the wheel does not turn. Keys are left as they are.
  Input withoutPointer() const;

  int x = 0, y = 0;
  std::array<bool, 2> down{};
  std::array<bool, 2> wasDown{};
  double wheelY = 0;
  bool touch = false;
  std::int64_t finger = 0;
  bool touching = false;
  int mouseX = 0, mouseY = 0;
  std::vector<TouchPoint> touches;
  std::vector<TouchPoint> free;

 private:
  void claimFingers(const Claim& claim);
  unsigned modsOf(Key k) const;

  const platform::InputState* raw_ = nullptr;
  std::unordered_map<std::int64_t, bool> seen_;
  std::unordered_map<std::int64_t, bool> owned_;
  std::vector<std::int64_t> landed_;  // fingers that touched down since the last update
  std::array<bool, platform::kKeyCount> virtNext_{};
  std::array<bool, platform::kKeyCount> virtNow_{};
  std::array<bool, platform::kKeyCount> virtWas_{};
};

}  // namespace game
