// The leaderboard's merge of a long run into the all-time board (done every minute and at the
// end of a run), by the number of families the run has seen: 50, 500 and 5,000, each member a
// creature of the evolved full pond (8 to 48 cells).
// - record run: refresh not included; the merge of every family, the ranking, and the copies of
//   the records kept (ten families at most, and the swimlet records beaten);
// - copy every family: what copying the oldest member of every family seen would cost, for
//   comparison (a deep copy per family through the creature's JSON form);
// - refresh: this run's records recomputed from the 150 slots of the full pond.
#include <benchmark/benchmark.h>

#include "fixtures/full_pond.h"
#include "game/records/favorites.h"
#include "game/records/leaderboard.h"

namespace {

// A board whose run has seen `families` families: the full pond's creatures relabelled 150 at a
// time and refreshed, then given back their own lineages.
struct LongRun {
  game::Pond pond = fixtures::evolvedPond(9, 1280, 800);
  game::Leaderboard board;
  explicit LongRun(int families) {
    board.startRun({});
    std::vector<int> own;
    for (int i = 0; i < pond.numRozirozu; ++i) own.push_back(pond.rozirozu[static_cast<std::size_t>(i)]->lineage);
    int next = 1;
    while (next <= families) {
      for (int i = 0; i < pond.numRozirozu && next <= families; ++i)
        pond.rozirozu[static_cast<std::size_t>(i)]->lineage = next++;
      board.refresh(pond);
    }
    for (int i = 0; i < pond.numRozirozu; ++i) pond.rozirozu[static_cast<std::size_t>(i)]->lineage = own[static_cast<std::size_t>(i)];
  }
};

void BM_RecordRun(benchmark::State& state) {
  LongRun run(static_cast<int>(state.range(0)));
  for (auto _ : state) run.board.recordRun("fixture-run-1", "fixture", "2025-01-01");
  state.counters["families_seen"] = static_cast<double>(run.board.lineages().size());
  state.counters["kept"] = static_cast<double>(run.board.record().families.size());
}
BENCHMARK(BM_RecordRun)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_CopyEveryFamily(benchmark::State& state) {
  LongRun run(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int copies = 0;
    for (const auto& [lineage, info] : run.board.lineages())
      if (info.oldest && game::cloneSwimlet(*info.oldest)) ++copies;
    benchmark::DoNotOptimize(copies);
  }
}
BENCHMARK(BM_CopyEveryFamily)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Refresh(benchmark::State& state) {
  LongRun run(150);
  for (auto _ : state) run.board.refresh(run.pond);
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
