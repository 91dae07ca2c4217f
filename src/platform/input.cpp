/*
 * Turns key, button and touch events into state that one tick can query. beginTick() has to run
 * before a tick's events are fed: it ages what is held and empties the one-tick flags and lists,
 * which the setters then fill. A press starts its count at 1, so feeding it before beginTick()
 * would hide it from justPressed().
 */
#include "platform/input.h"

#include <algorithm>

namespace platform {

void InputState::beginTick() {
  for (int k = 0; k < kKeyCount; ++k) {
    released_[k] = false;
    // A key pressed last tick goes from 1 to 2 here, which ends justPressed().
    if (down_[k]) ++ticks_[k];
  }
  for (int b = 0; b < 3; ++b) {
    mouseReleased_[b] = false;
    if (mouseDown_[b]) ++mouseTicks_[b];
  }
  wheelX_ = wheelY_ = 0;
  typed_.clear();
  newTouches_.clear();
  endedTouches_.clear();
}

unsigned InputState::heldMods() const {
  unsigned m = 0;
  if (down_[idx(Key::ShiftLeft)] || down_[idx(Key::ShiftRight)]) m |= kModShift;
  if (down_[idx(Key::ControlLeft)] || down_[idx(Key::ControlRight)]) m |= kModCtrl;
  if (down_[idx(Key::AltLeft)] || down_[idx(Key::AltRight)]) m |= kModAlt;
  if (down_[idx(Key::MetaLeft)] || down_[idx(Key::MetaRight)]) m |= kModMeta;
  return m;
}

// heldMods() runs before k is marked down, so ShiftLeft pressed alone records 0.
void InputState::setKey(Key k, bool down) { setKey(k, down, heldMods()); }

void InputState::setKey(Key k, bool down, unsigned mods) {
  const int i = idx(k);
  if (i < 0 || i >= kKeyCount) return;
  if (down) {
    if (down_[i]) return;  // auto-repeat
    down_[i] = true;
    ticks_[i] = 1;
    pressMods_[i] = mods;
  } else if (down_[i]) {
    down_[i] = false;
    ticks_[i] = 0;
    released_[i] = true;
  }
}

void InputState::setMouseButton(MouseButton b, bool down) {
  const int i = midx(b);
  // MouseButton::Count is 3 and is rejected here.
  if (i < 0 || i >= 3) return;
  if (down) {
    if (mouseDown_[i]) return;
    mouseDown_[i] = true;
    mouseTicks_[i] = 1;
  } else if (mouseDown_[i]) {
    mouseDown_[i] = false;
    mouseTicks_[i] = 0;
    mouseReleased_[i] = true;
  }
}

void InputState::touchDown(std::int64_t id, int x, int y) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.id == id; });
  // A repeated down only moves the touch, keeping ids unique in touches_.
  if (it != touches_.end()) {
    it->x = x;
    it->y = y;
    return;
  }
  touches_.push_back(Touch{id, x, y});
  newTouches_.push_back(id);
}

void InputState::touchMove(std::int64_t id, int x, int y) {
  for (auto& t : touches_)
    if (t.id == id) {
      t.x = x;
      t.y = y;
    }
}

void InputState::touchUp(std::int64_t id) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.id == id; });
  if (it == touches_.end()) return;
  touches_.erase(it);
  // Only the id survives; the last position went with the erased entry.
  endedTouches_.push_back(id);
}

}  // namespace platform
