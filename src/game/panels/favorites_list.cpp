/*
 * Turns clicks, keys and drags into selecting, renaming, deleting and scrolling over rows that the
 * store owns. Rows are remembered by index, with -1 for none, so reordered() has to follow each
 * new sort. A press must reach beforeClick() before click(), because the second click of a delete
 * is recognised by what beforeClick() set aside.
 */
#include "game/panels/favorites_list.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/text.h"
#include "game/records/favorites.h"
#include "game/panels/favorites_list_art.h"

namespace game {

FavoritesList::FavoritesList() : field_(kFavoriteNameChars, favoriteNameChar), art_(std::make_unique<Art>()) {}
FavoritesList::~FavoritesList() = default;

void FavoritesList::update(const Input& in, FavoritesStore& store, int updateCount, int listY) {
  // An index past the end of a shrunken store drops the edit without a rename.
  if (editing_ >= store.count()) editing_ = -1;
  if (editing_ >= 0) {
    switch (field_.update(in)) {
      case TextField::Result::Commit:
        stopEdit(store);
        break;
      case TextField::Result::Abandon:
        field_.setText(editOrigName_);
        editing_ = -1;
        break;
      case TextField::Result::None:
        break;
    }
  }
  // Asked at tick 100, the question still stands at 280 and closes at 281.
  if (confirmDel_ >= 0 && (updateCount - confirmDelAt_ > kDeleteConfirmTicks || in.justPressed(Key::Escape)))
    confirmDel_ = -1;
  if (dragging_) {
    if (!in.down[0]) dragging_ = false;
    else drag(store.count(), listY);
  }
}

void FavoritesList::beforeClick(FavoritesStore& store) {
  if (editing_ >= 0) stopEdit(store);
  confirmDelWas_ = confirmDel_;
  confirmDel_ = -1;
}

FavoritesList::Action FavoritesList::click(FavoritesStore& store, int x, int y, int updateCount) {
  const double along = y + scroll_;
  // floor() sends a position above the list to row -1, where a cast alone would give 0. With y 50
  // and scroll 26, the row is 1 and ry is 36.
  const int row = static_cast<int>(std::floor(along / kFavRowHeight));
  const int ry = static_cast<int>(along - row * kFavRowHeight);
  if (row < 0 || row >= store.count()) {
    selected_ = -1;
    return {};
  }
  if ((x - 10) * (x - 10) + (ry - 18) * (ry - 18) < 82) return {Action::Spawn, row};
  if (row == selected_ && ry >= 19 && ry <= 32 && x >= 150 && x <= 181) return {Action::Edit, row};
  // Only the X of the selected row, within 9 units of (166, 9), gets past this test. Elsewhere the
  // click selects the row, and on the name it also starts an edit.
  if (row != selected_ || (x - 166) * (x - 166) + (ry - 9) * (ry - 9) > 81) {
    selected_ = row;
    if (x >= 60 && x <= 145) {
      editing_ = row;
      editOrigName_ = store.list()[static_cast<std::size_t>(row)].name;
      field_.setText(editOrigName_);
      base::debugf("Favorites: editing the name of row %d", row);
    }
    return {};
  }
  // confirmDelWas_ holds this row only if its question was still open when the press began.
  if (row != confirmDelWas_) {
    confirmDel_ = row;
    confirmDelAt_ = updateCount;
    base::debugf("Favorites: delete row %d?", row);
    return {};
  }
  base::debugf("Favorites: deleted row %d", row);
  store.remove(row);
  selected_ = -1;
  return {};
}

void FavoritesList::stopEdit(FavoritesStore& store) {
  // editing_ is cleared before the rename, so a sort that follows has no edit to carry along.
  const int i = editing_;
  editing_ = -1;
  if (i < 0 || i >= store.count()) return;
  const std::string typed = base::trimSpace(field_.text());
  // An empty name keeps the old one; the store cleans, makes unique, marks changes and sorts.
  if (!typed.empty() && typed != editOrigName_) base::debugf("Favorites: renamed to %s", store.rename(i, typed));
}

void FavoritesList::close(FavoritesStore& store) {
  if (editing_ >= 0) stopEdit(store);
  selected_ = -1;
  confirmDel_ = -1;
  dragging_ = false;
  store.saveIfDirty();
}

// With order {2, 0, 1}, old row 2 becomes 0; a row absent from the order becomes -1.
void FavoritesList::reordered(const std::vector<int>& order) {
  auto follow = [&](int& row) {
    if (row < 0) return;
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i] == row) {
        row = static_cast<int>(i);
        return;
      }
    row = -1;
  };
  follow(selected_);
  follow(editing_);
  follow(confirmDel_);
  confirmDelWas_ = -1;
  if (selected_ >= 0) {
    // Keep the selected row in sight.
    const double top = selected_ * kFavRowHeight;
    if (top < scroll_) scroll_ = top;
    // Leaving out fill_ brings the row wholly into view: row 7 in a room of 5 rows needs scroll
    // 320 - 200 = 120.
    const double room = std::max(rows_, 1) * kFavRowHeight;
    if (top + kFavRowHeight > scroll_ + room) scroll_ = top + kFavRowHeight - room;
  }
}

int FavoritesList::visibleHeight(int count) const {
  return std::min(count, rows_) * kFavRowHeight + (count > rows_ ? fill_ : 0);
}

int FavoritesList::maxScroll(int count) const { return std::max(0, count * kFavRowHeight - visibleHeight(count)); }

void FavoritesList::clampScroll(int count) { scroll_ = std::clamp(scroll_, 0.0, static_cast<double>(maxScroll(count))); }

std::pair<double, double> FavoritesList::thumb(int count) const {
  const double vis = visibleHeight(count);
  const int most = maxScroll(count);
  if (most <= 0 || count <= 0) return {0, vis};
  // Ten favourites in 5 rows give a thumb of 200 * 200 / 400 = 100 units.
  const double h = std::max(16.0, vis * vis / (count * kFavRowHeight));
  return {(vis - h) * scroll_ / most, h};
}

void FavoritesList::startDrag(int count, int y) {
  const auto [top, h] = thumb(count);
  // A press on the thumb keeps the grabbed point under the pointer; a press beside it centres the
  // thumb there.
  grab_ = (y >= top && y <= top + h) ? y - top : h / 2;
  dragging_ = true;
  drag(count, y);
}

void FavoritesList::drag(int count, int y) {
  const auto [top, h] = thumb(count);
  (void)top;
  const double vis = visibleHeight(count);
  // A thumb that fills the track leaves nothing to divide by below, where the thumb's position is
  // turned back into a scroll.
  if (vis <= h) return;
  const int most = maxScroll(count);
  scroll_ = std::clamp((y - grab_) / (vis - h) * most, 0.0, static_cast<double>(most));
}

}  // namespace game
