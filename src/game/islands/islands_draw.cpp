// Drawing islands: sandy land with speckles and a brown rim, shore plants, splash and closing
// ripples, droplets, the cached layer of settled land, and the minimap's islands.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "base/log.h"
#include "base/mathutil.h"
#include "game/islands/islands.h"
#include "platform/graphics.h"

namespace game {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

struct Rgba8 {
  int r, g, b, a;
};
constexpr Rgba8 kLand{214, 186, 132, 255};
constexpr Rgba8 kSpeckle{180, 152, 100, 255};
constexpr Rgba8 kRim{150, 124, 82, 255};
constexpr platform::Color kWaterDrop{150, 190, 255, 220};
constexpr platform::Color kMudDrop{170, 140, 95, 230};
constexpr platform::Color kPlant{70, 130, 60, 255};

platform::Color straight(Rgba8 c) {
  return {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g), static_cast<std::uint8_t>(c.b),
          static_cast<std::uint8_t>(c.a)};
}

// Every component times k (truncated), read as premultiplied colour.
platform::Color times(Rgba8 c, double k) {
  auto m = [k](int v) { return static_cast<int>(v * k); };
  return platform::fromPremultiplied(m(c.r), m(c.g), m(c.b), m(c.a));
}

platform::PointF islandPoint(const Island& is, int j, double scale) {
  const std::size_t n = is.Shape.size();
  const double f = n == 0 ? 1.0 : is.Shape[static_cast<std::size_t>(j) % n];
  const double a = kTwoPi * j / kIslandShapeSamples;
  return {static_cast<float>(is.X + is.R * f * scale * std::cos(a)),
          static_cast<float>(is.Y + is.R * f * scale * std::sin(a))};
}

platform::Path outline(const Island& is, double scale, double sx = 1, double sy = 1) {
  platform::Path p;
  for (int j = 0; j < kIslandShapeSamples; ++j) {
    const auto pt = islandPoint(is, j, scale);
    if (j == 0) p.moveTo(static_cast<float>(pt.x * sx), static_cast<float>(pt.y * sy));
    else p.lineTo(static_cast<float>(pt.x * sx), static_cast<float>(pt.y * sy));
  }
  p.close();
  return p;
}

void drawRippleRing(platform::Canvas& c, const std::vector<double>& shape, double x, double y, double r, double k,
                    platform::Color col) {
  if (shape.empty()) {
    c.strokeCircle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(k * r), 1.5f, col);
    return;
  }
  Island ring;
  ring.X = x;
  ring.Y = y;
  ring.R = r;
  ring.Shape = shape;
  platform::Path p;
  for (int i = 0; i <= 96; ++i) {
    const double a = i * kTwoPi / 96;
    const double rr = ring.radiusAt(a) * k;
    const float px = static_cast<float>(x + rr * std::cos(a)), py = static_cast<float>(y + rr * std::sin(a));
    if (i == 0) p.moveTo(px, py);
    else p.lineTo(px, py);
  }
  p.close();
  c.strokePath(p, 1.5f, col);
}

platform::Color rippleColor(int alpha) {
  return {170, 200, 255, static_cast<std::uint8_t>(std::clamp(alpha, 0, 255))};
}

void drawClosingWater(platform::Canvas& c, const Ripple& r) {
  const double f = r.age / 70.0;
  for (int i = 0; i < 2; ++i) {
    const double h = 1.4 * f - 0.25 * i;
    if (h > 0 && h < 1)
      drawRippleRing(c, r.shape, r.x, r.y, r.r, 1.1 - 0.9 * h, rippleColor(static_cast<int>((1 - h) * 90)));
  }
}

void drawOpeningWater(platform::Canvas& c, const Ripple& r) {
  const double t = r.age / 90.0;
  for (int i = 0; i < 3; ++i) {
    const double g = t - 0.15 * i;
    if (g > 0) drawRippleRing(c, r.shape, r.x, r.y, r.r, 1.8 * g + 1, rippleColor(static_cast<int>((1 - g) * 140)));
  }
}

void drawIslandTexture(platform::Canvas& c, const Island& is) {
  const double scale = is.scale();
  const platform::Color col = times(kSpeckle, 0.5 * is.opacity());
  base::Rng g(is.seedPlus(0));
  const int n = static_cast<int>(0.5 * is.R);
  for (int i = 0; i < n; ++i) {
    const double u = g.U(), v = g.U();
    const double theta = kTwoPi * u;
    const double dist = is.radiusAt(theta) * 0.85 * v * scale;
    c.fillCircle(static_cast<float>(is.X + dist * std::cos(theta)), static_cast<float>(is.Y + dist * std::sin(theta)),
                 static_cast<float>(0.8 * scale), col);
  }
}

