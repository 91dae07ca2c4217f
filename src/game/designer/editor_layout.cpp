// The designer panel's layout: the grid view's circles and the widget list, rebuilt every tick
// from the editor's state. Actions keep slot numbers and read the design when they run.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include <fmt/format.h>

#include "base/mathutil.h"
#include "game/designer/designer.h"

namespace game {

namespace {

constexpr int kWarningLine = 14;  // units per warning line
constexpr Rgba kScrollTrack{35, 35, 60, 255};
constexpr Rgba kScrollThumb{120, 120, 170, 255};

bool isRinged(int slot) { return std::find(kRingedSlots.begin(), kRingedSlots.end(), slot) != kRingedSlots.end(); }

int firstCellColumn(const Swimlet& s, int row) {
  for (int c = 0; c < kGridCols; ++c)
    if (s.hasCell(row * kGridCols + c)) return c;
  return -1;
}

// Moves all slots together so that the middle of their extent lies at the middle of the view: with
// centres from x = 6 to 42, the middle 24 goes to kGridViewW / 2. The empty list is left alone,
// since the extent starts from the first slot.
void centerSlots(std::vector<EdSlot>& slots) {
  if (slots.empty()) return;
  double x0 = slots[0].x, x1 = x0, y0 = slots[0].y, y1 = y0;
  for (const EdSlot& e : slots) {
    x0 = std::min(x0, e.x);
    x1 = std::max(x1, e.x);
    y0 = std::min(y0, e.y);
    y1 = std::max(y1, e.y);
  }
  const double dx = kGridViewW / 2.0 - (x0 + x1) / 2, dy = kGridViewH / 2.0 - (y0 + y1) / 2;
  for (EdSlot& e : slots) {
    e.x += dx;
    e.y += dy;
  }
}

}  // namespace

// Lists the circles of the grid view: the cells, the empty ringed slots, and ghosts beside and
// around the body where it can grow. Circles in a row are packed in column order, so a position in
// the view does not tell the column; each entry carries its slot index for that. A blank design
// yields just the ringed slots.
std::vector<EdSlot> designSlots(const Swimlet& s) {
  int top = -1, bottom = -1;
  for (int row = 0; row < kGridRows; ++row)
    if (firstCellColumn(s, row) >= 0) {
      if (top < 0) top = row;
      bottom = row;
    }
  std::vector<EdSlot> out;
  int shown = 0;
  for (int row = 0; row < kGridRows; ++row) {
    // Odd rows sit half a circle, 6 of 12 units, to the right, which makes the staggered pattern.
    const double m = (row & 1) ? 6 : 0;
    // Counts the rows shown, not grid rows, so skipped rows leave no gap: the third row shown is
    // at 12 * 2 + 6 = 30.
    const double y = 12.0 * shown + 6;
    struct Entry {
      int col;
      bool ghost;
    };
    std::vector<Entry> entries;
    bool hasCell = false;
    for (int c = 0; c < kGridCols; ++c) {
      const int slot = row * kGridCols + c;
      if (s.hasCell(slot)) {
        entries.push_back({c, false});
        hasCell = true;
      } else if (isRinged(slot)) {
        entries.push_back({c, true});
      }
    }
    if (!entries.empty()) {
      // The place k in the list sets x, not the column: in an even row, cells in columns 2 and 5
      // with no ringed slot between them land side by side at 6 and 18.
      for (std::size_t k = 0; k < entries.size(); ++k)
        out.push_back({m + 12.0 * static_cast<double>(k) + 6, y, row * kGridCols + entries[k].col, entries[k].ghost});
      // One place to the left of the first circle, for a cell in the column before it. A leading
      // ghost already offers a place, so it gets none. The x may be negative here; centerSlots
      // shifts everything afterwards.
      if (!entries.front().ghost && entries.front().col > 0)
        out.push_back({m - 6, y, row * kGridCols + entries.front().col - 1, true});
      // Needs a real cell somewhere in the row, so a row of bare ringed slots does not sprout a
      // ghost at its end.
      if (hasCell && entries.back().col + 1 < kGridCols)
        out.push_back({m + 12.0 * static_cast<double>(entries.size()) + 6, y, row * kGridCols + entries.back().col + 1, true});
      // Rows just above and below the body that have no entries of their own get one ghost, in the
      // column of the neighbouring row's first cell, so the body can grow up and down.
      ++shown;
    } else if (top >= 0 && (row == top - 1 || row == bottom + 1)) {
      const int col = firstCellColumn(s, row == top - 1 ? top : bottom);
      out.push_back({m + 6, y, row * kGridCols + col, true});
      ++shown;
    }
  }
  // Has to come last, when all ghosts are in the list and count towards the extent.
  centerSlots(out);
  return out;
}

std::optional<EdSlot> slotAt(const std::vector<EdSlot>& slots, double x, double y) {
  for (const EdSlot& e : slots) {
    const double dx = e.x - x, dy = e.y - y;
    // A radius of 7 is a little more than the drawn 5.5, which makes the circles easier to hit.
    // Neighbours in a row are 12 apart, so their areas overlap slightly and the earlier slot in
    // the list wins.
    if (dx * dx + dy * dy <= 49) return e;
  }
  return std::nullopt;
}

// The panel slides in from the left: at slide 0 its right edge is at 0, and at 1 it is at the full
// width. The other horizontal edges follow from the rounded right edge, so the widgets move
// together by whole units.
PanelEdges panelEdges(double slide, int uiHeight) {
  const int r = base::roundHalfAway(kDesignerPanelWidth * slide);
  return PanelEdges{r, r - kDesignerPanelWidth, r - 290, uiHeight};
}

const EdWidget* widgetAt(const std::vector<EdWidget>& widgets, int x, int y) {
  // Searches backwards because later widgets are drawn over earlier ones. Widgets that are
  // disabled or have no action let the click through, which is how a click on the scroll thumb
  // reaches the track beneath it.
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
    if (it->enabled && it->onClick && it->contains(x, y)) return &*it;
  return nullptr;
}

namespace {

// Builds the widget list; every action captures the editor and slot numbers only.
class Layout {
 public:
  Layout(Editor& e, const PanelEdges& p, int tick) : e_(&e), p_(p), tick_(tick) {}

