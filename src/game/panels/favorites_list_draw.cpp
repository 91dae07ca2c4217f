// The favourites list's drawing: rows clipped to the list's room, the scroll bar, names fitted
// once per change.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "game/records/favorites.h"
#include "game/panels/favorites_list_art.h"
#include "game/ui/panel_widgets.h"
#include "game/ui/text.h"
#include "platform/graphics.h"

namespace game {

using platform::Color;

// A new entry has made false, which forces the first fit even for an empty name. The returned
// reference lasts until names is cleared, which draw() does only before its first row.
const std::string& FavoritesList::Art::fitted(std::uint64_t id, const std::string& name, int width) {
  FittedName& f = names[id];
  if (!f.made || f.name != name || f.width != width) {
    f.made = true;
    f.name = name;
    f.width = width;
    f.fitted = fitText(name, width, kPanelText);
    ++fits;
  }
  return f.fitted;
}

int FavoritesList::nameFits() const { return art_->fits; }

// Walks the rows with the same rounding as draw(), so the key covers the rows that would be seen.
// The pointer is written relative to the list and x and y stay out, so the key is the same
// wherever the list stands.
std::string FavoritesList::drawKey(const FavoritesStore& store, int x, int y, int mouseX, int mouseY, int updateCount,
                                   bool touch) const {
  const int count = store.count();
  std::string key;
  auto out = std::back_inserter(key);
  if (count == 0) {
    // With no rows, only the hint's wording can vary, and it depends on touch.
    fmt::format_to(out, "empty {}", touch);
    return key;
  }
  const int vis = visibleHeight(count);
  // The pointer matters only over the list (its buttons light up); elsewhere it is left out.
  const bool over = mouseX >= x - 10 && mouseX <= x + 200 && mouseY >= y - 10 && mouseY <= y + vis + 10;
  fmt::format_to(out, "{} {} {} {} {} {} {} {} {}|", count, vis, scroll_, selected_, editing_, confirmDel_, dragging_,
                 canScroll(count), touch);
  if (over) fmt::format_to(out, "m{},{}|", mouseX - x, mouseY - y);
  // The cursor enters as on or off, so it changes the key every 30 ticks and not on each one.
  if (editing_ >= 0) fmt::format_to(out, "e{}{}|", (updateCount / 30) % 2 == 0, field_.text());
  for (int i = std::max(0, static_cast<int>(std::floor(scroll_ / kFavRowHeight))); i < count; ++i) {
    if (y + static_cast<int>(std::lround(kFavRowHeight * i - scroll_)) >= y + vis) break;
    const Favorite& f = store.list()[static_cast<std::size_t>(i)];
    fmt::format_to(out, "{}:{}:{}|", i, f.id, f.name);
  }
  return key;
}

int FavoritesList::draw(platform::Canvas& c, const FavoritesStore& store, int x, int y, int mouseX, int mouseY,
                        int updateCount, bool touch) const {
  const int count = store.count();
  if (count == 0) {
    drawText(c, "No favorites yet.", x, y, kPanelText);
    drawText(c, touch ? "Pause, touch a swimlet, Keep" : "Pause, hover, press F", x, y + 15, kPanelText);
    return y + 30;
  }
  const int vis = visibleHeight(count);
  // Names of favourites gone from the store are forgotten now and then.
  if (art_->names.size() > static_cast<std::size_t>(2 * count + 8)) art_->names.clear();
  // The clip ends at x + 185, where the scroll bar starts, and cuts off rows that are partly out
  // of the list's room.
  platform::Canvas clip = c.clipped(platform::Rect{x - 2, y, 187, vis});
  const Color white{255, 255, 255, 255}, warn{255, 170, 170, 255};
  for (int i = static_cast<int>(std::floor(scroll_ / kFavRowHeight)); i < count; ++i) {
    // At scroll 50 the first row drawn is row 1, with its top 10 units above the list.
    const int top = y + static_cast<int>(std::lround(kFavRowHeight * i - scroll_));
    if (top >= y + vis) break;
    const Favorite& f = store.list()[static_cast<std::size_t>(i)];
    const bool sel = i == selected_;
    if (sel)
      clip.fillRect(static_cast<float>(x - 2), static_cast<float>(top - 2), 190, 40,
                    i == confirmDel_ ? Color{110, 45, 55, 255} : Color{80, 80, 120, 255});
    if (const platform::Image* t = art_->thumbs.thumb(c.graphics(), store, f))
      clip.drawImage(*t, platform::Affine().translate(x + 22, top + 2));
    drawRoundButton(clip, true, x + 10, top + 18, mouseX, mouseY);
    // A selected row's name ends by x + 142, short of the Edit button at x + 150.
    const int nameWidth = sel ? 82 : 117;
    if (i == editing_) {
      clip.fillRect(static_cast<float>(x + 58), static_cast<float>(top + 9), sel ? 88 : 123, 18, Color{10, 10, 25, 255});
      const bool cursor = (updateCount / 30) % 2 == 0;
      platform::Canvas field = clip.clipped(platform::Rect{x + 58, top + 9, sel ? 88 : 123, 18});
      // The end of a long name stays in sight while it is typed.
      const std::string& t = field_.text();
      // The 8 units for the cursor count even while it is off, so the text does not shift as it
      // blinks. In a selected row, a text 100 units wide moves left by 22.
      const int over = textWidth(t, kPanelText) + 8 - (sel ? 86 : 121);
      drawText(field, cursor ? t + "_" : t, x + 60 - std::max(0, over), top + 11, kPanelText);
    } else if (i == confirmDel_) {
      drawTextColor(clip, "Delete?", x + 60, top + 3, warn, kPanelText);
      // The inverted id gives the prompt its own cache entry, so asking and cancelling does not
      // refit the name.
      drawTextColor(clip, art_->fitted(~f.id, "Click X again", nameWidth), x + 60, top + 19, warn, kPanelText);
    } else {
      drawTextColor(clip, art_->fitted(f.id, f.name, nameWidth), x + 60, top + 11, white, kPanelText);
    }
    if (sel) {
      // The X and Edit are placed where click() tests for them, so the two have to change
      // together.
      drawRoundButton(clip, false, x + 166, top + 9, mouseX, mouseY);
      drawTextButton(clip, x + 150, top + 19, 32, "Edit", false, mouseX, mouseY);
    }
  }
  if (canScroll(count)) {
    // The bar is drawn on c because it lies outside the rows' clip.
    c.fillRect(static_cast<float>(x + 185), static_cast<float>(y), 5, static_cast<float>(vis), Color{45, 45, 75, 255});
    const auto [top, h] = thumb(count);
    c.fillRect(static_cast<float>(x + 185), static_cast<float>(y + top), 5, static_cast<float>(h),
               dragging_ ? Color{190, 190, 240, 255} : Color{130, 130, 180, 255});
  }
  return y + vis;
}

}  // namespace game
