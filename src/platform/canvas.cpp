// The canvas: images with a transform, triangle batches and vector shapes, all drawn as
// SDL_RenderGeometry batches. Shapes are tessellated here; anti-aliasing is an outer ring of
// vertices one pixel wide whose alpha fades to zero.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/sdl_graphics.h"

namespace platform {

// --- paths ---

void Path::moveTo(float x, float y) {
  // The two vectors grow together, so closed_[i] belongs to contours_[i]; strokePath relies on
  // that. A second moveTo in a row leaves a contour of one point, which neither filling nor
  // stroking draws.
  contours_.push_back({PointF{x, y}});
  closed_.push_back(false);
}

void Path::lineTo(float x, float y) {
  if (contours_.empty()) {
    moveTo(x, y);
    return;
  }
  // The start point is copied by value before moveTo runs, because moveTo pushes onto contours_
  // and may move its storage.
  if (closed_.back()) {
    // Drawing on after close starts a new contour at the closed one's start.
    PointF start = contours_.back().front();
    moveTo(start.x, start.y);
  }
  contours_.back().push_back(PointF{x, y});
}

// Adds the arc as chords to the current contour, joined by a straight line from the last point if
// that contour is open. The sweep is signed, so a1 below a0 runs the other way round. Angles are
// in radians.
void Path::arc(float cx, float cy, float r, float a0, float a1) {
  const double sweep = static_cast<double>(a1) - a0;
  const double absR = std::fabs(r);
  int n = 1;
  if (absR > 0) {
    // A chord spanning angle s strays r * (1 - cos(s / 2)) from the arc; solved for a stray of 0.2
    // this gives the step. At r = 10 it is 2 * acos(0.98), about 0.4 radians, so a full turn takes
    // 16 chords. The inner max keeps tiny radii inside the domain of acos.
    const double step = 2 * std::acos(std::max(-1.0, 1 - 0.2 / std::max(absR, 0.2)));
    n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-3))), 1, 1024);
  }
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + sweep * i / n;
    const float x = static_cast<float>(cx + r * std::cos(a)), y = static_cast<float>(cy + r * std::sin(a));
    // After a closed contour the arc must begin at its own first point. lineTo would first go back
    // to the closed contour's start and draw a stray line from there.
    if (i == 0 && (contours_.empty() || closed_.back()))
      moveTo(x, y);
    else
      lineTo(x, y);
  }
}

// Only sets the flag; the closing segment is not stored as a point. Fill and stroke get it by
// wrapping from the last point to the first.
void Path::close() {
  if (!contours_.empty()) closed_.back() = true;
}

