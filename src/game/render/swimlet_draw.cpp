/*
 * Draws creatures as batches of textured quads. gatherSwimlet adds shadows, bodies and features to
 * vertices_ and indices_, and flushCells draws all that has been gathered and empties both. On the
 * way, trimQuads cuts circles to their visible pixels and notes their shapes, and tintStamps swaps
 * the white shapes for coloured copies kept on a second sheet; when it can't, the batch is drawn
 * from the white atlas with vertex colours. Gathering also moves the animation on, since it
 * changes leg phases and mouth sizes.
 */
#include "game/render/swimlet_draw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "base/log.h"
#include "base/mathutil.h"
#include "game/render/circle_atlas.h"

namespace game {
namespace {

constexpr platform::Color kWhite{255, 255, 255, 255};
constexpr platform::Color kBlack{0, 0, 0, 255};
constexpr platform::Color kShadow{0, 0, 0, 80};

platform::Color toColor(const Rgba& c) { return platform::Color{c.r, c.g, c.b, c.a}; }

// trunc of a cell's size, kept far from integer overflow.
long long truncSize(double v) { return base::toIntClamped(v, -(1 << 30), 1 << 30); }

}  // namespace

// Moves a coordinate to one of a few fixed places in its pixel: 2.4 has fraction 0.4 and becomes
// 2.3125, while -0.1 counts as 0.9 above -1 and becomes 0. Whole numbers stay as they are, which
// keeps circle stamps unscaled for trimQuads.
float snapVertex(float v) {
  const float fl = std::floor(v);
  const float f = v - fl;
  if (f < 3.0f / 16) return fl;
  if (f < 8.0f / 16) return fl + 5.0f / 16;
  if (f < 13.0f / 16) return fl + 11.0f / 16;
  return fl + 1;
}

// Builds the atlas on first use and again for another Graphics. atlas_ is filled only at the end,
// so after a failure the returned image is invalid and the next call tries again.
const platform::Image& SwimletPainter::atlas(platform::Graphics& g) {
  if (!atlas_.valid() || atlasOwner_ != &g) {
    atlas_ = platform::Image();
    atlasOwner_ = &g;
    // Coloured stamps belong to the renderer they were made on.
    if (tint_.valid()) tint_.release();
    tint_ = platform::Image();
    tintAt_.clear();
    // Shapes are stamped from a sheet of power-of-two sides holding each disc and ring as the
    // renderer draws it from the atlas: every stamp is then an exact rectangle copy, which the
    // software renderer does as a blit rather than as two rasterised triangles.
    const platform::PixelsRGBA px = makeCircleAtlasPixels();
    auto src = g.imageFromRGBA(px.width, px.height, px.rgba);
    if (!src) {
      base::logf("Creature atlas: %s\n", src.error().message);
      return atlas_;
    }
    const auto& l = circleAtlasLayout();
    std::vector<platform::Rect> shapes(l.disc.begin() + 1, l.disc.end());
    shapes.insert(shapes.end(), l.ring.begin() + 1, l.ring.end());
    auto sheet = platform::redrawForCopies(g, *src, shapes, kAtlasTextureWidth, kAtlasTextureHeight);
    src->release();
    if (!sheet) {
      base::logf("Creature atlas: %s\n", sheet.error().message);
      return atlas_;
    }
    platform::Canvas c(g, *sheet);
    c.setShapeBlend(platform::Blend::None);
    // The shapes list has no line in it, so its 3 x 3 block is painted here; the line is cut from
    // the middle pixel, with white on every side.
    c.fillRect(static_cast<float>(l.line.x - 1), static_cast<float>(l.line.y - 1), 3, 3, kWhite);
    // What each box covers, read back once: stamps are cut to it, sparing the renderer the
    // blending of transparent corners.
    auto drawn = g.readPixels(sheet->sub({0, 0, kAtlasWidth, kAtlasHeight}));
    // Discs use entries 1 to 50 and rings 52 to 101, the same numbers quadShape_ holds.
    covered_.assign(2 * (kAtlasMaxRadius + 1), platform::Rect{});
    radiusAtColumn_.assign(kAtlasWidth, 0);
    for (int i = 1; i <= kAtlasMaxRadius; ++i) {
      // Lets trimQuads find the radius from a quad's left texture edge alone; other columns stay
      // 0.
      radiusAtColumn_[static_cast<std::size_t>(l.disc[i].x)] = static_cast<std::uint8_t>(i);
      for (int ring = 0; ring < 2; ++ring) {
        const platform::Rect box = ring ? l.ring[i] : l.disc[i];
        // The box starts inside out, so the first visible pixel sets all four sides. If x1 is
        // still -1 afterwards, none was found and the whole box is kept.
        int x0 = box.w, y0 = box.h, x1 = -1, y1 = -1;
        for (int y = 0; y < box.h; ++y)
          for (int x = 0; x < box.w; ++x) {
            const std::size_t at = (static_cast<std::size_t>(box.y + y) * kAtlasWidth + box.x + x) * 4 + 3;
            if (drawn && (*drawn)[at] == 0) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
          }
        covered_[static_cast<std::size_t>(ring * (kAtlasMaxRadius + 1) + i)] =
            x1 < 0 ? platform::Rect{0, 0, box.w, box.h} : platform::Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
      }
    }
    atlas_ = *sheet;
  }
  return atlas_;
}

// Leaves 0 in quadShape_ for a quad that isn't a plain circle stamp. Must run before tintStamps,
// which goes by these numbers.
void SwimletPainter::trimQuads() {
  quadShape_.assign(vertices_.size() / 4, 0);
  if (covered_.empty()) return;
  for (std::size_t q = 0; q + 3 < vertices_.size(); q += 4) {
    platform::Vertex* v = &vertices_[q];
    // Upright, unscaled quads only: corners top-left, top-right, bottom-left, bottom-right.
    if (v[0].y != v[1].y || v[0].x != v[2].x || v[1].x - v[0].x != v[1].u - v[0].u ||
        v[2].y - v[0].y != v[2].v - v[0].v)
      continue;
    const int ux = static_cast<int>(v[0].u), vy = static_cast<int>(v[0].v);
    if (ux < 0 || ux >= static_cast<int>(radiusAtColumn_.size()) || static_cast<float>(ux) != v[0].u) continue;
    const int r = radiusAtColumn_[static_cast<std::size_t>(ux)];
    // A stroke can be upright and one unit long too, but its left edge, 2801, is no column's edge,
    // so r is 0 and it is passed over.
    if (r == 0 || (vy != 0 && vy != circleAtlasLayout().ring[r].y)) continue;
    const int shape = (vy != 0 ? kAtlasMaxRadius + 1 : 0) + r;
    quadShape_[q / 4] = static_cast<std::uint8_t>(shape);
    const platform::Rect c = covered_[static_cast<std::size_t>(shape)];
    const float left = static_cast<float>(c.x), top = static_cast<float>(c.y);
    const float right = static_cast<float>(c.x + c.w), bottom = static_cast<float>(c.y + c.h);
    // Copied first because the pass for k = 0 overwrites v[0]. Position and texture then move by
    // the same amounts, so the picture doesn't shift.
    const float x0 = v[0].x, y0 = v[0].y, u0 = v[0].u, v0 = v[0].v;
    for (int k = 0; k < 4; ++k) {
      const float fx = (k & 1) ? right : left, fy = (k & 2) ? bottom : top;
      v[k].x = x0 + fx;
      v[k].y = y0 + fy;
      v[k].u = u0 + fx;
      v[k].v = v0 + fy;
    }
  }
}

// Returns false when the batch has to be drawn from the white atlas. vertices_ is changed only in
// the last loop, after the last such return, so the caller can still draw it as it was.
bool SwimletPainter::tintStamps(platform::Graphics& g) {
  const auto& l = circleAtlasLayout();
  auto reset = [&]() {
    tintAt_.clear();
    penX_ = 4, penY_ = 0, rowH_ = 3;
    platform::Canvas c(g, tint_);
    c.clear();
    // The line pixel's block at the corner: legs are white strokes cut from it.
    c.setShapeBlend(platform::Blend::None);
    c.fillRect(0, 0, 3, 3, kWhite);
  };
  if (!tint_.valid()) {
    auto img = g.newImage(kTintSheetSide, kTintSheetSide);
    if (!img) {
      base::logf("Creature stamps: %s\n", img.error().message);
      return false;
    }
    tint_ = *img;
    reset();
  }
  const std::size_t quads = quadShape_.size();
  tintRect_.resize(quads);
  // Every quad is either a stamp, which gets its coloured copy, or a stroke cut from the line
  // pixel; anything else is drawn from the white atlas.
  for (std::size_t q = 0; q < quads; ++q) {
    if (quadShape_[q] != 0) continue;
    const platform::Vertex* v = &vertices_[q * 4];
    for (int k = 0; k < 4; ++k)
      if (v[k].u < l.line.x - 1 || v[k].u > l.line.x + 2 || v[k].v < l.line.y - 1 || v[k].v > l.line.y + 2 ||
          v[k].color != kWhite)
        return false;
  }
  // The first try adds to what the sheet already holds. If that is full, the sheet is emptied and
  // the whole batch is placed again, this time with just its own shapes.
  for (int attempt = 0; attempt < 2; ++attempt) {
    pending_.clear();
    bool full = false;
    for (std::size_t q = 0; q < quads && !full; ++q) {
      const int shape = quadShape_[q];
      if (shape == 0) continue;
      const platform::Color c = vertices_[q * 4].color;
      // Four colour bytes sit above the shape number, which is at most 101 and fits the low byte:
      // opaque white with disc 10 gives 0xFFFFFFFF0A.
      const std::uint64_t key = (std::uint64_t{c.r} << 32) | (std::uint64_t{c.g} << 24) | (std::uint64_t{c.b} << 16) |
                                (std::uint64_t{c.a} << 8) | static_cast<std::uint64_t>(shape);
      auto it = tintAt_.find(key);
      if (it == tintAt_.end()) {
        const platform::Rect cov = covered_[static_cast<std::size_t>(shape)];
        if (penX_ + cov.w > kTintSheetSide) {
          penX_ = 0;
          penY_ += rowH_ + 1;
          rowH_ = 0;
        }
        if (penY_ + cov.h > kTintSheetSide) {
          full = true;
          break;
        }
        const platform::Rect box = shape > kAtlasMaxRadius ? l.ring[shape - kAtlasMaxRadius - 1] : l.disc[shape];
        const platform::Rect at{penX_, penY_, cov.w, cov.h};
        penX_ += cov.w + 1;
        rowH_ = std::max(rowH_, cov.h);
        it = tintAt_.emplace(key, at).first;
        pending_.push_back({at, platform::Rect{box.x + cov.x, box.y + cov.y, cov.w, cov.h}, c});
      }
      tintRect_[q] = it->second;
    }
    if (!full) break;
    if (attempt == 1) return false;  // more colours and sizes in one frame than the sheet holds
    reset();
  }
  if (!pending_.empty()) {
    // Coloured copies: the white shape times the colour, written as it is.
    scratchV_.clear();
    scratchI_.clear();
    for (const Pending& p : pending_) {
      const int base = static_cast<int>(scratchV_.size());
      const float x0 = static_cast<float>(p.at.x), y0 = static_cast<float>(p.at.y);
      const float u0 = static_cast<float>(p.from.x), v0 = static_cast<float>(p.from.y);
      const float w = static_cast<float>(p.at.w), h = static_cast<float>(p.at.h);
      scratchV_.push_back({x0, y0, u0, v0, p.color});
      scratchV_.push_back({x0 + w, y0, u0 + w, v0, p.color});
      scratchV_.push_back({x0, y0 + h, u0, v0 + h, p.color});
      scratchV_.push_back({x0 + w, y0 + h, u0 + w, v0 + h, p.color});
      for (int k : platform::kQuadCorners) scratchI_.push_back(base + k);
    }
    platform::Image white = atlas_;
    // Blending is off so the sheet gets colour and alpha as they are; a translucent colour would
    // otherwise be blended here and again on dst. It is set back for batches drawn from the atlas.
    white.setBlend(platform::Blend::None);
    platform::Canvas(g, tint_).drawTriangles(white, scratchV_, scratchI_, platform::Filter::Nearest);
    white.setBlend(platform::Blend::Alpha);
  }
  // The batch now reads the coloured sheet, unmodulated.
  for (std::size_t q = 0; q < quads; ++q) {
    platform::Vertex* v = &vertices_[q * 4];
    if (quadShape_[q] == 0) {
      for (int k = 0; k < 4; ++k) {
        // Moves the stroke from the atlas's line block at (2800, 0) to the one at the sheet's
        // corner: u 2801 becomes 1.
        v[k].u -= static_cast<float>(l.line.x - 1);
        v[k].v -= static_cast<float>(l.line.y - 1);
      }
      continue;
    }
    const platform::Rect t = tintRect_[q];
    for (int k = 0; k < 4; ++k) {
      v[k].u = static_cast<float>(t.x + ((k & 1) ? t.w : 0));
      v[k].v = static_cast<float>(t.y + ((k & 2) ? t.h : 0));
      v[k].color = kWhite;
    }
  }
  return true;
}

// Sets a rectangle of src's size at the origin, maps it by m and adds its corners as top-left,
// top-right, bottom-left, bottom-right. trimQuads and tintStamps count on that order and on four
// vertices per quad.
void SwimletPainter::addQuad(const platform::Rect& src, platform::Color c, const platform::Affine& m) {
  const float w = static_cast<float>(src.w), h = static_cast<float>(src.h);
  const float a = static_cast<float>(m.a), b = static_cast<float>(m.c), cc = static_cast<float>(m.b),
              d = static_cast<float>(m.d), tx = static_cast<float>(m.tx), ty = static_cast<float>(m.ty);
  // The platform's Affine maps x' = a·x + c·y + tx, y' = b·x + d·y + ty.
  const float x0 = static_cast<float>(src.x), y0 = static_cast<float>(src.y);
  const float x1 = x0 + w, y1 = y0 + h;
  const int base = static_cast<int>(vertices_.size());
  auto vertex = [&](float x, float y, float u, float v) {
    vertices_.push_back(platform::Vertex{snapVertex(x), snapVertex(y), u, v, c});
  };
  vertex(tx, ty, x0, y0);
  vertex(a * w + tx, cc * w + ty, x1, y0);
  vertex(b * h + tx, d * h + ty, x0, y1);
  vertex(a * w + b * h + tx, cc * w + d * h + ty, x1, y1);
  for (int k : platform::kQuadCorners) indices_.push_back(base + k);
}

// The circle's centre lies d + 2 in from its box's corner. Radius 10.7 at (100, 50) becomes d = 10
// with the box's corner at (88, 38); below radius 1 nothing is added.
void SwimletPainter::stampCircle(platform::Color c, bool ring, double cx, double cy, double r) {
  const int d = circleRadius(r);
  if (d == 0) return;
  const auto& l = circleAtlasLayout();
  platform::Affine m;
  m.tx = cx - (d + 2);
  m.ty = cy - (d + 2);
  addQuad(ring ? l.ring[d] : l.disc[d], c, m);
}

// Stretches the line pixel to len by 1, moves it up half a unit to centre it on its axis, then
// turns it and moves it to the start.
void SwimletPainter::strokeLine(float x1, float y1, float x2, float y2) {
  const float len = std::hypot(x2 - x1, y2 - y1);
  platform::Affine m;
  m.scale(len, 1).translate(0, -0.5).rotate(std::atan2(y2 - y1, x2 - x1)).translate(x1, y1);
  addQuad(circleAtlasLayout().line, kWhite, m);
}

// Empties the batch even when no atlas could be made, so quads don't pile up from frame to frame.
void SwimletPainter::flushCells(platform::Canvas& dst) {
  if (indices_.empty()) return;
  platform::Graphics& g = dst.graphics();
  const platform::Image& img = atlas(g);
  trimQuads();
  const bool tinted = img.valid() && tintStamps(g);
  dst.drawTriangles(tinted ? tint_ : img, vertices_, indices_, platform::Filter::Nearest);
  ++drawCalls_;
  vertices_.clear();
  indices_.clear();
}

void SwimletPainter::drawCellShadow(const Cell& c) {
  const long long S = truncSize(c.size);
  stampCircle(kShadow, false, std::trunc(c.x) + 2, std::trunc(c.y) + 2, static_cast<double>(S / 2));
}

void SwimletPainter::drawCellBody(const Cell& c) {
  const long long S = truncSize(c.size);
  stampCircle(toColor(c.cellColor), false, std::trunc(c.x), std::trunc(c.y), static_cast<double>(S / 2));
}

// Draws the leg as eight joined strokes along a travelling wave. The sideways offset o is scaled
// by t, so the leg stays fixed at the cell and can swing widest toward the tip. With size 20,
// legLength 2 and legArc 25, L is 20 and A is 10.
void SwimletPainter::drawLeg(const Cell& c, double x, double y, double legPhase) {
  const double L = 0.5 * c.size * c.legLength;
  const double theta = (c.legAngle + 180) * M_PI / 180;
  const double A = c.legArc * L / 50;
  const double w = 0.3 * legPhase * c.legFrequency;
  const double ct = std::cos(theta), st = std::sin(theta);
  double px = x, py = y;
  for (int i = 1; i <= 8; ++i) {
    const double t = i / 8.0;
    const double o = std::sin(2 * M_PI * t - w) * A * t;
    const double nx = x + ct * L * t - st * o;
    const double ny = y + st * L * t + ct * o;
    strokeLine(static_cast<float>(px), static_cast<float>(py), static_cast<float>(nx), static_cast<float>(ny));
    px = nx;
    py = ny;
  }
}

void SwimletPainter::drawCellFeatures(Cell& c, double legPhase) {
  const double X = std::trunc(c.x), Y = std::trunc(c.y);
  const long long S = truncSize(c.size);
  const long long half = S / 2;
  switch (c.cellType) {
    case kEye:
      stampCircle(kWhite, false, X, Y - static_cast<double>(S / 6), static_cast<double>(half));
      stampCircle(toColor(c.eyeColor), false, X, Y, static_cast<double>(half / 2));
      break;
    case kMouth: {
      // mouthSize is the animation's counter: each gathering brings the disc one unit nearer the
      // centre and lets its radius grow, then starts over at 0.3 of the size. At size 20 it goes
      // from offset 6 with radius 2 to offset 1 with radius 4.
      const long long m = c.mouthSize;
      stampCircle(kBlack, false, X, Y + static_cast<double>(m), static_cast<double>((half - m) / 2));
      c.mouthSize = c.mouthSize > std::numeric_limits<int>::min() ? c.mouthSize - 1 : c.mouthSize;
      if (c.mouthSize <= 0) c.mouthSize = base::toIntClamped(0.3 * c.size, 0, std::numeric_limits<int>::max());
      break;
    }
    case kBrain:
      if (c.size > 0.9 * c.maxSize) stampCircle(kWhite, false, X, Y, static_cast<double>(half / 2));
      stampCircle(kBlack, true, X, Y, static_cast<double>(half / 2));
      break;
    case kLeg:
      drawLeg(c, X, Y, legPhase);
      break;
    default:
      break;
  }
}

void SwimletPainter::gatherSwimlet(Swimlet& s) {
  if (!s.isAlive) return;
  // One step per gathering, so gathering a swimlet twice in a frame doubles its leg speed. Past
  // 1000 the phase is folded back, which keeps it bounded.
  s.legPhase += 0.1;
  if (s.legPhase > 1000) s.legPhase = std::fmod(s.legPhase, 2 * M_PI);
  // Plain cells are never drawn; shadows under every body, features over every body.
  for (const Cell& c : s.cells())
    if (c.cellType == kBreeder) drawCellShadow(c);
  for (const Cell& c : s.cells())
    if (c.cellType != kPlain) drawCellBody(c);
  for (Cell& c : s.cells())
    if (c.cellType != kPlain && c.cellType != kBreeder) drawCellFeatures(c, s.legPhase);
}

void SwimletPainter::drawSwimlet(Swimlet& s, platform::Canvas& dst) {
  gatherSwimlet(s);
  flushCells(dst);
}

}  // namespace game
