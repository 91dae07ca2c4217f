/*
 * Turns the algae field into the opaque background of a frame and draws the labelled food grid
 * over the pond. The field is sampled once per 8-pixel cell into a grid of flags; AlgaeLayer::draw
 * compares these with the field, composes the touched rectangles from sprites on the CPU, uploads
 * them and copies the image to the screen. Flags, CPU pixels and image must stay in step, so a new
 * size, a new renderer or a failed upload clears valid_ and leads to a full repaint. gridPoint and
 * FoodGrid share one cell size, so a label names the cell it is drawn in.
 */
#include "game/algae/algae_draw.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "base/log.h"
#include "game/ui/text.h"

namespace game {

// --- sprites ---

platform::PixelsRGBA makeAlgaeSpritePixels() {
  constexpr int S = kAlgaeSpriteSize;
  platform::PixelsRGBA out;
  out.width = S * kAlgaeSprites;
  out.height = S;
  out.rgba.assign(static_cast<std::size_t>(out.width) * S * 4, 0);
  base::Rng rng(11);  // the same sprites in every launch
  // Premultiplied working colour per pixel of one sprite.
  struct Px {
    double r = 0, g = 0, b = 0, a = 0;
  };
  std::vector<Px> px(static_cast<std::size_t>(S) * S);
  // Source-over of an anti-aliased disc (coverage from 4 x 4 samples per pixel).
  auto disc = [&](double cx, double cy, double r, double cr, double cg, double cb) {
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        int inside = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) {
            // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in each direction; 8
            // of the 16 inside the disc give a coverage of 0.5.
            const double dx = x + (sx + 0.5) / 4 - cx, dy = y + (sy + 0.5) / 4 - cy;
            inside += dx * dx + dy * dy <= r * r;
          }
        if (!inside) continue;
        const double a = inside / 16.0;
        Px& p = px[static_cast<std::size_t>(y) * S + x];
        p.r = cr * a + p.r * (1 - a);
        p.g = cg * a + p.g * (1 - a);
        p.b = cb * a + p.b * (1 - a);
        p.a = a + p.a * (1 - a);
      }
  };
  for (int k = 0; k < kAlgaeSprites; ++k) {
    std::fill(px.begin(), px.end(), Px{});
    const int blobs = 1 + rng.random(3);
    for (int i = 0; i < blobs; ++i) {
      const double r = 3.5 + 3.5 * rng.U();
      // The extra half pixel keeps the disc clear of the sprite's border: r = 7 gives m = 7.5 and
      // centres from 7.5 to 16.5 in the 24-pixel square.
      const double m = r + 0.5;
      const double span = S - 2 * m;
      const double x = m + rng.U() * span;
      const double y = m + rng.U() * span;
      disc(x, y, r, 40, 110, 52);
      // The shift is about 0.21 r along the diagonal, and 0.21 r + 0.78 r stays below r, so the
      // dark disc remains visible as a rim all round.
      disc(x - 0.15 * r, y - 0.15 * r, 0.78 * r, 60, 150, 70);  // lighter towards the top left
    }
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        const Px& p = px[static_cast<std::size_t>(y) * S + x];
        std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * out.width + k * S + x) * 4];
        // Untouched pixels keep the zeros of the buffer, which also avoids a division by zero
        // below, where premultiplied colour becomes straight colour.
        if (p.a <= 0) continue;
        o[0] = static_cast<std::uint8_t>(std::lround(std::min(255.0, p.r / p.a)));
        o[1] = static_cast<std::uint8_t>(std::lround(std::min(255.0, p.g / p.a)));
        o[2] = static_cast<std::uint8_t>(std::lround(std::min(255.0, p.b / p.a)));
        o[3] = static_cast<std::uint8_t>(std::lround(255 * p.a));
      }
  }
  return out;
}

// --- the grid of painted cells ---

bool algaeCellSample(const AlgaeMap& map, int col, int row) {
  // One pixel stands for the whole cell. Shore algae (3) and reads outside the field (-1) count as
  // no sprite.
  const int v = map.read(col * kAlgaeGrid, row * kAlgaeGrid);
  return v == 1 || v == 2;
}