namespace {

constexpr double kPi = std::numbers::pi;

SDL_Color sdlColor(Color c, float alphaScale = 1) {
  const int a = static_cast<int>(std::lround(c.a * std::clamp(alphaScale, 0.0f, 1.0f)));
  return SDL_Color{c.r, c.g, c.b, static_cast<Uint8>(a)};
}

SDL_Color transparent(Color c) { return SDL_Color{c.r, c.g, c.b, 0}; }

Uint8 unit8(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Segments for a circle of radius r so that no chord strays more than a fifth of a pixel.
int circleSegments(double r) {
  // Small radii are settled here because the formula below needs r of at least 0.1: under that, 1
  // - 0.2 / r drops below -1 and acos gives NaN.
  if (r <= 1) return 8;
  const double step = 2 * std::acos(1 - 0.2 / r);
  // For r = 10 the step is about 0.4 and the result 16. The cap of 720 is reached at a radius of
  // roughly 21000 pixels; beyond that the chords stray further than a fifth of a pixel.
  return std::clamp(static_cast<int>(std::ceil(2 * kPi / step)), 8, 720);
}

// Appends to vertex and index lists it does not own, so several contours can go into one batch.
// The indices that add returns count from the start of the whole list, not of the current shape.
struct Mesh {
  std::vector<SDL_Vertex>& v;
  std::vector<int>& idx;
  int add(float x, float y, SDL_Color c) {
    v.push_back(SDL_Vertex{SDL_FPoint{x, y}, c, SDL_FPoint{0, 0}});
    return static_cast<int>(v.size()) - 1;
  }
  void tri(int a, int b, int c) {
    idx.push_back(a);
    idx.push_back(b);
    idx.push_back(c);
  }
  void quad(int a, int b, int c, int d) {  // a-b-c-d around
    tri(a, b, c);
    tri(a, c, d);
  }
};

struct Vec {
  double x = 0, y = 0;
};

// Removes points that repeat their predecessor (and, when closed, the first).
std::vector<Vec> cleanPoints(const std::vector<PointF>& pts, bool closed) {
  std::vector<Vec> out;
  out.reserve(pts.size());
  for (const auto& p : pts) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    Vec q{p.x, p.y};
    // The distance is taken to the last point kept, not the last one read, so a run of tiny steps
    // is not lost altogether: of x = 0, 0.00006 and 0.00012 the second goes and the third stays.
    // Neighbours in the result are thus at least 1e-4 apart, which lets later code divide by
    // segment lengths.
    if (!out.empty() && std::hypot(q.x - out.back().x, q.y - out.back().y) < 1e-4) continue;
    out.push_back(q);
  }
  if (closed)
    while (out.size() > 1 && std::hypot(out.front().x - out.back().x, out.front().y - out.back().y) < 1e-4)
      out.pop_back();
  return out;
}

// Offset directions at every point of a polyline: the miter of the adjacent segments' left
// normals, already scaled so that an offset of d moves the sides of the segments by d.
std::vector<Vec> miters(const std::vector<Vec>& p, bool closed) {
  // At a right-angled corner with normals (0, 1) and (-1, 0), the unit bisector is (-0.707, 0.707)
  // and its cosine with either normal is 0.707. The result is (-1, 1): an offset of d moves both
  // sides by d and the corner by 1.41 d.
  const std::size_t n = p.size();
  std::vector<Vec> m(n);
  auto normal = [&](std::size_t i, std::size_t j) {
    const double dx = p[j].x - p[i].x, dy = p[j].y - p[i].y;
    const double len = std::hypot(dx, dy);
    return len > 0 ? Vec{-dy / len, dx / len} : Vec{0, 0};
  };
  for (std::size_t i = 0; i < n; ++i) {
    const bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
    Vec n1 = hasPrev ? normal((i + n - 1) % n, i) : Vec{};
    Vec n2 = hasNext ? normal(i, (i + 1) % n) : Vec{};
    // An end of an open line has one segment only, so its normal stands for both and the end is
    // cut square to the line.
    if (!hasPrev) n1 = n2;
    if (!hasNext) n2 = n1;
    Vec s{n1.x + n2.x, n1.y + n2.y};
    const double len = std::hypot(s.x, s.y);
    // The normals cancel where the line turns straight back on itself. There is no bisector to
    // normalise then, so the incoming segment's normal is used.
    if (len < 1e-6) {
      m[i] = n1;
      continue;
    }
    s = {s.x / len, s.y / len};
    // Miter length 1/cos(half the turn), limited so that sharp turns do not spike out.
    const double cosHalf = std::max(s.x * n1.x + s.y * n1.y, 0.25);
    m[i] = {s.x / cosHalf, s.y / cosHalf};
  }
  return m;
}

// Strokes a polyline as parallel rails; inner rails carry the colour, outer ones (when
// anti-aliased) fade to transparent one pixel further out.
void strokePolyline(Mesh& mesh, const std::vector<Vec>& pts, bool closed, float width, Color c, bool aa) {
  // Written as !(width > 0) so that a NaN width is refused too. A single point has no direction
  // and draws nothing.
  if (pts.size() < 2 || !(width > 0)) return;
  // Two points joined both ways would lay the same band down twice; as an open line it is drawn
  // once, with its ends faded.
  if (closed && pts.size() < 3) closed = false;
  const double hw = width / 2.0;
  struct Rail {
    double off;
    SDL_Color col;
  };
  std::vector<Rail> rails;
  if (aa) {
    // The fade is centred on the true edge. A width of 4 gives hw = 2 and core = 1.5, so the
    // colour is full out to 1.5, half gone at 2 and clear at 2.5.
    const double core = std::max(hw - 0.5, 0.0);
    // Up to a width of 1 the core is 0 and three rails at -1, 0 and 1 remain, whose two ramps add
    // up to one pixel of coverage. Thinner lines cannot get narrower than that, so they get
    // fainter instead: a width of 0.5 keeps half the alpha.
    const SDL_Color solid = sdlColor(c, width < 1 ? width : 1.0f);
    const SDL_Color clear = transparent(c);
    rails.push_back({-(core + 1), clear});
    if (core > 0) {
      rails.push_back({-core, solid});
      rails.push_back({core, solid});
    } else {
      rails.push_back({0, solid});
    }
    rails.push_back({core + 1, clear});
  } else {
    rails.push_back({-hw, sdlColor(c)});
    rails.push_back({hw, sdlColor(c)});
  }
  std::vector<Vec> p = pts;
  const std::vector<Vec> m = miters(p, closed);
  const std::size_t nr = rails.size();
  // Adds one vertex per rail across the line at a point and returns the index of the first. Each
  // row holds its vertices in rail order, which is what lets the quads below pair rail r of one
  // row with rail r of the next.
  auto emitRow = [&](Vec at, Vec dir, bool fadeAll) {
    const int first = static_cast<int>(mesh.v.size());
    for (const auto& r : rails)
      mesh.add(static_cast<float>(at.x + dir.x * r.off), static_cast<float>(at.y + dir.y * r.off),
               fadeAll ? SDL_Color{r.col.r, r.col.g, r.col.b, 0} : r.col);
    return first;
  };
  std::vector<int> rows;
  const bool caps = aa && !closed;
  // A closed line has no ends to fade. Dividing by len needs the end points to be apart; for lines
  // and paths, cleanPoints has seen to that.
  if (caps) {
    // A pixel of fading beyond each open end, as along the sides.
    const double dx = p[1].x - p[0].x, dy = p[1].y - p[0].y, len = std::hypot(dx, dy);
    rows.push_back(emitRow(Vec{p[0].x - dx / len, p[0].y - dy / len}, m[0], true));
  }
  for (std::size_t i = 0; i < p.size(); ++i) rows.push_back(emitRow(p[i], m[i], false));
  if (caps) {
    const std::size_t k = p.size() - 1;
    const double dx = p[k].x - p[k - 1].x, dy = p[k].y - p[k - 1].y, len = std::hypot(dx, dy);
    rows.push_back(emitRow(Vec{p[k].x + dx / len, p[k].y + dy / len}, m[k], true));
  }
  const std::size_t nrows = rows.size();
  // A closed line joins its last row back to the first through the modulo below; an open one stops
  // a row earlier. An anti-aliased line of two points has four rows with its caps, so three
  // stretches, each one quad fewer across than there are rails.
  const std::size_t segs = closed ? nrows : nrows - 1;
  for (std::size_t s = 0; s < segs; ++s) {
    const int a = rows[s], b = rows[(s + 1) % nrows];
    for (std::size_t r = 0; r + 1 < nr; ++r)
      mesh.quad(a + static_cast<int>(r), b + static_cast<int>(r), b + static_cast<int>(r) + 1,
                a + static_cast<int>(r) + 1);
  }
}

// Gives n points with the first not repeated at the end. Users must close the ring themselves, by
// index or by stroking it as closed.
std::vector<Vec> circlePoints(double cx, double cy, double r, int n) {
  std::vector<Vec> pts(n);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    pts[i] = {cx + r * std::cos(a), cy + r * std::sin(a)};
  }
  return pts;
}

std::vector<Vec> arcPoints(double cx, double cy, double r, double a0, double a1) {
  const double sweep = a1 - a0;
  const int full = circleSegments(r);
  // Takes the share of a full circle's segments that the sweep covers, rounded up. With r = 10 and
  // a sweep of 1 radian that is 16 / 6.28, or 2.5, so 3 segments. Unlike circlePoints, both end
  // points are included, hence n + 1 points.
  const int n = std::clamp(static_cast<int>(std::ceil(full * std::fabs(sweep) / (2 * kPi))), 1, 4 * full);
  std::vector<Vec> pts(n + 1);
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + sweep * i / n;
    pts[i] = {cx + r * std::cos(a), cy + r * std::sin(a)};
  }
  return pts;
}

// --- filling contours by a fill rule, as trapezoids between the edges crossing each band ---

