// The leaderboard panel's drawing: the tab, the page buttons, the two pages, the "+" buttons
// of the frame and the thumbnails it keeps while their swimlets stay on the page shown.
//
// The page (header, page buttons, list) is a kept picture. Each frame the list is first drawn
// on a one-pixel image with its texts collected: those texts, the thumbnails, the "+" buttons
// and the rows' shades name what the page shows, and the picture is made again only when that
// changes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include <fmt/format.h>

#include "base/mathutil.h"
#include "game/narration/chatter.h"
#include "game/narration/names.h"
#include "game/predators/predator.h"
#include "game/records/favorite_thumb.h"
#include "game/records/favorites.h"
#include "game/records/leaderboard.h"
#include "game/records/leaderboard_panel.h"
#include "game/ui/cached_picture.h"
#include "game/ui/panel_widgets.h"
#include "game/ui/text.h"

namespace game {

namespace {

using platform::Color;

constexpr Color kPanelBg{20, 20, 40, 225};
constexpr Color kTabBg{20, 20, 40, 220};
constexpr Color kPageActive{70, 110, 170, 255};
constexpr Color kPageIdle{50, 50, 85, 255};
constexpr Color kRule{90, 90, 140, 255};
constexpr Color kShade{20, 20, 40, 160};
constexpr Color kScrollBar{110, 110, 170, 200};

void text(platform::Canvas& c, const std::string& s, int x, int y) { drawText(c, s, x, y, kPanelText); }

int heading(platform::Canvas& c, const std::string& s, int x, int y) {
  text(c, s, x, y);
  c.fillRect(static_cast<float>(x), static_cast<float>(y + 14), 290, 1, kRule);
  return y + 20;
}

Color swatchColor(const Rgba& v) { return Color{v.r, v.g, v.b, v.a}; }

// The colour a predator of colour index i is drawn in.
Color indexSwatch(int index) {
  // A throwaway predator is coloured so that the all-time page gets its swatch from
  // predatorSwatch, as the live ones in drawThisRun do.
  Predator p;
  p.SetColor(index);
  return swatchColor(predatorSwatch(p));
}

// The arguments go through varargs, so strings must come in as c_str(). A result longer than 511
// bytes is cut.
template <typename... Args>
std::string format(const char* f, Args... args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, f, args...);
  return buf;
}

std::string familyDetails(const FamilyRow& f) {
  std::string s = format("%d alive, gen %d", f.living, f.gen);
  return f.science.empty() ? s : f.science + ", " + s;
}

// The display name, or "" for a swimlet that carries none.
std::string ownDisplayName(const Swimlet& s) {
  if (!s.name.empty()) return s.name;
  if (!s.cardName.empty()) return s.cardName;
  return s.ownName;
}

}  // namespace

// Defined here, so the header needs nothing of the cached pictures. art_ is a shared_ptr, whose
// deleter is fixed when draw calls make_shared; the panel's destructor can therefore compile where
// Art is incomplete.
struct LeaderboardPanel::Art {
  CachedPicture page;
  CachedText tab;
  std::optional<platform::Image> probe;  // 1 x 1: the list drawn only for its texts
  std::string key;
};

int LeaderboardPanel::pageBuilds() const { return art_ ? art_->page.builds() : 0; }

// Fits s between x and margin units short of the panel's edge. A margin of 26 keeps a record's
// text clear of its "+", centred 17 units from the edge. With x at r - 270 and margin 8, 262 units
// remain.
std::string LeaderboardPanel::fitBefore(const std::string& s, int x, int margin) const {
  return fitText(s, right() - margin - x, kPanelText);
}

// Notes s as used before the lookup, so pruneThumbs keeps cached thumbnails as well as new ones. A
// failed thumbnail is stored as an empty entry and isn't tried again while s stays on the page.
// The pointer aims into the map and holds until the entry is pruned.
const platform::Image* LeaderboardPanel::boardThumb(platform::Graphics& g, const SwimletPtr& s) const {
  if (!s) return nullptr;
  usedThumbs_.push_back(s);
  auto it = thumbs_.find(s);
  if (it == thumbs_.end()) it = thumbs_.emplace(s, favoriteThumb(g, painter_, *s)).first;
  return it->second ? &*it->second : nullptr;
}

