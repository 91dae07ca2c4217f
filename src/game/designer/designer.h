#pragma once
// The creature designer: a panel where a body is built cell by cell, placed into the pond and
// kept as a favourite.
//
// Not built yet: every call below is an empty seam that the designer fills in.
#include "game/ui/screen.h"

namespace game {

inline constexpr int kDesignerPanelWidth = 300;  // user-interface units

class Designer final : public Screen {
 public:
  bool isOpen() const override { return false; }
  // The design's name field has the keyboard while it is being edited.
  bool takesKeys() const override { return false; }
  bool update(const Input& /*in*/, TimePoint /*now*/) override { return false; }
  void draw(platform::Canvas& /*screen*/, const UiView& /*view*/, TimePoint /*now*/) const override {}
  void toggle() {}
  // Escape while the designer is open. False: not taken (the game leaves fullscreen instead).
  bool escape() { return false; }
  // Placing copies with the pointer (or the press that placed one still held): the pointer
  // adds nothing else.
  bool placing() const { return false; }
  // How far the panel has slid in, 0 to 1.
  double slide() const { return 0; }
};

}  // namespace game
