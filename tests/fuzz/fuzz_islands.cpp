// The islands reader (the "islands" list of the world save) on any text: a list is read as the
// world load reads it, a single object as one island. Properties:
// - a refused island leaves the record as it was, and refusals say where;
// - the same text gives the same answer twice;
// - what is read stays within the limits (at most 64 islands, none wholly outside the world),
//   writes back and reads again the same;
// - the islands read load into a pond of that world size, and the land mask and the
//   line-of-sight test stay within the world.
#include <cmath>

#include "base/json.h"
#include "base/random.h"
#include "fuzz_check.h"
#include "game/islands/islands.h"
#include "game/world/pond.h"

namespace {

using fuzz::check;

constexpr int kW = 640, kH = 480;

std::string dump(const game::Island& is) { return game::toJson(is).dump(); }

base::OrderedJson toJsonAll(const std::vector<game::Island>& list) {
  base::OrderedJson j = base::OrderedJson::array();
  for (const auto& is : list) j.push_back(game::toJson(is));
  return j;
}

std::string dumpAll(const std::vector<game::Island>& list) { return toJsonAll(list).dump(); }

void checkIsland(const game::Island& is) {
  check(std::isfinite(is.X) && std::abs(is.X) <= game::kMaxIslandCoord, "x within limits");
  check(std::isfinite(is.Y) && std::abs(is.Y) <= game::kMaxIslandCoord, "y within limits");
  check(is.R >= game::kMinIslandRadius && is.R <= game::kMaxIslandRadius, "r within limits");
  check(is.Life >= 0 && is.Life <= game::kMaxIslandLife, "life within limits");
  check(is.Shape.empty() || is.Shape.size() == static_cast<std::size_t>(game::kIslandShapeSamples), "32 factors or none");
  for (double f : is.Shape) check(f > 0 && f <= 2, "shape factors within limits");
}

void readOne(const base::Json& j) {
  base::Rng g(3);
  static const game::Island kBefore = *game::newIsland(g, 100, 200);
  static const std::string kBeforeText = dump(kBefore);
  game::Island is = kBefore, again = kBefore;
  const base::Status st = game::fromJson(is, j);
  const base::Status st2 = game::fromJson(again, j);
  check(st.ok() == st2.ok() && st.message() == st2.message(), "the same answer twice", st.message());
  if (!st.ok()) {
    check(dump(is) == kBeforeText && is.drop == kBefore.drop && is.sinking == kBefore.sinking,
          "a refused read leaves the island unchanged", st.message());
    check(st.message().rfind("island: ", 0) == 0, "a refusal says where", st.message());
    return;
  }
  checkIsland(is);
  check(dump(again) == dump(is), "the same island twice");
  auto back = base::parseJson(base::toIndentedJson(game::toJson(is)));
  check(back.ok(), "what is written parses");
  game::Island is2 = kBefore;
  check(game::fromJson(is2, *back).ok(), "what is written reads again");
  check(dump(is2) == dump(is), "what is written reads again the same");
}

void readList(const base::Json& j) {
  auto list = game::islandsFromJson(j, kW, kH);
  auto again = game::islandsFromJson(j, kW, kH);
  check(list.ok() == again.ok(), "the same answer twice");
  if (!list.ok()) {
    check(list.error().message == again.error().message, "the same refusal twice", list.error().message);
    check(list.error().message.rfind("islands", 0) == 0, "a refusal says where", list.error().message);
    return;
  }
  const std::string read = dumpAll(*list);
  check(dumpAll(*again) == read, "the same islands twice");
  check(list->size() <= static_cast<std::size_t>(game::kMaxIslands), "at most 64 islands");
  for (const auto& is : *list) {
    checkIsland(is);
    check(!game::islandOutsideWorld(is, kW, kH), "no island wholly outside the world");
  }
  auto back = base::parseJson(base::toIndentedJson(toJsonAll(*list)));
  check(back.ok(), "what is written parses");
  auto list2 = game::islandsFromJson(*back, kW, kH);
  check(list2.ok() && dumpAll(*list2) == read, "what is written reads again the same");

  base::sharedRng().seed(5);
  game::Pond pond;
  game::IslandField field;
  check(field.loadIslands(pond, *list).ok(), "what is read loads");
  check(field.count() == static_cast<int>(list->size()), "every island read is loaded");
  check(pond.landMask.empty() || pond.landMask.size() == static_cast<std::size_t>(kW) * kH, "a world-sized mask");
  // Lines across and beyond the world.
  const double pts[][4] = {{0, 0, kW - 1, kH - 1}, {-500, 240, kW + 500, 240}, {320, -1e6, 320, 1e6}};
  for (const auto& p : pts) (void)field.sightBlocked(pond, p[0], p[1], p[2], p[3]);
  for (const auto& is : field.islands()) (void)field.removeIslandAt(is->X, is->Y);
  for (int i = 0; i < 70; ++i) field.animateIslands(pond);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto json = base::parseJson(fuzz::text(data, size));
  if (!json) return 0;
  if (json->is_array()) readList(*json);
  else readOne(*json);
  return 0;
}
