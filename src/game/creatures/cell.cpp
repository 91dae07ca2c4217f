/*
 * Makes, mixes and stores the single cells of a body. startRandom draws a fresh cell, newCell
 * copies a template for growth, and crossCells blends two parents' cells into one. toJson and
 * fromJson carry a cell to and from JSON under the same keys, with fromJson refusing values
 * outside fixed ranges. A field added to Cell has to be handled in each of these, or it is
 * silently left behind.
 */
#include "game/creatures/cell.h"

#include <algorithm>

namespace game {

// The position is not copied, so x and y keep their defaults until the new cell is laid out.
Cell newCell(const Cell& t) {
  Cell c;
  c.cellType = t.cellType;
  c.legLength = t.legLength;
  c.legAngle = t.legAngle;
  c.legArc = t.legArc;
  c.legFrequency = t.legFrequency;
  c.eyeColor = t.eyeColor;
  c.eyeRange = t.eyeRange;
  c.cellColor = t.cellColor;
  c.size = t.size;
  c.maxSize = t.maxSize;
  c.breederCountdown = t.breederCountdown;
  c.breederCount = t.breederCount;
  c.breederType = t.breederType;
  c.mouthSize = 0;
  return c;
}

void startRandom(Cell& c, int red, int green, int blue, double maxSize, double legAngle, base::Rng& rng) {
  c.cellType = 1 + rng.random(5);
  c.legLength = 1 + 6 * rng.U();
  c.legAngle = legAngle;
  c.legArc = 5 + 5 * rng.U();
  c.legFrequency = 5 + 5 * rng.U();
  c.eyeColor.r = static_cast<std::uint8_t>(rng.random(256));
  c.eyeColor.g = static_cast<std::uint8_t>(rng.random(256));
  c.eyeColor.b = static_cast<std::uint8_t>(rng.random(256));
  c.eyeColor.a = 255;
  // The range follows the size this cell is about to get, not whatever the field held before.
  c.eyeRange = maxSize + 55 * rng.U();
  // The shift runs from -20 to +19, so a base of 100 gives 80 to 119. The clamp must come before
  // the narrowing cast: a base of 10 can reach -10, which would wrap to 246.
  auto jitter = [&](int base) { return static_cast<std::uint8_t>(std::clamp(base - 20 + rng.random(40), 0, 255)); };
  c.cellColor.r = jitter(red);
  c.cellColor.g = jitter(green);
  c.cellColor.b = jitter(blue);
  c.cellColor.a = 255;
  c.maxSize = maxSize;
  c.size = 0.8 * maxSize;
  const int k = 1 + rng.random(5);
  c.breederCountdown = k;
  c.breederCount = k;
  c.breederType = rng.random(5);
  c.mouthSize = 0;
}

void crossCells(Cell& c, const Cell& a, const Cell& b, base::Rng& rng) {
  const Cell& pick = rng.U() >= 0.5 ? a : b;
  c.cellType = pick.cellType;
  c.breederType = pick.breederType;
  c.breederCountdown = pick.breederCountdown;
  // Taken from the countdown because breedCell zeroes breederCount once a breeder has grown but
  // leaves the countdown alone. A parent with countdown 4 and count 0 still gives its child 4 of
  // each.
  c.breederCount = pick.breederCountdown;
  c.legLength = (a.legLength + b.legLength) / 2;
  c.legAngle = (a.legAngle + b.legAngle) / 2;
  c.legArc = (a.legArc + b.legArc) / 2;
  c.legFrequency = (a.legFrequency + b.legFrequency) / 2;
  // The sum is done in int, so 255 and 254 give 254 without wrapping.
  c.eyeColor.r = static_cast<std::uint8_t>((a.eyeColor.r + b.eyeColor.r) / 2);
  c.eyeColor.g = static_cast<std::uint8_t>((a.eyeColor.g + b.eyeColor.g) / 2);
  c.eyeColor.b = static_cast<std::uint8_t>((a.eyeColor.b + b.eyeColor.b) / 2);
  c.eyeColor.a = 255;
  c.eyeRange = (a.eyeRange + b.eyeRange) / 2;
  // This draw is separate from the one for the type, so a cell can take its type from one parent
  // and its colour from the other.
  c.cellColor = rng.U() >= 0.5 ? a.cellColor : b.cellColor;
  // The floor lifts small means: 3 and 4 give 3.5, stored as 5, and the cell starts at 0.3 of
  // that, 1.5.
  c.maxSize = std::max((a.maxSize + b.maxSize) / 2, 5.0);
  c.size = 0.3 * c.maxSize;
  c.mouthSize = 0;
}

base::OrderedJson toJson(const Cell& c) {
  base::OrderedJson j;
  j["x"] = c.x;
  j["y"] = c.y;
  j["leg_length"] = c.legLength;
  j["leg_angle"] = c.legAngle;
  j["leg_arc"] = c.legArc;
  j["leg_frequency"] = c.legFrequency;
  j["eye_color_r"] = c.eyeColor.r;
  j["eye_color_g"] = c.eyeColor.g;
  j["eye_color_b"] = c.eyeColor.b;
  j["eye_color_a"] = c.eyeColor.a;
  j["eye_range"] = c.eyeRange;
  j["cell_color_r"] = c.cellColor.r;
  j["cell_color_g"] = c.cellColor.g;
  j["cell_color_b"] = c.cellColor.b;
  j["cell_color_a"] = c.cellColor.a;
  j["size"] = c.size;
  j["max_size"] = c.maxSize;
  j["mouth_size"] = c.mouthSize;
  j["breeder_countdown"] = c.breederCountdown;
  j["breeder_count"] = c.breederCount;
  j["breeder_type"] = c.breederType;
  j["cell_type"] = c.cellType;
  return j;
}

namespace {
void readColor(base::ObjectReader& r, const char* rk, const char* gk, const char* bk, const char* ak, Rgba& out) {
  int v[4] = {0, 0, 0, 0};
  // The range is checked on ints, before a cast to a byte could hide a value such as 256. The
  // colour is written even after a failed check, which does not reach the caller because fromJson
  // passes its own local cell.
  r.intField(rk, v[0], 0, 255).intField(gk, v[1], 0, 255).intField(bk, v[2], 0, 255).intField(ak, v[3], 0, 255);
  out = Rgba{static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[2]),
             static_cast<std::uint8_t>(v[3])};
}
}  // namespace

