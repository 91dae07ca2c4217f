#include "game/designer/designer.h"

#include <cmath>

#include "base/log.h"

namespace game {

Designer::Designer() = default;

Designer::~Designer() {
  gridImage_.release();
  previewImage_.release();
}

void Designer::connect(Pond& pond, FavoritesStore& favorites, std::uint64_t nameSeed, EditorHooks editorHooks,
                       DesignerHooks hooks, SwimletPainter& painter) {
  editor_ = std::make_unique<Editor>(pond, favorites, nameSeed);
  editor_->hooks = std::move(editorHooks);
  hooks_ = std::move(hooks);
  painter_ = &painter;
}

double Designer::scale() const { return hooks_.uiScale ? hooks_.uiScale() : 1.0; }

bool Designer::update(const Input& in, TimePoint /*now*/) {
  if (!editor_) return false;
  ++tick_;
  pointerX_ = in.x;
  pointerY_ = in.y;
  if (!in.down[0]) editor_->pointerUp();
  editor_->slideStep();
  if (!editor_->isOpen()) {
    widgets_.clear();
    return false;
  }
  editor_->typeName(in);
  // The wheel over the panel scrolls its middle (when it is too short for it; the layout
  // keeps the scroll in range).
  const bool overPanel = in.x / scale() < kDesignerPanelWidth * editor_->slide;
  const bool wheeled = in.wheel() != 0 && overPanel;
  if (wheeled) editor_->scroll -= static_cast<int>(std::lround(in.wheel() * kDesignerWheelStep));
  widgets_ = layoutEditor(*editor_, panelEdges(editor_->slide, hooks_.uiHeight ? hooks_.uiHeight() : 480), tick_);
  if (!in.primaryJustPressed()) return wheeled;
  click(in.x, in.y);
  return true;
}

void Designer::click(int x, int y) {
  if (!editor_ || !editor_->isOpen()) return;
  const double s = scale();
  const double u = x / s;
  if (u >= kDesignerPanelWidth * editor_->slide) {
    if (editor_->placing && (!hooks_.inWorldView || hooks_.inWorldView(x, y)) && editor_->placeDesign(x, y)) {
      editor_->placing = false;
      editor_->placedHeld = true;
    }
    return;
  }
  editor_->stopNameEdit();
  const int ux = static_cast<int>(std::floor(u)), uy = static_cast<int>(std::floor(y / s));
  // The action may rebuild the design (or close it): it runs on a copy of the widget's action.
  if (const EdWidget* w = widgetAt(widgets_, ux, uy)) {
    const auto action = w->onClick;
    action(ux, uy);
  }
}

}  // namespace game
