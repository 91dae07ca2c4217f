#pragma once
// One cell of a creature's body: its genes, its place in the pond and its JSON form.
#include <array>
#include <cstdint>
#include <string_view>

#include "base/json.h"
#include "base/random.h"
#include "base/result.h"

namespace game {

enum CellType : int { kPlain = 0, kEye = 1, kLeg = 2, kMouth = 3, kBrain = 4, kBreeder = 5 };
constexpr int kNumCellTypes = 6;

// Display names and abbreviations keyed by cell type (the designer shows them).
inline constexpr std::array<std::string_view, kNumCellTypes> kCellTypeNames = {"Plain", "Eye",   "Leg",
                                                                               "Mouth", "Brain", "Breeder"};
inline constexpr std::array<std::string_view, kNumCellTypes> kCellTypeAbbrev = {"P", "E", "L", "M", "Br", "Bd"};

// 8-bit colour with straight alpha.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Cell {
  double x = 0, y = 0;           // centre in world pixels (laid out by positionCells)
  double legLength = 0;          // distance a leg pushes per step; drawn leg length
  double legAngle = 0;           // push direction in degrees (0 = +x, 90 = +y)
  double legArc = 0;             // swing amplitude of the drawn leg
  double legFrequency = 0;       // swing speed of the drawn leg
  Rgba eyeColor;
  double eyeRange = 0;           // how far an eye sees, in world pixels
  Rgba cellColor;
  double size = 0;               // current diameter; below 1 the creature dies
  double maxSize = 0;            // size the cell grows to
  int mouthSize = 0;             // chewing animation counter of a drawn mouth
  int breederCountdown = 0;      // inherited growth count, never changes during life
  int breederCount = 0;          // remaining growth count
  int breederType = 0;           // type (0 to 4) of the cell that ends a breeder's chain
  int cellType = kPlain;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// A new cell copying the template's genes and current size (not its position; mouthSize 0).
Cell newCell(const Cell& tmpl);

// Random genes around a base colour. Draws from rng in a fixed order.
void startRandom(Cell& c, int red, int green, int blue, double maxSize, double legAngle, base::Rng& rng);

// Makes c the cross of two parent cells (genes mixed, never mutated).
void crossCells(Cell& c, const Cell& a, const Cell& b, base::Rng& rng);

// What a cell read from a file may hold. The game stays well inside: cells grow to at most 20,
// legs reach 8, swings 20, eyes see 70, leg angles stay in [0, 360), a mouth counts to 30 and a
// breeder to 5. The limits leave room for all of that and keep every later product, cast and
// body radius small and finite.
inline constexpr double kMaxCellSize = 100;      // "size" (from 0) and "max_size"
inline constexpr double kMinMaxSize = 0.1;       // "max_size": growth rules divide by it
inline constexpr double kMaxLegLength = 100;     // "leg_length", from 0
inline constexpr double kMaxLegSwing = 100;      // "leg_arc" and "leg_frequency", from 0
inline constexpr double kMaxEyeRange = 1000;     // "eye_range", from 0
inline constexpr double kMaxFileAngle = 3600;    // "leg_angle" (and a creature's "angle"), either sign
inline constexpr double kMaxFileCoord = 1e6;     // positions in world pixels, either sign
inline constexpr int kMaxMouthSize = 100;        // "mouth_size", from 0
inline constexpr int kMaxBreederCount = 280;     // "breeder_countdown" and "breeder_count": no chain outgrows the grid

base::OrderedJson toJson(const Cell& c);
// Reads a cell strictly: wrong types, non-finite numbers, fractional integers, a number outside
// the limits above, a cell type outside 0..5, a breeder type outside 0..4, a colour component
// outside 0..255 or a missing max_size fail the read and leave `out` unchanged.
base::Status fromJson(Cell& out, const base::Json& j);

}  // namespace game
