// Writes the committed world save of a full pond, bench/fixtures/full_pond.save.json: the 150
// evolved creatures of fixtures::evolvedPond (8 to 48 cells each) in a 1280 x 800 world, given
// family names, own names and voices, and eight islands. The save and load benchmark, the torn
// file test and the full-pond measurement load it.
//
//   ninja make_full_pond_save && ./make_full_pond_save [output]
//   (default: bench/fixtures/full_pond.save.json, run from the repository's top folder)
//
// Deterministic: the same program writes the same file (the timestamp is fixed).
#include <cstdio>
#include <string>
#include <vector>

#include "base/random.h"
#include "fixtures/full_pond.h"
#include "game/files/data_dir.h"
#include "game/sim/world_save.h"

namespace {

// Made-up names from syllables: no word list of anyone's.
std::string word(base::Rng& rng, int syllables) {
  static const char* const kStart[] = {"br", "k", "v", "z", "m", "t", "s", "gl", "dr", "p", "n", "l"};
  static const char* const kVowel[] = {"a", "o", "u", "e", "i", "ai", "ou"};
  static const char* const kEnd[] = {"", "n", "k", "r", "th", "s", "l"};
  std::string out;
  for (int i = 0; i < syllables; ++i) {
    out += kStart[rng.random(12)];
    out += kVowel[rng.random(7)];
    if (i == syllables - 1) out += kEnd[rng.random(7)];
  }
  out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "bench/fixtures/full_pond.save.json";
  game::World world;
  world.replacePond(fixtures::evolvedPond(1, 1280, 800));

  // One family name, scientific name and voice per lineage; an own name per creature.
  static const char* const kVoices[] = {"documentary", "deadpan", "cute", "dramatic"};
  base::Rng names(77);
  struct Family {
    std::string common, science, voice;
  };
  std::vector<Family> families(32);
  for (Family& f : families) {
    f.common = word(names, 2) + " " + word(names, 2);
    f.science = word(names, 2) + "us " + word(names, 3) + "a";
    f.voice = kVoices[names.random(4)];
  }
  for (int i = 0; i < world.pond.numRozirozu; ++i) {
    game::Swimlet& s = *world.pond.rozirozu[static_cast<std::size_t>(i)];
    const Family& f = families[static_cast<std::size_t>(s.lineage) % families.size()];
    s.familyName = f.common;
    s.scienceName = f.science;
    s.voice = f.voice;
    s.ownName = word(names, 2 + names.random(2));
    s.children = names.random(6);
  }

  // Eight islands spread over the world, half of them sinking some day.
  base::Rng g(8);
  std::vector<game::Island> islands;
  for (int i = 0; i < 8; ++i) {
    game::IslandPtr is = game::newIsland(g, 180 + 300 * (i % 4), 220 + 360 * (i / 4));
    islands.push_back(*is);
  }
  if (auto st = world.islands.loadIslands(world.pond, islands); !st.ok()) {
    std::fprintf(stderr, "make_full_pond_save: %s\n", st.message().c_str());
    return 1;
  }

  const game::SaveData save = game::takeSave(world, "fixture-run-1", "2025-01-01T12:00:00Z");
  if (auto st = game::writeJSONFile(out, game::toJson(save)); !st.ok()) {
    std::fprintf(stderr, "make_full_pond_save: %s\n", st.message().c_str());
    return 1;
  }
  // A fixture has no history to keep.
  std::remove((out + ".bak").c_str());
  std::printf("%s: %d swimlets, %zu islands\n", out.c_str(), save.numRozirozu, save.islands.size());
  return 0;
}