// A cell's flag is updated as its index is returned, so the caller must repaint every returned
// cell: the next call no longer reports it.
std::vector<int> algaeChanges(AlgaeGridState& g, const AlgaeMap& map, int limit) {
  std::vector<int> changes;
  const int n = g.cols * g.rows;
  if (n <= 0 || limit <= 0 || static_cast<int>(g.on.size()) != n) return changes;
  if (g.cursor < 0 || g.cursor >= n) g.cursor = 0;
  int last = -1;
  for (int k = 0; k < n; ++k) {
    const int idx = (g.cursor + k) % n;
    const bool now = algaeCellSample(map, idx % g.cols, idx / g.cols);
    if (now == (g.on[idx] != 0)) continue;
    g.on[idx] = now;
    changes.push_back(idx);
    last = idx;
    if (static_cast<int>(changes.size()) == limit) break;
  }
  // With n = 10, cursor 8, limit 2 and changes at 9 and 1, the walk stops at 1 and the cursor
  // becomes 2. Below the limit the whole grid was walked, so the cursor can stay.
  if (static_cast<int>(changes.size()) == limit) g.cursor = (last + 1) % n;
  return changes;
}

// --- the layer ---

namespace {

// Where the sprite of grid cell (col, row) has its top-left corner: the cell, less a fixed
// jitter, so that neighbours overlap without lining up.
int spriteLeft(int col) { return kAlgaeGrid * col + (88 * col) % 7 - 11; }
// The jitter is 0 to 6, so a sprite of row r stays within 8r - 11 to 8r + 18, and columns have the
// same bounds. The cell range in compose and the dirty tiles in draw depend on them. Row 1 gives 8
// + 136 % 7 - 11 = 0.
int spriteTop(int row) { return kAlgaeGrid * row + (136 * row) % 7 - 11; }
int spriteOf(int col, int row) { return (24 * col + 40 * row) % kAlgaeSprites; }

}  // namespace

platform::PixelsRGBA AlgaeLayer::spritesAsDrawnBy(platform::Graphics& g) {
  // Sprites were stamped by the renderer from a sheet of power-of-two sides holding each as
  // that renderer draws it from the decoded pixels (on some renderers a pixel off from them);
  // the pixels of that sheet keep the picture the same.
  platform::PixelsRGBA px = makeAlgaeSpritePixels();
  auto decoded = g.imageFromRGBA(px.width, px.height, px.rgba);
  // Any failure here falls back to the generated pixels. compose looks for sprite k at x = 24k and
  // steps by the sheet's own width, so both the 480-pixel and the 512-pixel sheet work.
  if (!decoded) return px;
  std::vector<platform::Rect> shapes;
  for (int k = 0; k < kAlgaeSprites; ++k) shapes.push_back({k * kAlgaeSpriteSize, 0, kAlgaeSpriteSize, kAlgaeSpriteSize});
  constexpr int kSheetWidth = 512, kSheetHeight = 32;
  auto sheet = platform::redrawForCopies(g, *decoded, shapes, kSheetWidth, kSheetHeight);
  decoded->release();
  if (!sheet) return px;
  auto drawn = g.readPixels(*sheet);
  sheet->release();
  if (!drawn) return px;
  return platform::PixelsRGBA{kSheetWidth, kSheetHeight, std::move(*drawn)};
}

bool AlgaeLayer::ensureImage(platform::Graphics& g, int w, int h) {
  if (owner_ != &g || sprites_.rgba.empty()) {
    sprites_ = spritesAsDrawnBy(g);
    // Forces the block below to make a new image, even when the size is unchanged.
    owner_ = nullptr;
  }
  if (owner_ != &g || !water_.valid() || water_.width() != w || water_.height() != h) {
    // Only an image of the current renderer is released through its handle; one from another
    // renderer is just forgotten.
    if (owner_ == &g && water_.valid()) water_.release();
    water_ = platform::Image();
    auto water = g.newImage(w, h);
    if (!water) {
      base::logf("Algae layer: %s\n", water.error().message);
      return false;
    }
    water_ = *water;
    water_.setBlend(platform::Blend::None);  // opaque: copied onto the screen as it is
    owner_ = &g;
    valid_ = false;
  }
  if (pw_ != w || ph_ != h) {
    pixels_.assign(static_cast<std::size_t>(w) * h * 4, 0);
    pw_ = w, ph_ = h;
    valid_ = false;
  }
  return true;
}

