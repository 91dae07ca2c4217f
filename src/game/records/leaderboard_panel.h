#pragma once
// The leaderboard panel: this run's and the all-time records, opened with Tab from the left.
//
// Not built yet: every call below is an empty seam that the leaderboard panel fills in.
#include "game/ui/screen.h"

namespace game {

inline constexpr int kBoardPanelWidth = 310;  // user-interface units

class LeaderboardPanel final : public Screen {
 public:
  bool isOpen() const override { return false; }
  bool update(const Input& /*in*/, TimePoint /*now*/) override { return false; }
  void draw(platform::Canvas& /*screen*/, const UiView& /*view*/, TimePoint /*now*/) const override {}
  void toggle() {}
  void hide() {}
  // How far the panel has slid in, 0 to 1.
  double slide() const { return 0; }
  bool overTab(int /*ux*/, int /*uy*/) const { return false; }
};

}  // namespace game