struct Edge {
  double x0, y0, x1, y1;  // y0 < y1
  int dir;                // +1 when the contour runs downward here
  // Extends the line past the edge's ends when y lies outside them, so callers check the range
  // first. The division is sound because buildEdges leaves out edges with y0 equal to y1.
  double xAt(double y) const { return x0 + (x1 - x0) * (y - y0) / (y1 - y0); }
};

std::vector<Edge> buildEdges(const std::vector<std::vector<Vec>>& contours) {
  std::vector<Edge> edges;
  for (const auto& c : contours) {
    const std::size_t n = c.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Vec a = c[i], b = c[(i + 1) % n];
      // A level edge never crosses the middle of a band or row, so it adds nothing to the winding,
      // and it would break the division in xAt.
      if (a.y == b.y) continue;
      if (a.y < b.y)
        edges.push_back({a.x, a.y, b.x, b.y, 1});
      else
        edges.push_back({b.x, b.y, a.x, a.y, -1});
    }
  }
  // The sweeps below walk this list with one forward index and stop at the first edge that starts
  // too low, so the order by top is required.
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });
  return edges;
}

// The rules part where contours overlap: a winding of 2 is inside for NonZero but outside for
// EvenOdd. Negative windings, from contours that run the other way, count alike.
bool insideByRule(int winding, FillRule rule) { return rule == FillRule::EvenOdd ? (winding & 1) != 0 : winding != 0; }

int windingAt(const std::vector<Edge>& edges, double x, double y) {
  int w = 0;
  for (const auto& e : edges) {
    // Half open, top included and bottom not, so that a vertex shared by two edges at height y is
    // counted once. Counting only the edges left of x gives the winding at the point.
    if (y < e.y0 || y >= e.y1) continue;
    if (e.xAt(y) < x) w += e.dir;
  }
  return w;
}

// Sweeps downward through the bands between successive heights in ys. In each band it takes the
// edges from left to right, sums their directions and puts a trapezoid between neighbours wherever
// the sum is inside. All contours must come in one call, as a hole exists only through the sum
// over both outlines.
void fillContours(Mesh& mesh, const std::vector<std::vector<Vec>>& contours, FillRule rule, SDL_Color col) {
  const std::vector<Edge> edges = buildEdges(contours);
  if (edges.empty()) return;
  // Band limits: every vertex and every crossing of two edges, so that edges keep their
  // order inside a band.
  std::vector<double> ys;
  ys.reserve(edges.size() * 2);
  for (const auto& e : edges) {
    ys.push_back(e.y0);
    ys.push_back(e.y1);
  }
  {
    std::vector<const Edge*> active;
    for (const auto& e : edges) {
      std::erase_if(active, [&](const Edge* a) { return a->y1 <= e.y0; });
      for (const Edge* a : active) {
        const double lo = std::max(a->y0, e.y0), hi = std::min(a->y1, e.y1);
        if (hi <= lo) continue;
        // These are the horizontal gaps between the two edges at the top and bottom of their
        // common height. A change of sign means they cross, at a height found by proportion: gaps
        // of -2 and 6 over a height of 8 cross 2 below lo.
        const double d0 = a->xAt(lo) - e.xAt(lo), d1 = a->xAt(hi) - e.xAt(hi);
        if ((d0 < 0 && d1 > 0) || (d0 > 0 && d1 < 0)) ys.push_back(lo + (hi - lo) * d0 / (d0 - d1));
      }
      active.push_back(&e);
    }
  }
  std::sort(ys.begin(), ys.end());
  // Heights that differ by less than 1e-9 are merged, or they would make bands with practically no
  // height.
  ys.erase(std::unique(ys.begin(), ys.end(), [](double a, double b) { return b - a < 1e-9; }), ys.end());

  struct Cross {
    double xa, xb, xm;
    int dir;
  };
  std::vector<Cross> cross;
  std::vector<const Edge*> active;
  std::size_t next = 0;
  for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
    // The middle decides which edges belong to the band and in what order. At ya or yb itself two
    // edges may meet and have the same x, which would leave their order open.
    const double ya = ys[k], yb = ys[k + 1], ym = (ya + yb) / 2;
    while (next < edges.size() && edges[next].y0 <= ym) active.push_back(&edges[next++]);
    std::erase_if(active, [&](const Edge* e) { return e->y1 <= ym; });
    cross.clear();
    for (const Edge* e : active)
      if (e->y0 <= ym && ym < e->y1) cross.push_back({e->xAt(ya), e->xAt(yb), e->xAt(ym), e->dir});
    std::sort(cross.begin(), cross.end(), [](const Cross& l, const Cross& r) { return l.xm < r.xm; });
    int w = 0;
    // For a square from 0 to 10 drawn right, down, left and up, the left edge has dir -1 and the
    // right one +1. The sum is -1 after the first, so the gap between them is filled, and 0 after
    // the second.
    for (std::size_t i = 0; i + 1 < cross.size(); ++i) {
      w += cross[i].dir;
      if (!insideByRule(w, rule)) continue;
      const Cross& l = cross[i];
      const Cross& r = cross[i + 1];
      const int a = mesh.add(static_cast<float>(l.xa), static_cast<float>(ya), col);
      const int b = mesh.add(static_cast<float>(r.xa), static_cast<float>(ya), col);
      const int c = mesh.add(static_cast<float>(r.xb), static_cast<float>(yb), col);
      const int d = mesh.add(static_cast<float>(l.xb), static_cast<float>(yb), col);
      mesh.quad(a, b, c, d);
    }
  }
}

