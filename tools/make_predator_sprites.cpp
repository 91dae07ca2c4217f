// Draws the predator sprites: a segmented tardigrade seen from above, in 32 headings, four leg
// poses, a closed and an open mouth, and the eight frames of the curled-up tun ball.
//
//   ninja -C <build> make_predator_sprites && <build>/make_predator_sprites [output folder]
//
// The output folder defaults to assets/sprites/predator (run from the repository root). The
// pictures are computed from geometry alone (no randomness), so every run writes the same files.
// Each heading rotates the geometry, not a bitmap, and every pixel is supersampled so the edges
// stay smooth at any angle.
//
// Geometry in the animal's own frame: u points forward (toward the mouth), v to its right side,
// both in pixels from the sprite centre. The mouth sits 25 pixels ahead of the centre and the
// body is about 16 pixels wide on each side, matching the bite reach and the shore test of the
// game. The body is painted blue (hue about 220 degrees); other colours are made by hue rotation
// when the game draws.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace {

constexpr int kSize = 180;
constexpr int kSuper = 4;  // subsamples per pixel side
constexpr double kPi = std::numbers::pi;

struct Rgb {
  double r, g, b;
};

// Blue body palette.
constexpr Rgb kBody{84, 113, 177};
constexpr Rgb kRim{40, 55, 98};
constexpr Rgb kSheen{122, 148, 206};
constexpr Rgb kLeg{98, 126, 188};
constexpr Rgb kLegRim{46, 62, 108};
constexpr Rgb kClaw{34, 34, 46};
constexpr Rgb kEye{18, 20, 36};
constexpr Rgb kLip{150, 168, 218};
constexpr Rgb kThroat{38, 30, 56};

// --- signed distances (negative inside) ---

double sdEllipse(double u, double v, double cu, double cv, double au, double av) {
  // Scaled-circle approximation: exact on the axes, good enough for smooth rims.
  const double du = (u - cu) / au, dv = (v - cv) / av;
  const double k = std::sqrt(du * du + dv * dv);
  return (k - 1.0) * std::min(au, av);
}

double sdCircle(double u, double v, double cu, double cv, double r) { return std::hypot(u - cu, v - cv) - r; }

