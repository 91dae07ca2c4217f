/*
 * Turns a story into a stacked band chart and finds which family lies under a point of it.
 * drawStoryBands settles the time range, the height scale and the sample of each plot column in a
 * StoryGeometry; names, axis and picking read that geometry instead of working it out again, so it
 * has to belong to the same story. forBands is where living counts become pixel edges, for
 * filling, naming and picking alike. The page keeps its picture and geometry between frames and
 * lays the pointer's box over them, while the thumbnail keeps one image of the bands alone.
 */
#include "game/story/story_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>

#include "game/ui/text.h"

namespace game {

using platform::Color;
using platform::Rect;

namespace {

Color familyColor(const StoryFamily& f) { return Color{f.color.r, f.color.g, f.color.b, 255}; }

// Black or white, whichever reads better on the colour.
Color textOn(Color c) {
  // The weights add up to 1, so the result stays within 0 to 255. The red 235, 70, 70 gives about
  // 119 and takes white text, the green 90, 220, 120 gives about 170 and takes dark text.
  const double lum = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
  return lum > 140 ? Color{10, 10, 20, 255} : Color{255, 255, 255, 255};
}

// The band of one family in one sample: its bottom and top edges in pixels (bottom >= top).
struct Band {
  int top = 0, bottom = 0;
};

// The bands of a sample from the bottom up, by the plot's scale; calls f(family, band).
template <typename F>
void forBands(const StorySample& s, const StoryGeometry& geo, F&& f) {
  const int base = geo.plot.y + geo.plot.h;
  // The running total is rounded, not each height, so neighbouring bands share an edge with no gap
  // or overlap. With 0.5 pixels per creature and counts 3 and 3 the edges lie 0, 2 and 3 pixels
  // above the base; rounding each height alone would give 2 + 2.
  double cum = 0;
  for (const StoryCount& c : s.counts) {
    const int bottom = base - static_cast<int>(std::lround(cum * geo.perLiving));
    cum += c.living();
    const int top = base - static_cast<int>(std::lround(cum * geo.perLiving));
    f(static_cast<int>(c.family), Band{top, bottom});
  }
}

// Empty when the column is outside the plot, has no sample, or its sample does not list the
// family. A listed family with nobody living still gives a band, with top equal to bottom.
std::optional<Band> bandOf(const Story& story, const StoryGeometry& geo, int column, int family) {
  if (column < 0 || column >= static_cast<int>(geo.columnSample.size())) return std::nullopt;
  const int sample = geo.columnSample[static_cast<std::size_t>(column)];
  if (sample < 0) return std::nullopt;
  std::optional<Band> out;
  forBands(story.samples()[static_cast<std::size_t>(sample)], geo, [&](int f, Band b) {
    if (f == family) out = b;
  });
  return out;
}

// Writes the names of the families whose bands are wide and high enough, each inside the
// stretch of its band around its highest point.
void drawNames(platform::Canvas& c, const Story& story, StoryGeometry& geo, double size) {
  const int lh = lineHeight(size);
  const int cols = static_cast<int>(geo.columnSample.size());
  // Each family's highest band and the column it stands in.
  std::vector<int> bestCol(story.families().size(), -1), bestH(story.families().size(), 0);
  // Columns that share a sample have the same bands, so each run [col, end) is measured once.
  for (int col = 0; col < cols;) {
    const int sample = geo.columnSample[static_cast<std::size_t>(col)];
    int end = col;
    while (end < cols && geo.columnSample[static_cast<std::size_t>(end)] == sample) ++end;
    if (sample >= 0) {
      forBands(story.samples()[static_cast<std::size_t>(sample)], geo, [&](int f, Band b) {
        const auto i = static_cast<std::size_t>(f);
        // The strict comparison keeps the earliest of equally high bands. A family that never has
        // any height keeps column -1, but its height 0 also fails the line-height test below, so
        // that column is never looked up.
        if (b.bottom - b.top > bestH[i]) {
          bestH[i] = b.bottom - b.top;
          // The end is exclusive and greater than col, so the middle lies inside the run: columns
          // 10 to 13 have end 14 and give 12.
          bestCol[i] = (col + end) / 2;
        }
      });
    }
    col = end;
  }
  std::vector<int> order;
  for (std::size_t f = 0; f < bestH.size(); ++f)
    if (bestH[f] >= lh + 2) order.push_back(static_cast<int>(f));
  // Highest first, so the cut to 60 names drops the thinnest bands.
  std::sort(order.begin(), order.end(), [&](int a, int b) { return bestH[static_cast<std::size_t>(a)] > bestH[static_cast<std::size_t>(b)]; });
  if (order.size() > 60) order.resize(60);
  for (int f : order) {
    const StoryFamily& fam = story.families()[static_cast<std::size_t>(f)];
    // The 8 extra pixels are a margin of 4 on each side of the text.
    const int want = textWidth(fam.name, size) + 8;
    // Grow a stretch of columns from the highest point while the band keeps room for a line.
    const int mid = bestCol[static_cast<std::size_t>(f)];
    const auto b0 = bandOf(story, geo, mid, f);
    if (!b0) continue;
    // The stretch is [lo, hi), and top and bottom enclose the rows that the band covers in all of
    // its columns, so a text placed between them does not leave the band.
    int lo = mid, hi = mid + 1, top = b0->top, bottom = b0->bottom;
    // Narrows t and b even when it answers false. That is why the caller passes copies and takes
    // them over only on success.
    auto fits = [&](int col, int& t, int& b) {
      const auto band = bandOf(story, geo, col, f);
      if (!band) return false;
      t = std::max(t, band->top);
      b = std::min(b, band->bottom);
      return b - t >= lh + 2;
    };
    bool grew = true;
    // Tries one column to the left and one to the right per round, which keeps the stretch roughly
    // centred on the peak. It ends when the name fits or when neither side can grow.
    while (hi - lo < want && grew) {
      grew = false;
      int t = top, b = bottom;
      if (lo > 0 && fits(lo - 1, t, b)) {
        --lo, top = t, bottom = b, grew = true;
      }
      // A failed try on the left may have narrowed the copies, so they start again from the
      // accepted edges.
      t = top, b = bottom;
      if (hi - lo < want && hi < cols && fits(hi, t, b)) {
        ++hi, top = t, bottom = b, grew = true;
      }
    }
    if (hi - lo < want) continue;
    const int x = geo.plot.x + lo + (hi - lo - want) / 2 + 4;
    const int y = top + (bottom - top - lh) / 2;
    drawTextColor(c, fam.name, x, y, textOn(familyColor(fam)), size);
    // The box covers the text alone, without the side margins, in the same coordinates as the
    // plot.
    geo.labels.push_back(StoryGeometry::Label{f, Rect{x, y, want - 8, lh}});
  }
}

// The tip is at (cx, top) and the base lies 2 * half lower and is 2 * half wide, so the mark
// points up at the plot.
void fillTriangle(platform::Canvas& c, float cx, float top, float half, Color col) {
  platform::Path p;
  p.moveTo(cx, top);
  p.lineTo(cx + half, top + 2 * half);
  p.lineTo(cx - half, top + 2 * half);
  p.close();
  c.fillPath(p, col);
}

// The time axis under the plot: ticks at a round step whose labels do not touch, the marks.
void drawAxis(platform::Canvas& c, const Story& story, const StoryGeometry& geo, int markRow, double size) {
  const Rect& p = geo.plot;
  const int base = p.y + p.h;
  c.fillRect(static_cast<float>(p.x), static_cast<float>(base), static_cast<float>(p.w), 1, Color{200, 205, 230, 255});
  // The floor keeps the division below defined when both ends of the range are the same time.
  const double span = std::max(1e-9, geo.t1 - geo.t0);
  const double perSecond = p.w / span;
  static constexpr std::array<double, 22> kSteps = {1,    2,    5,     10,    15,    30,     60,     120,
                                                    300,  600,  900,   1800,  3600,  7200,   10800,  21600,
                                                    43200, 86400, 172800, 604800, 2592000, 31536000};
  // Measured on the last time of the range, with some room added as the gap between labels.
  const int labelW = textWidth(storyTimeText(geo.t1) + "  ", size) + 12;
  // The steps ascend, so the first one wide enough is the finest that fits; the largest stays when
  // none is. At 2 pixels per second and a label width of 70, a step of 30 gives 60 pixels and
  // fails, 60 gives 120 and is taken.
  double step = kSteps.back();
  for (double s : kSteps)
    if (s * perSecond >= labelW) {
      step = s;
      break;
    }
  const int lh = lineHeight(size);
  const int labelY = base + markRow + 2;
  // Starts at the first multiple of the step not before t0: with t0 = 130 and step 60 that is 180.
  // The small tolerance keeps a tick that falls on t1 from being lost to rounding.
  for (double t = std::ceil(geo.t0 / step) * step; t <= geo.t1 + 1e-9; t += step) {
    const int x = p.x + static_cast<int>(std::lround((t - geo.t0) * perSecond));
    c.fillRect(static_cast<float>(x), static_cast<float>(base + 1), 1, 4, Color{200, 205, 230, 255});
    const std::string label = storyTimeText(t);
    const int w = textWidth(label, size);
    // Labels near the ends are pushed inwards, so they may sit off centre from their tick.
    const int lx = std::clamp(x - w / 2, p.x, p.x + p.w - w);
    drawTextColor(c, label, lx, labelY, Color{200, 205, 230, 255}, size);
    if (step >= span) break;
  }
  (void)lh;
  // The triangle is 2 * half high, so it fills the mark row less 2 pixels: a row of 8 gives half 3
  // and height 6.
  const float half = std::max(3.0f, markRow / 2.0f - 1);
  for (const StoryMark& m : story.marks()) {
    // A mark outside the sampled range is drawn at the nearer edge instead of being dropped.
    const double t = std::clamp(m.time, geo.t0, geo.t1);
    const auto x = static_cast<float>(p.x + (t - geo.t0) * perSecond);
    const Color col = m.kind == StoryMarkKind::Rescue ? kStoryRescueColor : kStoryExtinctionColor;
    // The line crosses the whole plot half transparent, so the bands stay visible beneath it.
    c.fillRect(x, static_cast<float>(p.y), 1, static_cast<float>(p.h), Color{col.r, col.g, col.b, 110});
    fillTriangle(c, x, static_cast<float>(base + 1), half, col);
  }
}

}  // namespace

// Without samples or area nothing is drawn and only the plot is set. The column list is then
// empty, so pickStory finds nothing in it.
StoryGeometry drawStoryBands(platform::Canvas& c, const Story& story, Rect plot) {
  StoryGeometry geo;
  geo.plot = plot;
  const auto& samples = story.samples();
  if (samples.empty() || plot.w <= 0 || plot.h <= 0) return geo;
  // Starting at 1 avoids a division by zero when no sample has anything living. From there on, the
  // fullest sample reaches exactly the plot's height.
  double maxTotal = 1;
  for (const StorySample& s : samples) {
    double total = 0;
    for (const StoryCount& k : s.counts) total += k.living();
    maxTotal = std::max(maxTotal, total);
  }
  geo.perLiving = plot.h / maxTotal;
  geo.t0 = samples.front().time;
  // The last sample lasts one interval as well; otherwise a story with a single sample would have
  // no width in time.
  geo.t1 = samples.back().time + story.interval();
  geo.columnSample.assign(static_cast<std::size_t>(plot.w), -1);
  // Moves only forward through the samples, which relies on their being in time order.
  std::size_t next = 0;
  for (int col = 0; col < plot.w; ++col) {
    // Each column stands for the time at its middle. With samples at 0, 5 and 10, an interval of 5
    // and 30 columns, column 9 is at 4.75 and shows sample 0, column 10 is at 5.25 and shows
    // sample 1.
    const double t = geo.t0 + (col + 0.5) * (geo.t1 - geo.t0) / plot.w;
    while (next < samples.size() && samples[next].time <= t) ++next;
    geo.columnSample[static_cast<std::size_t>(col)] = static_cast<int>(next) - 1;
  }
  // Columns showing the same sample are filled as one rectangle per family.
  for (int col = 0; col < plot.w;) {
    const int sample = geo.columnSample[static_cast<std::size_t>(col)];
    int end = col;
    while (end < plot.w && geo.columnSample[static_cast<std::size_t>(end)] == sample) ++end;
    if (sample >= 0) {
      forBands(samples[static_cast<std::size_t>(sample)], geo, [&](int f, Band b) {
        if (b.bottom <= b.top) return;
        c.fillRect(static_cast<float>(plot.x + col), static_cast<float>(b.top), static_cast<float>(end - col),
                   static_cast<float>(b.bottom - b.top), familyColor(story.families()[static_cast<std::size_t>(f)]));
      });
    }
    col = end;
  }
  return geo;
}

std::string storyHeadline(const Story& story) {
  const auto& s = story.samples();
  if (s.empty()) return {};
  // The highest generation the run reached, not the one alive at its last sample.
  int highest = 0;
  for (const auto& sample : s) highest = std::max(highest, sample.generation);
  return fmt::format("{} families over {}, up to generation {}", story.families().size(), storyTimeText(s.back().time),
                     highest);
}

StoryGeometry drawStoryPicture(platform::Canvas& c, const Story& story, int w, int h, double size,
                               const std::string& closeHint) {
  c.fillRect(0, 0, static_cast<float>(w), static_cast<float>(h), kStoryBackground);
  // The half-pixel inset centres the one-pixel line on the outermost pixels instead of straddling
  // their edges.
  c.strokeRect(0.5f, 0.5f, static_cast<float>(w - 1), static_cast<float>(h - 1), 1, Color{120, 130, 190, 255});
  const double titleSize = 1.3 * size;
  const int lh = lineHeight(size), tlh = lineHeight(titleSize);
  const int pad = std::max(6, lh / 2);
  const std::string title = "The pond's story";
  drawTextColor(c, fitText(title, w - 2 * pad, titleSize), pad, pad, Color{255, 225, 120, 255}, titleSize);
  // The headline is left out when the title leaves no room for it, and shortened when there is
  // only a little.
  const int afterTitle = pad + textWidth(title, titleSize) + 2 * pad;
  if (!story.empty() && afterTitle < w - pad) {
    const std::string sub = storyHeadline(story);
    drawTextColor(c, fitText(sub, w - pad - afterTitle, size), afterTitle, pad + (tlh - lh) / 2,
                  Color{200, 205, 230, 255}, size);
  }
  const int markRow = std::max(8, lh / 2);
  const int top = pad + tlh + pad / 2;
  const int below = markRow + lh + 4 + lh + pad;  // marks, time labels, legend
  // The plot gets what the fixed rows leave over. With a line height of 16, a title height of 21
  // and h = 720, pad is 8, top is 33, below is 52, and the plot is 635 high.
  Rect plot{pad, top, w - 2 * pad, h - top - below};
  if (plot.h < 12 || plot.w < 12) {
    // Too small for words: the bands alone.
    return drawStoryBands(c, story, Rect{2, 2, std::max(0, w - 4), std::max(0, h - 4)});
  }
  if (story.empty()) {
    const std::string none = "The story begins with the first sample, within 5 seconds.";
    drawTextColor(c, fitText(none, plot.w, size), plot.x, plot.y + plot.h / 2 - lh / 2, Color{200, 205, 230, 255}, size);
    StoryGeometry empty;
    empty.plot = plot;
    return empty;
  }
  // The order is the layering: names go over the bands, and the axis marks go over both. drawNames
  // also adds its labels to the geometry returned here.
  StoryGeometry geo = drawStoryBands(c, story, plot);
  drawNames(c, story, geo, size);
  drawAxis(c, story, geo, markRow, size);
  // The legend and the hint on the last row.
  const int ly = h - pad - lh;
  const float half = std::max(3.0f, lh / 4.0f);
  int x = pad;
  const std::array<std::pair<Color, const char*>, 2> legend = {
      std::pair<Color, const char*>{kStoryExtinctionColor, "the pond died out"},
      std::pair<Color, const char*>{kStoryRescueColor, "nature's rescue"}};
  // The hint's width is set aside first, so the legend gives way to it.
  const int hintW = closeHint.empty() ? 0 : textWidth(closeHint, size) + pad;
  for (const auto& [col, text] : legend) {
    const int tw = textWidth(text, size);
    // Stops at the first entry that does not fit, so the later ones are left out too.
    if (x + 2 * static_cast<int>(half) + 6 + tw > w - pad - hintW) break;
    fillTriangle(c, static_cast<float>(x) + half, static_cast<float>(ly + lh / 2) - half, half, col);
    x += 2 * static_cast<int>(half) + 6;
    drawTextColor(c, text, x, ly, Color{200, 205, 230, 255}, size);
    x += tw + 2 * pad;
  }
  if (!closeHint.empty()) {
    const std::string hint = fitText(closeHint, w - 2 * pad, size);
    drawTextColor(c, hint, w - pad - textWidth(hint, size), ly, Color{160, 165, 200, 255}, size);
  }
  return geo;
}

// Takes picture coordinates, so a caller with screen coordinates subtracts the picture's corner
// first.
std::optional<StoryPick> pickStory(const Story& story, const StoryGeometry& geo, int x, int y) {
  const int col = x - geo.plot.x;
  if (col < 0 || col >= static_cast<int>(geo.columnSample.size()) || y < geo.plot.y || y > geo.plot.y + geo.plot.h)
    return std::nullopt;
  const int sample = geo.columnSample[static_cast<std::size_t>(col)];
  if (sample < 0 || sample >= static_cast<int>(story.samples().size())) return std::nullopt;
  std::optional<StoryPick> out;
  const StorySample& s = story.samples()[static_cast<std::size_t>(sample)];
  // Follows the position in s.counts, since forBands passes only the family and the band, one call
  // per count and in order.
  std::size_t i = 0;
  forBands(s, geo, [&](int f, Band b) {
    // The top row belongs to a band and the bottom row does not, so a shared edge picks just the
    // lower band, and bands without height are never picked.
    if (y >= b.top && y < b.bottom && !out) out = StoryPick{f, sample, s.counts[i].living()};
    ++i;
  });
  return out;
}

// The indices in the pick are used unchecked, so it has to come from this same story.
std::vector<std::string> storyPickLines(const Story& story, const StoryPick& pick) {
  const StoryFamily& f = story.families()[static_cast<std::size_t>(pick.family)];
  const double t = story.samples()[static_cast<std::size_t>(pick.sample)].time;
  // Counts can be fractional. 2.97 is within 0.05 of a whole number and shows as 3, while 2.9
  // shows as 2.9.
  const bool whole = std::abs(pick.living - std::round(pick.living)) < 0.05;
  const std::string living = whole ? fmt::format("{}", std::lround(pick.living)) : fmt::format("{:.1f}", pick.living);
  std::vector<std::string> lines{f.name.empty() ? fmt::format("Lineage {}", f.lineage) : f.name};
  if (!f.founder.empty()) lines.push_back("Founded by " + f.founder);
  lines.push_back(fmt::format("{} alive at {}", living, storyTimeText(t)));
  lines.push_back(fmt::format("Peak: {}", std::lround(f.peak)));
  return lines;
}

Rect storyPageBox(int left, int right, int top, int bottom) {
  const int w = std::max(0, right - left), h = std::max(0, bottom - top);
  // The margin is a twentieth of each side, at most 40: a width of 600 leaves 30 on each side, a
  // width of 1000 leaves 40. Reversed edges give an empty box.
  const int mx = std::min(40, w / 20), my = std::min(40, h / 20);
  return Rect{left + mx, top + my, std::max(0, w - 2 * mx), std::max(0, h - 2 * my)};
}

void StoryPage::draw(platform::Canvas& screen, const Story& story, const StoryPageView& view) {
  const Rect& box = view.box;
  if (box.w < 8 || box.h < 8) return;
  const std::string hint = view.touch ? "Menu, Pond's story: close" : "G: close";
  // Whatever alters the picture besides its size has to be in this key, or the old picture would
  // stay. The hint is part of it because it changes with touch.
  const std::string key = fmt::format("{}|{}|{}", story.version(), view.textSize, hint);
  picture_.draw(screen, box.x, box.y, box.w, box.h, key, [&](platform::Canvas& c) {
    // Set only when the picture is rebuilt; in other frames geo_ still describes the picture that
    // was kept.
    geo_ = drawStoryPicture(c, story, box.w, box.h, view.textSize, hint);
  });
  if (!view.pointerValid) return;
  const auto pick = pickStory(story, geo_, view.pointerX - box.x, view.pointerY - box.y);
  if (!pick) return;
  const std::vector<std::string> lines = storyPickLines(story, *pick);
  const double size = view.textSize;
  const int lh = lineHeight(size);
  int w = 0;
  for (const std::string& l : lines) w = std::max(w, textWidth(l, size));
  // The 28 pixels are 20 on the left for the colour swatch and its gap, and 8 on the right.
  w = std::min(w + 28, box.w);
  const int h = static_cast<int>(lines.size()) * lh + 12;
  // Beside the pointer, inside the page (above a finger, so that it stays in sight).
  int x = view.pointerX + 16, y = view.touch ? view.pointerY - h - 24 : view.pointerY + 16;
  // Goes to the other side of the pointer when the right edge is too near; the clamp then covers
  // boxes that fit on neither side.
  if (x + w > box.x + box.w) x = view.pointerX - 16 - w;
  // The inner max keeps the upper limit from falling below the lower one when the text is higher
  // or wider than the page.
  x = std::clamp(x, box.x, std::max(box.x, box.x + box.w - w));
  y = std::clamp(y, box.y, std::max(box.y, box.y + box.h - h));
  screen.fillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h),
                  Color{8, 8, 20, 235});
  const Color swatch = familyColor(story.families()[static_cast<std::size_t>(pick->family)]);
  screen.fillRect(static_cast<float>(x + 6), static_cast<float>(y + 6), 8, static_cast<float>(lh), swatch);
  for (std::size_t i = 0; i < lines.size(); ++i)
    drawTextColor(screen, fitText(lines[i], w - 28, size), x + 20, y + 6 + static_cast<int>(i) * lh,
                  Color{255, 255, 255, 255}, size);
}

void StoryThumb::draw(platform::Canvas& screen, int x, int y, int w, int h, double alpha) {
  if (w <= 0 || h <= 0 || alpha <= 0 || story_.empty()) return;
  // The image is made for one exact size, so a new size releases the old one and draws again. If
  // no image can be made, image_ stays empty and the next draw tries again.
  if (!image_ || w_ != w || h_ != h) {
    if (image_) image_->release();
    image_.reset();
    w_ = w, h_ = h;
    auto img = screen.graphics().newImage(w, h);
    if (!img) return;
    platform::Canvas c(screen.graphics(), *img);
    c.clear(Color{0, 0, 0, 0});
    c.setShapeBlend(platform::Blend::None);
    drawStoryBands(c, story_, Rect{0, 0, w, h});
    image_ = std::move(*img);
  }
  platform::Affine m;
  m.translate(x, y);
  // The opacity is applied here and not in the image, so a fade needs no rebuilding.
  screen.drawImage(*image_, m, platform::ColorScale{1, 1, 1, static_cast<float>(alpha)});
}

}  // namespace game