// The same inside as one rectangle per pixel row and span, between the crossings of the edges
// at the row's middle: for a renderer that places corners on whole pixels (dropping the
// fractions), where trapezoids cut at fractional heights leave rows unfilled. Every pixel
// wholly inside the contours is covered: its row's span at the middle reaches past it.
// Only rows and columns within `bounds` (the target) are made.
void fillContoursByRows(Mesh& mesh, const std::vector<std::vector<Vec>>& contours, FillRule rule, SDL_Color col,
                        Rect bounds) {
  const std::vector<Edge> edges = buildEdges(contours);  // sorted by top
  if (edges.empty()) return;
  double bottom = edges[0].y1;
  for (const Edge& e : edges) bottom = std::max(bottom, e.y1);
  struct Cross {
    double x;
    int dir;
  };
  std::vector<Cross> cross;
  std::vector<const Edge*> active;
  std::size_t next = 0;
  // Rows start at the shape's top or just above the target, whichever is lower. Edges that end
  // above the first row are taken in and dropped again at once, so a shape far above the target
  // costs no rows.
  const double first = std::max(std::floor(edges[0].y0), static_cast<double>(bounds.y) - 1);
  const double last = std::min(std::ceil(bottom), static_cast<double>(bounds.y) + bounds.h + 1);
  const double left = static_cast<double>(bounds.x) - 1, right = static_cast<double>(bounds.x) + bounds.w + 1;
  for (double row = first; row < last; ++row) {
    const double yc = row + 0.5;
    while (next < edges.size() && edges[next].y0 <= yc) active.push_back(&edges[next++]);
    std::erase_if(active, [&](const Edge* e) { return e->y1 <= yc; });
    cross.clear();
    for (const Edge* e : active)
      if (e->y0 <= yc && yc < e->y1) cross.push_back({e->xAt(yc), e->dir});
    std::sort(cross.begin(), cross.end(), [](const Cross& l, const Cross& r) { return l.x < r.x; });
    int w = 0;
    for (std::size_t i = 0; i + 1 < cross.size(); ++i) {
      w += cross[i].dir;
      // Edges that meet at this height leave a span of no width, which is passed over while the
      // winding goes on being summed.
      if (!insideByRule(w, rule) || !(cross[i + 1].x > cross[i].x)) continue;
      // Whole pixels: from the one the span starts in to the last one it covers wholly.
      const auto x0 = static_cast<float>(std::floor(std::clamp(cross[i].x, left, right)));
      const auto x1 = static_cast<float>(std::floor(std::clamp(cross[i + 1].x, left, right)));
      // A span from 2.3 to 5.7 becomes columns 2 up to 5, which is pixels 2, 3 and 4. One from 2.3
      // to 2.9 floors to the same column twice and makes nothing.
      if (!(x1 > x0)) continue;
      const auto y0 = static_cast<float>(row), y1 = static_cast<float>(row + 1);
      const int a = mesh.add(x0, y0, col);
      const int b = mesh.add(x1, y0, col);
      const int c = mesh.add(x1, y1, col);
      const int d = mesh.add(x0, y1, col);
      mesh.quad(a, b, c, d);
    }
  }
}

// A ring one pixel wide outside the filled region along each contour, fading out.
void featherContours(Mesh& mesh, const std::vector<std::vector<Vec>>& contours, FillRule rule, Color c) {
  // The edges of all contours go in together, so that the probe sees the real inside. For a hole,
  // the side that is not filled is its interior, and the ring there runs inward.
  const std::vector<Edge> edges = buildEdges(contours);
  const SDL_Color solid = sdlColor(c), clear = transparent(c);
  for (const auto& pts : contours) {
    const std::size_t n = pts.size();
    if (n < 3) continue;
    // Which side is outside: probe beside the contour's longest edge.
    std::size_t best = 0;
    double bestLen = -1;
    for (std::size_t i = 0; i < n; ++i) {
      const Vec a = pts[i], b = pts[(i + 1) % n];
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      if (len > bestLen) bestLen = len, best = i;
    }
    const Vec a = pts[best], b = pts[(best + 1) % n];
    const Vec nrm{-(b.y - a.y) / bestLen, (b.x - a.x) / bestLen};
    // The longest edge gives the steadiest normal. The probe stays within a quarter of a pixel, or
    // of the edge's length if that is less, so that it does not step across a thin shape.
    const double probe = std::min(0.25, bestLen / 4);
    const Vec mid{(a.x + b.x) / 2 + nrm.x * probe, (a.y + b.y) / 2 + nrm.y * probe};
    // The miters point to the same side as the probe did, so if the probe lands inside, their sign
    // is turned round.
    const double side = insideByRule(windingAt(edges, mid.x, mid.y), rule) ? -1.0 : 1.0;
    const std::vector<Vec> m = miters(pts, true);
    const int first = static_cast<int>(mesh.v.size());
    for (std::size_t i = 0; i < n; ++i) {
      mesh.add(static_cast<float>(pts[i].x), static_cast<float>(pts[i].y), solid);
      mesh.add(static_cast<float>(pts[i].x + side * m[i].x), static_cast<float>(pts[i].y + side * m[i].y), clear);
    }
    for (std::size_t i = 0; i < n; ++i) {
      // Every point has two vertices in a row, solid at 2i and clear at 2i + 1, so p and q are
      // solid corners and p + 1 and q + 1 their clear partners.
      const int p = first + static_cast<int>(2 * i), q = first + static_cast<int>(2 * ((i + 1) % n));
      mesh.quad(p, q, q + 1, p + 1);
    }
  }
}

}  // namespace

// --- canvas ---

namespace {

// Starts a shape batch on the canvas's target; null when the canvas cannot draw.
SdlGraphics* begin(Graphics& g, const Image& target, const std::optional<Rect>& clip) {
  SdlGraphics* sg = asSdl(g);
  if (sg == nullptr || !sg->bindTarget(target, clip)) return nullptr;
  // The lists belong to the SdlGraphics and are used again for each shape, so a shape must be
  // flushed and its vertices noted before the next one begins.
  sg->verts.clear();
  sg->indices.clear();
  return sg;
}

// Positions the rasterisers handle safely: finite and far from integer overflow.
bool sane(const SDL_Vertex* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const float x = v[i].position.x, y = v[i].position.y;
    // The comparison is negated so that NaN fails it as well. One bad vertex makes the whole batch
    // unfit.
    if (!(std::fabs(x) <= 1e6f) || !(std::fabs(y) <= 1e6f)) return false;
  }
  return true;
}

// Nothing to draw: a transparent colour only matters when it replaces pixels, or when it is
// premultiplied light with no coverage (which adds).
bool invisible(Color c, Blend b) {
  if (b == Blend::None || c.a != 0) return false;
  return b != Blend::Premultiplied || (c.r == 0 && c.g == 0 && c.b == 0);
}

