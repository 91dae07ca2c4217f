#pragma once
// The creature designer's model: the design being edited, the tools and their placing rule, the
// values and their steps, the warnings, and how a design reaches the pond and the favourites.
// Nothing here draws or reads the pointer; the panel (designer.h) lays out, routes clicks and
// draws on top of this.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/random.h"
#include "game/creatures/swimlet.h"
#include "game/records/favorites.h"
#include "game/ui/text_field.h"
#include "game/world/pond.h"

namespace game {

inline constexpr int kDesignNameChars = kFavoriteNameChars;  // a design's name becomes a favourite's
inline constexpr int kEraseTool = -1;
// The tools in the order the panel shows them.
inline constexpr std::array<int, 6> kDesignTools = {kLeg, kEye, kMouth, kBrain, kBreeder, kEraseTool};
inline constexpr double kSlidePerTick = 0.08;

inline constexpr std::string_view kBreederOutsideRing = "Breeders only go in the middle (ringed) cells, as in the game";
inline constexpr std::string_view kNoRoom = "No room for more swimlets";
inline constexpr std::string_view kPlaceHint = "Click in the world to place your swimlet (Esc cancels)";

// The 14 colours the colour steppers walk through.
const std::array<Rgba, 14>& designPalette();
// The palette neighbour, `d` places along (wrapping), of the entry nearest to c (sum of absolute
// RGB differences, the first on ties).
Rgba cycleColor(Rgba c, int d);
// v moved by one step and landed on the step's grid (halves away from zero), clamped.
double stepValue(double v, double step, double lo, double hi);
// A leg angle turned by d steps of 15 degrees, brought into 0..360 (off the step grid: 350 gives 5).
double stepAngle(double v, int d);
// A separation, alignment or cohesion moved by d tenths, kept on tenths within 0..1.
double stepStrength(double v, int d);
// A name as the design and the favourites keep it (the favourites' cleaning rule: any script,
// no control characters, spaces collapsed, at most 18 characters cut on whole characters).
std::string designName(std::string_view raw);

// What the designer asks of the game around it. Every hook may be empty.
struct EditorHooks {
  std::function<void(const std::string&)> setStatus;
  std::function<bool()> paused;
  std::function<void(bool)> setPaused;
  // The creature under the pointer (asked only while paused), or null.
  std::function<SwimletPtr()> hovered;
};

class Editor {
 public:
  // Fresh design names come from a generator of their own, seeded with nameSeed.
  Editor(Pond& pond, FavoritesStore& favorites, std::uint64_t nameSeed)
      : pond_(&pond), favorites_(&favorites), names_(nameSeed) {}

  // --- opening and closing ---
  bool isOpen() const { return design_ != nullptr; }
  // Opens on a copy of `source` (null: a blank design); `fav` is the favourite it came from.
  void open(const Swimlet* source, const Favorite* fav = nullptr);
  void close();
  // The designer key: close; else open on the hovered creature while paused, else blank.
  void toggle();
  // Escape: stops placing, else stops name editing, else closes. False when closed.
  bool escape();

  // --- editing ---
  // A fresh cell of type t in the design's colour and size.
  Cell designCell(int type);
  // The active tool on slot s; a text for the status line or empty.
  std::string applyTool(int slot);
  // A gene or value was edited.
  void changed();
  std::vector<std::string> warnings() const;
  bool hasType(int t) const;
  int cellCount() const { return design_ ? design_->cellCount() : 0; }
  // The selected cell, read afresh (null when none).
  Cell* selectedCell();

  // --- the pond and the favourites ---
  // A full-grown copy of the design ready to live, or null (logged).
  SwimletPtr readySwimlet() const;
  // Drops a copy with its body centre at (x, y); false (with the status) when the pond is full.
  bool placeDesign(double x, double y);
  // Keeps the design as a new favourite.
  void saveDesign();
  // Stores the design into the favourite it came from, when that still exists.
  void updateFavorite();
  // The favourite the design belongs to, looked up by identity (null when deleted).
  const Favorite* favorite() const;
  bool canUpdate() const { return cellCount() > 0 && favorite() != nullptr; }

  // --- the name ---
  void startNameEdit();
  void stopNameEdit() { editingName_ = false; }
  bool editingName() const { return editingName_; }
  // One tick of typing while editing; Enter or Escape end it.
  void typeName(const Input& in);

  // --- per tick ---
  // The pointer's main button is up: the press that placed a copy is over.
  void pointerUp() { placedHeld = false; }
  // Slides the panel one tick toward open or closed.
  void slideStep();

  // Moves whenever the design or the selection changes (the grid picture is redrawn then).
  std::uint64_t revision() const { return revision_; }
  void touch() { ++revision_; }

  Swimlet* design() { return design_.get(); }
  const Swimlet* design() const { return design_.get(); }
  const SwimletPtr& designPtr() const { return design_; }

  EditorHooks hooks;
  double slide = 0;
  int tool = kMouth;
  int selected = -1;
  bool genesTab = false;
  // How far the panel's middle (between the tabs and the bottom row) is scrolled, in units,
  // when it is too short for all of it; the layout keeps it within range.
  int scroll = 0;
  bool wasPaused = false;
  bool placing = false;
  bool placedHeld = false;
  bool dirty = false;

 private:
  void status(std::string_view text) const;
  void setName(std::string name);

  Pond* pond_;
  FavoritesStore* favorites_;
  base::Rng names_;
  SwimletPtr design_;
  std::optional<std::uint64_t> favId_;  // the favourite by its id, never by its place in the list
  bool editingName_ = false;
  TextField nameField_{kDesignNameChars, favoriteNameChar};
  std::uint64_t revision_ = 0;
};

}  // namespace game