// Must run after the page's last thumbnail: one not yet noted in usedThumbs_ would be released
// here and made again in the same pass. The image is released by hand before its entry is erased,
// as in the destructor.
void LeaderboardPanel::pruneThumbs() const {
  for (auto it = thumbs_.begin(); it != thumbs_.end();) {
    if (std::find(usedThumbs_.begin(), usedThumbs_.end(), it->first) != usedThumbs_.end()) {
      ++it;
      continue;
    }
    if (it->second) it->second->release();
    it = thumbs_.erase(it);
  }
}

void LeaderboardPanel::drawThumb(platform::Canvas& c, const SwimletPtr& s, int x, int y, int size) const {
  const platform::Image* img = boardThumb(c.graphics(), s);
  if (!img) return;
  const double k = static_cast<double>(size) / kThumbSize;
  platform::Affine m;
  m.scale(k, k).translate(x, y);
  c.drawImage(*img, m, {}, platform::Filter::Linear);
}

// Draws a "+" and notes it for click, which compares the pointer with these same panel
// coordinates. A swimlet whose body is already stored gets none; without a favorites store the
// button is still drawn.
void LeaderboardPanel::favButton(platform::Canvas& c, const BoardContext& ctx, const SwimletPtr& s,
                                 const std::string& name, int y) const {
  if (!s || (ctx.favorites && ctx.favorites->hasBody(*s))) return;
  const int x = right() - 17;
  drawRoundButton(c, true, x, y, mouseX_, mouseY_);
  favButtons_.push_back(BoardFavButton{x, y, s, name});
}

