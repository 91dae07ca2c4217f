// The creature reader (world save, favourites, leaderboard) on any text. Properties:
// - a refused read leaves the record exactly as it was, and says where ("swimlet: ...");
// - the same text gives the same answer twice;
// - what is read stays within the reader's limits, writes back and reads again the same;
// - the creature read, alive and laid out in a pond with a random one, steps with every
//   position a finite number.
#include <cmath>

#include "base/json.h"
#include "base/random.h"
#include "fuzz_check.h"
#include "game/creatures/swimlet.h"
#include "game/sim/world.h"

namespace {

using fuzz::check;

// A record that is not empty, so that a read changing only some of it would be seen.
game::Swimlet sentinel() {
  base::Rng rng(1);
  game::Swimlet s;
  s.createRandomSwimlet(123.5, 45.25, 0, rng);
  s.name = "Keeper";
  s.lineage = 3;
  s.age = 77;
  return s;
}

std::string dump(const game::Swimlet& s) { return game::toJson(s).dump(); }

bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

void checkLimits(const game::Swimlet& s) {
  check(s.cellCount() <= game::kGridSlots, "at most 280 cells");
  check(within(s.x, -game::kMaxFileCoord, game::kMaxFileCoord) && within(s.y, -game::kMaxFileCoord, game::kMaxFileCoord),
        "anchor within limits");
  check(within(s.angle, -game::kMaxFileAngle, game::kMaxFileAngle), "angle within limits");
  check(within(s.legPhase, 0, game::kMaxLegPhase), "leg phase within limits");
  for (double v : {s.separation, s.alignment, s.cohesion}) check(within(v, 0, 1), "swarm strengths in [0, 1]");
  for (int v : {s.lineage, s.generation, s.age, s.children}) check(v >= 0 && v <= game::kMaxFileCount, "counts within limits");
  for (const game::Cell& c : s.cells()) {
    check(within(c.size, 0, game::kMaxCellSize), "size within limits");
    check(within(c.maxSize, game::kMinMaxSize, game::kMaxCellSize), "max_size within limits");
    check(within(c.legLength, 0, game::kMaxLegLength), "leg length within limits");
    check(within(c.legArc, 0, game::kMaxLegSwing) && within(c.legFrequency, 0, game::kMaxLegSwing), "swing within limits");
    check(within(c.legAngle, -game::kMaxFileAngle, game::kMaxFileAngle), "leg angle within limits");
    check(within(c.eyeRange, 0, game::kMaxEyeRange), "eye range within limits");
    check(within(c.x, -game::kMaxFileCoord, game::kMaxFileCoord) && within(c.y, -game::kMaxFileCoord, game::kMaxFileCoord),
          "cell position within limits");
    check(c.cellType >= 0 && c.cellType < game::kNumCellTypes && c.breederType >= 0 && c.breederType <= 4, "types");
    check(c.mouthSize >= 0 && c.mouthSize <= game::kMaxMouthSize, "mouth within limits");
    check(c.breederCount >= 0 && c.breederCount <= game::kMaxBreederCount && c.breederCountdown >= 0 &&
              c.breederCountdown <= game::kMaxBreederCount,
          "breeder counts within limits");
  }
}

bool finiteBody(const game::Swimlet& s) {
  if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.cx) || !std::isfinite(s.cy)) return false;
  for (const game::Cell& c : s.cells())
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.size)) return false;
  return true;
}

// A few steps of a small pond holding the creature (alive, laid out) and a random one.
void stepInPond(const game::Swimlet& read) {
  base::sharedRng().seed(7);
  game::Pond pond;
  auto s = std::make_shared<game::Swimlet>(read);
  s->isAlive = true;
  s->positionCells();
  auto other = game::newSwimlet();
  other->createRandomSwimlet(320, 240, 0, base::sharedRng());
  pond.rozirozu[0] = s;
  pond.rozirozu[1] = other;
  pond.numRozirozu = 2;
  for (int step = 0; step < 3; ++step) {
    game::stepPond(pond);
    for (int i = 0; i < pond.numRozirozu; ++i)
      if (pond.rozirozu[i]) check(finiteBody(*pond.rozirozu[i]), "positions stay finite numbers in the pond step");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto json = base::parseJson(fuzz::text(data, size));
  if (!json) return 0;
  static const game::Swimlet kBefore = sentinel();
  static const std::string kBeforeText = dump(kBefore);

  game::Swimlet s = kBefore, again = kBefore;
  const base::Status st = game::fromJson(s, *json);
  const base::Status st2 = game::fromJson(again, *json);
  check(st.ok() == st2.ok() && st.message() == st2.message(), "the same answer twice", st.message());
  if (!st.ok()) {
    check(dump(s) == kBeforeText, "a refused read leaves the record unchanged", st.message());
    check(st.message().rfind("swimlet: ", 0) == 0, "a refusal says where", st.message());
    return 0;
  }
  const std::string read = dump(s);
  check(dump(again) == read, "the same record twice");
  checkLimits(s);

  const std::string written = base::toIndentedJson(game::toJson(s));
  auto back = base::parseJson(written);
  check(back.ok(), "what is written parses", written);
  game::Swimlet s2 = kBefore;
  const base::Status st3 = game::fromJson(s2, *back);
  check(st3.ok(), "what is written reads again", st3.message());
  check(dump(s2) == read, "what is written reads again the same", written);
  check(s2.cx == s.cx && s2.cy == s.cy, "the same centre");

  stepInPond(s);
  return 0;
}
