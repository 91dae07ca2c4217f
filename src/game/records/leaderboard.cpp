/*
 * Gathers the records of the current run and merges them into a stored all-time board. While a run
 * goes on, refresh scans the pond and updates the record holders, the table of families seen and
 * the short list of top families; predators come in through startRun and registerPredator instead.
 * At a save point, save calls merge, which refreshes, folds the run into the board with recordRun
 * and turns the board into JSON, and then writeFile puts that on disk. In the other direction load
 * parses the file through readLeaderboard, one entry at a time, and falls back to the backup.
 * Merging the same run again is expected: families and predators are matched by key, so a later
 * save updates their entries rather than adding new ones.
 */
#include "game/records/leaderboard.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <fmt/format.h>

#include "base/file_read.h"
#include "base/log.h"
#include "base/text.h"
#include "game/files/data_dir.h"
#include "game/narration/names.h"
#include "game/records/favorites.h"

namespace game {
namespace {

bool living(const SwimletPtr& s) { return s && s->isAlive; }

// A record needs its own copy because the living swimlet goes on changing after the save. A failed
// clone gives null, and the record is then kept without a swimlet.
SwimletPtr snapshot(const Swimlet* s) {
  if (!s) return nullptr;
  auto copy = cloneSwimlet(*s);
  return copy ? *copy : nullptr;
}

// --- the file ---

base::OrderedJson swimletRecordJson(const SwimletRecord& r) {
  base::OrderedJson j;
  j["name"] = r.name;
  j["lineage"] = r.lineage;
  j["value"] = r.value;
  j["date"] = r.date;
  // Without a copy the key is left out altogether; readCopy takes a missing "swimlet" as none, so
  // the record still reads back.
  if (r.swimlet) j["swimlet"] = toJson(*r.swimlet);
  return j;
}

// Reads the optional "swimlet" copy of a record: none when missing or null.
base::Status readCopy(const base::ObjectReader& r, const std::string& where, SwimletPtr& out) {
  const base::Json* sw = r.child("swimlet");
  if (!sw) return {};
  auto s = newSwimlet();
  if (base::Status st = fromJson(*s, *sw); !st.ok()) return base::makeError(fmt::format("{}: {}", where, st.message()));
  out = std::move(s);
  return {};
}

// Fills a local record and hands it over only at the end, so a bad entry leaves `out` as it was
// and never half read.
base::Status readSwimletRecord(const base::Json& j, const std::string& where, std::optional<SwimletRecord>& out) {
  SwimletRecord rec;
  base::ObjectReader r(j, where);
  r.stringField("name", rec.name, kMaxNameBytes)
      .stringField("lineage", rec.lineage, kMaxNameBytes)
      .intField("value", rec.value, 0, kMaxFileCount)
      .stringField("date", rec.date, kMaxRecordDateBytes);
  if (!r.ok()) return r.status();
  if (base::Status st = readCopy(r, where, rec.swimlet); !st.ok()) return st;
  out = std::move(rec);
  return {};
}

// The list under `key`: nothing for missing or null, an error for anything but a list.
base::Result<const base::Json*> listAt(const base::Json& top, const char* key) {
  // A missing list and a null one both give a successful null pointer, which callers must test
  // apart from the error: the result says whether the form was right, the pointer whether there is
  // anything to read.
  const auto it = top.find(key);
  if (it == top.end() || it->is_null()) return static_cast<const base::Json*>(nullptr);
  if (!it->is_array()) return base::makeError(fmt::format("\"{}\": expected a list", key));
  return &*it;
}

// The lineage number at the end of a family key "<run key>-<n>" under the given run key, or
// nothing when the key is another run's or does not end in a number.
std::optional<int> lineageOfKey(std::string_view key, std::string_view runKey) {
  // The size test comes first: it keeps the index of the '-' inside the key and leaves at least
  // one character after it for the number.
  if (key.size() <= runKey.size() + 1 || key.substr(0, runKey.size()) != runKey || key[runKey.size()] != '-')
    return std::nullopt;
  const std::string_view digits = key.substr(runKey.size() + 1);
  int n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The number must use up the whole rest. Under run key "a-2" the key "a-2-17" gives 17; under
  // run key "a" the rest is "2-17", parsing stops at the second '-', and the key counts as another
  // run's. The test for n < 0 is needed because from_chars accepts a minus sign, as in "a-2--5".
  if (ec != std::errc() || end != digits.data() + digits.size() || n < 0) return std::nullopt;
  return n;
}

// A family key's number must stay within the lineage limit, so that raising the lineage
// counter past it can never overflow.
bool familyKeyInLimits(std::string_view key) {
  const auto dash = key.rfind('-');
  if (dash == std::string_view::npos) return true;
  const std::string_view digits = key.substr(dash + 1);
  // A key that does not end in plain digits carries no lineage number, so there is nothing to
  // limit and it passes.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return true;
  long long n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // A number too long even for long long makes from_chars report an error, which counts as above
  // the limit.
  return ec == std::errc() && end == digits.data() + digits.size() && n <= kMaxLineage;
}

}  // namespace

// Both lists are written even when empty, while the three single records appear only when they
// have a holder. Entries go out in board order, which readLeaderboard keeps, so the ranking
// survives without being sorted again on reading.
base::OrderedJson toJson(const AllTimeBoard& board) {
  base::OrderedJson j = base::OrderedJson::object();
  base::OrderedJson families = base::OrderedJson::array();
  for (const FamilyRecord& f : board.families) {
    base::OrderedJson e;
    e["key"] = f.key;
    e["name"] = f.name;
    e["peak"] = f.peak;
    e["generation"] = f.generation;
    e["date"] = f.date;
    if (f.swimlet) e["swimlet"] = toJson(*f.swimlet);
    families.push_back(std::move(e));
  }
  j["families"] = std::move(families);
  if (board.oldest) j["oldest"] = swimletRecordJson(*board.oldest);
  if (board.mostChildren) j["most_children"] = swimletRecordJson(*board.mostChildren);
  if (board.biggest) j["biggest"] = swimletRecordJson(*board.biggest);
  base::OrderedJson predators = base::OrderedJson::array();
  for (const PredatorRecord& p : board.predators) {
    base::OrderedJson e;
    e["key"] = p.key;
    e["name"] = p.name;
    e["kills"] = p.kills;
    e["ate"] = p.ate;
    e["score"] = p.score;
    e["date"] = p.date;
    e["color"] = p.color;
    predators.push_back(std::move(e));
  }
  j["predators"] = std::move(predators);
  return j;
}

// Problems are collected in `bad` and readable entries counted in `good`; the two together decide
// at the end whether the file is refused. An empty object has neither, so it gives an empty board
// and no error.
base::Result<AllTimeBoard> readLeaderboard(std::string_view text, std::vector<std::string>* skipped) {
  auto parsed = base::parseJson(text);
  if (!parsed) return base::makeError("leaderboard: " + parsed.error().message);
  const base::Json& top = *parsed;
  base::ObjectReader r(top, "leaderboard");
  if (!r.ok()) return r.status().error();
  AllTimeBoard out;
  // Each entry is read on its own: a bad one is skipped and named, the others are kept.
  std::vector<std::string> bad;
  int good = 0;

  auto families = listAt(top, "families");
  // A list of the wrong type counts as one bad entry, so the records and the other list can still
  // be read.
  if (!families) bad.push_back(families.error().message);
  else if (*families) {
    for (std::size_t i = 0; i < (*families)->size(); ++i) {
      const std::string where = fmt::format("families[{}]", i);
      FamilyRecord f;
      base::ObjectReader fr((**families)[i], where);
      fr.stringField("key", f.key, kMaxRecordKeyBytes)
          .stringField("name", f.name, kMaxNameBytes)
          .intField("peak", f.peak, 0, kMaxFileCount)
          .intField("generation", f.generation, 0, kMaxGeneration)
          .stringField("date", f.date, kMaxRecordDateBytes);
      if (!fr.ok()) {
        bad.push_back(fr.status().message());
        continue;
      }
      // Checked before the swimlet is read, since the key alone is enough to drop the entry.
      if (!familyKeyInLimits(f.key)) {
        bad.push_back(fmt::format("{}: \"key\" ends in a lineage above {}: {}", where, kMaxLineage, f.key));
        continue;
      }
      if (base::Status st = readCopy(fr, where, f.swimlet); !st.ok()) {
        bad.push_back(st.message());
        continue;
      }
      // Counted before the cap on the list, so good entries beyond the tenth still count as
      // readable content.
      ++good;
      // Only the first ten good ones are kept.
      if (out.families.size() < static_cast<std::size_t>(kAllTimeFamilies)) out.families.push_back(std::move(f));
    }
  }

  const std::pair<const char*, std::optional<SwimletRecord>*> records[] = {
      {"oldest", &out.oldest}, {"most_children", &out.mostChildren}, {"biggest", &out.biggest}};
  // The three records share one form, so one loop reads them; a slot whose entry is missing, null
  // or bad stays empty.
  for (const auto& [key, slot] : records) {
    const base::Json* j = r.child(key);
    if (!j) continue;
    if (base::Status st = readSwimletRecord(*j, fmt::format("\"{}\"", key), *slot); !st.ok()) bad.push_back(st.message());
    else ++good;
  }

  auto predators = listAt(top, "predators");
  if (!predators) bad.push_back(predators.error().message);
  else if (*predators) {
    for (std::size_t i = 0; i < (*predators)->size(); ++i) {
      PredatorRecord p;
      int color = 0;  // read for its type, then replaced by the name's colour
      base::ObjectReader pr((**predators)[i], fmt::format("predators[{}]", i));
      pr.stringField("key", p.key, kMaxRecordKeyBytes)
          .stringField("name", p.name, kMaxNameBytes)
          .intField("kills", p.kills, 0, kMaxFileCount)
          .intField("ate", p.ate, 0, kMaxFileCount)
          .intField("score", p.score, 0, kMaxFileCount)
          .stringField("date", p.date, kMaxRecordDateBytes)
          .intField("color", color);
      if (!pr.ok()) {
        bad.push_back(pr.status().message());
        continue;
      }
      ++good;
      // The stored number is not used, so the colour cannot disagree with the name or fall outside
      // the colour table.
      p.color = predatorColorFromName(p.name);
      if (out.predators.size() < static_cast<std::size_t>(kAllTimePredators)) out.predators.push_back(std::move(p));
    }
  }
  // Refused only when nothing in it could be read.
  if (!bad.empty() && good == 0) {
    // With three bad entries the message names the first and ends in " (and 2 more)".
    const std::string more = bad.size() > 1 ? fmt::format(" (and {} more)", bad.size() - 1) : std::string();
    return base::makeError("leaderboard: " + bad.front() + more);
  }
  // Handed over only on success; when the file is refused the caller's list is left untouched.
  if (skipped) *skipped = std::move(bad);
  return out;
}

// Two predators and five swimlets eaten give 3 x 2 + 5 = 11. The sum is made in long long because
// three times a large int would overflow, and is then capped at the limit readLeaderboard accepts
// for a score. Negative counts are taken as 0.
int predatorScore(const Predator& p) {
  const long long score = 3LL * std::max(0, p.predatorsAte) + std::max(0, p.kills);
  return static_cast<int>(std::min<long long>(score, kMaxFileCount));
}

std::string today() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, so it does not depend on the static buffer that
  // localtime shares between callers.
  localtime_r(&t, &local);
  return fmt::format("{:04}-{:02}-{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Whole seconds only, rounded down: 11,100 ticks are 185 seconds, shown as "3m05s". Negative ticks
// show as "0s", and minutes are not carried into hours.
std::string gameTime(long long ticks) {
  const long long secs = std::max(0LL, ticks) / 60;
  if (secs < 60) return fmt::format("{}s", secs);
  return fmt::format("{}m{:02}s", secs / 60, secs % 60);
}

// The match is exact, including case. The 0 for an unknown name is also the index of the first
// colour, so the result cannot tell the two apart.
int predatorColorFromName(std::string_view name) {
  for (int i = 0; i < kPredatorColors; ++i)
    if (name == std::string("Predator ") + kPredatorColorNames[static_cast<std::size_t>(i)]) return i;
  return 0;
}

// --- runs ---

void Leaderboard::startRun(const std::vector<PredatorPtr>& predators) {
  // The counter is part of the key runKey makes, so two runs of one program start get different
  // family keys. The key is cleared here too: a loaded world's key has to be set after this call,
  // or it is lost.
  ++run_;
  key_.clear();
  lineages_.clear();
  families_.clear();
  oldest_ = parent_ = biggest_ = nullptr;
  predators_.clear();
  for (const PredatorPtr& p : predators) registerPredator(p);
}

// Safe to call again for the same predator: it is listed once and keeps its number. Numbers start
// at 1, as 0 means none given yet, and nextID_ is not reset by startRun, so a number is not handed
// out twice by one Leaderboard.
void Leaderboard::registerPredator(const PredatorPtr& p) {
  if (!p) return;
  if (std::find(predators_.begin(), predators_.end(), p) == predators_.end()) predators_.push_back(p);
  if (p->boardID == 0) p->boardID = ++nextID_;
}

// The board number stays on the predator, so one that is registered again goes on under its old
// record key. What recordRun has already put on the all-time board stays there.
void Leaderboard::leavePredator(const PredatorPtr& p) {
  predators_.erase(std::remove(predators_.begin(), predators_.end(), p), predators_.end());
}

// A loaded key is used as it is, so a continued world updates the family records it made earlier.
// Otherwise run ID "abc" in the second run gives "abc-2".
std::string Leaderboard::runKey(const std::string& runID) const {
  if (!key_.empty()) return key_;
  return fmt::format("{}-{}", runID, run_);
}

// Works in two passes: the first finds the record holders and groups the living by lineage, the
// second makes the family rows and updates lineages_. Holders are not reset first, so a dead one
// is still compared and keeps its place until beaten. families_ is rebuilt from nothing, while
// lineages_ only grows, so families that have died out still reach recordRun.
void Leaderboard::refresh(const Pond& pond) {
  const SwimletPtr wasOldest = oldest_, wasParent = parent_, wasBiggest = biggest_;
  // The groups hold pointers to the pond's own slots, which saves copying shared pointers. They
  // are used until the rows are made, so the slots must not change before that, not even from
  // within the chatter hook.
  std::map<int, std::vector<const SwimletPtr*>> groups;
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const SwimletPtr& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (!living(s)) continue;
    groups[s->lineage].push_back(&s);
    // Strictly greater, here and in the next two tests, so on a tie the present holder stays and
    // the record does not flip between equals.
    if (!oldest_ || s->age > oldest_->age) oldest_ = s;
    // A swimlet without children never becomes the parent, so parent_ can stay null for a whole
    // run.
    if (s->children > 0 && (!parent_ || s->children > parent_->children)) parent_ = s;
    if (!biggest_ || s->cellCount() > biggest_->cellCount()) biggest_ = s;
  }
  // Called on every refresh, changed or not; the hook has to compare the two holders itself.
  // Either may be null.
  if (events.chatterRecord) {
    events.chatterRecord("record_oldest", wasOldest, oldest_);
    events.chatterRecord("record_children", wasParent, parent_);
    events.chatterRecord("record_biggest", wasBiggest, biggest_);
  }

  families_.clear();
  for (const auto& [lineage, members] : groups) {
    // Lineage 0 gets no family row and no record, though its swimlets can still hold the three
    // single records.
    if (lineage == 0) continue;
    const Swimlet& first = **members.front();
    FamilyRow row{lineage, familyLabel(first), first.scienceName, static_cast<int>(members.size()), 0, nullptr};
    for (const SwimletPtr* m : members) {
      row.gen = std::max(row.gen, (*m)->generation);
      if (!row.oldest || (*m)->age > row.oldest->age) row.oldest = *m;
    }
    LineageInfo& info = lineages_[lineage];
    info.name = row.name;
    // Peak and generation only rise, while name and oldest follow the latest refresh. A family
    // seen with 8 living members and now with 3 keeps a peak of 8.
    info.peak = std::max(info.peak, row.living);
    info.oldest = row.oldest;
    info.gen = std::max(info.gen, row.gen);
    families_.push_back(std::move(row));
  }
  // Rows come in lineage order, so a stable sort leaves equal rows by lineage number.
  std::stable_sort(families_.begin(), families_.end(), [](const FamilyRow& a, const FamilyRow& b) {
    if (a.living != b.living) return a.living > b.living;
    return a.gen > b.gen;
  });
  // Cut only after every family has updated its LineageInfo, so a family outside the top rows
  // still has its peak kept for the all-time board.
  if (families_.size() > static_cast<std::size_t>(kTopFamilies)) families_.resize(kTopFamilies);
}

// Sorts a copy, so predators_ keeps the order of joining and equal scores come out in that order.
std::vector<PredatorPtr> Leaderboard::rankedPredators() const {
  std::vector<PredatorPtr> out = predators_;
  std::stable_sort(out.begin(), out.end(),
                   [](const PredatorPtr& a, const PredatorPtr& b) { return predatorScore(*a) > predatorScore(*b); });
  return out;
}

std::string Leaderboard::lineageName(const Swimlet& s) const {
  if (const auto it = lineages_.find(s.lineage); it != lineages_.end()) return it->second.name;
  return fmt::format("Lineage {}", s.lineage);
}

// May run many times in one run: a family or predator already on the board is found by its key and
// replaced. It works from what the last refresh left, so merge calls that first.
void Leaderboard::recordRun(const std::string& fullRunKey, const std::string& runID, const std::string& date) {
  // Keys must read back: room is kept for "-" and a lineage of ten digits (a run key from a
  // save is far shorter; one longer is cut on a character boundary).
  const std::string runKey(base::cutAtCharBoundary(fullRunKey, kMaxRecordKeyBytes - 11));
  // Families. The records are merged and ranked first with a pointer to the swimlet each would
  // copy; only the ten kept are copied (a long run has seen thousands of families).
  struct Candidate {
    FamilyRecord rec;
    const Swimlet* copyOf = nullptr;
    bool fresh = false;  // from this run: its copy is made below
  };
  std::vector<Candidate> all;
  all.reserve(record_.families.size() + lineages_.size());
  // The stored records are moved out, leaving record_.families with emptied entries until it is
  // refilled below. They take the first places in `all`, which makes them win ties against new
  // families.
  for (FamilyRecord& f : record_.families) all.push_back({std::move(f), nullptr, false});
  const std::size_t stored = all.size();
  for (const auto& [lineage, info] : lineages_) {
    if (info.peak <= 0) continue;
    Candidate c{FamilyRecord{fmt::format("{}-{}", runKey, lineage), info.name, info.peak, info.gen, date, nullptr},
                info.oldest.get(), true};
    const std::string key = c.rec.key;
    bool merged = false;
    // Only the stored part is searched, since lineages_ holds each number once and this run's
    // families cannot clash with each other.
    for (std::size_t i = 0; i < stored; ++i) {
      Candidate& old = all[i];
      if (old.rec.key != key) continue;
      if (!merged) {
        // The higher numbers of both are kept, because a run continued from a save starts counting
        // afresh. With a stored peak of 12 and 7 seen since loading, 12 stays, while name, date
        // and swimlet come from this run.
        c.rec.peak = std::max(c.rec.peak, old.rec.peak);
        c.rec.generation = std::max(c.rec.generation, old.rec.generation);
        old = std::move(c);
        merged = true;
      } else {
        old.rec.key.clear();  // a second record under the same key: replaced too, dropped below
        // -1 marks the entry for removal after the loop; erasing it here would shift the places
        // that `stored` and the index rely on.
        old.rec.peak = -1;
      }
    }
    if (!merged) all.push_back(std::move(c));
  }
  all.erase(std::remove_if(all.begin(), all.end(), [](const Candidate& c) { return c.rec.peak < 0; }), all.end());
  const auto better = [](const Candidate& a, const Candidate& b) {
    if (a.rec.peak != b.rec.peak) return a.rec.peak > b.rec.peak;
    return a.rec.generation > b.rec.generation;
  };
  const std::size_t keep = std::min(all.size(), static_cast<std::size_t>(kAllTimeFamilies));
  // The first ten of a stable sort, without sorting the rest.
  std::vector<std::size_t> order(all.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(),
                    [&](std::size_t a, std::size_t b) {
                      // Neither being better means a tie, settled by position. partial_sort is not
                      // stable by itself, so this last test is what keeps equal records in their
                      // earlier order.
                      if (better(all[a], all[b])) return true;
                      if (better(all[b], all[a])) return false;
                      return a < b;
                    });
  record_.families.clear();
  for (std::size_t k = 0; k < keep; ++k) {
    Candidate& c = all[order[k]];
    // Stored records already own their copy; only a family of this run that made the cut is
    // cloned.
    if (c.fresh) c.rec.swimlet = snapshot(c.copyOf);
    record_.families.push_back(std::move(c.rec));
  }

  // Swimlets: a record is replaced only when beaten; equal values keep it.
  const auto beat = [&](std::optional<SwimletRecord>& slot, const SwimletPtr& holder, int value) {
    // Tested before anything is built, so the clone is made only for a record that is really
    // beaten. A holder that beats its own earlier value, such as by growing older, replaces its
    // record too.
    if (!holder || (slot && slot->value >= value)) return;
    slot = SwimletRecord{displayName(*holder), lineageName(*holder), value, date, snapshot(holder.get())};
  };
  if (oldest_) beat(record_.oldest, oldest_, oldest_->age);
  if (parent_) beat(record_.mostChildren, parent_, parent_->children);
  if (biggest_) beat(record_.biggest, biggest_, biggest_->cellCount());

  // Predators: keyed by the program's run, replaced unless the new score is lower.
  for (const PredatorPtr& p : predators_) {
    const int score = predatorScore(*p);
    // A predator that has eaten nothing yet gets no record.
    if (score <= 0) continue;
    // The run ID is cut to 188 bytes, which with "-p" and a number of up to ten digits stays
    // within the 200 a key may have. The colour is brought into range even for a negative index:
    // with 8 colours, -1 becomes 7.
    PredatorRecord rec{fmt::format("{}-p{}", base::cutAtCharBoundary(runID, kMaxRecordKeyBytes - 12), p->boardID), p->displayName(), p->kills, p->predatorsAte,
                       score, date, ((p->colorIndex % kPredatorColors) + kPredatorColors) % kPredatorColors};
    const auto same = std::find_if(record_.predators.begin(), record_.predators.end(),
                                   [&](const PredatorRecord& r) { return r.key == rec.key; });
    if (same == record_.predators.end()) record_.predators.push_back(std::move(rec));
    else if (score >= same->score) *same = std::move(rec);
  }
  std::stable_sort(record_.predators.begin(), record_.predators.end(),
                   [](const PredatorRecord& a, const PredatorRecord& b) { return a.score > b.score; });
  if (record_.predators.size() > static_cast<std::size_t>(kAllTimePredators))
    record_.predators.resize(kAllTimePredators);
}

// Lets a caller continue numbering above families already recorded under this run key, so that a
// new family does not take over an old one's record. Numbers above kMaxLineage are held to it.
int Leaderboard::highestRecordedLineage(const std::string& runKey) const {
  int highest = 0;
  if (runKey.empty()) return 0;
  for (const FamilyRecord& f : record_.families)
    if (const auto n = lineageOfKey(f.key, runKey)) highest = std::max(highest, std::min(*n, kMaxLineage));
  return highest;
}

// --- the file ---

void Leaderboard::load() {
  if (file_.empty()) return;
  auto text = base::readDataFile(file_);
  // A successful read without content means there is no file, which is normal at first start and
  // so is not logged.
  if (text && !*text) return;  // no board yet
  base::Status failure;
  if (text) {
    std::vector<std::string> skipped;
    auto board = readLeaderboard(**text, &skipped);
    if (board) {
      for (const std::string& entry : skipped)
        base::logf("Leaderboard: %s: skipped %s (the rest is kept)", file_.string(), entry);
      record_ = std::move(*board);
      return;
    }
    failure = board.error();
  } else {
    failure = text.error();
  }
  // Keep the unreadable file for the player, out of the way of the next save, and try the
  // version before it.
  auto aside = moveAside(file_);
  if (aside) base::logf("Leaderboard: can't read %s: %s; kept it as %s", file_.string(), failure.message(), aside->string());
  else base::logf("Leaderboard: can't read %s: %s; %s", file_.string(), failure.message(), aside.error().message);
  const std::filesystem::path bak = file_.string() + ".bak";
  auto bakText = base::readDataFile(bak);
  // A missing or unreadable backup ends the load without a further log line; record_ keeps what it
  // had.
  if (!bakText || !*bakText) return;
  std::vector<std::string> skipped;
  auto board = readLeaderboard(**bakText, &skipped);
  if (!board) {
    base::logf("Leaderboard: can't read the backup %s either: %s", bak.string(), board.error().message);
    return;
  }
  base::logf("Leaderboard: using the backup %s", bak.string());
  for (const std::string& entry : skipped)
    base::logf("Leaderboard: %s: skipped %s (the rest is kept)", bak.string(), entry);
  // Only the memory is filled from the backup; the board file itself comes back with the next
  // save.
  record_ = std::move(*board);
}

// The run is merged into record_ even when no file is set; only the JSON is then left out. The
// JSON is a separate value, so the game can go on changing its records while another thread writes
// it.
std::optional<base::OrderedJson> Leaderboard::merge(const Pond& pond, const std::string& runKey,
                                                   const std::string& runID) {
  refresh(pond);
  recordRun(runKey, runID, today());
  if (file_.empty()) return std::nullopt;
  return toJson(record_);
}

// Static, so it works only from its arguments and touches none of the board's state. The folder is
// made first, as it may not exist before the first save; a failure there is logged and returned
// without trying the write.
base::Status Leaderboard::writeFile(const std::filesystem::path& file, const base::OrderedJson& record) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    base::logf("Leaderboard: mkdir %s: %s", file.parent_path().string(), ec.message());
    return base::makeError(ec.message());
  }
  if (base::Status st = writeJSONFile(file, record); !st.ok()) {
    base::logf("Leaderboard: can't save: %s", st.message());
    return st;
  }
  return {};
}

base::Status Leaderboard::save(const Pond& pond, const std::string& runKey, const std::string& runID) {
  auto record = merge(pond, runKey, runID);
  // No file set counts as success, not as a failed save.
  if (!record) return {};
  return writeFile(file_, *record);
}

}  // namespace game