  std::vector<EdWidget> build() {
    const int L = p_.content, R = p_.right, H = p_.height;
    label("Swimlet Editor", L, 10, 200);
    // Captures a copy of the editor pointer, not the Layout, which is gone by the time a click
    // runs the action.
    button("X", R - 30, 10, 20, 16, true, false, [e = e_](int, int) { e->close(); });
    std::string name = e_->design()->name;
    if (e_->editingName()) {
      // The cursor blinks by tick: shown for ticks 0 to 29, hidden for 30 to 59, and so on.
      if ((tick_ / 30) % 2 == 0) name += "_";
    } else if (name.empty()) {
      name = "(click to name)";
    }
    button("Name: " + name, L, 32, 210, 16, true, e_->editingName(), [e = e_](int, int) { e->startNameEdit(); });
    button("Blank", R - 74, 32, 64, 16, true, false, [e = e_](int, int) { e->open(nullptr); });
    int y0 = 54;
    // Only a tall panel has room for the preview; it pushes the tabs and all that hangs from y0
    // down from 54 to 170.
    if (H > 699) {
      add(EdWidget{L, 54, 280, 110, {}, {}, true, false, WidgetLook::Preview, {}, {}});
      y0 = 170;
    }
    button("Body", L, y0, 138, 16, true, !e_->genesTab, [e = e_](int, int) {
      e->genesTab = false;
    });
    button("Genes", R - 148, y0, 138, 16, true, e_->genesTab, [e = e_](int, int) { e->genesTab = true; });
    const int by = H - 26;
    // The middle lies between the tabs and the bottom row. With H = 720, y0 is 170, so the band
    // runs from 192 to 690 and the bottom row starts at 694.
    const int top = y0 + 22, bottom = by - 4;
    // Widgets added from here until scrollMiddle runs are the ones that scroll. The header must be
    // added before this and the bottom row after the scrolling, or they would move too.
    const std::size_t firstMiddle = out_.size();
    const int end = e_->genesTab ? layoutGenes(top) : layoutBody(top);
    if (end <= bottom) {
      // Everything fits, so an offset left from a longer page is dropped.
      e_->scroll = 0;
      layoutWarnings(L, end + 4, bottom);
    } else {
      // Too short: every warning after the details, and the whole middle scrolls.
      layoutWarnings(L, end + 4, std::numeric_limits<int>::max() / 2);
      // Starts from the end of the details because there may be no warnings widget to extend it.
      int contentEnd = end;
      for (std::size_t i = firstMiddle; i < out_.size(); ++i) contentEnd = std::max(contentEnd, out_[i].y + out_[i].h);
      scrollMiddle(firstMiddle, top, bottom, contentEnd + 4);
    }
    const bool any = e_->cellCount() > 0;
    button(e_->placing ? "Click world" : "Add", L, by, 90, 16, any, e_->placing, [e = e_](int, int) {
      e->placing = !e->placing;
      if (e->placing && e->hooks.setStatus) e->hooks.setStatus(std::string(kPlaceHint));
    });
    button("Save new", R - 196, by, 90, 16, any, false, [e = e_](int, int) { e->saveDesign(); });
    button("Update", R - 102, by, 90, 16, e_->canUpdate(), false, [e = e_](int, int) { e->updateFavorite(); });
    // Hands the list over, so a Layout is good for one build.
    return std::move(out_);
  }