// Besides painting, this refreshes listTop_, listH_ and favButtons_, which scrollBoard and click
// read on the next update. The pass on the probe fills them even in frames where the kept picture
// is reused.
void LeaderboardPanel::draw(platform::Canvas& layer, const UiView& /*view*/, TimePoint /*now*/) const {
  const BoardContext ctx = context();
  const int r = right();
  const int panelH = layer.height();
  if (!art_) art_ = std::make_shared<Art>();
  Art& art = *art_;
  if (!designerOpen_) {
    layer.fillRect(static_cast<float>(r), 6, 24, 20, kTabBg);
    art.tab.draw(layer, shown_ ? "<<" : ">>", r + 6, 8, Color{255, 255, 255, 255}, kPanelText);
  }
  // The tab comes before this return because it stays in view when the panel is shut. Old entries
  // may remain in favButtons_; click ignores them at slide 0.
  if (slide_ <= 0) return;
  favButtons_.clear();
  layer.fillRect(static_cast<float>(r - kBoardPanelWidth), 0, kBoardPanelWidth, static_cast<float>(panelH), kPanelBg);
  const int x = r - 300;
  listTop_ = kBoardListTop;
  // Row positions include the scroll: at scroll 100 the list starts at 50 - 100 = -50, and
  // listRect clips what rises above the list's top.
  const int y0 = listTop_ - scroll_;
  const platform::Rect listRect{r - kBoardPanelWidth, listTop_, kBoardPanelWidth, std::max(0, panelH - listTop_)};
  auto drawList = [&](platform::Canvas& list) {
    // Both lists start empty on each pass: a frame that rebuilds the picture draws the list twice
    // and would otherwise note its buttons twice.
    favButtons_.clear();
    usedThumbs_.clear();
    return allTime_ ? drawAllTime(list, ctx, x, y0) : drawThisRun(list, ctx, x, y0);
  };
  // What the page shows: its place, page and scroll, and the list's texts, thumbnails, "+"
  // buttons and shades as a drawing on a one-pixel image leaves them.
  std::string& key = art.key;
  key.clear();
  auto out = std::back_inserter(key);
  fmt::format_to(out, "{} {} {} {} {}|", r, panelH, allTime_, scroll_, ctx.records != nullptr);
  if (ctx.records) {
    if (!art.probe || !art.probe->valid()) {
      auto img = layer.graphics().newImage(1, 1);
      if (img) art.probe = *img;
    }
    if (art.probe) {
      platform::Canvas probe(layer.graphics(), *art.probe);
      beginDeferredText(1);
      const int end = drawList(probe);
      const std::vector<DeferredText> texts = endDeferredText();
      // end is the scrolled y below the list, so adding the scroll back gives the full height: a
      // list of 600 at scroll 100 ends at 550, and 550 + 100 - 50 = 600. scrollBoard limits the
      // scroll with it.
      listH_ = end + scroll_ - listTop_;
      for (const DeferredText& t : texts)
        fmt::format_to(out, "{},{},{},{},{},{},{}:{}\n", t.x, t.y, t.size, t.c.r, t.c.g, t.c.b, t.c.a, t.s);
      for (const SwimletPtr& s : usedThumbs_) fmt::format_to(out, "t{}|", static_cast<const void*>(s.get()));
      for (const BoardFavButton& b : favButtons_) {
        const int dx = mouseX_ - b.x, dy = mouseY_ - b.y;
        // What goes in is whether the pointer is within 7 units of the centre (7 x 7 = 49), not
        // its position, so other mouse movement does not rebuild the page.
        fmt::format_to(out, "f{},{},{}|", b.x, b.y, dx * dx + dy * dy <= 49);
      }
      if (!allTime_) {
        const Leaderboard& b = *ctx.records;
        // The shade over a dead holder is a plain rectangle and leaves no text to compare, so
        // isAlive is added. An eaten predator needs no such mark: its row's text says "eaten".
        for (const SwimletPtr* h : {&b.oldest(), &b.parent(), &b.biggest()}) fmt::format_to(out, "a{}", *h && (*h)->isAlive);
      }
    }
  }
  art.page.draw(layer, 0, 0, std::max(1, r), panelH, key, [&](platform::Canvas& pc) {
    text(pc, "Leaderboard", r - 300, 8);
    const char* pages[2] = {"This run", "All-time"};
    for (int i = 0; i < 2; ++i) {
      // The 4-unit gap between the buttons runs from r - 157 to r - 153; click splits the pages at
      // its middle, r - 155.
      const int bx = r - 300 + 147 * i;
      pc.fillRect(static_cast<float>(bx), 26, 143, 16, (i == 1) == allTime_ ? kPageActive : kPageIdle);
      text(pc, pages[i], bx + (143 - textWidth(pages[i], kPanelText)) / 2, 27);
    }
    if (!ctx.records) return;
    platform::Canvas list = pc.clipped(listRect);
    const int end = drawList(list);
    listH_ = end + scroll_ - listTop_;
  });
  if (!ctx.records) return;
  const int v = panelH - listTop_;
  if (v > 0 && listH_ > v) {
    // The bar's length is the visible share of the list, at least 20. With panelH 650 and a list
    // of 1200, v is 600 and the bar 300 long; at the full scroll of 600 its top is 50 + 600 * 300
    // / 600 = 350, so it ends at the panel's bottom.
    const double len = std::max(20.0, static_cast<double>(v) * v / listH_);
    const double top = listTop_ + scroll_ * (panelH - len - listTop_) / std::max(1, listH_ - v);
    layer.fillRect(static_cast<float>(r - 5), static_cast<float>(top), 3, static_cast<float>(len), kScrollBar);
  }
}

