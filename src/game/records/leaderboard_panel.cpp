// The leaderboard panel's rules: sliding, the tab, the page buttons, the "+" buttons of the last
// drawn frame, and the list's scrolling by wheel, drag and touch tap.
#include "game/records/leaderboard_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/log.h"
#include "base/mathutil.h"
#include "base/text.h"
#include "game/records/favorites.h"

namespace game {

namespace {
constexpr double kSlideStep = 0.08;
constexpr int kWheelStep = 26;
constexpr int kDragSlack = 11;   // a press that moves less is a tap
constexpr int kButtonReach = 8;  // a "+" takes clicks this close to its centre
}  // namespace

LeaderboardPanel::~LeaderboardPanel() {
  for (auto& [s, img] : thumbs_)
    if (img) img->release();
}

BoardContext LeaderboardPanel::context() const { return hooks.context ? hooks.context() : BoardContext{}; }

int LeaderboardPanel::right() const { return base::roundHalfAway(kBoardPanelWidth * slide_); }

bool LeaderboardPanel::overTab(int ux, int uy) const {
  if (designerOpen_) return false;
  const int r = right();
  return ux >= r && ux <= r + 24 && uy > 5 && uy < 26;
}

bool LeaderboardPanel::update(const Input& in, TimePoint /*now*/) {
  const BoardContext c = context();
  designerOpen_ = c.designerOpen;
  const double target = shown_ && !designerOpen_ ? 1.0 : 0.0;
  slide_ = slide_ < target ? std::min(target, slide_ + kSlideStep) : std::max(target, slide_ - kSlideStep);
  const double scale = c.scale > 0 ? c.scale : 1;
  mouseX_ = static_cast<int>(in.x / scale), mouseY_ = static_cast<int>(in.y / scale);
  const bool freshPress = in.primaryJustPressed();
  const bool wasOpen = shown_;
  scrollBoard(in, mouseX_, mouseY_, c);
  bool took = false;
  if (freshPress && !in.usingTouch()) {
    took = overTab(mouseX_, mouseY_) || (slide_ > 0 && mouseX_ < right());
    click(mouseX_, mouseY_);
  }
  if (shown_ != reported_) {
    reported_ = shown_;
    base::debugf("Leaderboard panel: %s", shown_ ? "open" : "closed");
  }
  return took || wasOpen != shown_;
}

void LeaderboardPanel::scrollBoard(const Input& in, int ux, int uy, const BoardContext& c) {
  const int r = right();
  const bool overList = slide_ > 0 && ux < r && uy >= listTop_;
  if (in.wheel() != 0 && overList) scroll_ -= static_cast<int>(std::lround(kWheelStep * in.wheel()));
  const bool down = in.down[0];
  if (in.primaryJustPressed()) {
    pressing_ = overList;
    dragging_ = false;
    pressX_ = ux, pressY_ = uy, pressFrom_ = scroll_;
    tapping_ = in.usingTouch() && ((slide_ > 0 && ux < r) || overTab(ux, uy));
  } else if (down && pressing_) {
    if (std::abs(uy - pressY_) > kDragSlack) dragging_ = true;
    if (dragging_) scroll_ = pressFrom_ + pressY_ - uy;
  } else if (!down && in.wasDown[0]) {
    if (tapping_ && !dragging_) click(pressX_, pressY_);
    pressing_ = dragging_ = tapping_ = false;
  }
  // A page shorter than the list area has no room to scroll: the upper bound never drops below
  // the lower one.
  const int room = std::max(0, listH_ + listTop_ - c.uiHeight);
  scroll_ = std::clamp(scroll_, 0, room);
}

void LeaderboardPanel::click(int ux, int uy) {
  if (overTab(ux, uy)) {
    shown_ = !shown_;
    return;
  }
  const int r = right();
  if (slide_ <= 0 || ux >= r) return;
  const BoardContext c = context();
  for (const BoardFavButton& b : favButtons_) {
    if (b.y < listTop_ || !b.swimlet) continue;
    if (std::hypot(ux - b.x, uy - b.y) > kButtonReach) continue;
    if (c.favorites && !c.favorites->hasBody(*b.swimlet)) {
      if (c.favorites->addNamed(*b.swimlet, b.name))
        base::logf("Leaderboard: added %s to the favorites\n", b.name.empty() ? "a swimlet" : base::escapeControl(b.name).c_str());
    }
    // Added (or a favourite already): the button goes until the next draw, which leaves it out.
    favButtons_.clear();
    return;
  }
  if (uy >= 26 && uy <= 41) {
    const bool all = ux >= r - 155;
    if (all != allTime_) {
      allTime_ = all;
      scroll_ = 0;
      base::debugf("Leaderboard panel: %s page", all ? "all-time" : "this run");
    }
  }
}

}  // namespace game