 private:
  void add(EdWidget w) { out_.push_back(std::move(w)); }
  void label(std::string text, int x, int y, int w) {
    add(EdWidget{x, y, w, 16, std::move(text), {}, true, false, WidgetLook::Label, {}, {}});
  }
  void button(std::string text, int x, int y, int w, int h, bool enabled, bool active, std::function<void(int, int)> f) {
    add(EdWidget{x, y, w, h, std::move(text), {}, enabled, active, WidgetLook::Button, {}, std::move(f)});
  }

  // One value row: label and value, "-" and "+" running change(-1) and change(+1), then the
  // design counts as changed.
  void stepper(int x, int y, std::string text, std::string value, bool enabled, std::function<void(int)> change) {
    add(EdWidget{x, y, 230, 16, std::move(text), std::move(value), true, false, WidgetLook::ValueRow, {}, {}});
    auto run = [e = e_, change](int d) {
      change(d);
      // Runs after the change so that the brain rule sees the edited design.
      e->changed();
    };
    button("-", x + 236, y, 20, 16, enabled, false, [run](int, int) { run(-1); });
    button("+", x + 260, y, 20, 16, enabled, false, [run](int, int) { run(+1); });
  }
  void colorStepper(int x, int y, std::string text, Rgba c, std::function<void(int)> change) {
    stepper(x, y, std::move(text), {}, true, std::move(change));
    // The row was given an empty value, and the swatch takes the place where its text would be.
    add(EdWidget{x + 110, y + 2, 30, 12, {}, {}, true, false, WidgetLook::Swatch, c, {}});
  }

  // Moves the middle's widgets (from `first` on) up by the scroll, clips them to [top, bottom)
  // and drops those wholly outside; then the bar: a track the height of the band and a thumb
  // for the part shown, both on the panel's right edge.
  void scrollMiddle(std::size_t first, int top, int bottom, int contentEnd) {
    const int band = std::max(1, bottom - top);
    // The largest scroll that still has content to show: it brings the content's end to the bottom
    // of the band.
    const int most = std::max(0, contentEnd - bottom);
    // Done on each build, because the content may have become shorter since the scroll was set,
    // for instance after a change of tab.
    e_->scroll = std::clamp(e_->scroll, 0, most);
    // The middle is moved out of the list first, so that just the widgets still in sight are put
    // back, in the same order.
    std::vector<EdWidget> kept(std::make_move_iterator(out_.begin() + static_cast<std::ptrdiff_t>(first)),
                               std::make_move_iterator(out_.end()));
    out_.resize(first);
    for (EdWidget& w : kept) {
      w.y -= e_->scroll;
      // Widgets that are partly inside stay, and the clip set below cuts them when drawn.
      if (w.y + w.h <= top || w.y >= bottom) continue;
      w.clipTop = top;
      w.clipBottom = bottom;
      out_.push_back(std::move(w));
    }
    const int length = contentEnd - top;
    // The thumb is to the band as the band is to the content, but never below 12 units so it stays
    // visible. A band of 300 over 600 units of content gives a thumb of 150; with the scroll at
    // 150 of 300 it starts 75 below the top.
    const int thumb = std::max(12, band * band / std::max(1, length));
    const int at = top + (band - thumb) * e_->scroll / std::max(1, most);
    const int x = p_.right - 9;
    add(EdWidget{x, top, 8, band, {}, {}, true, false, WidgetLook::Swatch, kScrollTrack,
                 [e = e_, top, band, thumb, most](int, int y) {
                   // The thumb's middle goes where the bar was clicked.
                   const int room = std::max(1, band - thumb);
                   // The reverse of the thumb's placement: with the band above, a click 150 below
                   // the top gives (150 - 75) * 300 / 150 = 150. The clamp covers clicks nearer to
                   // an end than half the thumb.
                   e->scroll = std::clamp((y - top - thumb / 2) * most / room, 0, most);
                 }});
    // Added after the track so that it is drawn on top of it.
    add(EdWidget{x + 2, at, 4, thumb, {}, {}, true, false, WidgetLook::Swatch, kScrollThumb, {}});
  }