// The meshes fade a colour by lowering its alpha alone, as straight alpha wants. A
// premultiplied colour fades by all four components: each vertex's colour is scaled by how
// much of the shape's alpha it kept (edges of anti-aliased shapes, strokes under a pixel).
void premultiplyFades(std::vector<SDL_Vertex>& verts, Color c) {
  // Guards the division below.
  if (c.a == 0) return;
  for (auto& v : verts) {
    if (v.color.a == c.a) continue;
    // Rounds to nearest. With c.a = 200, a vertex faded to alpha 100 turns a red of 80 into 40;
    // the clear outer vertices become zero in all components.
    const auto scale = [&](Uint8 x) { return static_cast<Uint8>((x * v.color.a + c.a / 2) / c.a); };
    v.color.r = scale(v.color.r);
    v.color.g = scale(v.color.g);
    v.color.b = scale(v.color.b);
  }
}

// The pixels whose centres the triangles cover, as whole-pixel rectangles one row high. Each
// pixel comes once: rows and spans are half open, and an edge two triangles share is worked
// out alike for both.
void coveredSpans(const std::vector<SDL_Vertex>& v, const std::vector<int>& idx, Rect bounds, std::vector<SDL_Rect>& out) {
  out.clear();
  for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
    SDL_FPoint p[3] = {v[idx[t]].position, v[idx[t + 1]].position, v[idx[t + 2]].position};
    // Sorting from the top down, ties by x, also makes two triangles that share an edge pass its
    // ends to xAt in the same order. They then get the very same x, so no pixel falls between them
    // or into both.
    std::sort(p, p + 3, [](const SDL_FPoint& a, const SDL_FPoint& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
    // x of edge a-b (a above b) at height y.
    const auto xAt = [](const SDL_FPoint& a, const SDL_FPoint& b, double y) {
      return a.x + (static_cast<double>(b.x) - a.x) * (y - a.y) / (static_cast<double>(b.y) - a.y);
    };
    // Within the target (sane() keeps the corners within a million pixels).
    const int r0 = std::max(static_cast<int>(std::ceil(p[0].y - 0.5)), bounds.y - 1);
    // Row r counts if its centre r + 0.5 lies from the top up to, but not including, the bottom. A
    // height of 2.5 gives 2 in both formulas: a triangle that starts there has row 2, one that
    // ends there does not.
    const int r1 = std::min(static_cast<int>(std::ceil(p[2].y - 0.5)), bounds.y + bounds.h + 1);
    for (int r = r0; r < r1; ++r) {
      const double yc = r + 0.5;
      const double xLong = xAt(p[0], p[2], yc);
      // The long side runs from the top corner to the bottom one, and the other side changes at
      // the middle corner. With a level top or bottom this choice never picks the level edge, so
      // xAt does not divide by zero.
      const double xShort = yc < p[1].y ? xAt(p[0], p[1], yc) : xAt(p[1], p[2], yc);
      const double xl = std::min(xLong, xShort), xr = std::max(xLong, xShort);
      const double lo = bounds.x - 1.0, hi = static_cast<double>(bounds.x) + bounds.w + 1;
      const int c0 = static_cast<int>(std::ceil(std::clamp(xl, lo, hi) - 0.5));
      const int c1 = static_cast<int>(std::ceil(std::clamp(xr, lo, hi) - 0.5));
      // Columns follow the same rule by centres: from 1.2 to 4.6 gives c0 = 1 and c1 = 5, the
      // pixels 1 to 4.
      if (c1 > c0) out.push_back(SDL_Rect{c0, r, c1 - c0, 1});
    }
  }
}

// Draws the gathered batch in one of two ways: as plain rectangles in two passes, or as triangles
// in a single call. The positions are left as they were, so callers can still note the vertices
// afterwards.
void flushShapes(SdlGraphics* sg, Blend blend, Color c, Rect bounds) {
  if (sg->verts.empty() || sg->indices.empty() || !sane(sg->verts.data(), sg->verts.size())) return;
  auto& v = sg->verts;
  // The rectangles are drawn in a single colour, so they can stand in only for a batch without
  // faded vertices. Anti-aliased shapes therefore go on to the triangles.
  const bool uniform = std::all_of(v.begin(), v.end(), [&](const SDL_Vertex& x) {
    return x.color.r == v[0].color.r && x.color.g == v[0].color.g && x.color.b == v[0].color.b && x.color.a == v[0].color.a;
  });
  if (blend == Blend::Premultiplied && !sg->blendsPremultiplied() && uniform) {
    // Premultiplied light where the renderer has no such blend (and adds nothing with
    // triangles): the covered pixels as rectangles, darkened by black at the alpha, then the
    // colour added; the pixels a premultiplied blend gives.
    static thread_local std::vector<SDL_Rect> rects;
    coveredSpans(v, sg->indices, bounds, rects);
    if (rects.empty()) return;
    SDL_Renderer* r = sg->renderer();
    const SDL_Color col = v[0].color;
    // Darkening has to come before adding, or the new light would be dimmed too. A pixel of 200
    // under alpha 128 drops to about 100, and a red of 60 then makes it 160. At alpha 0 the black
    // would change nothing.
    if (col.a != 0) {
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(r, 0, 0, 0, col.a);
      SDL_RenderFillRects(r, rects.data(), static_cast<int>(rects.size()));
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_ADD);
    SDL_SetRenderDrawColor(r, col.r, col.g, col.b, 255);
    SDL_RenderFillRects(r, rects.data(), static_cast<int>(rects.size()));
    return;
  }
  // Changes the vertices in place, so it may run only once per batch.
  if (blend == Blend::Premultiplied && sg->blendsPremultiplied()) premultiplyFades(v, c);
  SDL_SetRenderDrawBlendMode(sg->renderer(), sg->blendMode(blend));
  SDL_RenderGeometry(sg->renderer(), nullptr, v.data(), static_cast<int>(v.size()), sg->indices.data(),
                     static_cast<int>(sg->indices.size()));
}

}  // namespace

// Notes the box around all the vertices given, the clear outer ones of anti-aliased shapes
// included, so the area may be a little larger than what shows.
void noteVertices(const Canvas& canvas, const SDL_Vertex* v, std::size_t n) {
  if (n == 0 || !canvas.recordsDrawnArea()) return;  // most canvases record nothing
  float x0 = v[0].position.x, y0 = v[0].position.y, x1 = x0, y1 = y0;
  for (std::size_t i = 1; i < n; ++i) {
    x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
    y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
  }
  canvas.noteDrawn(x0, y0, x1, y1);
}

