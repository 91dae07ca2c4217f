// Writes the committed small world of the regression run, tests/regress/world.json: 14 new
// random swimlets in a 640 x 480 world with three islands, one that stays and two that sink
// during the run (after 9,000 and 20,000 steps).
//
//   ninja make_regress_world && ./make_regress_world [output]
//   (default: tests/regress/world.json, run from the repository's top folder)
//
// Deterministic: the same program writes the same file (the seeds and the timestamp are fixed).
// A new file changes what the regression run prints: run scripts/regress --update after it.
#include <cstdio>
#include <string>
#include <vector>

#include "base/random.h"
#include "game/creatures/breeding.h"
#include "game/files/data_dir.h"
#include "game/sim/world_save.h"

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "tests/regress/world.json";
  game::World world;  // 640 x 480
  base::sharedRng().seed(31);
  const auto [ox, oy] = game::centredBoxCorner(world.pond);
  for (int i = 0; i < 14; ++i) game::addSwimletCentered(world.pond, ox, oy);

  struct Spot {
    double x, y;
    bool sinks;
    int life;
  };
  const Spot spots[] = {{110, 110, false, 0}, {540, 380, true, 9000}, {520, 100, true, 20000}};
  base::Rng g(32);
  std::vector<game::Island> islands;
  for (const Spot& s : spots) {
    game::Island is = *game::newIsland(g, s.x, s.y);
    is.Sinks = s.sinks;
    is.Life = s.life;
    islands.push_back(is);
  }
  if (auto st = world.islands.loadIslands(world.pond, islands); !st.ok()) {
    std::fprintf(stderr, "make_regress_world: %s\n", st.message().c_str());
    return 1;
  }

  const game::SaveData save = game::takeSave(world, "regress-run-1", "2026-01-01T12:00:00Z");
  if (auto st = game::writeJSONFile(out, game::toJson(save)); !st.ok()) {
    std::fprintf(stderr, "make_regress_world: %s\n", st.message().c_str());
    return 1;
  }
  // A fixture has no history to keep.
  std::remove((out + ".bak").c_str());
  std::printf("%s: %d swimlets, %zu islands\n", out.c_str(), save.numRozirozu, save.islands.size());
  return 0;
}