  // The warnings from `top` down, never past `bottom` (the bottom row's top less a gap): when
  // not all fit, the last line that fits counts the rest ("+2 more").
  void layoutWarnings(int x, int top, int bottom) {
    const auto warnings = e_->warnings();
    const int n = static_cast<int>(warnings.size());
    const int fit = std::max(0, (bottom - top) / kWarningLine);
    // When not all fit, one line is given up for the count: 5 warnings in 60 units have room for 4
    // lines, so 3 are shown and the last reads "+2 more". With no room for a line, no widget is
    // added.
    const int shown = n <= fit ? n : std::max(0, fit - 1);
    std::string text;
    for (int i = 0; i < shown; ++i) text += warnings[static_cast<std::size_t>(i)] + "\n";
    if (shown < n && fit > 0) text += fmt::format("+{} more\n", n - shown);
    const int lines = std::min(n, fit);
    if (lines > 0) add(EdWidget{x, top, 280, kWarningLine * lines, {}, text, true, false, WidgetLook::Warnings, {}, {}});
  }

  // A change of the selected cell's value; nothing when the cell went away meanwhile.
  std::function<void(int)> onCell(std::function<void(Cell&, int)> f) {
    // Read while building, so the action stays with the cell whose values the row shows, even if
    // the selection moves before it runs.
    const int slot = e_->selected;
    return [e = e_, slot, f](int d) {
      if (Cell* c = e->design() ? e->design()->cellAt(slot) : nullptr) f(*c, d);
    };
  }

  int layoutBody(int b) {
    const int L = p_.content;
    // Six buttons 44 wide, 46 apart, take up 274 units, and names are cut to five letters to fit
    // them.
    for (std::size_t i = 0; i < kDesignTools.size(); ++i) {
      const int t = kDesignTools[i];
      const std::string name = t == kEraseTool ? "Erase" : std::string(kCellTypeNames[static_cast<std::size_t>(t)]);
      button(name.substr(0, 5), L + 46 * static_cast<int>(i), b, 44, 16, true, e_->tool == t, [e = e_, t](int, int) { e->tool = t; });
    }
    const int gx = L, gy = b + 22;
    add(EdWidget{gx, gy, kGridViewW, kGridViewH, {}, {}, true, false, WidgetLook::Grid, {}, [e = e_, gx, gy](int x, int y) {
                   const auto s = slotAt(designSlots(*e->design()), x - gx, y - gy);
                   if (!s) return;
                   if (const std::string w = e->applyTool(s->index); !w.empty() && e->hooks.setStatus) e->hooks.setStatus(w);
                 }});
    return layoutDetails(b + 220);
  }

