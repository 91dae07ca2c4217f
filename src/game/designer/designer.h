#pragma once
// The creature designer's panel: it slides in from the left over the pond, shows the design as a
// grid of slots, the values of the selected cell or the body-wide genes, the warnings, and the
// buttons that place, save and update the design. The model is editor.h's; here the widgets are
// laid out each tick (editor_layout.cpp), clicks are routed to them, and they are drawn
// (editor_draw.cpp).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/designer/editor.h"
#include "game/render/swimlet_draw.h"
#include "game/ui/screen.h"
#include "platform/graphics.h"

namespace game {

inline constexpr int kDesignerPanelWidth = 300;  // user-interface units
inline constexpr int kDesignerWheelStep = 36;    // units the middle scrolls per wheel notch

// --- the grid view ---

// One circle of the grid view: its centre relative to the grid's origin, its body slot, and
// whether it stands for an empty slot (a "+" placeholder).
struct EdSlot {
  double x = 0, y = 0;
  int index = 0;
  bool ghost = false;
};
inline constexpr int kGridViewW = 258, kGridViewH = 192;
// The grid view's circles for a body, packed as the body packs its cells and centred in the view.
std::vector<EdSlot> designSlots(const Swimlet& s);
// The first circle whose centre lies within 7 units of (x, y) (grid coordinates).
std::optional<EdSlot> slotAt(const std::vector<EdSlot>& slots, double x, double y);

// --- widgets ---

enum class WidgetLook { Button, Label, ValueRow, Swatch, Grid, Preview, Warnings };

struct EdWidget {
  int x = 0, y = 0, w = 0, h = 0;  // user-interface units
  std::string label;
  std::string value;  // a value row's value; the warnings, one per line
  bool enabled = true;
  bool active = false;
  WidgetLook look = WidgetLook::Button;
  Rgba swatch;
  // What a click at (x, y) (user-interface units) does; reads the design when it runs.
  std::function<void(int, int)> onClick;
  // A widget of the scrolled middle shows (and takes clicks) only between these rows; none
  // when clipBottom <= clipTop.
  int clipTop = 0, clipBottom = 0;
  bool clipped() const { return clipBottom > clipTop; }
  bool contains(int px, int py) const {
    return x <= px && px < x + w && y <= py && py < y + h && (!clipped() || (clipTop <= py && py < clipBottom));
  }
};

// The panel's edges for a slide and a panel height (user-interface units).
struct PanelEdges {
  int right = 0, left = 0, content = 0, height = 0;
};
PanelEdges panelEdges(double slide, int uiHeight);

// The panel's widgets for the editor's present state, in drawing order. When the panel is too
// short for everything between the tabs and the bottom row, that middle scrolls (e.scroll,
// kept within range here): its widgets are moved up and clipped to it, a bar on the right
// shows where it stands (a click on the bar goes there), and nothing lies under the bottom row.
// `tick` is the update tick counter (the name's caret blinks with it); the status line hook
// reports tool refusals.
std::vector<EdWidget> layoutEditor(Editor& e, const PanelEdges& p, int tick);
// The widget a click at (x, y) goes to: the one drawn on top there (the last in drawing order)
// among the enabled widgets with an action; null when none.
const EdWidget* widgetAt(const std::vector<EdWidget>& widgets, int x, int y);

// What the panel needs of the game besides the editor's hooks.
struct DesignerHooks {
  std::function<double()> uiScale;
  std::function<int()> uiHeight;
  std::function<bool(int, int)> inWorldView;  // screen pixels
};

class Designer final : public Screen {
 public:
  Designer();
  ~Designer() override;
  // Connects the panel to the pond, the favourites and the game's hooks (once, at start).
  void connect(Pond& pond, FavoritesStore& favorites, std::uint64_t nameSeed, EditorHooks editorHooks,
               DesignerHooks hooks, SwimletPainter& painter);

  bool isOpen() const override { return editor_ && (editor_->isOpen() || editor_->slide > 0); }
  // The name field has the keyboard while it is being edited.
  bool takesKeys() const override { return editor_ && editor_->editingName(); }
  bool update(const Input& in, TimePoint now) override;
  void draw(platform::Canvas& screen, const UiView& view, TimePoint now) const override;
  void toggle() {
    if (editor_) editor_->toggle();
  }
  // Escape while the designer is open. False: not taken (the game leaves fullscreen instead).
  bool escape() { return editor_ && editor_->escape(); }
  // Placing copies with the pointer (or the press that placed one still held): the pointer
  // adds nothing else.
  bool placing() const { return editor_ && (editor_->placing || editor_->placedHeld); }
  // How far the panel has slid in, 0 to 1.
  double slide() const { return editor_ ? editor_->slide : 0; }

  // A fresh press at (x, y) in screen pixels: the panel's widgets or, while placing, the world.
  void click(int x, int y);

  Editor* editor() { return editor_.get(); }
  const std::vector<EdWidget>& widgets() const { return widgets_; }
  // How often the grid picture has been drawn (it is drawn again only when the design, the
  // selection or the scale changed).
  int gridDraws() const { return gridDraws_; }

 private:
  void drawPanel(platform::Canvas& screen, double scale, int pointerX, int pointerY) const;
  // One widget; (ux, uy) is the pointer in units (-1 when it cannot hover this widget).
  void drawWidget(platform::Canvas& screen, const EdWidget& w, double scale, double ux, double uy) const;
  void drawGrid(platform::Canvas& screen, const EdWidget& w, double scale) const;
  void drawPreview(platform::Canvas& screen, const EdWidget& w, double scale) const;
  double scale() const;

  std::unique_ptr<Editor> editor_;
  DesignerHooks hooks_;
  SwimletPainter* painter_ = nullptr;
  std::vector<EdWidget> widgets_;
  int tick_ = 0;
  int pointerX_ = 0, pointerY_ = 0;
  // The grid picture and the preview's canvas, kept between frames.
  mutable platform::Image gridImage_;
  mutable std::uint64_t gridRevision_ = ~std::uint64_t{0};
  mutable double gridScale_ = 0;
  mutable int gridDraws_ = 0;
  mutable platform::Image previewImage_;
};

}  // namespace game
