#pragma once
// The leaderboard panel: this run's and the all-time records, sliding in from the left (its tab
// or the Tab key). Rows show thumbnails; record holders and stored swimlets carry a round "+"
// that makes them favourites. The list scrolls with the wheel or by dragging.
//
// Units: interface units (screen pixels divided by the UI scale); the panel is 310 wide. Its
// rules (slide, clicks, scrolling) are in leaderboard_panel.cpp; its drawing, with the
// thumbnails it keeps and the "+" buttons of the frame, in leaderboard_panel_draw.cpp.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/creatures/swimlet.h"
#include "game/render/swimlet_draw.h"
#include "game/ui/screen.h"
#include "platform/graphics.h"

namespace game {

class Leaderboard;
class FavoritesStore;

inline constexpr int kBoardPanelWidth = 310;  // user-interface units
inline constexpr int kBoardListTop = 50;      // where the list starts

// What the panel reads of the game, asked for once per update and once per draw.
struct BoardContext {
  const Leaderboard* records = nullptr;
  FavoritesStore* favorites = nullptr;
  double scale = 1;      // the UI scale
  int uiHeight = 0;      // the window's height in interface units (rounded up)
  bool designerOpen = false;
};

struct BoardHooks {
  std::function<BoardContext()> context;
};

// A "+" drawn this frame: where, and what it adds under which name.
struct BoardFavButton {
  int x = 0, y = 0;
  SwimletPtr swimlet;
  std::string name;
};

class LeaderboardPanel final : public Screen {
 public:
  BoardHooks hooks;

  LeaderboardPanel() = default;
  LeaderboardPanel(const LeaderboardPanel&) = delete;
  LeaderboardPanel& operator=(const LeaderboardPanel&) = delete;
  ~LeaderboardPanel() override;

  bool isOpen() const override { return shown_; }
  bool update(const Input& in, TimePoint now) override;
  void draw(platform::Canvas& layer, const UiView& view, TimePoint now) const override;
  void toggle() { shown_ = !shown_; }
  void hide() { shown_ = false; }
  // How far the panel has slid in, 0 to 1.
  double slide() const { return slide_; }
  // The panel's right edge: round(310 x slide).
  int right() const;
  bool overTab(int ux, int uy) const;
  // A click (or a touch tap) at (ux, uy): the tab, a "+", a page button.
  void click(int ux, int uy);

  bool allTime() const { return allTime_; }
  int scroll() const { return scroll_; }
  const std::vector<BoardFavButton>& favButtons() const { return favButtons_; }
  std::size_t cachedThumbs() const { return thumbs_.size(); }
  // How many times the page's picture was made (tests and benches).
  int pageBuilds() const;

 private:
  BoardContext context() const;
  void scrollBoard(const Input& in, int ux, int uy, const BoardContext& c);
  // Drawing (leaderboard_panel_draw.cpp).
  int drawThisRun(platform::Canvas& c, const BoardContext& ctx, int x, int y) const;
  int drawAllTime(platform::Canvas& c, const BoardContext& ctx, int x, int y) const;
  void favButton(platform::Canvas& c, const BoardContext& ctx, const SwimletPtr& s, const std::string& name,
                 int y) const;
  const platform::Image* boardThumb(platform::Graphics& g, const SwimletPtr& s) const;
  void pruneThumbs() const;
  void drawThumb(platform::Canvas& c, const SwimletPtr& s, int x, int y, int size) const;
  std::string fitBefore(const std::string& text, int x, int margin) const;

  bool shown_ = false;
  bool reported_ = false;  // the state last written to the log
  double slide_ = 0;
  bool allTime_ = false;
  int scroll_ = 0;
  bool designerOpen_ = false;
  int mouseX_ = 0, mouseY_ = 0;
  bool pressing_ = false, dragging_ = false, tapping_ = false;
  int pressX_ = 0, pressY_ = 0, pressFrom_ = 0;
  // What the last draw left: the list's height and top, the "+" buttons, the thumbnails.
  mutable int listTop_ = kBoardListTop;
  mutable int listH_ = 0;
  mutable std::vector<BoardFavButton> favButtons_;
  mutable std::map<SwimletPtr, std::optional<platform::Image>> thumbs_;
  mutable std::vector<SwimletPtr> usedThumbs_;
  mutable SwimletPainter painter_;
  // The page's kept picture, the tab's, and what the page showed when the picture was made
  // (leaderboard_panel_draw.cpp).
  struct Art;
  mutable std::shared_ptr<Art> art_;
};

}  // namespace game
