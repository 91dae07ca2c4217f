#pragma once
// The favourites list, the last section of the side panel: one 40-unit row per favourite of the
// store (thumbnail, name, a "+" that spawns it), a selected row with an X (delete, asked twice)
// and "Edit" (the designer), the name edited in place by clicking it, and a list that scrolls
// by the wheel (26 units a notch) or a thin scroll bar and shows as many rows as the panel has
// room for (the side panel's fitting sets rows and fill).
//
// Units: interface units; list coordinates are relative to the list's top-left corner. The
// rows are the store's; the list keeps only which row is selected, edited or awaiting delete.
// Drawing is in favorites_list_draw.cpp.
#include <memory>
#include <string>
#include <vector>

#include "game/ui/input.h"
#include "game/ui/text_field.h"

namespace platform {
class Canvas;
}

namespace game {

class FavoritesStore;

inline constexpr int kFavRowHeight = 40;
inline constexpr int kFavWheelStep = 26;
inline constexpr int kDeleteConfirmTicks = 180;  // 3 s at 60 ticks a second

class FavoritesList {
 public:
  FavoritesList();
  ~FavoritesList();

  // What a click asks of the game.
  struct Action {
    enum Kind { None, Spawn, Edit } kind = None;
    int index = -1;
  };

  // --- each update ---
  // The name being edited (typed characters, Backspace, Enter, Escape), the delete
  // confirmation's time-out (3 s, or Escape) and the scroll bar's drag (listY: the pointer in
  // list coordinates; the drag ends when the button is up).
  void update(const Input& in, FavoritesStore& store, int updateCount, int listY);
  // Every click on the panel first ends a name edit and moves a pending confirmation aside, so
  // that deleting needs two clicks in a row on the same X.
  void beforeClick(FavoritesStore& store);
  // A click at (x, y) in list coordinates.
  Action click(FavoritesStore& store, int x, int y, int updateCount);
  // The wheel over the list (clamped by the next fitting).
  void wheel(double notches) { scroll_ -= notches * kFavWheelStep; }
  // The section collapsed: the edit ends, nothing stays selected, changes are written.
  void close(FavoritesStore& store);
  // Ends a name edit: a name left empty keeps the old one; another one is cleaned and made
  // unique among the favourites (the store renames and sorts).
  void stopEdit(FavoritesStore& store);
  // The store sorted its list: order[new] = old.
  void reordered(const std::vector<int>& order);

  // --- rows and scrolling ---
  void setRows(int rows, int fill) { rows_ = rows, fill_ = fill; }
  int rows() const { return rows_; }
  int fill() const { return fill_; }
  int visibleHeight(int count) const;
  // Never below 0, also when the list is shorter than its room.
  int maxScroll(int count) const;
  bool canScroll(int count) const { return maxScroll(count) > 0; }
  void clampScroll(int count);
  // Thumb top and height along the track (the whole track when the list cannot scroll).
  std::pair<double, double> thumb(int count) const;
  void startDrag(int count, int y);
  void drag(int count, int y);
  bool dragging() const { return dragging_; }
  double scroll() const { return scroll_; }
  void setScroll(double s) { scroll_ = s; }

  int selected() const { return selected_; }
  int editingIndex() const { return editing_; }
  bool editing() const { return editing_ >= 0; }
  const std::string& editText() const { return field_.text(); }
  int confirming() const { return confirmDel_; }

  // --- drawing (favorites_list_draw.cpp) ---
  // Draws the list with its top-left at (x, y) on the panel; gives the y below it.
  int draw(platform::Canvas& c, const FavoritesStore& store, int x, int y, int mouseX, int mouseY, int updateCount,
           bool touch) const;
  // Names everything draw() would show with the list at (x, y): the rows in sight, their names
  // and states, the scroll, the name being typed and its cursor, and the pointer while it is
  // over the list. Equal keys draw equal pictures (the side panel keeps the picture by it).
  std::string drawKey(const FavoritesStore& store, int x, int y, int mouseX, int mouseY, int updateCount,
                      bool touch) const;
  // How many times a row's name was fitted to its width (a name is fitted when it or its width
  // changes, never per frame).
  int nameFits() const;

  struct Art;

 private:
  int selected_ = -1;
  int editing_ = -1;
  std::string editOrigName_;
  TextField field_;
  int confirmDel_ = -1;
  int confirmDelAt_ = 0;
  int confirmDelWas_ = -1;
  double scroll_ = 0;
  int rows_ = 5;
  int fill_ = 0;
  bool dragging_ = false;
  double grab_ = 0;
  std::unique_ptr<Art> art_;
};

}  // namespace game
