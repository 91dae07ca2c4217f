#pragma once
// The side panel at the right edge: the pond's figures, the minimap, the hovered creature and
// the favourites list; H hides it behind a small tab.
//
// Not built yet: the panel draws nothing; its left edge already follows H so that the pond
// view and the pointer know where the pond ends.
#include "game/ui/screen.h"

namespace game {

inline constexpr int kSidePanelWidth = 210;  // user-interface units

class SidePanel final : public Screen {
 public:
  bool isOpen() const override { return !panelHidden; }
  bool update(const Input& /*in*/, TimePoint /*now*/) override { return false; }
  void draw(platform::Canvas& /*screen*/, const UiView& /*view*/, TimePoint /*now*/) const override {}
  // A new world: the panel's state starts again.
  void reset() {}
  // The panel's left edge in a user interface uiWidth units wide.
  int left(int uiWidth) const { return panelHidden ? uiWidth : uiWidth - kSidePanelWidth; }
  bool overTab(int /*ux*/, int /*uy*/) const { return false; }

  bool panelHidden = false;
};

}  // namespace game