base::Status fromJson(Cell& out, const base::Json& j) {
  Cell c;  // every field starts at 0: a missing key gives 0
  base::ObjectReader r(j, "cell");
  r.doubleField("x", c.x, -kMaxFileCoord, kMaxFileCoord).doubleField("y", c.y, -kMaxFileCoord, kMaxFileCoord);
  r.doubleField("leg_length", c.legLength, 0, kMaxLegLength);
  r.doubleField("leg_angle", c.legAngle, -kMaxFileAngle, kMaxFileAngle);
  r.doubleField("leg_arc", c.legArc, 0, kMaxLegSwing).doubleField("leg_frequency", c.legFrequency, 0, kMaxLegSwing);
  readColor(r, "eye_color_r", "eye_color_g", "eye_color_b", "eye_color_a", c.eyeColor);
  r.doubleField("eye_range", c.eyeRange, 0, kMaxEyeRange);
  readColor(r, "cell_color_r", "cell_color_g", "cell_color_b", "cell_color_a", c.cellColor);
  r.doubleField("size", c.size, 0, kMaxCellSize).doubleField("max_size", c.maxSize, kMinMaxSize, kMaxCellSize);
  r.intField("mouth_size", c.mouthSize, 0, kMaxMouthSize);
  r.intField("breeder_countdown", c.breederCountdown, 0, kMaxBreederCount);
  r.intField("breeder_count", c.breederCount, 0, kMaxBreederCount);
  r.intField("breeder_type", c.breederType, 0, 4);
  r.intField("cell_type", c.cellType, 0, kNumCellTypes - 1);
  // A cell that can never grow (or whose growth rules divide by its size) is refused: a
  // missing max_size counts as 0.
  if (r.ok() && !(c.maxSize > 0)) r.fail("\"max_size\" must be above 0");
  if (!r.ok()) return r.status();
  // Copied only once every check has passed, so a refused cell leaves the caller's untouched.
  out = c;
  return {};
}

}  // namespace game
