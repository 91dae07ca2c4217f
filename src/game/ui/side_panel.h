#pragma once
// The side panel at the right edge: the pond's figures, the minimap, the hovered creature and
// the favourites list; H hides it behind a small tab.
//
// Not built yet: the panel draws nothing, so it is never shown and the pond view reaches the
// window's right edge. H already flips panelHidden, which shown() will read once it draws.
#include "game/ui/screen.h"

namespace game {

inline constexpr int kSidePanelWidth = 210;  // user-interface units

class SidePanel final : public Screen {
 public:
  // Whether the panel is drawn over the pond's right edge: never while it draws nothing; once it
  // is built, while H has not hidden it (!panelHidden).
  bool shown() const { return false; }
  bool isOpen() const override { return shown(); }
  bool update(const Input& /*in*/, TimePoint /*now*/) override { return false; }
  void draw(platform::Canvas& /*screen*/, const UiView& /*view*/, TimePoint /*now*/) const override {}
  // A new world: the panel's state starts again.
  void reset() {}
  // The panel's left edge in a user interface uiWidth units wide (the right edge when not shown).
  int left(int uiWidth) const { return shown() ? uiWidth - kSidePanelWidth : uiWidth; }
  bool overTab(int /*ux*/, int /*uy*/) const { return false; }

  bool panelHidden = false;
};

}  // namespace game
