#pragma once
// The leaderboard's records: this run's (its top families, the oldest swimlet, the one with the
// most children and the biggest, its predators) and the all-time board kept in
// "leaderboard.json", into which each run is merged at the save points.
//
// One Leaderboard object owns both. It reaches the chatter only through LeaderboardEvents (an
// empty hook does nothing); the panel that shows the records reads them through the accessors.
// Record holders are shared pointers: a holder that dies stays the holder until it is beaten.
// Ages and game times are in simulation steps or update ticks (60 a second). Nothing here draws.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "game/creatures/swimlet.h"
#include "game/predators/predator.h"
#include "game/world/pond.h"

namespace game {

inline constexpr int kTopFamilies = 5;          // this run's families shown
inline constexpr int kAllTimeFamilies = 10;     // family records kept
inline constexpr int kAllTimePredators = 10;    // predator records kept
inline constexpr std::size_t kMaxRecordKeyBytes = 200;
inline constexpr std::size_t kMaxRecordDateBytes = 64;

// --- this run ---

// One of this run's living families.
struct FamilyRow {
  int lineage = 0;
  std::string name;      // family label
  std::string science;   // science name, may be empty
  int living = 0;        // living members
  int gen = 0;           // highest generation among them
  SwimletPtr oldest;     // the oldest living member
};

// Every family of this run seen alive.
struct LineageInfo {
  std::string name;      // family label at the last refresh
  int peak = 0;          // most living members seen at once
  int gen = 0;           // highest generation seen alive
  SwimletPtr oldest;     // oldest living member at the last refresh it lived
};

// --- the all-time board (the file) ---

struct FamilyRecord {
  std::string key;       // "<run key>-<lineage>"
  std::string name;
  int peak = 0;
  int generation = 0;
  std::string date;      // "2025-03-07"
  SwimletPtr swimlet;    // a copy of the family's oldest member, or null
};

struct SwimletRecord {
  std::string name;      // display name
  std::string lineage;   // the family's name
  int value = 0;         // age in steps, children, or occupied cells
  std::string date;
  SwimletPtr swimlet;    // a copy, or null
};

struct PredatorRecord {
  std::string key;       // "<runID>-p<board number>"
  std::string name;      // "Predator Blue"
  int kills = 0;
  int ate = 0;
  int score = 0;
  std::string date;
  int color = 0;         // colour index 0..7, from the name
};

struct AllTimeBoard {
  std::vector<FamilyRecord> families;         // best first, at most 10
  std::optional<SwimletRecord> oldest;
  std::optional<SwimletRecord> mostChildren;
  std::optional<SwimletRecord> biggest;
  std::vector<PredatorRecord> predators;      // best first, at most 10
};

// The file's form: keys in the order "families", "oldest", "most_children", "biggest",
// "predators"; a record without a holder is left out.
base::OrderedJson toJson(const AllTimeBoard& board);
// Reads a board file, each entry (a family, a record, a predator) on its own: a wrong type, a
// number outside its limits (lineage numbers in family keys, generations and peaks within the
// creature file's limits), an over-long text or a bad swimlet skips that entry, which is named
// in `skipped` ("families[2]: ..."), and the others are kept. The file is refused only when
// nothing in it can be read: not a JSON object, or bad entries and no good one (the error
// names the first: "leaderboard: families[0]: ..."). null and missing lists are empty; only
// the first 10 good entries of a list are kept. A predator's colour comes from its name (0 for
// a name that is no predator's).
base::Result<AllTimeBoard> readLeaderboard(std::string_view text, std::vector<std::string>* skipped = nullptr);

// A predator's score: 3 x predators eaten + swimlets eaten, kept within the file's limit.
int predatorScore(const Predator& p);
// The local date as year-month-day ("2025-03-07").
std::string today();
// A number of update ticks as game time: "45s" under a minute, else "3m05s".
std::string gameTime(long long ticks);
// The colour index whose "Predator <colour>" is the name; 0 for any other name.
int predatorColorFromName(std::string_view name);

struct LeaderboardEvents {
  // A run record changed hands (or not): "record_oldest", "record_children", "record_biggest"
  // with the holder before the refresh and the one after.
  std::function<void(const std::string& trigger, const SwimletPtr& previous, const SwimletPtr& now)> chatterRecord;
};

class Leaderboard {
 public:
  LeaderboardEvents events;

