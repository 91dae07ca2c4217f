/*
 * Holds the creature design being edited and carries out the changes to it, from opening on a copy
 * to handing grown copies to the pond and the favourites. A non-null design_ is what "open" means,
 * so the editing methods test it before they work. Tool and value edits end in changed(), which
 * marks the design dirty and moves the revision that the drawn grid is compared with. Opening
 * pauses the game through the hooks, and closing puts back the pause state found at opening.
 */
#include "game/designer/editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/angles.h"
#include "base/log.h"
#include "game/creatures/breeding.h"
#include "game/narration/names.h"
#include "game/render/color.h"

namespace game {

// Twelve hues 30 degrees apart, then a light and a dark grey. The table is built on the first call
// and lives until the program ends, so callers may keep the reference.
const std::array<Rgba, 14>& designPalette() {
  static const std::array<Rgba, 14> palette = [] {
    std::array<Rgba, 14> p{};
    for (int i = 0; i < 12; ++i) {
      const platform::Color c = hsvColor(30.0 * i, 0.6, 0.9);
      p[static_cast<std::size_t>(i)] = Rgba{c.r, c.g, c.b, 255};
    }
    p[12] = Rgba{230, 230, 230, 255};
    p[13] = Rgba{110, 110, 120, 255};
    return p;
  }();
  return palette;
}

Rgba cycleColor(Rgba c, int d) {
  const auto& p = designPalette();
  const int n = static_cast<int>(p.size());
  // 1 << 30 is above the largest possible distance, 3 * 255 = 765, so the first entry always
  // replaces it.
  int best = 0, bestDist = 1 << 30;
  for (int i = 0; i < n; ++i) {
    const Rgba& e = p[static_cast<std::size_t>(i)];
    const int dist = std::abs(e.r - c.r) + std::abs(e.g - c.g) + std::abs(e.b - c.b);
    if (dist < bestDist) {
      best = i;
      bestDist = dist;
    }
  }
  // The remainder of a negative number is negative in C++, hence the second wrap: from entry 0
  // with d = -1, (-1 % 14 + 14) % 14 gives 13.
  return p[static_cast<std::size_t>(((best + d) % n + n) % n)];
}

// The sign of step is the direction and its size is the grid, so step must not be 0. From 33 with
// step 5: 38 / 5 = 7.6 rounds to 8 and gives 40. Clamping comes last, so a limit that is off the
// grid can still be reached.
double stepValue(double v, double step, double lo, double hi) {
  const double unit = std::abs(step);
  return std::min(hi, std::max(lo, std::round((v + step) / unit) * unit));
}

double stepAngle(double v, int d) { return base::wrapAngle(v + 15.0 * d); }

// Rounding to tenths after each step keeps repeated additions of 0.1 from drifting, and pulls odd
// values onto the grid: 0.34 with d = 1 becomes 0.44, then 0.4.
double stepStrength(double v, int d) { return std::clamp(std::round((v + 0.1 * d) * 10) / 10, 0.0, 1.0); }

std::string designName(std::string_view raw) { return cleanFavoriteName(raw); }

// --- opening and closing ---

void Editor::open(const Swimlet* source, const Favorite* fav) {
  // The new design is built in a local first, so a failed copy returns with the current design,
  // its name and the pause state untouched.
  SwimletPtr d;
  if (source) {
    auto copy = cloneSwimlet(*source);
    if (!copy) {
      base::logf("Editor: can't copy swimlet: %s\n", copy.error().message);
      return;
    }
    d = std::move(*copy);
  } else {
    d = newSwimlet();
  }
  d->isAlive = true;
  std::string name;
  if (fav) {
    // A favourite's name is kept as the favourites keep it, whatever its script.
    name = fav->name;
  } else if (source) {
    name = designName(!source->name.empty() ? source->name : !source->cardName.empty() ? source->cardName : source->ownName);
  } else {
    name = swimletName(names_);
  }
  // Must be read before design_ is assigned. Reopening over an open design would otherwise store
  // the editor's own pause as the state to restore on closing.
  const bool wasOpen = isOpen();
  design_ = std::move(d);
  scroll = 0;
  // Comes after the assignment to design_, because setName writes the name into the design as well
  // as into the text field.
  setName(std::move(name));
  favId_ = fav ? std::optional<std::uint64_t>(fav->id) : std::nullopt;
  tool = kMouth;
  selected = -1;
  genesTab = placing = placedHeld = editingName_ = dirty = false;
  touch();
  if (!wasOpen) {
    wasPaused = hooks.paused && hooks.paused();
    if (hooks.setPaused) hooks.setPaused(true);
  }
}

void Editor::close() {
  if (!isOpen()) return;
  design_.reset();
  placing = false;
  editingName_ = false;
  touch();
  if (hooks.setPaused) hooks.setPaused(wasPaused);
}

void Editor::toggle() {
  if (isOpen()) {
    close();
    return;
  }
  // Owns the hovered creature until open() has made its copy.
  SwimletPtr over;
  if (hooks.paused && hooks.paused() && hooks.hovered) over = hooks.hovered();
  open(over.get());
}

bool Editor::escape() {
  if (!isOpen()) return false;
  if (placing) {
    placing = false;
    status("Placing cancelled");
  } else if (editingName_) {
    editingName_ = false;
  } else {
    close();
  }
  return true;
}

// --- editing ---

Cell Editor::designCell(int type) {
  // The first cell lends its colour and size to new ones; an empty design falls back on the first
  // palette colour and size 12.
  Rgba base = designPalette()[0];
  double size = 12;
  if (design_ && design_->cellCount() > 0) {
    const Cell& first = design_->cells()[0];
    base = first.cellColor;
    size = first.maxSize;
  }
  Cell c;
  startRandom(c, base.r, base.g, base.b, size, 0, base::sharedRng());
  // Set after startRandom so these values win whatever the random start chose. Taking size from
  // maxSize makes the cell full-grown at once.
  c.cellColor = base;
  c.cellType = type;
  c.size = c.maxSize;
  return c;
}

bool Editor::hasType(int t) const {
  if (!design_) return false;
  for (const Cell& c : design_->cells())
    if (c.cellType == t) return true;
  return false;
}

Cell* Editor::selectedCell() { return design_ ? design_->cellAt(selected) : nullptr; }

// Call after the edit, since it looks at the cells as they are now. A brain forces breeding on;
// removing the brain leaves canBreed as it was. hasType is false without a design, which guards
// the dereference.
void Editor::changed() {
  dirty = true;
  if (hasType(kBrain)) design_->canBreed = true;
  touch();
}

std::string Editor::applyTool(int slot) {
  if (!design_ || !Swimlet::inGrid(slot)) return {};
  const bool ringed = std::find(kRingedSlots.begin(), kRingedSlots.end(), slot) != kRingedSlots.end();
  if (tool == kBreeder && !ringed) return std::string(kBreederOutsideRing);
  if (tool == kEraseTool) {
    design_->removeCell(slot);
    if (selected == slot) selected = -1;
  } else if (Cell* c = design_->cellAt(slot)) {
    selected = slot;
    // The cell already has this type, so just the selection moved: the grid needs redrawing but
    // the design is not dirty.
    if (c->cellType == tool) {
      touch();
      return {};
    }
    // Only the type changes; the cell keeps its colour, size and other values.
    c->cellType = tool;
  } else {
    design_->putCell(slot, designCell(tool));
    selected = slot;
  }
  changed();
  return {};
}

std::vector<std::string> Editor::warnings() const {
  // Also covers a closed editor, whose count is 0, so the lines below may use design_ freely.
  if (cellCount() == 0) return {"Empty: place a cell to start"};
  std::vector<std::string> w;
  if (!hasType(kMouth)) w.emplace_back("No mouth: can't eat");
  if (!hasType(kLeg)) w.emplace_back("No legs: can't move");
  if (!hasType(kEye)) w.emplace_back("No eyes: finds food only by chance");
  if (!design_->canBreed) w.emplace_back("Can't breed (no brain, breeding off)");
  if (std::none_of(kRingedSlots.begin(), kRingedSlots.end(), [&](int s) { return design_->hasCell(s); }))
    w.emplace_back("No ringed cells: no children");
  if (!hasType(kBreeder)) w.emplace_back("No breeders: won't grow");
  return w;
}

// --- the pond and the favourites ---

SwimletPtr Editor::readySwimlet() const {
  if (!design_) return nullptr;
  auto r = grownCopy(*design_);
  if (!r) {
    base::logf("Editor: can't copy design: %s\n", r.error().message);
    return nullptr;
  }
  return std::move(*r);
}

bool Editor::placeDesign(double x, double y) {
  if (!design_) return false;
  auto added = addGrownCopy(*pond_, *design_, designName(design_->name), [x, y](Swimlet& s) {
    // The body centre differs from the creature's own x and y, so it is measured at the origin
    // first. If the centre comes out at (5, 3) and the target is (100, 50), the creature goes to
    // (95, 47), and the second positionCells moves the cells there.
    s.x = 0;
    s.y = 0;
    s.positionCells();
    s.x += x - s.cx;
    s.y += y - s.cy;
    s.positionCells();
  });
  // Two kinds of failure: an error means the copy could not be made, while an empty result means
  // the pond had no room.
  if (!added) {
    base::logf("Editor: can't copy design: %s\n", added.error().message);
    return false;
  }
  if (!*added) {
    status(kNoRoom);
    return false;
  }
  status("Added your swimlet");
  return true;
}

void Editor::saveDesign() {
  SwimletPtr r = readySwimlet();
  if (!r) return;
  std::string name = designName(design_->name);
  if (name.empty()) name = swimletName(names_);
  const Favorite* f = favorites_->addNamed(*r, name);
  if (!f) return;
  // From here on the design belongs to the new favourite, so a later update goes there.
  favId_ = f->id;
  setName(f->name);
  // The store keeps a favourite it could not write as unsaved and says so; so does the design.
  dirty = favorites_->dirty();
}

const Favorite* Editor::favorite() const {
  if (!favId_) return nullptr;
  for (const Favorite& f : favorites_->list())
    if (f.id == *favId_) return &f;
  return nullptr;
}

void Editor::updateFavorite() {
  const Favorite* f = favorite();
  if (!f) return;
  SwimletPtr r = readySwimlet();
  if (!r) return;
  auto indexOf = [this](std::uint64_t id) {
    const auto& list = favorites_->list();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].id == id) return static_cast<int>(i);
    return -1;
  };
  // favorite() has just found this id, so the index is valid.
  int index = indexOf(*favId_);
  favorites_->replaceSwimlet(index, *r);
  // The favourite's swimlet is new: so is its id (pictures of the old one are dropped).
  favId_ = favorites_->list()[static_cast<std::size_t>(index)].id;
  if (const std::string name = designName(design_->name); !name.empty()) {
    favorites_->rename(index, name);
    index = indexOf(*favId_);
  }
  favorites_->sort();
  // Sorting may have moved the entry, so it is found again by id.
  const Favorite& now = favorites_->list()[static_cast<std::size_t>(indexOf(*favId_))];
  setName(now.name);
  if (base::Status st = favorites_->save(); !st.ok()) {
    base::logf("Error saving favorites: %s\n", st.message());
    status("Saving favorites failed!");
    return;
  }
  dirty = false;
  status("Updated " + now.name);
}

// --- the name ---

void Editor::setName(std::string name) {
  // The name goes through the field and is read back, so the design holds exactly what the field
  // keeps.
  nameField_.setText(name);
  if (design_) design_->name = nameField_.text();
}

void Editor::startNameEdit() {
  if (!design_) return;
  nameField_.setText(design_->name);
  editingName_ = true;
}

void Editor::typeName(const Input& in) {
  if (!editingName_ || !design_) return;
  const TextField::Result r = nameField_.update(in);
  if (nameField_.text() != design_->name) {
    design_->name = nameField_.text();
    dirty = true;
  }
  if (r != TextField::Result::None) editingName_ = false;
}

void Editor::slideStep() {
  const double target = isOpen() ? 1.0 : 0.0;
  // min and max stop the last step from overshooting: at 0.08 a tick the full way takes 13 ticks,
  // the last one shortened.
  if (slide < target) slide = std::min(target, slide + kSlidePerTick);
  else if (slide > target) slide = std::max(target, slide - kSlidePerTick);
}

void Editor::status(std::string_view text) const {
  if (hooks.setStatus) hooks.setStatus(std::string(text));
}

}  // namespace game
