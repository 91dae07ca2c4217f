// The leaderboard file reader ("leaderboard.json") and the merge of a run into what it read.
// Properties:
// - the same text gives the same answer twice; a refusal says where ("leaderboard...");
// - each entry is read on its own: an entry skipped is named by its place, and is refused when
//   read alone too; a board is refused only when nothing in it reads (every entry of it, read
//   alone, is refused as well);
// - what is read keeps the limits: at most 10 families and 10 predators, counts and
//   generations within the creature file's limits, colours 0..7, and the highest lineage any
//   run key finds is within the lineage limit (raising the lineage counter past it is safe);
// - what is read writes back and reads again the same;
// - a run merged into it keeps the limits and the order (peaks, then generations; scores).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "fuzz_check.h"
#include "game/records/leaderboard.h"

namespace {

using fuzz::check;

std::string written(const game::AllTimeBoard& b) { return base::toIndentedJson(game::toJson(b)); }

void checkLimits(const game::AllTimeBoard& b) {
  check(b.families.size() <= static_cast<std::size_t>(game::kAllTimeFamilies), "at most 10 families");
  check(b.predators.size() <= static_cast<std::size_t>(game::kAllTimePredators), "at most 10 predators");
  for (const auto& f : b.families) {
    check(f.peak >= 0 && f.peak <= game::kMaxFileCount, "a peak within limits");
    check(f.generation >= 0 && f.generation <= game::kMaxGeneration, "a generation within limits");
    check(f.key.size() <= game::kMaxRecordKeyBytes, "a short key", f.key);
  }
  for (const auto& p : b.predators) {
    check(p.color >= 0 && p.color < game::kPredatorColors, "a colour index 0..7");
    check(p.score >= 0 && p.kills >= 0 && p.ate >= 0, "counts not negative");
  }
  for (const auto* r : {&b.oldest, &b.mostChildren, &b.biggest})
    if (*r) check((*r)->value >= 0 && (*r)->value <= game::kMaxFileCount, "a record value within limits");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text(data, size);
  std::vector<std::string> skipped;
  auto read = game::readLeaderboard(text, &skipped);
  auto again = game::readLeaderboard(text);
  check(read.ok() == again.ok(), "the same answer twice");
  const auto parsed = base::parseJson(text);
  if (parsed && parsed->is_object()) {
    // Every entry alone, in a board of its own: read or refused as it was in the whole.
    int good = 0, bad = 0;
    for (const char* list : {"families", "predators"}) {
      const auto it = parsed->find(list);
      if (it == parsed->end() || it->is_null()) continue;
      if (!it->is_array()) {
        ++bad;
        continue;
      }
      for (const auto& entry : *it) {
        base::Json alone = base::Json::object();
        alone[list] = base::Json::array({entry});
        (game::readLeaderboard(alone.dump()).ok() ? good : bad)++;
      }
    }
    for (const char* record : {"oldest", "most_children", "biggest"}) {
      const auto it = parsed->find(record);
      if (it == parsed->end() || it->is_null()) continue;
      base::Json alone = base::Json::object();
      alone[record] = *it;
      (game::readLeaderboard(alone.dump()).ok() ? good : bad)++;
    }
    if (read.ok()) {
      check(static_cast<int>(skipped.size()) <= bad, "only bad entries are skipped");
      for (const std::string& s : skipped)
        check(s.rfind("families[", 0) == 0 || s.rfind("predators[", 0) == 0 || s.rfind("\"", 0) == 0,
              "a skipped entry is named by its place", s);
    } else {
      check(good == 0, "refused only when nothing in it reads", read.error().message);
    }
  }
  if (!read.ok()) {
    check(read.error().message == again.error().message, "the same refusal twice", read.error().message);
    check(read.error().message.rfind("leaderboard", 0) == 0, "a refusal says where", read.error().message);
    return 0;
  }
  checkLimits(*read);
  const std::string once = written(*read);
  check(once == written(*again), "the same board twice");
  std::vector<std::string> backSkipped;
  auto back = game::readLeaderboard(once, &backSkipped);
  check(back.ok(), "what is written reads again", back.ok() ? "" : back.error().message);
  check(backSkipped.empty(), "what is written has no bad entry", backSkipped.empty() ? "" : backSkipped.front());
  check(written(*back) == once, "what is written reads again the same");

  game::Leaderboard board;
  board.setRecord(std::move(*read));
  for (const auto& f : board.record().families) {
    // Every run key a record could belong to: each prefix ending before a dash.
    for (std::size_t dash = f.key.find('-'); dash != std::string::npos; dash = f.key.find('-', dash + 1)) {
      const int n = board.highestRecordedLineage(f.key.substr(0, dash));
      check(n >= 0 && n <= game::kMaxLineage, "a recorded lineage within the limit", f.key);
    }
  }

  // A small run merged in: a family under the first record's run key, and a predator.
  game::Pond pond;
  auto s = game::newSwimlet();
  game::Cell c;
  c.size = c.maxSize = 10;
  s->putCell(130, c);
  s->lineage = 1;
  s->age = 5000;
  pond.rozirozu[0] = s;
  pond.numRozirozu = 1;
  auto p = std::make_shared<game::Predator>();
  p->kills = 3;
  board.startRun({p});
  const std::string key = board.record().families.empty() ? "run" : board.record().families[0].key;
  board.refresh(pond);
  board.recordRun(key, "id", "2025-01-01");
  const game::AllTimeBoard& merged = board.record();
  checkLimits(merged);
  for (std::size_t i = 1; i < merged.families.size(); ++i) {
    const auto &a = merged.families[i - 1], &b = merged.families[i];
    check(a.peak > b.peak || (a.peak == b.peak && a.generation >= b.generation), "families best first");
  }
  for (std::size_t i = 1; i < merged.predators.size(); ++i)
    check(merged.predators[i - 1].score >= merged.predators[i].score, "predators best first");
  auto mergedBack = game::readLeaderboard(written(merged));
  check(mergedBack.ok(), "a merged board reads again", mergedBack.ok() ? "" : mergedBack.error().message);
  return 0;
}