  // --- runs ---
  // A new run: the run counter rises, the key and every record of the run are cleared, and
  // the predators now in the pond are registered (keeping their board numbers).
  void startRun(const std::vector<PredatorPtr>& predators);
  // A predator joined: listed (once) and given a board number when it has none.
  void registerPredator(const PredatorPtr& p);
  // The player removed a predator: it leaves this run's list.
  void leavePredator(const PredatorPtr& p);
  // The key a loaded world carries (empty: none).
  void setKey(std::string key) { key_ = std::move(key); }
  const std::string& key() const { return key_; }
  int run() const { return run_; }
  // "<key>" when a loaded world gave one, else "<runID>-<run counter>".
  std::string runKey(const std::string& runID) const;

  // Recomputes this run's records from the living swimlets.
  void refresh(const Pond& pond);
  // Merges this run into the all-time board. Copies of swimlets are made only for the records
  // that are kept. Keys stay within the file's limit: a run key over 189 bytes is cut.
  void recordRun(const std::string& runKey, const std::string& runID, const std::string& date);

  // --- this run's records ---
  const std::vector<FamilyRow>& families() const { return families_; }
  const SwimletPtr& oldest() const { return oldest_; }
  const SwimletPtr& parent() const { return parent_; }
  const SwimletPtr& biggest() const { return biggest_; }
  const std::map<int, LineageInfo>& lineages() const { return lineages_; }
  const std::vector<PredatorPtr>& predators() const { return predators_; }
  // This run's predators by score, highest first (stable).
  std::vector<PredatorPtr> rankedPredators() const;
  // A swimlet's family name as this run knows it, else "Lineage <n>".
  std::string lineageName(const Swimlet& s) const;

  // --- the all-time board and its file ---
  const AllTimeBoard& record() const { return record_; }
  void setRecord(AllTimeBoard board) { record_ = std::move(board); }
  // The highest lineage number the family records of a run key hold (0 when none).
  int highestRecordedLineage(const std::string& runKey) const;
  // The board file; empty: the board is never read or written.
  void setFile(std::filesystem::path file) { file_ = std::move(file); }
  const std::filesystem::path& file() const { return file_; }
  // Reads the file once at start. None yet: an empty board, silently. A bad entry is skipped
  // with a log line naming its place, the rest kept. A file in which nothing can be read (or
  // that is no regular file, or too large) is moved aside ("leaderboard.json.corrupt", numbered, never replacing one) with a log
  // line saying where, and the backup is tried; when that fails too the board stays empty (the
  // next save writes a good file). A failed read changes nothing.
  void load();
  // Refreshes, merges and writes the file (through a temporary file, keeping a backup); a
  // failure is logged and leaves the previous file.
  base::Status save(const Pond& pond, const std::string& runKey, const std::string& runID);
  // The same in two halves, for a write beside the game: merge refreshes and merges this run
  // into the records and gives them as the file is to hold them (nothing without a file);
  // writeFile writes them, on any thread.
  std::optional<base::OrderedJson> merge(const Pond& pond, const std::string& runKey, const std::string& runID);
  static base::Status writeFile(const std::filesystem::path& file, const base::OrderedJson& record);

 private:
  int run_ = 0;
  std::string key_;
  int nextID_ = 0;
  std::vector<FamilyRow> families_;
  SwimletPtr oldest_, parent_, biggest_;
  std::map<int, LineageInfo> lineages_;
  std::vector<PredatorPtr> predators_;
  AllTimeBoard record_;
  std::filesystem::path file_;
};

}  // namespace game