// The new clip is cut to the target and to the clip already set, so nesting can only make it
// smaller. With columns 10 to 50 clipped, asking for 40 to 70 leaves 40 to 50. A negative size
// counts as zero.
Canvas Canvas::clipped(Rect r) const {
  Canvas c = *this;
  int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  int x1 = std::min(r.x + std::max(r.w, 0), width()), y1 = std::min(r.y + std::max(r.h, 0), height());
  if (clip_) {
    x0 = std::max(x0, clip_->x), y0 = std::max(y0, clip_->y);
    x1 = std::min(x1, clip_->x + clip_->w), y1 = std::min(y1, clip_->y + clip_->h);
  }
  // Where nothing overlaps, the clip is set with zero size rather than left unset, since an unset
  // clip means the whole target.
  c.clip_ = Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  return c;
}

// Grows the recorded area to take in a box, rounded outward to whole pixels: 2.3 to 5.1 becomes
// columns 2 up to 6. The negated comparisons turn away NaN as well as reversed boxes.
void Canvas::noteDrawn(float x0, float y0, float x1, float y1) const {
  if (drawn_ == nullptr || !(x1 >= x0) || !(y1 >= y0)) return;
  const Rect bound = clip_.value_or(Rect{0, 0, width(), height()});
  // Clamped while still a float, because converting a value outside the range of int is undefined.
  const auto inX = [&](float v) { return static_cast<int>(std::clamp(v, static_cast<float>(bound.x), static_cast<float>(bound.x + bound.w))); };
  const auto inY = [&](float v) { return static_cast<int>(std::clamp(v, static_cast<float>(bound.y), static_cast<float>(bound.y + bound.h))); };
  const int l = inX(std::floor(x0)), t = inY(std::floor(y0)), r = inX(std::ceil(x1)), b = inY(std::ceil(y1));
  if (r <= l || b <= t) return;
  Rect& d = *drawn_;
  // An area without size means that nothing is recorded yet. It must be replaced, not joined, or
  // its origin would be pulled into the union.
  if (d.w <= 0 || d.h <= 0) {
    d = Rect{l, t, r - l, b - t};
    return;
  }
  const int nl = std::min(d.x, l), nt = std::min(d.y, t);
  const int nr = std::max(d.x + d.w, r), nb = std::max(d.y + d.h, b);
  d = Rect{nl, nt, nr - nl, nb - nt};
}

void Canvas::clear(Color c) {
  SdlGraphics* sg = asSdl(*g_);
  if (sg == nullptr || !sg->bindTarget(target_, clip_)) return;
  // The whole target is passed on; noteDrawn cuts it down to the clip.
  noteDrawn(0, 0, static_cast<float>(width()), static_cast<float>(height()));
  SDL_Renderer* r = sg->renderer();
  SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
  const Rect tr = target_.rect();
  // SDL_RenderClear is right only if the target is its entire texture and no clip is set.
  // Otherwise it would wipe pixels next to the sub-image or outside the clip.
  if (!clip_ && tr.x == 0 && tr.y == 0 && tr.w == target_.handle()->w && tr.h == target_.handle()->h) {
    SDL_RenderClear(r);
  } else {
    // A sub-image, or a clip: the renderers' clear ignores the clip and takes the whole texture.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_Rect all{0, 0, tr.w, tr.h};
    SDL_RenderFillRect(r, &all);
  }
}

// The negated size tests refuse NaN, zero and negative sizes. An infinite width or height passes
// and is cut to the target below.
void Canvas::fillRect(float x, float y, float w, float h, Color c) {
  SdlGraphics* sg = asSdl(*g_);
  if (sg == nullptr || !(w > 0) || !(h > 0) || !std::isfinite(x) || !std::isfinite(y)) return;
  // Keep to the target (plus a margin) so that huge rectangles stay in the rasterisers' range.
  const float x0 = std::max(x, -1.0f), y0 = std::max(y, -1.0f);
  const float x1 = std::min(x + w, width() + 1.0f), y1 = std::min(y + h, height() + 1.0f);
  if (!(x1 > x0) || !(y1 > y0) || !sg->bindTarget(target_, clip_)) return;
  // From here on the trimmed values replace the arguments, for drawing and noting alike. On a
  // target 800 wide, x = -5000 with w = 10000 becomes -1 to 801.
  x = x0, y = y0, w = x1 - x0, h = y1 - y0;
  SDL_Renderer* r = sg->renderer();
  SDL_FRect rect{x, y, w, h};
  // The same two passes as in flushShapes, darkening and then adding. No spans are needed, as a
  // single rectangle touches each pixel once.
  if (shapeBlend_ == Blend::Premultiplied && !sg->blendsPremultiplied()) {
    if (c.a != 0) {
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(r, 0, 0, 0, c.a);
      SDL_RenderFillRectF(r, &rect);
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_ADD);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
  } else {
    SDL_SetRenderDrawBlendMode(r, sg->blendMode(shapeBlend_));
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
  }
  SDL_RenderFillRectF(r, &rect);
  noteDrawn(x, y, x + w, y + h);
}

void Canvas::drawImage(const Image& img, const Affine& m, ColorScale scale, Filter filter) {
  SdlGraphics* sg = asSdl(*g_);
  if (sg == nullptr || !sg->owns(img) || img.width() <= 0 || img.height() <= 0) return;
  // Compares textures, not areas, so a sub-image cannot be drawn onto another part of the same
  // texture either.
  if (img.handle() == target_.handle()) return;  // a texture cannot be drawn onto itself
  if (!sg->bindTarget(target_, clip_)) return;
  const auto& h = *img.handle();
  const Rect r = img.rect();
  // SDL wants texture coordinates as fractions of the whole texture, while the image may be a part
  // of it. A part 32 wide at x = 64 in a texture of 256 runs from 0.25 to 0.375.
  const float u0 = static_cast<float>(r.x) / h.w, v0 = static_cast<float>(r.y) / h.h;
  const float u1 = static_cast<float>(r.x + r.w) / h.w, v1 = static_cast<float>(r.y + r.h) / h.h;
  const SDL_Color col{unit8(scale.r), unit8(scale.g), unit8(scale.b), unit8(scale.a)};
  if (col.a == 0) return;
  // The corners go through the transform in order around the image, so the two triangles in idx
  // share the diagonal from p0 to p2 under any rotation or shear.
  const PointF p0 = m.apply(0, 0), p1 = m.apply(r.w, 0), p2 = m.apply(r.w, r.h), p3 = m.apply(0, r.h);
  const SDL_Vertex v[4] = {
      {SDL_FPoint{p0.x, p0.y}, col, SDL_FPoint{u0, v0}},
      {SDL_FPoint{p1.x, p1.y}, col, SDL_FPoint{u1, v0}},
      {SDL_FPoint{p2.x, p2.y}, col, SDL_FPoint{u1, v1}},
      {SDL_FPoint{p3.x, p3.y}, col, SDL_FPoint{u0, v1}},
  };
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  if (!sane(v, 4)) return;
  sg->setScaleMode(h.tex, filter);
  SDL_RenderGeometry(sg->renderer(), h.tex, v, 4, idx, 6);
  noteVertices(*this, v, 4);
}