double sdCapsule(double u, double v, double u0, double v0, double u1, double v1, double r) {
  const double pu = u - u0, pv = v - v0, bu = u1 - u0, bv = v1 - v0;
  const double len2 = bu * bu + bv * bv;
  const double t = len2 > 0 ? std::clamp((pu * bu + pv * bv) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(pu - bu * t, pv - bv * t) - r;
}

// A painted layer: where its distance is negative it covers what lies below with the colour it
// gives for that point.
struct Layer {
  std::function<double(double, double)> dist;
  std::function<Rgb(double, double, double)> color;  // (u, v, distance)
};

Rgb solid(const Rgb& c) { return c; }

// A shape with a dark rim of the given width.
Layer rimmed(std::function<double(double, double)> dist, Rgb fill, Rgb rim, double rimWidth) {
  return Layer{std::move(dist), [fill, rim, rimWidth](double, double, double d) { return d > -rimWidth ? rim : fill; }};
}

// --- the animal ---

struct Pose {
  bool rightBack = false;
  bool leftBack = false;
  bool biting = false;
};

struct Segment {
  double cu, au, av;
};
constexpr std::array<Segment, 4> kSegments = {{{-23.5, 7.2, 12.5}, {-14.0, 7.6, 15.2}, {-3.5, 7.6, 16.0}, {7.0, 7.6, 15.4}}};
constexpr Segment kHead{17.0, 8.6, 11.5};
constexpr double kMouthU = 25.0;

void addLegs(std::vector<Layer>& layers, const Pose& pose) {
  // Four pairs: three pointing sideways, the last pair reaching backward. A leg in the front
  // half of its swing has its foot ahead of the hip, in the back half behind it.
  struct Leg {
    double hipU, footU, footV;
  };
  constexpr std::array<Leg, 4> kLegs = {{{8.0, 8.0, 19.5}, {-2.5, -2.5, 20.5}, {-13.0, -13.0, 20.0}, {-24.0, -31.0, 12.5}}};
  constexpr double kSwing = 4.5;
  for (int side : {-1, 1}) {  // -1 left, +1 right
    const bool back = side > 0 ? pose.rightBack : pose.leftBack;
    const double swing = back ? -kSwing : kSwing;
    for (std::size_t i = 0; i < kLegs.size(); ++i) {
      const Leg& l = kLegs[i];
      const double hu = l.hipU, hv = side * 9.0;
      const double fu = l.footU + (i == 3 ? swing * 0.5 : swing), fv = side * (l.footV + (i == 3 ? swing * 0.4 : 0.0));
      layers.push_back(rimmed([=](double u, double v) { return sdCapsule(u, v, hu, hv, fu, fv, 4.9); }, kLeg, kLegRim, 1.2));
      // Claws: three short hooks spreading from the foot, away from the body.
      const double du = fu - hu, dv = fv - hv, len = std::hypot(du, dv);
      const double ou = du / len, ov = dv / len;
      for (int c = -1; c <= 1; ++c) {
        const double a = c * 0.55;
        const double cu = ou * std::cos(a) - ov * std::sin(a), cv = ou * std::sin(a) + ov * std::cos(a);
        const double su = fu + ou * 3.0, sv = fv + ov * 3.0;
        const double eu = su + cu * 4.2, ev = sv + cv * 4.2;
        layers.push_back(Layer{[=](double u, double v) { return sdCapsule(u, v, su, sv, eu, ev, 0.75); },
                               [](double, double, double) { return solid(kClaw); }});
      }
    }
  }
}

void addBody(std::vector<Layer>& layers, const Pose& pose) {
  auto segmentLayer = [](const Segment& s) {
    return Layer{[s](double u, double v) { return sdEllipse(u, v, s.cu, 0, s.au, s.av); },
                 [s](double u, double v, double d) {
                   if (d > -1.5) return kRim;
                   // A soft sheen along the back, brighter toward the front of each segment.
                   if (sdEllipse(u, v, s.cu + 1.5, 0, s.au * 0.5, s.av * 0.42) < 0) return kSheen;
                   return kBody;
                 }};
  };
  for (const auto& s : kSegments) layers.push_back(segmentLayer(s));
  layers.push_back(segmentLayer(kHead));
  for (int side : {-1, 1})
    layers.push_back(Layer{[side](double u, double v) { return sdCircle(u, v, 18.5, side * 6.2, 1.7); },
                           [](double, double, double) { return solid(kEye); }});
  if (pose.biting) {
    // Open mouth: a pale ring around a dark throat, reaching a little further forward.
    layers.push_back(Layer{[](double u, double v) { return sdCircle(u, v, kMouthU - 0.5, 0, 5.2); },
                           [](double, double, double d) { return d > -1.0 ? kRim : kLip; }});
    layers.push_back(Layer{[](double u, double v) { return sdCircle(u, v, kMouthU - 0.3, 0, 3.3); },
                           [](double, double, double) { return solid(kThroat); }});
    for (int side : {-1, 1})
      layers.push_back(Layer{[side](double u, double v) { return sdCapsule(u, v, kMouthU - 2.5, side * 1.2, kMouthU + 1.0, side * 0.4, 0.5); },
                             [](double, double, double) { return solid(kLip); }});
  } else {
    // Closed mouth: a small snout with a slit.
    layers.push_back(Layer{[](double u, double v) { return sdCircle(u, v, kMouthU - 2.0, 0, 3.4); },
                           [](double, double, double d) { return d > -0.9 ? kRim : kLip; }});
    layers.push_back(Layer{[](double u, double v) { return sdCapsule(u, v, kMouthU - 2.0, -1.6, kMouthU - 2.0, 1.6, 0.55); },
                           [](double, double, double) { return solid(kThroat); }});
  }
}

// The tun: a wrinkled ball without legs, radius r.
void addTun(std::vector<Layer>& layers, double r) {
  layers.push_back(Layer{[r](double u, double v) { return sdCircle(u, v, 0, 0, r); },
                         [r](double u, double v, double d) {
                           if (d > -1.6) return kRim;
                           const double rho = std::hypot(u, v) / r;
                           const double phi = std::atan2(v, u);
                           // Folds: wavy rings and a few radial creases toward the middle.
                           const double ring = std::sin(rho * 15.0 + 1.3 * std::sin(phi * 5.0));
                           const double crease = std::cos(phi * 9.0 + rho * 4.0);
                           if (ring > 0.82 && rho > 0.25) return kRim;
                           if (crease > 0.93 && rho > 0.45) return kRim;
                           if (sdEllipse(u, v, -0.3 * r, -0.35 * r, 0.38 * r, 0.3 * r) < 0) return kSheen;
                           return kBody;
                         }});
}

// Renders the layers with the animal turned `angle` radians clockwise from facing up.
platform::PixelsRGBA render(const std::vector<Layer>& layers, double angle) {
  platform::PixelsRGBA out;
  out.width = kSize;
  out.height = kSize;
  out.rgba.assign(static_cast<std::size_t>(kSize) * kSize * 4, 0);
  const double fx = std::sin(angle), fy = -std::cos(angle);  // forward in the image
  const double rx = std::cos(angle), ry = std::sin(angle);   // the animal's right side
  const double c = kSize / 2.0;
  constexpr double kReach = 50;  // nothing is drawn farther from the centre
  for (int py = 0; py < kSize; ++py) {
    for (int px = 0; px < kSize; ++px) {
      if (std::abs(px + 0.5 - c) > kReach || std::abs(py + 0.5 - c) > kReach) continue;
      double sr = 0, sg = 0, sb = 0;
      int hits = 0;
      for (int sy = 0; sy < kSuper; ++sy) {
        for (int sx = 0; sx < kSuper; ++sx) {
          const double x = px + (sx + 0.5) / kSuper - c, y = py + (sy + 0.5) / kSuper - c;
          const double u = x * fx + y * fy, v = x * rx + y * ry;
          const Layer* top = nullptr;
          double topD = 0;
          for (const auto& l : layers) {
            const double d = l.dist(u, v);
            if (d < 0) {
              top = &l;
              topD = d;
            }
          }
          if (top == nullptr) continue;
          const Rgb col = top->color(u, v, topD);
          sr += col.r;
          sg += col.g;
          sb += col.b;
          ++hits;
        }
      }
      if (hits == 0) continue;
      auto* p = &out.rgba[(static_cast<std::size_t>(py) * kSize + px) * 4];
      p[0] = static_cast<std::uint8_t>(std::lround(sr / hits));
      p[1] = static_cast<std::uint8_t>(std::lround(sg / hits));
      p[2] = static_cast<std::uint8_t>(std::lround(sb / hits));
      p[3] = static_cast<std::uint8_t>(std::lround(255.0 * hits / (kSuper * kSuper)));
    }
  }
  return out;
}

bool write(const std::filesystem::path& dir, const std::string& name, const platform::PixelsRGBA& px) {
  const std::string path = (dir / name).string();
  auto st = platform::writePNG(path, px);
  if (!st) {
    std::fprintf(stderr, "make_predator_sprites: %s\n", st.error().message.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : "assets/sprites/predator";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "make_predator_sprites: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  struct Set {
    const char* name;
    Pose pose;
  };
  const std::array<Set, 8> sets = {{
      {"predator_normal_ri_li", {false, false, false}},
      {"predator_normal_ri_lb", {false, true, false}},
      {"predator_normal_rb_li", {true, false, false}},
      {"predator_normal_rb_lb", {true, true, false}},
      {"predator_biting_ri_li", {false, false, true}},
      {"predator_biting_ri_lb", {false, true, true}},
      {"predator_biting_rb_li", {true, false, true}},
      {"predator_biting_rb_lb", {true, true, true}},
  }};
  int written = 0;
  for (const auto& set : sets) {
    std::vector<Layer> layers;
    addLegs(layers, set.pose);
    addBody(layers, set.pose);
    for (int k = 0; k < 32; ++k) {
      char name[64];
      std::snprintf(name, sizeof name, "%s_%02d.png", set.name, k);
      if (!write(dir, name, render(layers, k * 2 * kPi / 32))) return 1;
      ++written;
    }
  }
  // The tun cycle swells and shrinks: frames 03, 04 and 07 repeat 01, 00 and 05.
  constexpr std::array<double, 8> kTunRadius = {23.0, 24.5, 26.0, 24.5, 23.0, 21.5, 20.0, 21.5};
  for (int f = 0; f < 8; ++f) {
    std::vector<Layer> layers;
    addTun(layers, kTunRadius[static_cast<std::size_t>(f)]);
    char name[64];
    std::snprintf(name, sizeof name, "predator_tun_%02d.png", f);
    if (!write(dir, name, render(layers, 0))) return 1;
    ++written;
  }
  std::printf("make_predator_sprites: wrote %d files to %s\n", written, dir.string().c_str());
  return 0;
}