// The rectangle must lie inside the pixel buffer, as nothing here clips it. Unchanged neighbours
// that reach into it are painted too, because the rectangle starts out empty.
void AlgaeLayer::compose(const platform::Rect& q) {
  constexpr int S = kAlgaeSpriteSize;
  // The picture is the one the renderers gave when the sprites were stamped on a transparent
  // layer, which was then blended over the water: stamping blends straight alpha as if the
  // layer were opaque (colour = s·a + d·(1 - a), alpha = a + d_a·(1 - a)), which darkens the
  // soft edges where sprites overlap nothing. The same two steps here keep that picture.
  algae_.assign(static_cast<std::size_t>(q.w) * q.h * 4, 0);
  const int cols = grid_.cols, rows = grid_.rows;
  // Sprites reach from 11 pixels before their cell to 13 after it.
  const int r0 = std::max(0, (q.y - S + 11) / kAlgaeGrid - 1), r1 = std::min(rows - 1, (q.y + q.h + 11) / kAlgaeGrid + 1);
  // The range is a little too wide to allow for the jitter, and the overlap test below drops the
  // excess. For q.x = 40 it starts at column 27 / 8 - 1 = 2, whose sprite covers x 6 to 29 and is
  // skipped.
  const int c0 = std::max(0, (q.x - S + 11) / kAlgaeGrid - 1), c1 = std::min(cols - 1, (q.x + q.w + 11) / kAlgaeGrid + 1);
  // Adding 127 rounds to the nearest value: s = 110, d = 0, a = 180 gives 19927 / 255 = 78, where
  // plain division would give 77.
  const auto mix = [](unsigned s, unsigned d, unsigned a) { return static_cast<std::uint8_t>((s * a + d * (255 - a) + 127) / 255); };
  // Later cells cover earlier ones. Full and partial repaints must use this same order, or seams
  // would show at the edges of repainted rectangles.
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      if (!grid_.on[static_cast<std::size_t>(r) * cols + c]) continue;
      const int left = spriteLeft(c), top = spriteTop(r);
      const int x0 = std::max(left, q.x), x1 = std::min(left + S, q.x + q.w);
      const int y0 = std::max(top, q.y), y1 = std::min(top + S, q.y + q.h);
      if (x0 >= x1 || y0 >= y1) continue;
      const int sheetX = spriteOf(c, r) * S;
      for (int y = y0; y < y1; ++y) {
        const std::uint8_t* src = &sprites_.rgba[(static_cast<std::size_t>(y - top) * sprites_.width + sheetX + (x0 - left)) * 4];
        std::uint8_t* dst = &algae_[(static_cast<std::size_t>(y - q.y) * q.w + (x0 - q.x)) * 4];
        for (int x = x0; x < x1; ++x, src += 4, dst += 4) {
          const unsigned a = src[3];
          if (a == 0) continue;
          if (a == 255) {  // most of a sprite: it covers what was there
            std::copy(src, src + 4, dst);
            continue;
          }
          // A green of 110 at alpha 128 on an empty pixel becomes 55 with alpha 128 here, and 28
          // once it is blended over the water below.
          dst[0] = mix(src[0], dst[0], a);
          dst[1] = mix(src[1], dst[1], a);
          dst[2] = mix(src[2], dst[2], a);
          dst[3] = static_cast<std::uint8_t>(a + (dst[3] * (255 - a) + 127) / 255);
        }
      }
    }
  // Each branch writes alpha 255, which the image needs because it is copied to the screen without
  // blending.
  const platform::Color water = kWaterColor;
  for (int y = 0; y < q.h; ++y) {
    const std::uint8_t* src = &algae_[static_cast<std::size_t>(y) * q.w * 4];
    std::uint8_t* dst = &pixels_[(static_cast<std::size_t>(q.y + y) * pw_ + q.x) * 4];
    for (int x = 0; x < q.w; ++x, src += 4, dst += 4) {
      const unsigned a = src[3];
      if (a == 0) {
        dst[0] = water.r, dst[1] = water.g, dst[2] = water.b, dst[3] = 255;
        continue;
      }
      if (a == 255) {
        std::copy(src, src + 4, dst);
        continue;
      }
      dst[0] = mix(src[0], water.r, a);
      dst[1] = mix(src[1], water.g, a);
      dst[2] = mix(src[2], water.b, a);
      dst[3] = 255;
    }
  }
}