// The rim where the outline faces water: runs of outline segments whose midpoints lie in no
// other island of the landmass, stroked as joined lines.
void drawRim(platform::Canvas& c, const Island& is, const std::vector<const Island*>& mass) {
  const double scale = is.scale();
  std::array<bool, kIslandShapeSamples> open{};
  std::array<platform::PointF, kIslandShapeSamples> pts{};
  for (int j = 0; j < kIslandShapeSamples; ++j) pts[static_cast<std::size_t>(j)] = islandPoint(is, j, scale);
  int shown = 0;
  for (int j = 0; j < kIslandShapeSamples; ++j) {
    const auto a = pts[static_cast<std::size_t>(j)], b = pts[static_cast<std::size_t>((j + 1) % kIslandShapeSamples)];
    const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
    const bool covered =
        std::any_of(mass.begin(), mass.end(), [&](const Island* o) { return o != &is && o->contains(mx, my); });
    open[static_cast<std::size_t>(j)] = !covered;
    shown += !covered;
  }
  if (shown == 0) return;
  platform::Path p;
  if (shown == kIslandShapeSamples) {
    for (int j = 0; j < kIslandShapeSamples; ++j) {
      const auto pt = pts[static_cast<std::size_t>(j)];
      if (j == 0) p.moveTo(pt.x, pt.y);
      else p.lineTo(pt.x, pt.y);
    }
    p.close();
  } else {
    // Start just after a hidden segment so that every run is one open contour.
    int start = 0;
    while (open[static_cast<std::size_t>(start)]) ++start;
    bool inRun = false;
    for (int k = 1; k <= kIslandShapeSamples; ++k) {
      const int j = (start + k) % kIslandShapeSamples;
      if (open[static_cast<std::size_t>(j)]) {
        const auto a = pts[static_cast<std::size_t>(j)];
        const auto b = pts[static_cast<std::size_t>((j + 1) % kIslandShapeSamples)];
        if (!inRun) p.moveTo(a.x, a.y);
        p.lineTo(b.x, b.y);
        inRun = true;
      } else {
        inRun = false;
      }
    }
  }
  c.strokePath(p, static_cast<float>(3 * std::min(1.0, scale)), times(kRim, is.opacity()));
}

}  // namespace

// The cached images of the islands.
class IslandArt {
 public:
  struct Stamp {
    IslandPtr is;
    double x = 0, y = 0;
    bool operator==(const Stamp& o) const { return is == o.is && x == o.x && y == o.y; }
  };

  platform::Image layer;
  std::vector<Stamp> stamps;
  // Disjoint rectangles of the layer holding all its land; everything else in it is
  // transparent, so the layer is drawn through these alone.
  std::vector<platform::Rect> inked;
  platform::Image plant;
  bool plantTried = false;
  int redraws = 0;

  // Shore plant dots waiting to be drawn as one batch.
  std::vector<platform::Vertex> verts;
  std::vector<int> indices;

  void releaseLayer() {
    if (layer.valid()) layer.release();
    layer = {};
    stamps.clear();
    inked.clear();
  }

  const platform::Image* plantImage(platform::Graphics& g) {
    if (!plantTried) {
      plantTried = true;
      auto img = g.newImage(6, 6);
      if (!img) {
        base::logf("Islands: shore plant image: %s\n", img.error().message);
      } else {
        plant = *img;
        platform::Canvas c(g, plant);
        c.setShapeBlend(platform::Blend::None);
        c.clear({kPlant.r, kPlant.g, kPlant.b, 0});
        c.fillCircle(3, 3, 1.6f, kPlant);
      }
    }
    return plant.valid() ? &plant : nullptr;
  }

  void addPlant(float x, float y) {
    const int base = static_cast<int>(verts.size());
    const platform::Color white{255, 255, 255, 255};
    verts.push_back({x, y, 0, 0, white});
    verts.push_back({x + 6, y, 6, 0, white});
    verts.push_back({x + 6, y + 6, 6, 6, white});
    verts.push_back({x, y + 6, 0, 6, white});
    for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
  }

  void flushPlants(platform::Canvas& c) {
    if (!verts.empty()) {
      if (const platform::Image* img = plantImage(c.graphics()))
        c.drawTriangles(*img, verts, indices, platform::Filter::Linear);
    }
    verts.clear();
    indices.clear();
  }
};

