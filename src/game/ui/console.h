#pragma once
// The command console: a one-line text field opened with the slash key, running the viewers'
// commands locally, with a history.
//
// Not built yet: every call below is an empty seam that the console fills in.
#include "game/ui/screen.h"

namespace game {

class Console final : public Screen {
 public:
  bool isOpen() const override { return false; }
  // Its text field has the keyboard while it is open.
  bool takesKeys() const override { return isOpen(); }
  bool update(const Input& /*in*/, TimePoint /*now*/) override { return false; }
  void draw(platform::Canvas& /*screen*/, const UiView& /*view*/, TimePoint /*now*/) const override {}
  void open() {}
};

}  // namespace game
