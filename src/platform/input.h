#pragma once
// The keyboard, mouse and touch state seen by one update tick.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class Key : int {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Space, Enter, Escape, Backspace, Tab, Delete, Home, End, PageUp, PageDown,
  ArrowLeft, ArrowRight, ArrowUp, ArrowDown,
  Equal, Minus, Comma, Period, Slash, Backslash, Semicolon, Quote, Backquote, BracketLeft, BracketRight,
  ShiftLeft, ShiftRight, ControlLeft, ControlRight, AltLeft, AltRight, MetaLeft, MetaRight,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  NumpadAdd, NumpadSubtract, NumpadEnter,
  Count
};
constexpr int kKeyCount = static_cast<int>(Key::Count);

enum class MouseButton : int { Left, Right, Middle, Count };

// Modifier keys as bits, either side.
enum ModBits : unsigned { kModShift = 1, kModCtrl = 2, kModAlt = 4, kModMeta = 8 };

struct Touch {
  std::int64_t id = 0;
  int x = 0, y = 0;  // logical screen pixels
};

// A snapshot for one tick. The window loop fills it from events; tests fill it by hand.
class InputState {
 public:
  bool held(Key k) const { return holdTicks(k) > 0; }
  // True on the first tick a key is held.
  bool justPressed(Key k) const { return holdTicks(k) == 1; }
  bool justReleased(Key k) const { return released_[idx(k)]; }
  // Ticks the key has been held, counting this one; 0 when up.
  int holdTicks(Key k) const { return ticks_[idx(k)]; }
  // The modifiers (ModBits) that were held when the key went down; 0 while it is up. A chord
  // sent at once (a macro pad's Ctrl+S) may have its modifier released before the game reads
  // the letter: the letter still carries it.
  unsigned pressMods(Key k) const { return held(k) ? pressMods_[idx(k)] : 0; }
  // UTF-8 text typed since the previous tick.
  const std::string& typed() const { return typed_; }

  int mouseX() const { return mouseX_; }
  int mouseY() const { return mouseY_; }
  bool mouseHeld(MouseButton b) const { return mouseTicks_[midx(b)] > 0; }
  bool mouseJustPressed(MouseButton b) const { return mouseTicks_[midx(b)] == 1; }
  bool mouseJustReleased(MouseButton b) const { return mouseReleased_[midx(b)]; }
  double wheelX() const { return wheelX_; }
  double wheelY() const { return wheelY_; }
  const std::vector<Touch>& touches() const { return touches_; }
  const std::vector<std::int64_t>& justPressedTouches() const { return newTouches_; }
  const std::vector<std::int64_t>& justReleasedTouches() const { return endedTouches_; }

  // --- feeding (window loop and tests) ---
  // Advances to the next tick: held keys count one more tick, per-tick values reset.
  void beginTick();
  // A press carries the modifiers held now (as fed so far), or `mods` when given: the window
  // passes what the system reported with the press.
  void setKey(Key k, bool down);
  void setKey(Key k, bool down, unsigned mods);
  // The modifier keys held now, as ModBits.
  unsigned heldMods() const;
  void setMouseButton(MouseButton b, bool down);
  void setMouse(int x, int y) { mouseX_ = x; mouseY_ = y; }
  void addWheel(double dx, double dy) { wheelX_ += dx; wheelY_ += dy; }
  void addTyped(const std::string& utf8) { typed_ += utf8; }
  void touchDown(std::int64_t id, int x, int y);
  void touchMove(std::int64_t id, int x, int y);
  void touchUp(std::int64_t id);

 private:
  static int idx(Key k) { return static_cast<int>(k); }
  static int midx(MouseButton b) { return static_cast<int>(b); }
  std::array<int, kKeyCount> ticks_{};
  std::array<bool, kKeyCount> down_{};
  std::array<bool, kKeyCount> released_{};
  std::array<unsigned, kKeyCount> pressMods_{};
  std::array<int, 3> mouseTicks_{};
  std::array<bool, 3> mouseDown_{};
  std::array<bool, 3> mouseReleased_{};
  int mouseX_ = 0, mouseY_ = 0;
  double wheelX_ = 0, wheelY_ = 0;
  std::string typed_;
  std::vector<Touch> touches_;
  std::vector<std::int64_t> newTouches_, endedTouches_;
};

}  // namespace platform
