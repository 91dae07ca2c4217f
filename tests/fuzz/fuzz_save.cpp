// The world save reader ("save.json") on any text. Properties:
// - the same text gives the same answer twice; a refusal says where ("save: ...");
// - a refused save changes nothing: the load reads and checks first, and only a save that was
//   read whole is placed (checked here by placing only what was read, into a world whose
//   creatures, islands and size are compared with a copy taken before);
// - what is read stays within the limits (at most 150 creatures kept, world sizes 640 x 480 to
//   16384 a side, at most 64 islands, a short run key without control characters);
// - what is read writes back, and the written text reads again to the same text;
// - a read save places into a 640 x 480 world without growing it, leaves no algae on land, no
//   predator chasing a creature gone from the slots, and the world then steps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "fuzz_check.h"
#include "base/random.h"
#include "game/algae/algae.h"
#include "game/creatures/breeding.h"
#include "game/sim/world_save.h"

namespace {

using fuzz::check;

std::string written(const game::SaveData& s) { return base::toIndentedJson(game::toJson(s)); }

// What a world holds that a load could change: the creatures in the slots, the islands, the
// algae and the predators' targets.
struct Fingerprint {
  std::vector<const void*> things;
  std::size_t algae = 0;
  int w = 0, h = 0;
  bool operator==(const Fingerprint&) const = default;
};

Fingerprint fingerprint(const game::World& w) {
  Fingerprint f;
  for (int i = 0; i < w.pond.numRozirozu; ++i) f.things.push_back(w.pond.rozirozu[static_cast<std::size_t>(i)].get());
  for (const auto& is : w.islands.islands()) f.things.push_back(is.get());
  for (const auto& p : w.predators.predators()) f.things.push_back(p->targetSwimlet.get());
  f.algae = w.pond.worldMap.nonZero();
  f.w = w.pond.worldWidth;
  f.h = w.pond.worldHeight;
  return f;
}

// A small busy world: six creatures, a predator chasing the first, an island. Made again only
// after a save was placed into it.
game::World& world(bool fresh) {
  static game::World* w = nullptr;
  if (w && !fresh) return *w;
  delete w;
  w = new game::World();
  base::sharedRng().seed(11);
  for (int i = 0; i < 6; ++i) game::addSwimletAt(w->pond, 100.0 + 80 * i, 200);
  w->predators.addPredator(w->pond);
  w->predators.lead()->targetSwimlet = w->pond.rozirozu[0];
  w->islands.dropIsland(w->pond, w->predators.predators(), 320, 360);
  return *w;
}

bool placedLastTime = true;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text(data, size);
  game::World& world = ::world(placedLastTime);
  placedLastTime = false;
  const Fingerprint before = fingerprint(world);

  auto read = game::readSave(text);
  auto again = game::readSave(text);
  check(read.ok() == again.ok(), "the same answer twice");
  if (!read.ok()) {
    check(read.error().message == again.error().message, "the same refusal twice", read.error().message);
    check(read.error().message.rfind("save: ", 0) == 0, "a refusal says where", read.error().message);
    check(fingerprint(world) == before, "a refused save changes nothing");
    return 0;
  }
  const game::SaveData& s = *read;
  check(s.rozirozu.size() <= static_cast<std::size_t>(game::kSwimletSlots), "at most 150 creatures kept");
  for (const auto& c : s.rozirozu) check(c != nullptr, "no empty creature");
  check(s.worldWidth >= game::kMinSavedWidth && s.worldWidth <= game::kMaxSavedSide, "width within limits");
  check(s.worldHeight >= game::kMinSavedHeight && s.worldHeight <= game::kMaxSavedSide, "height within limits");
  check(s.islands.size() <= static_cast<std::size_t>(game::kMaxIslands), "at most 64 islands");
  check(s.run.size() <= game::kMaxRunKeyBytes, "a short run key");
  for (char c : s.run) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "no control characters in the run key");
  check(s.numRozirozu >= 0, "a count from 0");

  const std::string once = written(s);
  check(written(*again) == once, "the same save twice");
  auto back = game::readSave(once);
  check(back.ok(), "what is written reads again", back.ok() ? "" : back.error().message);
  check(written(*back) == once, "what is written reads again the same");

  const int kept = static_cast<int>(s.rozirozu.size());
  placedLastTime = true;
  const game::PlacedSave placed = game::placeSave(world, std::move(*read));
  check(placed.loaded == kept, "every kept creature is placed");
  check(world.pond.numRozirozu == kept, "the slots hold the save's creatures");
  check(world.pond.worldWidth == 640 && world.pond.worldHeight == 480, "the world keeps its size");
  check(world.pond.worldMap.width() == 640 && world.pond.worldMap.height() == 480, "the field keeps its size");
  check(world.predators.lead()->targetSwimlet == nullptr, "no target left from before");
  if (!world.pond.landMask.empty()) {
    check(world.pond.landMask.size() == world.pond.worldMap.size(), "a world-sized land mask");
    for (std::size_t i = 0; i < world.pond.landMask.size(); ++i)
      if (world.pond.landMask[i]) check(world.pond.worldMap.at(i) == 0, "no algae on land");
  }
  game::plantInitialSeeds(world.pond);
  for (int step = 0; step < 3; ++step) {
    world.pond.simSteps += 1;
    world.step();
  }
  return 0;
}
