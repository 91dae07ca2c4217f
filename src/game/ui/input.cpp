/*
 * Turns the platform's raw input into one pointer and a set of key states, once per tick. update()
 * moves the virtual keys on a step, lets claimFingers() sort the touches, then feeds the pointer
 * from a free finger or else the mouse. Presses are found by comparing this tick with the last, so
 * a second update in one tick would lose them. Key tests read through raw_, so the state passed in
 * must outlive them.
 */
#include "game/ui/input.h"

#include <algorithm>

namespace game {
namespace {
int idx(Key k) { return static_cast<int>(k); }
const std::string kNoText;
}  // namespace

void Input::update(const platform::InputState& raw, const Claim& claim) {
  raw_ = &raw;
  // A key pressed during tick 5 waits in virtNext_, is held and just pressed in tick 6, and is up
  // in tick 7.
  virtWas_ = virtNow_;
  virtNow_ = virtNext_;
  virtNext_.fill(false);
  wasDown = down;

  touches.clear();
  for (const auto& t : raw.touches()) touches.push_back(TouchPoint{t.id, t.x, t.y});
  claimFingers(claim);

  // Compared before the stored position is overwritten below.
  const bool moved = raw.mouseX() != mouseX || raw.mouseY() != mouseY;
  mouseX = raw.mouseX();
  mouseY = raw.mouseY();

  if (!touches.empty()) {
    touch = true;
    wheelY = 0;
    // Every finger belongs to a control: the buttons are released and the pointer stays where it
    // was.
    if (free.empty()) {
      touching = false;
      down = {false, false};
      return;
    }
    const TouchPoint* chosen = &free.front();
    if (touching) {
      auto it = std::find_if(free.begin(), free.end(), [&](const TouchPoint& t) { return t.id == finger; });
      if (it != free.end()) chosen = &*it;
      // The pointer's finger lifted as another landed within one tick: that is a new press,
      // not the old gesture jumping there. (A finger already down that takes over goes on.)
      else if (std::find(landed_.begin(), landed_.end(), chosen->id) != landed_.end()) wasDown = {false, false};
    }
    touching = true;
    finger = chosen->id;
    x = chosen->x;
    y = chosen->y;
    down = {true, false};
    return;
  }
  touching = false;
  // After a touch the mouse is ignored until it moves, so a resting mouse doesn't pull the pointer
  // from where the finger lifted.
  if (touch && !moved) {
    down = {false, false};
    wheelY = 0;
    return;
  }
  touch = false;
  x = mouseX;
  y = mouseY;
  down = {raw.mouseHeld(platform::MouseButton::Left), raw.mouseHeld(platform::MouseButton::Right)};
  wheelY = raw.wheelY();
}

void Input::claimFingers(const Claim& claim) {
  // Entries are marked absent but not erased yet, so contains() still tells whether a finger was
  // down last tick.
  for (auto& [id, present] : seen_) present = false;
  free.clear();
  landed_.clear();
  for (const auto& t : touches) {
    if (!seen_.contains(t.id)) landed_.push_back(t.id);
    if (!seen_.contains(t.id) && claim && claim(t)) owned_[t.id] = true;
    seen_[t.id] = true;
    if (!owned_.contains(t.id)) free.push_back(t);
  }
  std::erase_if(seen_, [](const auto& e) { return !e.second; });
  // Must follow the erase above: ownership ends when the finger has left seen_.
  std::erase_if(owned_, [this](const auto& e) { return !seen_.contains(e.first); });
}

Input Input::withoutPointer() const {
  Input taken = *this;
  // Equal states make no press or release, while a held button still reads as down.
  taken.wasDown = taken.down;
  taken.wheelY = 0;
  return taken;
}

void Input::pressKey(std::initializer_list<Key> keys) {
  for (Key k : keys)
    if (idx(k) >= 0 && idx(k) < platform::kKeyCount) virtNext_[static_cast<std::size_t>(idx(k))] = true;
}

bool Input::held(Key k) const { return physicalHeld(k) || virtNow_[static_cast<std::size_t>(idx(k))]; }

bool Input::justPressed(Key k) const {
  const auto i = static_cast<std::size_t>(idx(k));
  return physicalJustPressed(k) || (virtNow_[i] && !virtWas_[i]);
}

bool Input::ctrlOrCmd() const {
  return held(Key::ControlLeft) || held(Key::ControlRight) || held(Key::MetaLeft) || held(Key::MetaRight);
}

bool Input::shift() const { return held(Key::ShiftLeft) || held(Key::ShiftRight); }

unsigned Input::modsOf(Key k) const {
  const unsigned now = (shift() ? platform::kModShift : 0u) | (ctrlOrCmd() ? platform::kModCtrl : 0u);
  return physicalHeld(k) ? now | raw_->pressMods(k) : now;
}

bool Input::ctrlOrCmd(Key k) const { return (modsOf(k) & (platform::kModCtrl | platform::kModMeta)) != 0; }

bool Input::shift(Key k) const { return (modsOf(k) & platform::kModShift) != 0; }

const std::string& Input::typed() const { return raw_ ? raw_->typed() : kNoText; }

}  // namespace game