// ctx.records must be set; draw calls the two pages only then. y comes in with the scroll applied,
// and the result is the y below the last row plus a margin of 15.
int LeaderboardPanel::drawThisRun(platform::Canvas& c, const BoardContext& ctx, int x, int y) const {
  const Leaderboard& b = *ctx.records;
  y = heading(c, "Families (alive)", x, y);
  if (b.families().empty()) {
    text(c, "No swimlets", x, y);
    y += 16;
  }
  int n = 1;
  for (const FamilyRow& f : b.families()) {
    drawThumb(c, f.oldest, x, y, 24);
    text(c, fitBefore(format("%d. %s", n++, f.name.c_str()), x + 30, 8), x + 30, y);
    text(c, fitBefore(familyDetails(f), x + 48, 8), x + 48, y + 12);
    y += 30;
  }
  pruneThumbs();
  y = heading(c, "Records", x, y + 4);
  struct Row {
    const char* label;
    const SwimletPtr* holder;
  };
  const Row rows[] = {{"Oldest", &b.oldest()}, {"Most kids", &b.parent()}, {"Biggest", &b.biggest()}};
  for (int i = 0; i < 3; ++i) {
    const SwimletPtr& h = *rows[i].holder;
    if (!h) {
      text(c, fitBefore(std::string(rows[i].label) + ": -", x, 26), x, y);
      y += 15;
      continue;
    }
    const std::string own = ownDisplayName(*h);
    // The lineage name is for show only: favButton gets own, so an unnamed swimlet is handed on
    // with an empty name.
    const std::string shownName = own.empty() ? b.lineageName(*h) : own;
    const std::string value = i == 0   ? gameTime(h->age)
                              : i == 1 ? format("%d", h->children)
                                       : format("%d cells", h->cellCount());
    text(c, fitBefore(format("%s: %s (%s)", rows[i].label, shownName.c_str(), value.c_str()), x, 26), x, y);
    favButton(c, ctx, h, own, y + 7);
    if (!h->isAlive) c.fillRect(static_cast<float>(x), static_cast<float>(y), 290, 15, kShade);
    y += 15;
  }
  y = heading(c, "Predators (score)", x, y + 16);
  for (const PredatorPtr& p : b.rankedPredators()) {
    c.fillRect(static_cast<float>(x), static_cast<float>(y + 3), 8, 8, swatchColor(predatorSwatch(*p)));
    const char* state = p->eaten ? "eaten" : (p->state == 1 ? "asleep" : "hunting");
    text(c, format("%-7s %3d  %dk %s", p->colorName(), predatorScore(*p), p->kills, state), x + 12, y);
    if (p->eaten) c.fillRect(static_cast<float>(x), static_cast<float>(y), 290, 15, kShade);
    y += 15;
  }
  return y + 15;
}

int LeaderboardPanel::drawAllTime(platform::Canvas& c, const BoardContext& ctx, int x, int y) const {
  const AllTimeBoard& a = ctx.records->record();
  y = heading(c, "Families (peak)", x, y);
  if (a.families.empty()) {
    text(c, "None yet", x, y);
    y += 15;
  }
  int n = 1;
  for (const FamilyRecord& f : a.families) {
    drawThumb(c, f.swimlet, x, y, 16);
    text(c, fitBefore(format("%2d. %s %d g%d", n++, f.name.c_str(), f.peak, f.generation), x + 20, 8), x + 20,
         y + 2);
    y += 18;
  }
  y = heading(c, "Records", x, y + 4);
  struct Row {
    const char* label;
    const std::optional<SwimletRecord>* rec;
  };
  const Row rows[] = {{"Oldest", &a.oldest}, {"Most kids", &a.mostChildren}, {"Biggest", &a.biggest}};
  for (int i = 0; i < 3; ++i) {
    if (!*rows[i].rec) {
      text(c, fitBefore(std::string(rows[i].label) + ": -", x + 20, 26), x + 20, y + 2);
      y += 18;
      continue;
    }
    const SwimletRecord& r = **rows[i].rec;
    const std::string value = i == 0 ? gameTime(r.value) : i == 1 ? format("%d", r.value) : format("%d cells", r.value);
    drawThumb(c, r.swimlet, x, y, 16);
    text(c, fitBefore(format("%s: %s (%s)", rows[i].label, r.name.c_str(), value.c_str()), x + 20, 26), x + 20,
         y + 2);
    // A record without a swimlet keeps its text but has neither thumbnail nor button.
    if (r.swimlet) favButton(c, ctx, r.swimlet, r.name, y + 9);
    y += 18;
  }
  // Placed after the records because their rows draw thumbnails too.
  pruneThumbs();
  y = heading(c, "Predators (best lives)", x, y + 16);
  if (a.predators.empty()) {
    text(c, "None yet", x, y);
    y += 15;
  }
  n = 1;
  for (const PredatorRecord& p : a.predators) {
    c.fillRect(static_cast<float>(x + 4), static_cast<float>(y + 4), 8, 8, indexSwatch(p.color));
    text(c, fitBefore(format("%2d. %s %d (%dk)", n++, p.name.c_str(), p.score, p.kills), x + 20, 8), x + 20, y + 1);
    y += 15;
  }
  return y + 15;
}

}  // namespace game