void Canvas::drawTriangles(const Image& img, std::span<const Vertex> vertices, std::span<const int> indices,
                           Filter filter) {
  SdlGraphics* sg = asSdl(*g_);
  if (sg == nullptr || !sg->owns(img) || vertices.empty() || indices.size() < 3) return;
  if (img.handle() == target_.handle()) return;
  if (!sg->bindTarget(target_, clip_)) return;
  const auto& h = *img.handle();
  const Rect r = img.rect();
  // The u and v of a vertex are pixels within the image; adding the image's origin and multiplying
  // by these turns them into fractions of the texture.
  const float iw = 1.0f / h.w, ih = 1.0f / h.h;
  sg->verts.clear();
  sg->verts.reserve(vertices.size());
  for (const auto& vx : vertices)
    sg->verts.push_back(SDL_Vertex{SDL_FPoint{vx.x, vx.y}, SDL_Color{vx.color.r, vx.color.g, vx.color.b, vx.color.a},
                                   SDL_FPoint{(r.x + vx.u) * iw, (r.y + vx.v) * ih}});
  const int nv = static_cast<int>(vertices.size());
  // Leftover indices that make no full triangle are dropped, so 8 become 6. Only those that are
  // used get checked below.
  const std::size_t ni = indices.size() - indices.size() % 3;
  for (std::size_t i = 0; i < ni; ++i)
    if (indices[i] < 0 || indices[i] >= nv) return;  // a bad batch draws nothing
  if (!sane(sg->verts.data(), sg->verts.size())) return;
  sg->setScaleMode(h.tex, filter);
  SDL_RenderGeometry(sg->renderer(), h.tex, sg->verts.data(), nv, indices.data(), static_cast<int>(ni));
  noteVertices(*this, sg->verts.data(), sg->verts.size());
}

// Drawn as a fan around the centre, with a ring of quads added when anti-aliased.
void Canvas::fillCircle(float cx, float cy, float r, Color c, bool antialias) {
  if (!(r > 0) || invisible(c, shapeBlend_)) return;
  SdlGraphics* sg = begin(*g_, target_, clip_);
  if (sg == nullptr) return;
  Mesh mesh{sg->verts, sg->indices};
  if (!antialias) {
    const auto pts = circlePoints(cx, cy, r, circleSegments(r));
    const SDL_Color col = sdlColor(c);
    const int center = mesh.add(cx, cy, col);
    const int n = static_cast<int>(pts.size());
    for (const auto& p : pts) mesh.add(static_cast<float>(p.x), static_cast<float>(p.y), col);
    for (int i = 0; i < n; ++i) mesh.tri(center, center + 1 + i, center + 1 + (i + 1) % n);
  } else {
    // The fade straddles the true radius: for r = 10 the colour is full to 9.5 and clear at 10.5.
    // From r = 0.5 down no solid disc is left, and the fan itself fades from the centre outward.
    const double inner = std::max(r - 0.5, 0.0), outer = r + 0.5;
    const int n = circleSegments(outer);
    // A circle smaller than a pixel covers a fraction of one: fade it accordingly.
    const SDL_Color col = sdlColor(c, r < 0.5f ? 2 * r : 1.0f);
    const SDL_Color clear = transparent(c);
    const int center = mesh.add(cx, cy, col);
    const auto outerPts = circlePoints(cx, cy, outer, n);
    // Both rings are made with the same n, so point i of one faces point i of the other and the
    // quads between them do not twist.
    if (inner > 0) {
      const auto innerPts = circlePoints(cx, cy, inner, n);
      const int in0 = static_cast<int>(mesh.v.size());
      for (const auto& p : innerPts) mesh.add(static_cast<float>(p.x), static_cast<float>(p.y), col);
      const int out0 = static_cast<int>(mesh.v.size());
      for (const auto& p : outerPts) mesh.add(static_cast<float>(p.x), static_cast<float>(p.y), clear);
      for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        mesh.tri(center, in0 + i, in0 + j);
        mesh.quad(in0 + i, out0 + i, out0 + j, in0 + j);
      }
    } else {
      const int out0 = static_cast<int>(mesh.v.size());
      for (const auto& p : outerPts) mesh.add(static_cast<float>(p.x), static_cast<float>(p.y), clear);
      for (int i = 0; i < n; ++i) mesh.tri(center, out0 + i, out0 + (i + 1) % n);
    }
  }
  flushShapes(sg, shapeBlend_, c, Rect{0, 0, this->width(), this->height()});
  noteVertices(*this, sg->verts.data(), sg->verts.size());
}

void Canvas::strokeCircle(float cx, float cy, float r, float width, Color c, bool antialias) {
  if (!(r > 0) || !(width > 0) || invisible(c, shapeBlend_)) return;
  SdlGraphics* sg = begin(*g_, target_, clip_);
  if (sg == nullptr) return;
  Mesh mesh{sg->verts, sg->indices};
  // The segments are counted for the outer edge of the stroke, where the same angle leaves the
  // largest gap between chord and arc.
  strokePolyline(mesh, circlePoints(cx, cy, r, circleSegments(r + width / 2)), true, width, c, antialias);
  flushShapes(sg, shapeBlend_, c, Rect{0, 0, this->width(), this->height()});
  noteVertices(*this, sg->verts.data(), sg->verts.size());
}

