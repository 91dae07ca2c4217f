/*
 * Runs the side panel: its slide, clicks on the tab and sections, the population history, the
 * hovered creature and the fitting of sections to the window's height. update() drives all of it
 * once per call, passing presses to handleClick() and ending with fitSections() while any of the
 * panel shows. The free functions at the end only build text for the predator statistics, the
 * creature tooltip and durations.
 */
#include "game/panels/side_panel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <fmt/printf.h>

#include "base/log.h"
#include "base/mathutil.h"
#include "game/creatures/breeding.h"
#include "game/predators/roster.h"
#include "game/records/favorites.h"
#include "game/ui/hover_pick.h"
#include "game/panels/side_panel_art.h"
#include "game/world/pond.h"

namespace game {

namespace {

constexpr double kSlideStep = 0.08;
// One sample in 10 updates and 100 samples kept make the history span 1000 updates.
constexpr int kHistoryEvery = 10;
constexpr std::size_t kMaxHistory = 100;

// Content heights used when fitting, in display order.
int contentHeight(std::string_view key, const FavoritesList& fav, int favCount) {
  if (key == "minimap") return 125;
  if (key == "population") return 90;
  if (key == "graph") return 80;
  if (key == "predator") return 135;
  if (key == "simulation") return 45;
  // A key not named above counts as favorites. The 30 matches the height that draw() gives the
  // empty list's two lines.
  return favCount == 0 ? 30 : fav.visibleHeight(favCount);
}

}  // namespace

SidePanel::SidePanel() : art_(std::make_unique<Art>()) { reset(); }
SidePanel::~SidePanel() = default;

void SidePanel::reset() {
  sections_ = {Section{"minimap", "Minimap"},         Section{"population", "Population"},
               Section{"graph", "Pop Graph"},         Section{"predator", "Predator Stats"},
               Section{"simulation", "Simulation"},   Section{"favorites", "Favorites", true}};
  slide_ = panelHidden ? 0 : 1;
  hovered_.reset();
  lastMouseClick_ = false;
  lastOpened_.clear();
  history_.clear();
  favorites_.setRows(5, 0);
}

SidePanel::Section& SidePanel::section(std::string_view key) {
  for (Section& s : sections_)
    if (key == s.key) return s;
  return sections_.back();
}

int SidePanel::left(int uiWidth) const { return uiWidth - base::roundHalfAway(kSidePanelWidth * slide_); }

// The tab lies just left of the panel's edge, so it can still be reached at slide 0. It is larger
// while the panel is hidden, 60 by 34 units against 24 by 20.
bool SidePanel::overTab(int ux, int uy, int uiWidth) const {
  const int px = left(uiWidth);
  if (panelHidden) return ux >= px - 60 && ux < px && uy >= 6 && uy < 40;
  return ux >= px - 24 && ux < px && uy >= 6 && uy < 26;
}

bool SidePanel::overHelpButton(int ux, int uy, int uiWidth, int uiHeight) const {
  const int px = left(uiWidth);
  return ux >= px + 10 && ux < px + 200 && uy >= uiHeight - 116 && uy < uiHeight - 96;
}

// The favourites list is updated before the press is handled, so update() follows a drag from the
// call after the one that began it. Returns whether the panel used the press.
bool SidePanel::update(const Input& in, TimePoint /*now*/) {
  const PanelContext c = context();
  ++ticks_;
  // 1. The pointer.
  worldMouseX_ = in.x, worldMouseY_ = in.y;
  // A scale of zero or less counts as 1, which avoids dividing by zero. At scale 2, pointer x 300
  // becomes 150.
  const double scale = c.scale > 0 ? c.scale : 1;
  mouseX_ = static_cast<int>(in.x / scale), mouseY_ = static_cast<int>(in.y / scale);
  // 2. Slide.
  slide_ = panelHidden ? std::max(0.0, slide_ - kSlideStep) : std::min(1.0, slide_ + kSlideStep);
  // 3. The favourites' name edit, delete confirmation and scroll bar.
  Section& fav = section("favorites");
  if (c.favorites) favorites_.update(in, *c.favorites, c.updateCount, mouseY_ - fav.y - 25);
  // 4. A fresh press (not one a modal box took).
  bool took = false;
  if (in.down[0] && !lastMouseClick_ && !c.inputTaken) {
    const int before = (panelHidden ? 1 : 0);
    handleClick(c);
    // The toggle is compared separately because the tab lies outside the panel's edge.
    took = (panelHidden ? 1 : 0) != before || (slide_ > 0 && mouseX_ >= left(c.uiWidth));
  }
  // Recorded even when a modal box took the press, so a button still held after the box closes
  // does not count as a fresh press.
  lastMouseClick_ = in.down[0];
  // 5. The population history.
  if (c.pond && ticks_ % kHistoryEvery == 0) {
    history_.push_back(livingCount(*c.pond));
    while (history_.size() > kMaxHistory) history_.pop_front();
  }
  // 6. The hovered creature.
  hovered_.reset();
  if (c.pond && c.paused && c.pointerInWorldView) hovered_ = swimletUnderPointer(*c.pond, in.x, in.y);
  // 7. Wheel and fitting.
  if (slide_ > 0) {
    const int count = c.favorites ? c.favorites->count() : 0;
    // The wheel may push the scroll out of range here; fitSections() clamps it straight after.
    if (in.wheel() != 0 && !c.inputTaken && !fav.collapsed && mouseX_ >= left(c.uiWidth) && mouseY_ >= fav.y + 25 &&
        mouseY_ < fav.y + 25 + favorites_.visibleHeight(count))
      favorites_.wheel(in.wheel());
    fitSections(c);
  }
  return took;
}

void SidePanel::handleClick(const PanelContext& c) {
  // Runs for each press, also one on the tab or outside the panel, so a name edit ends and a
  // delete question lapses wherever the pointer is.
  if (c.favorites) favorites_.beforeClick(*c.favorites);
  const int x = mouseX_, y = mouseY_;
  if (overTab(x, y, c.uiWidth)) {
    panelHidden = !panelHidden;
    return;
  }
  const int px = left(c.uiWidth);
  if (x < px || slide_ <= 0) return;
  if (overHelpButton(x, y, c.uiWidth, c.uiHeight)) {
    if (hooks.openHelp) hooks.openHelp();
    return;
  }
  for (Section& s : sections_) {
    if (y >= s.y && y <= s.y + 20) {
      s.collapsed = !s.collapsed;
      s.foldedToFit = false;  // the player's own choice from now on
      base::debugf("Side panel: %s %s", s.key, s.collapsed ? "collapsed" : "opened");
      // Opening sets lastOpened_, which keeps fitSections() from folding the section again in the
      // same update.
      if (!s.collapsed) openedSection(s, c);
      else if (std::string_view(s.key) == "favorites" && c.favorites) favorites_.close(*c.favorites);
      return;
    }
    if (s.collapsed) continue;
    const std::string_view key = s.key;
    if (key == "simulation" && y >= s.y + 55 && y <= s.y + 68 && x >= px + 114 && x <= px + 185) {
      if (hooks.toggleDesigner) hooks.toggleDesigner();
      return;
    }
    if (key == "favorites" && c.favorites && y >= s.y + 25 && y < s.y + s.height) {
      const int count = c.favorites->count();
      if (x - px - 10 > 184 && favorites_.canScroll(count)) {
        favorites_.startDrag(count, y - s.y - 25);
        return;
      }
      // Selecting, renaming and deleting are finished inside click(); only spawning and editing
      // the design come back for the hooks.
      const FavoritesList::Action a = favorites_.click(*c.favorites, x - px - 10, y - s.y - 25, c.updateCount);
      if (a.kind == FavoritesList::Action::Spawn && hooks.spawnFavorite) hooks.spawnFavorite(a.index);
      if (a.kind == FavoritesList::Action::Edit && hooks.editFavorite) hooks.editFavorite(a.index);
      return;
    }
  }
}

void SidePanel::openedSection(Section& s, const PanelContext& /*c*/) { lastOpened_ = s.key; }

// Starts each time from 5 rows and no fill, then reopens sections, folds others, and last resizes
// the favourites. The section in lastOpened_ is not folded, so the total can still pass the limit;
// an open favourites list then gives up rows, down to 1.
void SidePanel::fitSections(const PanelContext& c) {
  const int count = c.favorites ? c.favorites->count() : 0;
  favorites_.setRows(5, 0);
  // The limit lies 6 units above the help button, whose top is at uiHeight - 116.
  const int limit = c.uiHeight - 122;
  auto bottom = [&] {
    int b = 10;
    // Each section costs 30 units besides its content, so six folded ones reach 10 + 180 = 190.
    for (const Section& s : sections_) b += 25 + (s.collapsed ? 0 : contentHeight(s.key, favorites_, count)) + 5;
    return b;
  };
  constexpr std::array<const char*, 6> kFoldOrder = {"simulation", "graph", "population", "predator", "minimap", "favorites"};
  // Room again (smaller text, a taller window): what was folded to make room opens, the last
  // folded first, each only while everything still fits.
  for (auto it = kFoldOrder.rbegin(); it != kFoldOrder.rend(); ++it) {
    Section& s = section(*it);
    if (!s.collapsed || !s.foldedToFit) continue;
    s.collapsed = false;
    if (bottom() > limit) {
      s.collapsed = true;
      // Stopping at the first one that does not fit keeps the order: no section folded earlier
      // opens ahead of it.
      break;
    }
    s.foldedToFit = false;
  }
  for (const char* key : kFoldOrder) {
    if (bottom() <= limit) break;
    Section& s = section(key);
    if (s.collapsed || lastOpened_ == key) continue;
    s.collapsed = true;
    s.foldedToFit = true;
    if (std::string_view(key) == "favorites" && c.favorites) favorites_.close(*c.favorites);
  }
  const bool favOpen = !section("favorites").collapsed;
  int b = bottom();
  if (favOpen && b > limit) {
    // An excess of 50 units rounds up to 2 rows, leaving 3.
    favorites_.setRows(std::max(1, 5 - static_cast<int>(std::ceil((b - limit) / 40.0))), 0);
  } else if (favOpen && limit - b >= 40) {
    // With 90 units spare and 8 favourites, 2 rows are added to make 7. A list of 5 or fewer stays
    // at 5 rows.
    favorites_.setRows(std::min(std::max(count, 5), 5 + (limit - b) / 40), 0);
  }
  b = bottom();
  // The rest, less than a row, shows part of the next favourite: 10 units in the case of 90 spare.
  if (favOpen && b < limit && count > favorites_.rows()) favorites_.setRows(favorites_.rows(), limit - b);
  // The clamp comes last because the scroll limit depends on the rows and fill just set.
  favorites_.clampScroll(count);
}

// The lead may be null. Its hunting mode, hunger and tun lines are then left out, and the first
// line reads "Manual (Active)".
std::vector<std::string> predatorStatLines(const PredatorRoster& r) {
  std::vector<std::string> out;
  const PredatorPtr lead = r.lead();
  // A predator still walking in is "ENTERING" unless it curled up on the way.
  const char* state = !lead ? "Active" : (lead->state == 1 ? "TUN" : (lead->enteringScreen ? "ENTERING" : "Active"));
  out.push_back(fmt::format("Mode: {} ({})", lead && lead->autoMode ? "AUTO" : "Manual", state));
  if (lead) out.push_back(std::string("Predator Mode: ") + lead->HuntModeName());
  out.push_back(fmt::format("Predators: {}", r.size()));
  out.push_back(fmt::format("Bites: {}", r.predatorBites));
  out.push_back(fmt::format("Kills: {}", r.predatorKills));
  out.push_back(fmt::format("Cells: {}", r.predatorFeedings));
  out.push_back(fmt::format("Predators eaten: {}", r.predatorsEaten));
  // The zero tests come first because the kills are the divisor; 7 bites and 2 kills give 3.5:1.
  if (r.predatorBites == 0) out.push_back("Ratio: N/A");
  else if (r.predatorKills == 0) out.push_back("Ratio: No kills yet");
  else out.push_back(fmt::sprintf("Ratio: %.1f:1", static_cast<double>(r.predatorBites) / r.predatorKills));
  if (lead && lead->state == 0)
    out.push_back(fmt::format("Hunger: {}s/{}s", lead->framesSinceEating / 60, lead->tunThreshold / 60));
  else if (lead && lead->state == 1)
    out.push_back(fmt::format("Tun: {}s/{}s", lead->tunTimer / 60, lead->tunDuration / 60));
  return out;
}

std::vector<std::string> tooltipLines(const Swimlet& s) {
  std::vector<std::string> lines;
  // The empty string as last choice makes the whole expression a temporary copy, which the
  // reference keeps alive until the function ends.
  const std::string& name =
      !s.name.empty() ? s.name : (!s.cardName.empty() ? s.cardName : (!s.ownName.empty() ? s.ownName : std::string()));
  lines.push_back(name.empty() ? "Swimlet Info" : name);
  lines.push_back(!s.familyName.empty() ? s.familyName : fmt::format("Lineage {}", s.lineage));
  if (!s.scienceName.empty()) lines.push_back(s.scienceName);
  lines.emplace_back();
  int filled = 0;
  for (int slot = 0; slot < kGridSlots; ++slot) filled += s.hasCell(slot) ? 1 : 0;
  lines.push_back(fmt::format("Cells: {}", filled));
  lines.push_back(fmt::sprintf("Size: %.0f", s.rozirozuSize()));
  lines.push_back(fmt::sprintf("Pos: (%.0f,%.0f)", s.cx, s.cy));
  lines.push_back(std::string(s.isMature() ? "Mature" : "Baby") + (s.canBreed ? " (Ready)" : ""));
  lines.push_back(s.hasBoiding ? "Swarms" : "Doesn't swarm");
  lines.push_back(fmt::sprintf("Sep %.0f  Ali %.0f  Coh %.0f", s.separation * 100, s.alignment * 100, s.cohesion * 100));
  return lines;
}

// Parts of a second are dropped, and units below the largest are kept even when zero: 3725 seconds
// give 1h2m5s and 3600 give 1h0m0s.
std::string formatDuration(Duration d) {
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  const long long h = secs / 3600, m = secs % 3600 / 60, s = secs % 60;
  if (h > 0) return fmt::format("{}h{}m{}s", h, m, s);
  if (m > 0) return fmt::format("{}m{}s", m, s);
  return fmt::format("{}s", s);
}

}  // namespace game
