// Saving and loading the world, step by step, on the committed full-pond save
// (bench/fixtures/full_pond.save.json: 150 evolved creatures of 8 to 48 cells, 8 islands,
// about 3.5 MB of JSON):
// - encode: the save taken from the world and turned into JSON text (the JSON value, then the
//   indented text);
// - write: the text replacing the file on disk with its flush (fsync) and the backup link;
// - read and check: the file read and every creature and island read strictly (the JSON parse
//   alone beside it);
// - apply: the checked save placed into a world of 1280 x 800 with 8 predators and 30% algae
//   (slots, islands with their shores, targets forgotten);
// - the fresh algae of a load on its own: the nine seeds and 5, 25 or 50 growth passes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "base/file_read.h"
#include "base/json.h"
#include "base/random.h"
#include "fixtures/full_pond.h"
#include "game/algae/algae.h"
#include "game/files/data_dir.h"
#include "game/sim/world_save.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(ROZIROZU_SOURCE_DIR) / "bench/fixtures/full_pond.save.json";

const std::string& fixtureText() {
  static const std::string text = [] {
    auto t = base::readDataFile(kFixture);
    return t && *t ? **t : std::string();
  }();
  return text;
}

game::SaveData fixtureSave() {
  auto s = game::readSave(fixtureText());
  if (!s) std::abort();
  return std::move(*s);
}

// The world the fixture came from, as a running game holds it.
struct LoadedWorld {
  std::unique_ptr<game::World> world = std::make_unique<game::World>();
  LoadedWorld() {
    world->replacePond(fixtures::evolvedPond(9, 1280, 800));
    game::placeSave(*world, fixtureSave());
  }
};

void BM_SaveEncode(benchmark::State& state) {
  static const LoadedWorld fx;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const game::SaveData save = game::takeSave(*fx.world, "fixture-run-1", "2025-01-01T12:00:00Z");
    const std::string text = base::toIndentedJson(game::toJson(save));
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveEncode)->Unit(benchmark::kMillisecond);

void BM_SaveEncodeValueOnly(benchmark::State& state) {
  static const LoadedWorld fx;
  for (auto _ : state) {
    const base::OrderedJson j = game::toJson(game::takeSave(*fx.world, "fixture-run-1", "t"));
    benchmark::DoNotOptimize(&j);
  }
}
BENCHMARK(BM_SaveEncodeValueOnly)->Unit(benchmark::kMillisecond);

void BM_SaveWrite(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("rozirozu-bench-save-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string& text = fixtureText();
  for (auto _ : state) {
    if (!game::writeFileAtomically(dir / "save.json", text).ok()) state.SkipWithError("write failed");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_LoadReadAndCheck(benchmark::State& state) {
  for (auto _ : state) {
    auto text = base::readDataFile(kFixture);
    auto save = game::readSave(**text);
    benchmark::DoNotOptimize(save.ok());
  }
}
BENCHMARK(BM_LoadReadAndCheck)->Unit(benchmark::kMillisecond);

void BM_LoadParseOnly(benchmark::State& state) {
  const std::string& text = fixtureText();
  for (auto _ : state) {
    auto j = base::parseJson(text);
    benchmark::DoNotOptimize(j.ok());
  }
}
BENCHMARK(BM_LoadParseOnly)->Unit(benchmark::kMillisecond);

void BM_LoadApply(benchmark::State& state) {
  static const game::Pond busy = fixtures::evolvedPond(9, 1280, 800, 0.30);
  const game::SaveData checked = fixtureSave();
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<game::World>(fixtures::clonePond(busy));
    base::sharedRng().seed(3);
    for (int i = 0; i < 8; ++i) w->predators.addPredator(w->pond);
    game::SaveData save = checked;
    for (auto& s : save.rozirozu) s = std::make_shared<game::Swimlet>(*s);
    state.ResumeTiming();
    const game::PlacedSave placed = game::placeSave(*w, std::move(save));
    benchmark::DoNotOptimize(placed.loaded);
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.counters["islands"] = 8;
}
BENCHMARK(BM_LoadApply)->Unit(benchmark::kMillisecond)->Iterations(30);

// The load's fresh algae: 9 seeds and Arg growth passes on the loaded world's field (its shores
// grown, the rest of the field as a run left it).
void BM_LoadAlgaeRegrowth(benchmark::State& state) {
  static const LoadedWorld fx;
  const int passes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    game::Pond p = fixtures::clonePond(fx.world->pond);
    state.ResumeTiming();
    game::plantInitialSeeds(p);
    for (int i = 0; i < passes; ++i) game::growPlants(p);
    benchmark::DoNotOptimize(p.worldMap.nonZero());
  }
}
BENCHMARK(BM_LoadAlgaeRegrowth)->Arg(5)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