void Canvas::strokeRect(float x, float y, float w, float h, float width, Color c, bool antialias) {
  if (!(w >= 0) || !(h >= 0) || !(width > 0) || invisible(c, shapeBlend_)) return;
  SdlGraphics* sg = begin(*g_, target_, clip_);
  if (sg == nullptr) return;
  Mesh mesh{sg->verts, sg->indices};
  // The stroke is centred on the outline, half of the width on either side. If w is 0, cleanPoints
  // leaves two points and a plain line is drawn; if both sizes are 0, one point is left and
  // nothing appears.
  strokePolyline(mesh, cleanPoints({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true), true, width, c, antialias);
  flushShapes(sg, shapeBlend_, c, Rect{0, 0, this->width(), this->height()});
  noteVertices(*this, sg->verts.data(), sg->verts.size());
}

void Canvas::strokeLine(float x0, float y0, float x1, float y1, float width, Color c, bool antialias) {
  if (!(width > 0) || invisible(c, shapeBlend_)) return;
  SdlGraphics* sg = begin(*g_, target_, clip_);
  if (sg == nullptr) return;
  Mesh mesh{sg->verts, sg->indices};
  // A line whose ends coincide is reduced to one point and draws nothing.
  strokePolyline(mesh, cleanPoints({{x0, y0}, {x1, y1}}, false), false, width, c, antialias);
  flushShapes(sg, shapeBlend_, c, Rect{0, 0, this->width(), this->height()});
  noteVertices(*this, sg->verts.data(), sg->verts.size());
}

void Canvas::strokeArc(float cx, float cy, float r, float a0, float a1, float width, Color c, bool antialias) {
  // Infinite or NaN angles are refused here, before arcPoints turns the sweep into a segment
  // count.
  if (!(r > 0) || !(width > 0) || invisible(c, shapeBlend_) || !std::isfinite(a0) || !std::isfinite(a1)) return;
  SdlGraphics* sg = begin(*g_, target_, clip_);
  if (sg == nullptr) return;
  Mesh mesh{sg->verts, sg->indices};
  // A full turn or more is drawn as one closed ring, so that the ends do not overlap and blend
  // twice. The small tolerance takes in sweeps that fall just short of a turn through float
  // rounding.
  if (std::fabs(static_cast<double>(a1) - a0) >= 2 * kPi - 1e-6) {
    strokePolyline(mesh, circlePoints(cx, cy, r, circleSegments(r + width / 2)), true, width, c, antialias);
  } else {
    strokePolyline(mesh, arcPoints(cx, cy, r, a0, a1), false, width, c, antialias);
  }
  flushShapes(sg, shapeBlend_, c, Rect{0, 0, this->width(), this->height()});
  noteVertices(*this, sg->verts.data(), sg->verts.size());
}

void Canvas::fillPath(const Path& p, Color c, bool antialias, FillRule rule) {
  if (invisible(c, shapeBlend_)) return;
  std::vector<std::vector<Vec>> contours;
  for (const auto& pts : p.contours()) {
    // Contours are cleaned as closed whatever their flag says, since a fill joins the last point
    // to the first anyway. Fewer than three points enclose nothing.
    auto clean = cleanPoints(pts, true);
    if (clean.size() >= 3) contours.push_back(std::move(clean));
  }
  if (contours.empty()) return;
  SdlGraphics* sg = begin(*g_, target_, clip_);
  if (sg == nullptr) return;
  Mesh mesh{sg->verts, sg->indices};
  if (sg->software()) fillContoursByRows(mesh, contours, rule, sdlColor(c), Rect{0, 0, width(), height()});
  else fillContours(mesh, contours, rule, sdlColor(c));
  // The ring goes into the same batch as the fill and lies wholly outside the outline, so an
  // anti-aliased path spreads up to a pixel further than a plain one.
  if (antialias) featherContours(mesh, contours, rule, c);
  flushShapes(sg, shapeBlend_, c, Rect{0, 0, this->width(), this->height()});
  noteVertices(*this, sg->verts.data(), sg->verts.size());
}

void Canvas::strokePath(const Path& p, float width, Color c, bool antialias) {
  if (!(width > 0) || invisible(c, shapeBlend_)) return;
  SdlGraphics* sg = begin(*g_, target_, clip_);
  if (sg == nullptr) return;
  Mesh mesh{sg->verts, sg->indices};
  const auto& cs = p.contours();
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const bool closed = p.closed()[i];
    // The flag matters twice: cleanPoints drops an end that repeats the start only in a closed
    // contour, and strokePolyline then joins the ends instead of fading them.
    strokePolyline(mesh, cleanPoints(cs[i], closed), closed, width, c, antialias);
  }
  flushShapes(sg, shapeBlend_, c, Rect{0, 0, this->width(), this->height()});
  noteVertices(*this, sg->verts.data(), sg->verts.size());
}

}  // namespace platform

namespace platform {

// Copies the given rectangles of src to the same places in a new image of w by h. If the image
// cannot be made, that failure is returned as it is.
base::Result<Image> redrawForCopies(Graphics& g, const Image& src, std::span<const Rect> shapes, int w, int h) {
  auto out = g.newImage(w, h);
  if (!out) return out;
  std::vector<Vertex> v;
  std::vector<int> idx;
  v.reserve(shapes.size() * 4);
  idx.reserve(shapes.size() * 6);
  for (const Rect& r : shapes) {
    // A rectangle must fit into the source and the new image alike; one that does not is left out
    // whole rather than trimmed.
    if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > std::min(w, src.width()) ||
        r.y + r.h > std::min(h, src.height()))
      continue;
    const float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
    const float x1 = static_cast<float>(r.x + r.w), y1 = static_cast<float>(r.y + r.h);
    const int base = static_cast<int>(v.size());
    // Position and texture coordinates are the same numbers, so each pixel lands where it was, at
    // its own size.
    v.push_back({x0, y0, x0, y0});
    v.push_back({x1, y0, x1, y0});
    v.push_back({x0, y1, x0, y1});
    v.push_back({x1, y1, x1, y1});
    // Triangles that share the other diagonal, so that every renderer rasterises them as
    // triangles, as the shapes were drawn before this sheet existed.
    for (int k : {0, 1, 2, 1, 2, 3}) idx.push_back(base + k);
  }
  Image source = src;
  // Without blending, the source's pixels replace those of the new image, alpha included; with
  // Blend::Alpha half-transparent ones would be mixed in.
  source.setBlend(Blend::None);
  Canvas(g, *out).drawTriangles(source, v, idx, Filter::Nearest);
  // Both images end up with Blend::Alpha, whatever blend src came with.
  source.setBlend(Blend::Alpha);
  out->setBlend(Blend::Alpha);
  return out;
}

}  // namespace platform