bool AlgaeLayer::upload(platform::Graphics& g, const platform::Rect& q) {
  base::Status done;
  if (q.x == 0 && q.y == 0 && q.w == pw_ && q.h == ph_) {
    done = g.updateImage(water_, pixels_);
  } else {
    // The rows of q lie pw_ pixels apart in the buffer, so they are packed tightly first. Old
    // contents need no clearing, as every byte is overwritten.
    scratch_.resize(static_cast<std::size_t>(q.w) * q.h * 4);
    for (int y = 0; y < q.h; ++y) {
      const auto from = pixels_.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(q.y + y) * pw_ + q.x) * 4);
      std::copy(from, from + static_cast<std::ptrdiff_t>(q.w) * 4, scratch_.begin() + static_cast<std::ptrdiff_t>(y) * q.w * 4);
    }
    done = g.updateImage(water_.sub(q), scratch_);
  }
  if (!done) {
    base::logf("Algae layer: %s\n", done.error().message);
    valid_ = false;  // painted again in full next frame
    return false;
  }
  ++lastUploads_;
  return true;
}

void AlgaeLayer::draw(platform::Canvas& screen, const AlgaeMap& map) {
  const int w = map.width(), h = map.height();
  lastRepainted_ = 0;
  lastUploads_ = 0;
  if (w <= 0 || h <= 0) {
    screen.clear(kWaterColor);
    return;
  }
  // Rounded up, so a width of 1281 gives 161 columns. The top-left pixel of a cut-off cell still
  // lies inside the field.
  const int cols = (w + kAlgaeGrid - 1) / kAlgaeGrid, rows = (h + kAlgaeGrid - 1) / kAlgaeGrid;
  if (grid_.cols != cols || grid_.rows != rows) {
    grid_.cols = cols;
    grid_.rows = rows;
    grid_.cursor = 0;
    grid_.on.assign(static_cast<std::size_t>(cols) * rows, 0);
    valid_ = false;
  }
  platform::Graphics& g = screen.graphics();
  if (!ensureImage(g, w, h)) {
    screen.clear(kWaterColor);
    return;
  }

  if (!valid_) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) grid_.on[static_cast<std::size_t>(r) * cols + c] = algaeCellSample(map, c, r);
    const platform::Rect all{0, 0, w, h};
    compose(all);
    lastRepainted_ = cols * rows;
    // Stays false after a failed upload, so the next frame starts over with a full repaint.
    valid_ = upload(g, all);
  } else {
    // Cells beyond the limit keep their old flag and therefore their old picture until a later
    // frame reaches them.
    const std::vector<int> changes = algaeChanges(grid_, map, kAlgaeRepaintLimit);
    lastRepainted_ = static_cast<int>(changes.size());
    if (!changes.empty()) {
      // A changed cell repaints the 8-pixel tiles around it that its own and its neighbours'
      // sprites reach (tile t covers x from 8t - 11 to 8t - 4, the same for y). The dirty
      // tiles are repainted once each, whichever cells made them dirty.
      const int tc = cols + 4, tr = rows + 4;
      dirty_.assign(static_cast<std::size_t>(tc) * tr, 0);
      for (int idx : changes) {
        const int c = idx % cols, r = idx / cols;
        // A sprite with its jitter spans at most 30 pixels and four tiles span 32. Column 5 marks
        // tiles 5 to 8, that is x 29 to 60. The highest index, cols + 2, fits the cols + 4 tiles
        // of a row.
        for (int ty = r; ty <= r + 3; ++ty)
          for (int tx = c; tx <= c + 3; ++tx) dirty_[static_cast<std::size_t>(ty) * tc + tx] = 1;
      }
      // Merge the dirty tiles into rectangles: runs along each tile row, extended downwards
      // while the row below has the same run.
      struct Open {
        int t0, t1, ty0;
        bool kept;
      };
      std::vector<platform::Rect> rects;
      std::vector<Open> open, next;
      auto close = [&](const Open& o, int tyEnd) {
        // The right and lower ends are exclusive: tiles 5 to 8 give x0 = 29 and x1 = 61. Clipping
        // is needed because tile 0 starts at -11 and the last tiles pass the far edge.
        const int x0 = std::max(0, 8 * o.t0 - 11), x1 = std::min(w, 8 * o.t1 - 3);
        const int y0 = std::max(0, 8 * o.ty0 - 11), y1 = std::min(h, 8 * tyEnd - 3);
        if (x0 < x1 && y0 < y1) rects.push_back(platform::Rect{x0, y0, x1 - x0, y1 - y0});
      };
      // The extra pass at ty == tr finds no runs and so closes whatever is still open.
      for (int ty = 0; ty <= tr; ++ty) {
        next.clear();
        for (Open& o : open) o.kept = false;
        for (int tx = 0; ty < tr && tx < tc;) {
          if (!dirty_[static_cast<std::size_t>(ty) * tc + tx]) {
            ++tx;
            continue;
          }
          int end = tx;
          while (end + 1 < tc && dirty_[static_cast<std::size_t>(ty) * tc + end + 1]) ++end;
          Open run{tx, end, ty, false};
          // Only a run with exactly the same ends continues a rectangle; otherwise the old one is
          // closed and a new one begins. The rectangles therefore never overlap.
          for (Open& o : open)
            if (o.t0 == tx && o.t1 == end) {
              o.kept = true;
              run.ty0 = o.ty0;
            }
          next.push_back(run);
          tx = end + 1;
        }
        for (const Open& o : open)
          if (!o.kept) close(o, ty - 1);
        std::swap(open, next);
      }
      // The flags of all changes are already set, so the order of the rectangles does not matter.
      // After a failed upload the rest can be dropped, since the full repaint covers them.
      for (const platform::Rect& q : rects) {
        compose(q);
        if (!upload(g, q)) break;
      }
    }
  }
  // Clears the part of a larger screen that the image does not cover.
  if (screen.width() > water_.width() || screen.height() > water_.height()) screen.clear(kWaterColor);
  screen.drawImage(water_, platform::Affine{});
}

