#pragma once
// A creature: up to 280 cells on a 14 x 20 slot grid, a few genes and its place in the pond.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/random.h"
#include "base/result.h"
#include "game/creatures/cell.h"

namespace game {

constexpr int kGridRows = 14;
constexpr int kGridCols = 20;
constexpr int kGridSlots = kGridRows * kGridCols;  // slot = row * 20 + column
// The largest lineage and generation numbers a creature may carry (and a file may hold), far
// below the int limit so that counting up from any readable value cannot overflow.
constexpr int kMaxLineage = 2'000'000'000;
constexpr int kMaxGeneration = 2'000'000'000;
// The eight ringed cells in the middle of the grid, in the order they are made and inherited.
inline constexpr std::array<int, 8> kRingedSlots = {149, 150, 151, 152, 129, 130, 131, 132};

class Swimlet {
 public:
  Swimlet() { index_.fill(-1); }

  // --- the slot grid ---
  // Cells are kept densely in slot order, so loops over a body touch only occupied slots.
  // Pointers and references to cells stay valid until a cell is added or removed.
  int cellCount() const { return static_cast<int>(cells_.size()); }
  Cell* cellAt(int slot) {
    return inGrid(slot) && index_[slot] >= 0 ? &cells_[index_[slot]] : nullptr;
  }
  const Cell* cellAt(int slot) const {
    return inGrid(slot) && index_[slot] >= 0 ? &cells_[index_[slot]] : nullptr;
  }
  bool hasCell(int slot) const { return inGrid(slot) && index_[slot] >= 0; }
  // Puts a cell into a slot (replacing what was there). Returns its position in cells().
  int putCell(int slot, const Cell& c);
  void removeCell(int slot);
  void clearCells();
  // The occupied cells in slot order, and the slot of each.
  std::span<Cell> cells() { return cells_; }
  std::span<const Cell> cells() const { return cells_; }
  std::span<const std::uint16_t> slots() const { return slots_; }
  // Position in cells() of the cell in `slot`, or -1.
  int indexOf(int slot) const { return inGrid(slot) ? index_[slot] : -1; }
  static bool inGrid(int slot) { return slot >= 0 && slot < kGridSlots; }

  // --- queries ---
  // Lays the cells out on a hexagonal packing from the anchor and updates (cx, cy).
  void positionCells();
  // Size of the first non-Plain cell in slot order; 0 if there is none.
  double rozirozuSize() const;
  // Mean cell position, or the anchor without cells.
  std::pair<double, double> cellCenter() const;
  // Largest distance from (cx, cy) to a cell's centre plus half its size; 0 without cells.
  double bodyRadius() const;
  // Some cell is above 90% of its maxSize.
  bool isMature() const;

  // Makes this record a new random creature at (x, y): the eight ringed cells.
  void createRandomSwimlet(double x, double y, double angle, base::Rng& rng);

  // --- genes and state ---
  double x = 0, y = 0;  // anchor
  double angle = 0;
  bool isAlive = true;
  double legPhase = 0;
  bool hasBoiding = false;
  double separation = 0, alignment = 0, cohesion = 0;
  bool canBreed = false;
  int lineage = 0;
  int generation = 0;
  std::string name, cardName, ownName, familyName, scienceName;
  bool familyByViewer = false;
  std::string voice;
  int age = 0;
  int children = 0;
  bool boidActive = false;
  int boidTimer = 0;
  int boidLonely = 0;
  double boidVX = 0, boidVY = 0;
  double prevX = 0, prevY = 0;
  bool hasPrev = false;
  double cx = 0, cy = 0;  // body centre

 private:
  std::vector<Cell> cells_;
  std::vector<std::uint16_t> slots_;
  std::array<std::int16_t, kGridSlots> index_{};
};

using SwimletPtr = std::shared_ptr<Swimlet>;

// A fresh record: no cells, alive.
inline SwimletPtr newSwimlet() { return std::make_shared<Swimlet>(); }

// What a creature read from a file may hold besides its cells (see cell.h for those and for
// positions and angles). The game's counters start at 0 and count up by one: the limit keeps
// every later step of theirs inside an int. legPhase is kept below 1000 by drawing.
inline constexpr int kMaxFileCount = 2'000'000'000;  // "age", "children"
inline constexpr double kMaxLegPhase = 10000;        // "leg_phase", from 0
inline constexpr std::size_t kMaxNameBytes = 1000;   // every name and the voice

base::OrderedJson toJson(const Swimlet& s);
// Reads a creature strictly (see the cell reader): wrong types, numbers outside the limits
// (a lineage or a generation outside 0..kMaxLineage / 0..kMaxGeneration), over-long names or a
// bad cell fail the read and leave `out` unchanged. Cells keyed outside 0..279 are dropped, a
// key that is not a decimal integer fails the read. Errors name the place:
// `swimlet: cells["130"]: cell: "size" must be between 0 and 100, found 1e+200`.
base::Status fromJson(Swimlet& out, const base::Json& j);

// A deep copy through the creature's JSON form (every copy of a creature is made this way).
base::Result<SwimletPtr> cloneSwimlet(const Swimlet& s);

}  // namespace game