  // Returns the y below its last row, which build() compares with the band to decide whether the
  // middle scrolls.
  int layoutDetails(int y) {
    const int L = p_.content;
    const Cell* c = e_->selectedCell();
    if (!c) {
      label("Click a cell to edit it", L, y, 280);
      return y + 18;
    }
    label(std::string(kCellTypeNames[static_cast<std::size_t>(c->cellType)]) + " cell", L, y, 280);
    y += 18;
    stepper(L, y, "Size", fmt::format("{:.0f}", c->maxSize), true, onCell([](Cell& k, int d) {
              k.maxSize = stepValue(k.maxSize, d, 5, 20);
              // Keeps the cell full-grown at its new largest size.
              k.size = k.maxSize;
            }));
    y += 18;
    colorStepper(L, y, "Color", c->cellColor, onCell([](Cell& k, int d) { k.cellColor = cycleColor(k.cellColor, d); }));
    y += 18;
    if (c->cellType == kEye) {
      stepper(L, y, "Sight range", fmt::format("{:.0f}", c->eyeRange), true,
              onCell([](Cell& k, int d) { k.eyeRange = stepValue(k.eyeRange, 5.0 * d, 10, 70); }));
      y += 18;
      colorStepper(L, y, "Eye color", c->eyeColor, onCell([](Cell& k, int d) { k.eyeColor = cycleColor(k.eyeColor, d); }));
      y += 18;
    } else if (c->cellType == kLeg) {
      stepper(L, y, "Leg length", fmt::format("{:.1f}", c->legLength), true,
              onCell([](Cell& k, int d) { k.legLength = stepValue(k.legLength, 0.5 * d, 0.5, 8); }));
      y += 18;
      // Angles go round instead of stopping at a limit, so this uses stepAngle and not a clamped
      // step.
      stepper(L, y, "Angle", fmt::format("{:.0f}", c->legAngle), true,
              onCell([](Cell& k, int d) { k.legAngle = stepAngle(k.legAngle, d); }));
      y += 18;
      stepper(L, y, "Swing", fmt::format("{:.0f}", c->legArc), true,
              onCell([](Cell& k, int d) { k.legArc = stepValue(k.legArc, d, 0, 20); }));
      y += 18;
      stepper(L, y, "Swing speed", fmt::format("{:.0f}", c->legFrequency), true,
              onCell([](Cell& k, int d) { k.legFrequency = stepValue(k.legFrequency, d, 1, 20); }));
      y += 18;
    } else if (c->cellType == kBreeder) {
      // The clamp protects the name lookup. The steps wrap within the types 0 to 4: going down
      // from 0 gives (-1 % 5 + 5) % 5 = 4.
      stepper(L, y, "Grows", std::string(kCellTypeNames[static_cast<std::size_t>(std::clamp(c->breederType, 0, 4))]), true,
              onCell([](Cell& k, int d) { k.breederType = ((k.breederType + d) % 5 + 5) % 5; }));
      y += 18;
      stepper(L, y, "Grow every", fmt::format("{}", c->breederCount), true, onCell([](Cell& k, int d) {
                k.breederCount = static_cast<int>(stepValue(k.breederCount, d, 1, 5));
                // Restarts the countdown from the new count, so no remainder of the old one is
                // left over.
                k.breederCountdown = k.breederCount;
              }));
      y += 18;
    }
    return y;
  }

  int layoutGenes(int b) {
    const int L = p_.content;
    // Used for the values shown now; the actions fetch the design again, since opening another one
    // replaces it.
    Swimlet& s = *e_->design();
    int y = b;
    label("Swarms", L, y, 110);
    button(s.hasBoiding ? "On" : "Off", L + 110, y, 170, 16, true, s.hasBoiding, [e = e_](int, int) {
      e->design()->hasBoiding = !e->design()->hasBoiding;
      e->changed();
    });
    y += 18;
    struct Gene {
      const char* label;
      // A pointer to member lets one loop build the rows for all three strengths.
      double Swimlet::*field;
    };
    for (const Gene g : {Gene{"Separation", &Swimlet::separation}, Gene{"Alignment", &Swimlet::alignment},
                         Gene{"Cohesion", &Swimlet::cohesion}}) {
      const auto field = g.field;
      stepper(L, y, g.label, fmt::format("{:.0f}%", 100 * (s.*field)), true, [e = e_, field](int d) {
        Swimlet& d2 = *e->design();
        d2.*field = stepStrength(d2.*field, d);
      });
      y += 18;
    }
    const bool brain = e_->hasType(kBrain);
    label("Can breed", L, y, 110);
    // Disabled while there is a brain, because changed() would turn breeding straight back on.
    button(std::string(s.canBreed ? "On" : "Off") + (brain ? " (brain)" : ""), L + 110, y, 170, 16, !brain, s.canBreed,
           [e = e_](int, int) {
             e->design()->canBreed = !e->design()->canBreed;
             e->changed();
           });
    y += 18;
    // The first cell stands for the whole body here, so an empty design has no such row.
    if (s.cellCount() > 0) {
      colorStepper(L, y, "Body color", s.cells()[0].cellColor, [e = e_](int d) {
        Swimlet& d2 = *e->design();
        if (d2.cellCount() == 0) return;
        // Worked out once before the loop, which overwrites the first cell too. All cells end up
        // in this one colour, even if they differed before.
        const Rgba c = cycleColor(d2.cells()[0].cellColor, d);
        for (Cell& k : d2.cells()) k.cellColor = c;
      });
      y += 18;
    }
    return y;
  }

  Editor* e_;
  PanelEdges p_;
  int tick_;
  std::vector<EdWidget> out_;
};

}  // namespace

std::vector<EdWidget> layoutEditor(Editor& e, const PanelEdges& p, int tick) {
  // Layout uses the design without testing it, so a closed editor must be turned away here.
  if (!e.design()) return {};
  return Layout(e, p, tick).build();
}

}  // namespace game
