/*
 * Keeps a creature's body in three structures that have to change together: the cells, their slot
 * numbers and a table from slot to cell position. putCell, removeCell and clearCells keep them in
 * step, and random creation and JSON reading both fill a body through putCell. positionCells turns
 * slot order and cell size into coordinates and stores the body centre, from which bodyRadius then
 * measures. Cloning is a write to JSON followed by a read, so it follows the reader's limits.
 */
#include "game/creatures/swimlet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "base/value_text.h"
#include "game/creatures/breeding.h"

namespace game {

int Swimlet::putCell(int slot, const Cell& c) {
  if (!inGrid(slot)) return -1;
  // An occupied slot is overwritten in place: no position shifts and references to cells stay
  // valid.
  if (index_[slot] >= 0) {
    cells_[index_[slot]] = c;
    return index_[slot];
  }
  const auto it = std::lower_bound(slots_.begin(), slots_.end(), static_cast<std::uint16_t>(slot));
  const auto pos = static_cast<std::size_t>(it - slots_.begin());
  slots_.insert(it, static_cast<std::uint16_t>(slot));
  cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(pos), c);
  // Every cell from the insertion point on has moved up by one, so its table entry is renewed.
  // With slots 129 and 131 held, adding 130 inserts at position 1, and 131 goes from position 1 to
  // 2.
  for (std::size_t k = pos; k < slots_.size(); ++k) index_[slots_[k]] = static_cast<std::int16_t>(k);
  return static_cast<int>(pos);
}

void Swimlet::removeCell(int slot) {
  if (!hasCell(slot)) return;
  const auto pos = static_cast<std::size_t>(index_[slot]);
  // The loop below renumbers only slots still listed, so the removed slot must be marked empty
  // here.
  index_[slot] = -1;
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(pos));
  cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(pos));
  for (std::size_t k = pos; k < slots_.size(); ++k) index_[slots_[k]] = static_cast<std::int16_t>(k);
}

void Swimlet::clearCells() {
  cells_.clear();
  slots_.clear();
  index_.fill(-1);
}

// This size sets the spacing in positionCells. A body of Plain cells alone gives 0, which puts all
// its cells on the anchor.
double Swimlet::rozirozuSize() const {
  for (const Cell& c : cells_)
    if (c.cellType != kPlain) return c.size;
  return 0;
}

std::pair<double, double> Swimlet::cellCenter() const {
  if (cells_.empty()) return {x, y};
  double sx = 0, sy = 0;
  for (const Cell& c : cells_) {
    sx += c.x;
    sy += c.y;
  }
  const double n = static_cast<double>(cells_.size());
  return {sx / n, sy / n};
}

void Swimlet::positionCells() {
  // A first non-Plain cell of size 10 gives a pitch of 6.5 both across and down, with odd rows
  // shifted right by 3.25.
  const double s = 0.65 * rozirozuSize();
  double rowY = y;
  const std::size_t n = cells_.size();
  // The centre is summed in slot order as the cells are placed, as cellCenter() sums it.
  double sx = 0, sy = 0;
  std::size_t k = 0;
  // Sorted slots keep the cells of one row together, so a single pass handles row after row.
  // Columns are not consulted: cells at columns 2 and 9 of a row are placed next to each other.
  while (k < n) {
    const int row = slots_[k] / kGridCols;
    // The shift follows the grid's row number, not the count of rows drawn, so an empty row in
    // between does not change it.
    double cxRow = x + ((row & 1) ? 0.5 * s : 0.0);
    for (; k < n && slots_[k] / kGridCols == row; ++k) {
      cells_[k].x = cxRow;
      cells_[k].y = rowY;
      sx += cxRow;
      sy += rowY;
      cxRow += s;
    }
    rowY += s;  // only rows holding a cell take height
  }
  if (n == 0) {
    cx = x;
    cy = y;
  } else {
    cx = sx / static_cast<double>(n);
    cy = sy / static_cast<double>(n);
  }
}