// --- the food grid ---

std::pair<double, double> gridCellSize(int viewWidth, int worldHeight) {
  // Fractions are kept so that the last cell ends at the pond's edge: a height of 800 gives rows
  // of 133.33, not 133.
  return {viewWidth / 8.0, worldHeight / 6.0};
}

std::optional<std::pair<int, int>> gridPoint(std::string_view label, int viewWidth, int worldHeight, base::Rng& rng) {
  while (!label.empty() && std::isspace(static_cast<unsigned char>(label.front()))) label.remove_prefix(1);
  while (!label.empty() && std::isspace(static_cast<unsigned char>(label.back()))) label.remove_suffix(1);
  if (label.size() != 2) return std::nullopt;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  const char digit = label[1];
  if (letter < 'A' || letter > 'H' || digit < '1' || digit > '6') return std::nullopt;
  const int col = letter - 'A', row = digit - '1';
  const auto [cw, ch] = gridCellSize(viewWidth, worldHeight);
  // For "C4" in a 1280 x 600 view the cell is 160 x 100, so x falls from 360 to 440 and y from 325
  // to 375. Rejected labels draw no random numbers, and x is drawn before y.
  const double x = cw * (col + 0.25 + 0.5 * rng.U());
  const double y = ch * (row + 0.25 + 0.5 * rng.U());
  return std::make_pair(static_cast<int>(x), static_cast<int>(y));
}

void FoodGrid::draw(platform::Canvas& screen, int viewWidth, int worldHeight, double textSize) {
  const int w = viewWidth, h = worldHeight;
  if (w <= 0 || h <= 0) return;
  platform::Graphics& g = screen.graphics();
  const auto [cw, ch] = gridCellSize(w, h);
  // The lines are cached and redrawn only for a new size or renderer; the labels are drawn on each
  // call, as the text size may differ.
  if (owner_ != &g || !lines_.valid() || lines_.width() != w || lines_.height() != h) {
    if (lines_.valid() && owner_ == &g) lines_.release();
    auto img = g.newImage(w, h);
    if (!img) {
      base::logf("Food grid: %s\n", img.error().message);
      return;
    }
    lines_ = *img;
    owner_ = &g;
    platform::Canvas c(g, lines_);
    c.clear();
    const platform::Color white{255, 255, 255, 255};
    for (int i = 1; i <= 7; ++i) c.fillRect(static_cast<float>(std::trunc(i * cw)), 0, 1, static_cast<float>(h), white);
    for (int i = 1; i <= 5; ++i) c.fillRect(0, static_cast<float>(std::trunc(i * ch)), static_cast<float>(w), 1, white);
  }
  // The lines are opaque in the image and faded here as a whole, so their crossings come out no
  // brighter than the rest.
  screen.drawImage(lines_, platform::Affine{}, platform::ColorScale{1, 1, 1, 0.25f});
  const int lh = lineHeight(textSize);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 8; ++c) {
      const std::string label{static_cast<char>('A' + c), static_cast<char>('1' + r)};
      drawTextColor(screen, label, static_cast<int>(c * cw) + 5, static_cast<int>((r + 1) * ch) - lh - 2,
                    platform::Color{255, 255, 255, 110}, textSize);
    }
}

}  // namespace game
