// Draws the game's icon at every size and writes assets/icons/icon_<size>.png.
//
//   ninja make_icons && ./make_icons [output-folder]    (default: assets/icons, run from the
//                                                        repository's top folder)
//
// The picture is a swimlet seen from above: a ring of coloured cells around a core, one of them
// an eye, on a deep pond-blue rounded square. It is computed per pixel with supersampling, so
// every size is drawn directly rather than scaled from another.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace {

struct RGBA {
  double r = 0, g = 0, b = 0, a = 0;  // premultiplied, 0..1
};

RGBA over(RGBA top, RGBA under) {
  const double k = 1 - top.a;
  return {top.r + under.r * k, top.g + under.g * k, top.b + under.b * k, top.a + under.a * k};
}

RGBA solid(int r, int g, int b, double a = 1) { return {r / 255.0 * a, g / 255.0 * a, b / 255.0 * a, a}; }

double mix(double a, double b, double t) { return a + (b - a) * t; }

// Signed distance to a rounded square centred at (0.5, 0.5).
double roundedSquare(double x, double y, double half, double radius) {
  const double qx = std::fabs(x - 0.5) - (half - radius), qy = std::fabs(y - 0.5) - (half - radius);
  const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

struct Cell {
  double x, y, r;
  RGBA fill, rim;
  bool eye = false;
  double lookX = 0, lookY = 0;
};

// The tiniest icons get fewer, bigger cells so that the ring and the eye still read.
std::vector<Cell> creature(int size) {
  constexpr double kPi = std::numbers::pi;
  const bool tiny = size <= 24;
  const int n = tiny ? 6 : 8;
  const double cx = 0.5, cy = 0.52, ring = tiny ? 0.25 : 0.235, cellR = tiny ? 0.155 : 0.118;
  // Cell colours around the ring: plain greens and teals, a yellow mouth, an orange breeder.
  const RGBA fills[8] = {solid(120, 220, 110), solid(80, 200, 170), solid(250, 205, 70), solid(90, 210, 130),
                         solid(70, 185, 200),  solid(245, 140, 80), solid(110, 215, 150), solid(160, 230, 100)};
  std::vector<Cell> cells;
  for (int i = 0; i < n; ++i) {
    const double a = -kPi / 2 + 2 * kPi * i / n;
    Cell c{cx + ring * std::cos(a), cy + ring * std::sin(a), cellR, fills[i], solid(12, 50, 60)};
    if (i == 1) {  // the eye, upper right, looking ahead
      c.eye = true;
      c.fill = solid(250, 252, 245);
      c.lookX = std::cos(a) * 0.3 + 0.25;
      c.lookY = std::sin(a) * 0.3 - 0.1;
      if (tiny) c.rim = solid(20, 30, 50);
    }
    cells.push_back(c);
  }
  if (!tiny) cells.push_back(Cell{cx, cy, 0.13, solid(60, 170, 120), solid(12, 50, 60)});
  return cells;
}

RGBA sample(double x, double y, const std::vector<Cell>& cells) {
  RGBA out{};
  // Pond: a deep blue rounded square, lighter toward the top, with a faint ripple ring.
  const double d = roundedSquare(x, y, 0.47, 0.2);
  if (d <= 0) {
    RGBA water = solid(static_cast<int>(mix(28, 6, y)), static_cast<int>(mix(96, 38, y)), static_cast<int>(mix(160, 92, y)));
    const double ripple = std::fabs(std::hypot(x - 0.5, y - 0.52) - 0.41);
    if (ripple < 0.012) water = over(solid(120, 190, 240, 0.22), water);
    out = water;
  }
  // A soft shadow under the body.
  const double sh = std::hypot(x - 0.515, y - 0.55);
  if (d <= 0 && sh < 0.39) out = over(solid(0, 10, 30, 0.28 * std::clamp((0.39 - sh) / 0.06, 0.0, 1.0)), out);
  for (const auto& c : cells) {
    const double dist = std::hypot(x - c.x, y - c.y);
    if (dist > c.r) continue;
    RGBA col = dist > c.r * 0.8 ? c.rim : c.fill;
    if (dist <= c.r * 0.8) {
      if (c.eye) {
        const double px = c.x + c.lookX * c.r, py = c.y + c.lookY * c.r;
        if (std::hypot(x - px, y - py) < c.r * (c.r > 0.14 ? 0.5 : 0.42)) col = solid(15, 20, 35);
        if (std::hypot(x - px + c.r * 0.15, y - py + c.r * 0.15) < c.r * 0.13) col = solid(255, 255, 255);
      } else {
        // A little shine toward the upper left.
        const double hl = std::hypot(x - (c.x - c.r * 0.3), y - (c.y - c.r * 0.3));
        if (hl < c.r * 0.28) col = over(solid(255, 255, 255, 0.35), col);
      }
    }
    out = over(col, out);
  }
  return out;
}

platform::PixelsRGBA render(int size, const std::vector<Cell>& cells) {
  const int ss = size <= 64 ? 12 : size <= 256 ? 6 : 3;  // samples per side of a pixel
  platform::PixelsRGBA px;
  px.width = px.height = size;
  px.rgba.resize(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      RGBA acc{};
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          const RGBA s = sample((x + (sx + 0.5) / ss) / size, (y + (sy + 0.5) / ss) / size, cells);
          acc.r += s.r, acc.g += s.g, acc.b += s.b, acc.a += s.a;
        }
      const double n = ss * ss;
      const double a = acc.a / n;
      std::uint8_t* o = &px.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      auto chan = [&](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(a > 0 ? v / n / a : 0.0, 0.0, 1.0) * 255)); };
      o[0] = chan(acc.r);
      o[1] = chan(acc.g);
      o[2] = chan(acc.b);
      o[3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
    }
  return px;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "assets/icons";
  for (int size : {16, 32, 48, 64, 128, 256, 512, 1024}) {
    const auto cells = creature(size);
    const std::string path = dir + "/icon_" + std::to_string(size) + ".png";
    const base::Status st = platform::writePNG(path, render(size, cells));
    if (!st.ok()) {
      std::fprintf(stderr, "%s\n", st.message().c_str());
      return 1;
    }
    std::printf("wrote %s\n", path.c_str());
  }
  return 0;
}