// Relies on (cx, cy) matching the cells, so call it after positionCells when cells have moved or
// been added.
double Swimlet::bodyRadius() const {
  double r = 0;
  for (const Cell& c : cells_) {
    const double dx = c.x - cx, dy = c.y - cy;
    const double d = std::sqrt(dx * dx + dy * dy) + 0.5 * c.size;
    if (d > r) r = d;
  }
  return r;
}

bool Swimlet::isMature() const {
  // One cell is enough, and the bound is strict: with maxSize 10, a size of 9 does not count but
  // 9.1 does.
  for (const Cell& c : cells_)
    if (c.size > 0.9 * c.maxSize) return true;
  return false;
}

void Swimlet::createRandomSwimlet(double ax, double ay, double ang, base::Rng& rng) {
  x = ax;
  y = ay;
  angle = ang;
  isAlive = true;
  clearCells();
  const int red = 32 + rng.random(192);
  const int green = 32 + rng.random(192);
  const int blue = 32 + rng.random(192);
  // Size limit and leg angle are drawn once and handed to all eight cells, as is the base colour.
  // The order of the draws decides what a given generator state produces.
  const double m = 10 + 5 * rng.U();
  const double a = 360 * rng.U();
  for (int slot : kRingedSlots) {
    Cell c;
    startRandom(c, red, green, blue, m, a, rng);
    putCell(slot, c);
  }
  hasBoiding = rng.U() < 0.5;
  separation = rng.U();
  alignment = rng.U();
  cohesion = rng.U();
  boidActive = false;
  boidTimer = 0;
  initReproductionCapability(*this, rng);
  // Comes last because the spacing depends on the finished cells; it also sets the body centre.
  positionCells();
}

base::OrderedJson toJson(const Swimlet& s) {
  base::OrderedJson j;
  // Starting from an explicit object makes a body without cells come out as an empty object.
  base::OrderedJson cells = base::OrderedJson::object();
  const auto slots = s.slots();
  const auto cs = s.cells();
  for (std::size_t k = 0; k < cs.size(); ++k) cells[std::to_string(slots[k])] = toJson(cs[k]);
  j["cells"] = std::move(cells);
  j["x"] = s.x;
  j["y"] = s.y;
  j["angle"] = s.angle;
  j["is_alive"] = s.isAlive;
  j["leg_phase"] = s.legPhase;
  j["has_boiding"] = s.hasBoiding;
  j["separation"] = s.separation;
  j["alignment"] = s.alignment;
  j["cohesion"] = s.cohesion;
  j["can_breed"] = s.canBreed;
  // From here on, values equal to a new record's defaults are left out; the reader starts from
  // such a record, so they come back unchanged.
  if (s.lineage != 0) j["lineage"] = s.lineage;
  if (s.generation != 0) j["generation"] = s.generation;
  if (!s.name.empty()) j["name"] = s.name;
  if (!s.cardName.empty()) j["card_name"] = s.cardName;
  if (s.age != 0) j["age"] = s.age;
  if (s.children != 0) j["children"] = s.children;
  if (!s.ownName.empty()) j["own_name"] = s.ownName;
  if (!s.familyName.empty()) j["family_name"] = s.familyName;
  if (!s.scienceName.empty()) j["science_name"] = s.scienceName;
  if (s.familyByViewer) j["family_by_viewer"] = true;
  if (!s.voice.empty()) j["voice"] = s.voice;
  return j;
}

namespace {

// A decimal integer key such as "129" or "-3"; nothing else (no spaces, no sign '+').
bool parseSlotKey(const std::string& key, long long& out) {
  if (key.empty()) return false;
  const char* first = key.data();
  const char* last = key.data() + key.size();
  auto [p, ec] = std::from_chars(first, last, out);
  // Requiring the whole key to be consumed rejects "12a", and the error code rejects numbers too
  // large for the type.
  return ec == std::errc() && p == last;
}

// One swarm strength: the value clamped to [0, 1]; without it, 0.8 when the older boolean
// key is true, else 0.2.
void readStrength(base::ObjectReader& r, const char* key, const char* oldKey, double& out) {
  double v = 0;
  if (r.has(key)) {
    r.doubleField(key, v);
    // Out-of-range strengths are pulled in, not passed to the reader as limits: 1.7 becomes 1.
    out = std::clamp(v, 0.0, 1.0);
    return;
  }
  bool old = false;
  r.boolField(oldKey, old);
  out = old ? 0.8 : 0.2;
}

}  // namespace