namespace {

std::vector<const Island*> massOf(const std::vector<IslandPtr>& islands, const std::vector<int>& group) {
  std::vector<const Island*> m;
  m.reserve(group.size());
  for (int i : group) m.push_back(islands[static_cast<std::size_t>(i)].get());
  return m;
}

// Fills, speckles and rims of the visible islands of one landmass. An island is many shapes
// (its fill's soft edge, its speckles, its rim): the renderer runs them island by island, or a
// layer's redraw of a pond full of islands would queue them all at once, thousands of draws
// whose buffers the renderer then keeps at that size for good.
void drawLand(platform::Canvas& c, const std::vector<const Island*>& mass) {
  auto eachVisible = [&](auto&& draw) {
    for (const Island* is : mass)
      if (is->visible()) {
        draw(*is);
        c.graphics().flush();
      }
  };
  eachVisible([&](const Island& is) { c.fillPath(outline(is, is.scale()), times(kLand, is.opacity())); });
  eachVisible([&](const Island& is) { drawIslandTexture(c, is); });
  eachVisible([&](const Island& is) { drawRim(c, is, mass); });
}

bool fullySettled(const std::vector<const Island*>& mass) {
  return std::all_of(mass.begin(), mass.end(), [](const Island* is) { return is->settled() && is->standing(); });
}

// The box of a landmass's drawn land: outlines reach at most reach() × scale from their
// centres; the rim's half width and the soft edges add less than the margin.
platform::Rect landBox(const std::vector<const Island*>& mass) {
  constexpr double kMargin = 4;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  for (const Island* is : mass) {
    if (!is->visible()) continue;
    const double r = is->reach() * std::max(1.0, is->scale()) + kMargin;
    if (!any) x0 = x1 = is->X, y0 = y1 = is->Y;
    x0 = std::min(x0, is->X - r), y0 = std::min(y0, is->Y - r);
    x1 = std::max(x1, is->X + r), y1 = std::max(y1, is->Y + r);
    any = true;
  }
  if (!any || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return {};
  // Within ±2^30 the conversions are defined; the caller clips to the layer anyway.
  constexpr double kFar = 1 << 30;
  const int l = static_cast<int>(std::floor(std::clamp(x0, -kFar, kFar)));
  const int t = static_cast<int>(std::floor(std::clamp(y0, -kFar, kFar)));
  const int r = static_cast<int>(std::ceil(std::clamp(x1, -kFar, kFar)));
  const int b = static_cast<int>(std::ceil(std::clamp(y1, -kFar, kFar)));
  return {l, t, r - l, b - t};
}

// Clips the boxes to a w x h image and merges any two that overlap into their union until
// none do, so that drawing through each once blends every pixel at most once.
std::vector<platform::Rect> disjointBoxes(std::vector<platform::Rect> boxes, int w, int h) {
  std::vector<platform::Rect> out;
  for (platform::Rect r : boxes) {
    const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    const int x1 = std::min(w, r.x + r.w), y1 = std::min(h, r.y + r.h);
    if (x0 < x1 && y0 < y1) out.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < out.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < out.size() && !merged; ++j) {
        const platform::Rect a = out[i], b = out[j];
        if (a.x >= b.x + b.w || b.x >= a.x + a.w || a.y >= b.y + b.h || b.y >= a.y + a.h) continue;
        const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        out[i] = {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
  }
  return out;
}

}  // namespace

IslandField::IslandField() = default;
IslandField::~IslandField() = default;

void IslandField::draw(platform::Canvas& screen, const Pond& pond) {
  if (!art_) art_ = std::make_unique<IslandArt>();
  IslandArt& art = *art_;

  for (const Ripple& r : ripples_) {
    if (r.closing) drawClosingWater(screen, r);
    else drawOpeningWater(screen, r);
  }

  const auto groups = landmasses();
  std::vector<std::vector<const Island*>> masses;
  masses.reserve(groups.size());
  for (const auto& g : groups) masses.push_back(massOf(islands_, g));

  // Settled land: one cached layer, redrawn only when what it shows changes.
  std::vector<IslandArt::Stamp> stamps;
  for (std::size_t m = 0; m < masses.size(); ++m)
    if (fullySettled(masses[m]))
      for (int i : groups[m]) {
        const IslandPtr& is = islands_[static_cast<std::size_t>(i)];
        stamps.push_back({is, is->X, is->Y});
      }
  if (stamps.empty()) {
    art.releaseLayer();
  } else {
    const int W = pond.worldWidth, H = pond.worldHeight;
    if (!art.layer.valid() || art.layer.width() != W || art.layer.height() != H) {
      // A new layer shows nothing yet, whatever was stamped on the old one.
      art.releaseLayer();
      if (auto img = screen.graphics().newImage(W, H)) art.layer = *img;
      else base::logf("Islands: layer image %dx%d: %s\n", W, H, img.error().message);
    }
    if (art.layer.valid()) {
      if (stamps != art.stamps) {
        platform::Canvas lc(screen.graphics(), art.layer);
        // Transparent rim colour: soft outer edges blend toward the rim, not toward black.
        lc.clear({static_cast<std::uint8_t>(kRim.r), static_cast<std::uint8_t>(kRim.g),
                  static_cast<std::uint8_t>(kRim.b), 0});
        std::vector<platform::Rect> boxes;
        for (const auto& mass : masses)
          if (fullySettled(mass)) {
            drawLand(lc, mass);
            boxes.push_back(landBox(mass));
          }
        art.inked = disjointBoxes(std::move(boxes), W, H);
        art.stamps = std::move(stamps);
        ++art.redraws;
      }
      // Through the boxes of land only: the rest of the layer is transparent, and blending
      // the whole screen for a few islands was a full pass of fill each frame. Clipped copies
      // of the whole layer, not copies of its parts, whose fractional texture coordinates may
      // land a pixel off.
      for (const platform::Rect& r : art.inked) screen.clipped(r).drawImage(art.layer, platform::Affine{});
    } else {
      for (const auto& mass : masses)
        if (fullySettled(mass)) drawLand(screen, mass);
    }
  }

  // Land still moving is drawn path by path; shore plants where algae still grows.
  auto plantsOf = [&](Island& is) {
    for (const auto& [x, y] : fringe(is)) {
      const auto px = base::toIntChecked(x), py = base::toIntChecked(y);
      if (!px || !py || *px < 0 || *py < 0 || *px >= pond.worldWidth || *py >= pond.worldHeight) continue;
      if (isLand(pond, *px, *py)) continue;
      if (pond.worldMap.read(*px, *py) < 1) continue;
      art.addPlant(static_cast<float>(x - 3), static_cast<float>(y - 3));
    }
  };
  for (std::size_t m = 0; m < masses.size(); ++m) {
    if (!fullySettled(masses[m])) {
      art.flushPlants(screen);
      drawLand(screen, masses[m]);
      for (int i : groups[m]) {
        Island& is = *islands_[static_cast<std::size_t>(i)];
        if (is.scale() >= 1) plantsOf(is);
      }
    } else {
      for (int i : groups[m]) plantsOf(*islands_[static_cast<std::size_t>(i)]);
    }
  }
  art.flushPlants(screen);

  for (const Droplet& d : droplets_)
    screen.fillCircle(static_cast<float>(d.x), static_cast<float>(d.y), 2, d.mud ? kMudDrop : kWaterDrop);
}

void IslandField::drawMinimapIslands(platform::Canvas& minimap, double sx, double sy) const {
  std::vector<const Island*> shown;
  for (const auto& is : islands_)
    if (is->settled() && is->standing()) shown.push_back(is.get());
  for (const Island* is : shown) minimap.fillPath(outline(*is, 1, sx, sy), straight(kLand));
  for (const Island* is : shown)
    for (int j = 0; j < kIslandShapeSamples; ++j) {
      const auto a = islandPoint(*is, j, 1), b = islandPoint(*is, j + 1, 1);
      const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
      const bool covered =
          std::any_of(shown.begin(), shown.end(), [&](const Island* o) { return o != is && o->contains(mx, my); });
      if (covered) continue;
      minimap.strokeLine(static_cast<float>(a.x * sx), static_cast<float>(a.y * sy), static_cast<float>(b.x * sx),
                         static_cast<float>(b.y * sy), 1, straight(kSpeckle));
    }
}

void IslandField::releaseImages() {
  if (!art_) return;
  art_->releaseLayer();
  if (art_->plant.valid()) art_->plant.release();
  art_->plant = {};
  art_->plantTried = false;
}

int IslandField::layerRedraws() const { return art_ ? art_->redraws : 0; }

std::vector<platform::Rect> IslandField::layerBoxes() const { return art_ ? art_->inked : std::vector<platform::Rect>{}; }

platform::Image IslandField::layerImage() const { return art_ ? art_->layer : platform::Image{}; }

}  // namespace game
