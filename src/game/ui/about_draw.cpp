// The about box: the page's visible lines in one or two columns, centred over the pond, with a
// scroll footer when the page is longer than the window.
#include <algorithm>
#include <fmt/format.h>

#include "game/ui/about.h"
#include "game/ui/text.h"
#include "platform/graphics.h"

namespace game {

// Although const, this sets the mutable scroll and size fields that update() relies on in the next
// tick.
void AboutPages::draw(platform::Canvas& screen, const UiView& view, TimePoint /*now*/) const {
  if (!open_) return;
  const double size = view.textSize;
  const int h = lineHeight(size);
  lineHeight_ = h;
  // Text size 21 gives 1.5; sizes below 14 stay at 1, so the drag threshold doesn't shrink under
  // 12 pixels.
  screenK_ = size / 14.0 >= 1 ? size / 14.0 : 1;
  const std::vector<std::string> lines = pageLines(view.touch);
  const int total = static_cast<int>(lines.size());
  // The 2 rows taken off are the blank row and the footer added below. A height of 720 with
  // 20-pixel rows gives 600 / 20 - 2 = 28. At least 4 rows show, however small the window.
  const int visible = std::max(4, (screen.height() - 120) / std::max(1, h) - 2);
  std::vector<std::string> shown;
  if (total > visible) {
    maxScroll_ = total - visible;
    // scroll_ may be left from a longer page or a smaller window, so it is brought into range
    // before it indexes the lines, then stored.
    const int first = std::clamp(scroll_, 0, maxScroll_);
    scroll_ = first;
    shown.assign(lines.begin() + first, lines.begin() + first + visible);
    shown.emplace_back();
    // Indexed by the current page, each entry names the page that Tab leads to.
    static const char* kNext[3] = {"about Rozirozu", "license", "how to play"};
    shown.push_back(view.touch ? fmt::format("Lines {}-{} of {}   Drag to scroll   Tap to close", first + 1,
                                             first + visible, total)
                               : fmt::format("Lines {}-{} of {}   Up/Down: scroll   Tab: {}", first + 1, first + visible,
                                             total, kNext[page_]));
  } else {
    maxScroll_ = 0;
    scroll_ = 0;
    shown = lines;
  }
  // Columns: the right parts start past the widest left part.
  int tabCol = 0;
  // Adds a 30-pixel gap. Rows without a tab don't count here, so a long one can't push the right
  // column out.
  for (const std::string& l : shown)
    if (auto t = l.find('\t'); t != std::string::npos) tabCol = std::max(tabCol, textWidth(l.substr(0, t), size) + 30);
  int W = 0;
  for (const std::string& l : shown) {
    const auto t = l.find('\t');
    // With a widest left part of 200, tabCol is 230; a right part of 150 then makes the row 380
    // wide and the box 420.
    W = std::max(W, t == std::string::npos ? textWidth(l, size) : tabCol + textWidth(l.substr(t + 1), size));
  }
  const int bw = W + 40, bh = static_cast<int>(shown.size()) * h + 30;
  const int bx = view.centerX - bw / 2;
  int by = (screen.height() - bh) / 2;
  // A box taller than the window would get a negative top; this keeps its first rows in view and
  // lets the bottom run over.
  if (by <= 10) by = 10;
  screen.fillRect(static_cast<float>(bx), static_cast<float>(by), static_cast<float>(bw), static_cast<float>(bh),
                  platform::Color{20, 20, 40, 245});
  screen.fillRect(static_cast<float>(bx), static_cast<float>(by), static_cast<float>(bw), 2,
                  platform::Color{120, 120, 180, 255});
  const platform::Color title{240, 200, 60, 255}, white{255, 255, 255, 255};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::string& l = shown[i];
    const int y = by + 15 + static_cast<int>(i) * h;
    // Only the true first line of a page is a title, not the top row after scrolling, and the
    // licence has none.
    const platform::Color c = (i == 0 && scroll_ == 0 && page_ != 2) ? title : white;
    const auto t = l.find('\t');
    if (t == std::string::npos) {
      drawTextColor(screen, l, bx + 20, y, c, size);
    } else {
      drawTextColor(screen, std::string_view(l).substr(0, t), bx + 20, y, c, size);
      drawTextColor(screen, std::string_view(l).substr(t + 1), bx + 20 + tabCol, y, c, size);
    }
  }
}

}  // namespace game