base::Status fromJson(Swimlet& out, const base::Json& j) {
  // Everything is read into a local record, and out is assigned only at the end, so an early
  // return leaves it as it was.
  Swimlet s;
  base::ObjectReader r(j, "swimlet");
  r.doubleField("x", s.x, -kMaxFileCoord, kMaxFileCoord).doubleField("y", s.y, -kMaxFileCoord, kMaxFileCoord);
  r.doubleField("angle", s.angle, -kMaxFileAngle, kMaxFileAngle);
  r.boolField("is_alive", s.isAlive);
  r.doubleField("leg_phase", s.legPhase, 0, kMaxLegPhase);
  r.boolField("has_boiding", s.hasBoiding);
  r.boolField("can_breed", s.canBreed);
  r.intField("lineage", s.lineage, 0, kMaxLineage).intField("generation", s.generation, 0, kMaxGeneration);
  r.stringField("name", s.name, kMaxNameBytes).stringField("card_name", s.cardName, kMaxNameBytes);
  r.intField("age", s.age, 0, kMaxFileCount).intField("children", s.children, 0, kMaxFileCount);
  r.stringField("own_name", s.ownName, kMaxNameBytes).stringField("family_name", s.familyName, kMaxNameBytes);
  r.stringField("science_name", s.scienceName, kMaxNameBytes);
  r.boolField("family_by_viewer", s.familyByViewer);
  r.stringField("voice", s.voice, kMaxNameBytes);
  // A missing is_alive reads as false, like every other missing key.
  if (!r.has("is_alive")) s.isAlive = false;
  readStrength(r, "separation", "has_separation", s.separation);
  readStrength(r, "alignment", "has_alignment", s.alignment);
  readStrength(r, "cohesion", "has_cohesion", s.cohesion);
  s.boidActive = false;
  s.boidTimer = 0;
  s.boidLonely = 0;
  if (!r.ok()) return r.status();

  if (const base::Json* cells = r.child("cells")) {
    if (!cells->is_object()) return base::makeError("swimlet: \"cells\": expected an object");
    // Keys may come in any order, since putCell sorts by slot. Two spellings of one slot, such as
    // "7" and "07", leave the cell read last.
    for (const auto& [key, value] : cells->items()) {
      long long slot = 0;
      if (!parseSlotKey(key, slot))
        return base::makeError(fmt::format("swimlet: cell key {} is not an integer", base::quoted(key)));
      Cell c;
      if (base::Status st = fromJson(c, value); !st.ok())
        return base::makeError(fmt::format("swimlet: cells[\"{}\"]: {}", key, st.error().message));
      // The range test follows the cell's own read, so a malformed cell fails the whole read even
      // under a key that would be dropped, such as "300".
      if (slot >= 0 && slot < kGridSlots) s.putCell(static_cast<int>(slot), c);
    }
  }
  // The cells are not laid out again here; the centre is taken from the positions they hold after
  // reading, or from the anchor when there are none.
  std::tie(s.cx, s.cy) = s.cellCenter();
  out = std::move(s);
  return {};
}

// Values outside the reader's limits make the copy fail. State that is not written, such as the
// boid timer, velocity and previous position, starts at its defaults in the copy.
base::Result<SwimletPtr> cloneSwimlet(const Swimlet& s) {
  const base::Json j = toJson(s);
  auto copy = newSwimlet();
  if (base::Status st = fromJson(*copy, j); !st.ok()) return st.error();
  return copy;
}

}  // namespace game
