#pragma once
// The pond's story: how many of every family lived, sampled over a run's time, with the moments
// the pond died out and nature came to its rescue. A new world starts an empty story; the saved
// world carries its story and a load continues it.
//
// A sample is taken every `interval()` seconds of run time (5 at first). When the story holds
// kStoryMaxSamples samples, neighbouring pairs merge (each family's count averaged, the higher
// generation kept) and the interval doubles, so a run of any length keeps at most that many.
//
// Memory bound: at most 2,000 samples of at most 150 counts (4 bytes each) and 40 bytes of
// their own, at most 2,000 families (a record of about 100 bytes with two names of at most 64
// bytes) and at most 256 marks: under 1.8 MB however long the run (memoryBytes() adds it up; a
// test runs a simulated day at the highest speed through it).
//
// Families beyond the first kStoryMaxFamilies of a run are left out of the record.
#include <cstddef>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/clock.h"
#include "base/json.h"
#include "base/result.h"
#include "game/creatures/cell.h"
#include "game/world/pond.h"

namespace game {

inline constexpr double kStoryFirstInterval = 5;           // seconds of run time
inline constexpr std::size_t kStoryMaxSamples = 2000;
inline constexpr std::size_t kStoryMaxFamilies = 2000;
inline constexpr std::size_t kStoryMaxCounts = kSwimletSlots;  // families in one sample
inline constexpr std::size_t kStoryMaxMarks = 256;
inline constexpr std::size_t kStoryMaxTextBytes = 64;     // a family's name, its founder's name
inline constexpr double kStoryMaxTime = 1e9;               // seconds (about 30 years)
inline constexpr std::size_t kStoryMemoryBound = std::size_t{2} << 20;

// A family of the story, in the order it was first seen (its index in families()).
struct StoryFamily {
  int lineage = 0;
  std::string name;      // family label, as it was last seen
  std::string founder;   // display name of its founder (or its oldest member first seen)
  Rgba color;            // the founder's body colour, opaque
  double peak = 0;       // the most of it alive at once
};

// One family's living count in a sample, in hundredths (merged samples hold averages).
struct StoryCount {
  std::uint16_t family = 0;     // index into families()
  std::uint16_t hundredths = 0;
  double living() const { return hundredths / 100.0; }
};

struct StorySample {
  double time = 0;              // run time in seconds
  int generation = 0;           // the highest generation alive
  std::vector<StoryCount> counts;  // by family index, rising; no zero counts
};

enum class StoryMarkKind : int { Extinction = 0, Rescue = 1 };
struct StoryMark {
  double time = 0;
  StoryMarkKind kind = StoryMarkKind::Extinction;
};

// One living family of the pond at a moment.
struct FamilyCensus {
  int lineage = 0;
  int living = 0;
  std::string name;
  std::string founder;
  Rgba color;
};

// The living families of the pond, by lineage number rising, and the highest generation alive.
struct PondCensus {
  std::vector<FamilyCensus> families;
  int generation = 0;
  int living = 0;
};
PondCensus takeCensus(const Pond& pond);

class Story {
 public:
  // Forgets everything (a new world).
  void clear();

  // The run time of this story at `elapsed` seconds of the session's run time (a loaded story
  // goes on from where its save left it).
  double runTime(double elapsedSeconds) const { return start_ + elapsedSeconds; }
  // Whether a sample is due at run time t.
  bool due(double t) const;
  // Adds a sample (the census's families with a living count above 0); merges when full.
  void addSample(double t, const PondCensus& census);
  // Every update tick while the pond runs: a sample when one is due, an extinction mark when
  // the pond's last creature dies, a rescue mark when nature's rescues count rose. Gives
  // whether a sample was added.
  bool step(double t, const Pond& pond, int rescues);
  void mark(double t, StoryMarkKind kind);

  const std::vector<StoryFamily>& families() const { return families_; }
  const std::vector<StorySample>& samples() const { return samples_; }
  const std::vector<StoryMark>& marks() const { return marks_; }
  double interval() const { return interval_; }
  // The latest run time seen (what a save records, and a load starts from).
  double lastTime() const { return last_; }
  bool empty() const { return samples_.empty(); }
  // Rises whenever what a picture of the story shows changes.
  std::uint64_t version() const { return version_; }
  // The bytes this story holds, its own and on the heap.
  std::size_t memoryBytes() const;
  // The family's living count in sample i (0 when absent).
  double livingIn(std::size_t sample, std::size_t family) const;

  // A story read from a save: continues from its last time.
  friend base::Result<Story> storyFromJson(const base::Json& j);
  friend base::OrderedJson toJson(const Story& story);

 private:
  void mergePairs();
  int familyIndex(const FamilyCensus& f);

  std::vector<StoryFamily> families_;
  std::unordered_map<int, int> byLineage_;
  std::vector<StorySample> samples_;
  std::vector<StoryMark> marks_;
  double interval_ = kStoryFirstInterval;
  double start_ = 0;
  double last_ = 0;
  int lastLiving_ = -1;
  int lastRescues_ = -1;
  std::uint64_t version_ = 0;
};

// Whether "The pond's story" shows over the pond: opened and closed by the player (G, or the
// touch menu), and in unattended mode shown by itself for kStoryAutoShown once every `every`
// of wall-clock time (the first showing one `every` after unattended mode begins).
inline constexpr base::Duration kStoryAutoShown = std::chrono::seconds(15);
inline constexpr base::Duration kStoryAutoEvery = std::chrono::minutes(30);
class StoryShow {
 public:
  // The player's toggle: closes a showing page (its own or the unattended one), opens it else.
  void toggle();
  // Unattended showings every `every` from now on; zero or less stops them.
  void setAuto(base::Duration every, base::TimePoint now);
  // Each update tick: an unattended showing starts or ends.
  void update(base::TimePoint now);
  bool open() const { return open_ || autoUntil_.has_value(); }
  bool shownByItself() const { return !open_ && autoUntil_.has_value(); }
  std::optional<base::TimePoint> nextAuto() const { return nextAuto_; }

 private:
  bool open_ = false;
  base::Duration every_{0};
  std::optional<base::TimePoint> nextAuto_, autoUntil_;
};

// The minutes between unattended showings from the STREAM_STORY_MINUTES environment value:
// empty gives the default 30; a whole number from 0 (never) to 1440; anything else is an error.
base::Result<base::Duration> storyAutoEvery(std::string_view value);

// The JSON form, keys "interval", "time", "families" (objects with "lineage", "name", "founder",
// "color" [r, g, b], "peak"), "samples" (each [time, generation, family, living, family,
// living, ...]) and "marks" (each [time, "extinction" or "rescue"]).
base::OrderedJson toJson(const Story& story);
// Reads a story strictly and whole; the error names the place ("story: samples[3]: ...").
base::Result<Story> storyFromJson(const base::Json& j);

// The CSV form: a header row "time_s,family,family_name,living", then one row per family
// count of every sample, in time order (a name with a comma or quote is quoted).
std::string storyCsv(const Story& story);

// "45s", "12m 5s", "3h 20m", "2d 4h": a run time in whole units, at most two of them.
std::string storyTimeText(double seconds);

// A file name stem for a run key: letters, digits, '-' and '_' kept, anything else '_', at
// most 100 bytes; "run" when nothing is left.
std::string storyFileStem(std::string_view runKey);

}  // namespace game
