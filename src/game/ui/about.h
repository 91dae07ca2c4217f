#pragma once
// The about and help pages: a modal box over the pond, opened with I, by the help button, and
// once at the first start (the how-to page).
//
// Not built yet: every call below is an empty seam that the about pages fill in.
#include "game/ui/screen.h"

namespace game {

class AboutPages final : public Screen {
 public:
  bool isOpen() const override { return false; }
  bool takesKeys() const override { return isOpen(); }
  bool update(const Input& /*in*/, TimePoint /*now*/) override { return false; }
  void draw(platform::Canvas& /*screen*/, const UiView& /*view*/, TimePoint /*now*/) const override {}
  void toggle() {}
  // Opens the how-to page. Gives true when the page really showed (only then is it marked seen).
  bool openHowTo() { return false; }
};

}  // namespace game
