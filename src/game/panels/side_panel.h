#pragma once
// The side panel at the right edge: a column of collapsible sections (minimap, population,
// population graph, predator figures, simulation figures with the designer button, the
// favourites list), a help button and the speed indicator at its foot, and a tab that slides it
// in and out (H does the same). While paused, the creature under the pointer is the hovered
// one; its tooltip is drawn over everything.
//
// Units: the panel lives in interface units, screen pixels divided by the UI scale (the panel is
// 210 units wide). Its rules (update, clicks, fitting) are here and in side_panel.cpp; its
// drawing, with the images it keeps, in side_panel_draw.cpp.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/creatures/swimlet.h"
#include "game/panels/favorites_list.h"
#include "game/ui/screen.h"

namespace game {

class Pond;
class PredatorRoster;
class IslandField;
class FavoritesStore;

inline constexpr int kSidePanelWidth = 210;  // user-interface units

// What the panel reads of the game, asked for once per update and once per draw.
struct PanelContext {
  const Pond* pond = nullptr;
  const PredatorRoster* predators = nullptr;
  const IslandField* islands = nullptr;
  FavoritesStore* favorites = nullptr;
  double scale = 1;            // the UI scale
  int uiWidth = 0, uiHeight = 0;  // the window in interface units (rounded up)
  bool paused = false;
  int speedLevel = 4;
  bool paintMode = false;
  bool designerOpen = false;
  bool touch = false;
  double fps = 0;
  Duration elapsed{};
  int updateCount = 0;
  int maxCount = 0;
  double average = 0;
  bool pointerInWorldView = false;
  // A modal box took this tick's presses and wheel (it is open, or closed this tick).
  bool inputTaken = false;
};

// Calls outward; an empty hook does nothing.
struct SidePanelHooks {
  std::function<PanelContext()> context;
  std::function<void()> openHelp;          // the help button: the how-to page
  std::function<void()> toggleDesigner;    // "Editor": close the designer, or open a new design
  std::function<void(int index)> editFavorite;   // a favourite's "Edit"
  std::function<void(int index)> spawnFavorite;  // a favourite's "+"
};

class SidePanel final : public Screen {
 public:
  SidePanel();
  ~SidePanel() override;

  // The panel's place: shown unless H or the tab hid it. The pond view follows shown(); the
  // panel itself slides (slide(), 0 to 1) towards it.
  bool shown() const { return !panelHidden; }
  bool isOpen() const override { return shown(); }
  bool takesKeys() const override { return favorites_.editing(); }
  bool update(const Input& in, TimePoint now) override;
  // Draws into the panels' layer (interface units: the canvas is the window divided by scale).
  void draw(platform::Canvas& layer, const UiView& view, TimePoint now) const override;
  // The next draw makes every kept picture again (the first draw's cost, for benches), or only
  // the minimap's layer of algae and islands.
  void dropPictures();
  void refreshMinimap();
  // The hovered creature's details, on the screen in screen pixels.
  void drawTooltip(platform::Canvas& screen, double textSize) const;
  // A new world: the panel starts again; hidden, it stays slid out.
  void reset();

  double slide() const { return slide_; }
  // The panel's left edge in a user interface uiWidth units wide: uiWidth − round(210 × slide).
  int left(int uiWidth) const;
  bool overTab(int ux, int uy, int uiWidth) const;
  bool overHelpButton(int ux, int uy, int uiWidth, int uiHeight) const;
  SwimletPtr hovered() const { return hovered_; }
  const std::deque<int>& populationHistory() const { return history_; }

  struct Section {
    const char* key;
    const char* title;
    bool collapsed = false;
    bool foldedToFit = false;  // collapsed by fitSections, not by the player: opens again when there is room
    int y = 0;       // top of its header in the last drawing
    int height = 0;  // header plus content in the last drawing
  };
  const std::array<Section, 6>& sections() const { return sections_; }
  Section& section(std::string_view key);
  const std::string& lastOpened() const { return lastOpened_; }
  FavoritesList& favorites() { return favorites_; }
  const FavoritesList& favorites() const { return favorites_; }
  // Opens again, last folded first, the sections it folded itself while each fits; then
  // collapses sections (never the one opened last) until the open ones fit above the panel's
  // foot, and gives the favourites the rows that are left. Sections the player folded stay so.
  void fitSections(const PanelContext& c);

  bool panelHidden = false;
  SidePanelHooks hooks;

  // The drawing's kept images and texts (side_panel_draw.cpp).
  struct Art;

 private:
  PanelContext context() const { return hooks.context ? hooks.context() : PanelContext{}; }
  void handleClick(const PanelContext& c);
  void openedSection(Section& s, const PanelContext& c);

  double slide_ = 1;
  mutable std::array<Section, 6> sections_;  // places recorded by each drawing
  SwimletPtr hovered_;
  int mouseX_ = 0, mouseY_ = 0;            // interface units
  int worldMouseX_ = 0, worldMouseY_ = 0;  // screen pixels
  bool lastMouseClick_ = false;
  std::string lastOpened_;
  std::deque<int> history_;
  int ticks_ = 0;
  FavoritesList favorites_;
  std::unique_ptr<Art> art_;
};

// The "Predator Stats" lines: the lead's mode and state, counters, the bite ratio, its hunger
// or curl-up clock.
std::vector<std::string> predatorStatLines(const PredatorRoster& r);
// The hovered creature's tooltip lines (an empty one is a short gap).
std::vector<std::string> tooltipLines(const Swimlet& s);
// "%dh%dm%ds", "%dm%ds" or "%ds".
std::string formatDuration(Duration d);

}  // namespace game
