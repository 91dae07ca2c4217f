/*
 * Records how many of each family lived over a run, in bounded space, and turns that record into
 * JSON and CSV and back from JSON; it also times the page that shows it. Each tick enters through
 * Story::step, which sets marks and, when a sample is due, passes a census to addSample; a full
 * list is then halved by mergePairs. Samples refer to families by index, so families keep their
 * places until the story is cleared or replaced. The counts in a sample stay sorted by that index,
 * which livingIn and mergePairs rely on and storyFromJson enforces.
 */
#include "game/story/story.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <atomic>
#include <map>

#include "game/narration/names.h"

namespace game {

namespace {

// Hundredths of a living count, within the field's range.
std::uint16_t toHundredths(double living) {
  // The clamp to 150 gives at most 15000, well inside 16 bits. 1.5 becomes 150, and anything under
  // 0.005 becomes 0.
  const double h = std::round(std::clamp(living, 0.0, static_cast<double>(kStoryMaxCounts)) * 100.0);
  return static_cast<std::uint16_t>(h);
}

std::string cutText(std::string_view s) {
  // Whole UTF-8 characters only: never cut inside a multi-byte sequence.
  if (s.size() <= kStoryMaxTextBytes) return std::string(s);
  // s[n] is the first byte to be dropped. If it continues a character, n steps back to that
  // character's lead byte: with a two-byte character at bytes 63 and 64, n goes from 64 to 63 and
  // the whole character is left out.
  std::size_t n = kStoryMaxTextBytes;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return std::string(s.substr(0, n));
}

bool hasControlBytes(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// Versions are unique across every story of the process, so that a picture kept of one story
// never passes for another's.
std::uint64_t nextVersion() {
  // The first number given is 1, so 0 stays the mark of a story that has not changed since it was
  // made. The counter is atomic, so stories on different threads also get different numbers.
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

// storyFromJson accepts just these two words, so a change here must be made there too.
const char* markName(StoryMarkKind k) { return k == StoryMarkKind::Rescue ? "rescue" : "extinction"; }

}  // namespace

PondCensus takeCensus(const Pond& pond) {
  PondCensus c;
  struct Seen {
    int living = 0;
    int firstGeneration = 0;
    const Swimlet* eldest = nullptr;
  };
  // An ordered map, because the census promises its families by rising lineage number.
  std::map<int, Seen> byLineage;
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const SwimletPtr& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (!s || !s->isAlive) continue;
    ++c.living;
    c.generation = std::max(c.generation, s->generation);
    // Such a creature counts towards living and generation but belongs to no family, so the
    // families can add up to less than living.
    if (s->lineage <= 0) continue;
    Seen& seen = byLineage[s->lineage];
    ++seen.living;
    // The lowest generation wins, and on a tie the earlier slot: generations 4, 2, 2 pick the
    // second creature. The pointer is borrowed from the pond and is used only within this
    // function.
    if (seen.eldest == nullptr || s->generation < seen.firstGeneration) {
      seen.eldest = s.get();
      seen.firstGeneration = s->generation;
    }
  }
  c.families.reserve(byLineage.size());
  for (const auto& [lineage, seen] : byLineage) {
    FamilyCensus f;
    f.lineage = lineage;
    f.living = seen.living;
    // eldest is never null here, since an entry is made only for a creature that is then stored as
    // its first eldest.
    f.name = familyLabel(*seen.eldest);
    f.founder = displayName(*seen.eldest);
    f.color = bodyColor(*seen.eldest);
    f.color.a = 255;
    c.families.push_back(std::move(f));
  }
  return c;
}

void Story::clear() {
  *this = Story{};
  // The assignment has put the version back to 0, so a new one is drawn after it; otherwise two
  // cleared stories would share a number.
  version_ = nextVersion();
}

// Counted from the last sample's time, not from a fixed grid: with the last at 100 and an interval
// of 5, 104 is too early and 105 is due. An empty story is due at once.
bool Story::due(double t) const { return samples_.empty() || t >= samples_.back().time + interval_; }

// Gives the family's index, adding the family if it is new, or -1 when the record is full. Known
// families are looked up before the limit is tested, so they go on being sampled after it is
// reached. Founder and colour stay as they were first seen.
int Story::familyIndex(const FamilyCensus& f) {
  if (auto it = byLineage_.find(f.lineage); it != byLineage_.end()) {
    StoryFamily& known = families_[static_cast<std::size_t>(it->second)];
    if (!f.name.empty()) known.name = cutText(f.name);  // a family renamed keeps its new name
    return it->second;
  }
  if (families_.size() >= kStoryMaxFamilies) return -1;
  StoryFamily fam;
  fam.lineage = f.lineage;
  fam.name = cutText(f.name);
  fam.founder = cutText(f.founder);
  fam.color = f.color;
  fam.color.a = 255;
  // Growth is steered by hand so that the capacity never passes the limit: 16, 48, 112, 240, 496,
  // 1008 and then 2000, where the formula alone would give 2032.
  if (families_.capacity() == families_.size()) families_.reserve(std::min(kStoryMaxFamilies, families_.size() * 2 + 16));
  families_.push_back(std::move(fam));
  const int index = static_cast<int>(families_.size()) - 1;
  byLineage_.emplace(f.lineage, index);
  return index;
}

void Story::addSample(double t, const PondCensus& census) {
  if (!std::isfinite(t)) return;
  // Sample times never fall: a time before the last sample takes that sample's time. The last one
  // was clamped the same way, so the lower bound cannot exceed the upper.
  t = std::clamp(t, samples_.empty() ? 0.0 : samples_.back().time, kStoryMaxTime);
  StorySample s;
  s.time = t;
  s.generation = census.generation;
  s.counts.reserve(std::min(census.families.size(), kStoryMaxCounts));
  // Families first seen together are founded in the order of their lineage numbers.
  std::vector<const FamilyCensus*> byNumber;
  byNumber.reserve(census.families.size());
  for (const FamilyCensus& f : census.families) byNumber.push_back(&f);
  // Pointers are sorted so that the caller's census stays as it is. The order matters only for new
  // families, whose index is given in this loop.
  std::stable_sort(byNumber.begin(), byNumber.end(),
                   [](const FamilyCensus* a, const FamilyCensus* b) { return a->lineage < b->lineage; });
  for (const FamilyCensus* fp : byNumber) {
    const FamilyCensus& f = *fp;
    if (f.living <= 0) continue;
    const int index = familyIndex(f);
    if (index < 0) continue;
    StoryFamily& fam = families_[static_cast<std::size_t>(index)];
    // The peak is taken from the raw count, so later averaging cannot lower it. The cap keeps it
    // within the range familyFromJson accepts.
    fam.peak = std::max(fam.peak, static_cast<double>(std::min<int>(f.living, kStoryMaxCounts)));
    s.counts.push_back(StoryCount{static_cast<std::uint16_t>(index), toHundredths(f.living)});
  }
  // Lineage order is not index order: if family 7 was seen first it has index 0, and family 3,
  // seen later, has index 1.
  std::sort(s.counts.begin(), s.counts.end(), [](const StoryCount& a, const StoryCount& b) { return a.family < b.family; });
  // The list is sorted by index at this point, so the cut would drop the families first seen
  // latest, not the smallest.
  if (s.counts.size() > kStoryMaxCounts) s.counts.resize(kStoryMaxCounts);
  s.counts.shrink_to_fit();
  // Room for the full list is taken once, with the first sample, so later samples never move the
  // vector and a story without samples stays small.
  if (samples_.capacity() < kStoryMaxSamples) samples_.reserve(kStoryMaxSamples);
  samples_.push_back(std::move(s));
  last_ = std::max(last_, t);
  // Merging at the limit leaves the list below it between calls, and storyFromJson refuses a list
  // that is already full for the same reason.
  if (samples_.size() >= kStoryMaxSamples) mergePairs();
  version_ = nextVersion();
}

void Story::mergePairs() {
  std::vector<StorySample> merged;
  merged.reserve(kStoryMaxSamples);
  for (std::size_t i = 0; i < samples_.size(); i += 2) {
    // A last sample without a partner passes through unchanged.
    if (i + 1 == samples_.size()) {
      merged.push_back(std::move(samples_[i]));
      break;
    }
    const StorySample& a = samples_[i];
    const StorySample& b = samples_[i + 1];
    StorySample m;
    // The earlier time is kept, so the merged samples stay in time order.
    m.time = a.time;
    m.generation = std::max(a.generation, b.generation);
    // Both lists rise by family: walk them together, a family missing from one counting 0.
    std::vector<StoryCount> counts;
    counts.reserve(a.counts.size() + b.counts.size());
    std::size_t ia = 0, ib = 0;
    while (ia < a.counts.size() || ib < b.counts.size()) {
      // At least one of the two is true on each pass, so the walk always advances, and the end
      // tests come first so that neither list is read past its end. With families 1, 3 in a and 1,
      // 2 in b, the passes take 1 from both, 2 from b and 3 from a.
      const bool takeA = ib == b.counts.size() || (ia < a.counts.size() && a.counts[ia].family <= b.counts[ib].family);
      const bool takeB = ia == a.counts.size() || (ib < b.counts.size() && b.counts[ib].family <= a.counts[ia].family);
      const std::uint16_t family = takeA ? a.counts[ia].family : b.counts[ib].family;
      const int sum = (takeA ? a.counts[ia].hundredths : 0) + (takeB ? b.counts[ib].hundredths : 0);
      // Halves round up: 300 in one sample and nothing in the other gives 150, which is 1.5
      // living, and a count of 1 stays 1 instead of fading to nothing however often it is merged.
      const auto half = static_cast<std::uint16_t>((sum + 1) / 2);
      if (half > 0) counts.push_back(StoryCount{family, half});
      if (takeA) ++ia;
      if (takeB) ++ib;
    }
    // A merged sample may name more families than fit: the smallest counts go.
    if (counts.size() > kStoryMaxCounts) {
      // Being stable, this keeps the lower family index among equal counts. The second sort
      // restores the index order.
      std::stable_sort(counts.begin(), counts.end(),
                       [](const StoryCount& x, const StoryCount& y) { return x.hundredths > y.hundredths; });
      counts.resize(kStoryMaxCounts);
      std::sort(counts.begin(), counts.end(), [](const StoryCount& x, const StoryCount& y) { return x.family < y.family; });
    }
    counts.shrink_to_fit();
    m.counts = std::move(counts);
    merged.push_back(std::move(m));
  }
  samples_ = std::move(merged);
  // The last sample now carries the time of its pair's first half. With samples every 5 seconds
  // from 0 to 9995 the last pair becomes 9990, and with an interval of 10 the next is due at
  // 10000, so the spacing stays even.
  interval_ *= 2;
}

void Story::mark(double t, StoryMarkKind kind) {
  // Once the marks are full, later ones are dropped and the first 256 stay.
  if (!std::isfinite(t) || marks_.size() >= kStoryMaxMarks) return;
  t = std::clamp(t, 0.0, kStoryMaxTime);
  marks_.push_back(StoryMark{t, kind});
  last_ = std::max(last_, t);
  version_ = nextVersion();
}

bool Story::step(double t, const Pond& pond, int rescues) {
  // Raised on every tick, not just when sampling, so a save made between two samples records the
  // true run time.
  last_ = std::max(last_, t);
  int living = 0;
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const SwimletPtr& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (s && s->isAlive) ++living;
  }
  // Only the change from some to none is marked, so a pond that stays empty gets one mark. The
  // starting value of -1 keeps an empty pond on the first tick of a new or loaded story from
  // counting as an extinction.
  if (lastLiving_ > 0 && living == 0) mark(t, StoryMarkKind::Extinction);
  // The first tick only notes the count, because a session's rescues may already stand above 0
  // when the story begins.
  if (lastRescues_ >= 0 && rescues > lastRescues_) mark(t, StoryMarkKind::Rescue);
  lastLiving_ = living;
  lastRescues_ = rescues;
  if (!due(t)) return false;
  // The census builds names and colours for each family, so it is taken only when a sample is due;
  // the loop above just counts.
  addSample(t, takeCensus(pond));
  return true;
}

double Story::livingIn(std::size_t sample, std::size_t family) const {
  if (sample >= samples_.size()) return 0;
  const auto& counts = samples_[sample].counts;
  // A binary search, which is right only because the counts rise by family index. A family the
  // sample does not list gives 0.
  auto it = std::lower_bound(counts.begin(), counts.end(), family,
                             [](const StoryCount& c, std::size_t f) { return c.family < f; });
  return it != counts.end() && it->family == family ? it->living() : 0;
}

std::size_t Story::memoryBytes() const {
  std::size_t n = sizeof(Story);
  // Capacities are counted rather than sizes, since reserved room is held whether or not it is
  // filled.
  n += samples_.capacity() * sizeof(StorySample);
  for (const StorySample& s : samples_) n += s.counts.capacity() * sizeof(StoryCount);
  n += families_.capacity() * sizeof(StoryFamily);
  // An empty string's capacity is what fits inside the string object. Only a name with more than
  // that has a heap block, whose closing zero is the extra byte.
  const std::size_t inPlace = std::string().capacity();
  for (const StoryFamily& f : families_) {
    if (f.name.capacity() > inPlace) n += f.name.capacity() + 1;
    if (f.founder.capacity() > inPlace) n += f.founder.capacity() + 1;
  }
  n += marks_.capacity() * sizeof(StoryMark);
  // The lineage index: a node (key, value, next, hash) per family and a bucket per slot.
  n += byLineage_.size() * (sizeof(std::pair<const int, int>) + 2 * sizeof(void*)) +
       byLineage_.bucket_count() * sizeof(void*);
  return n;
}

// ------------------------------------------------------------------------------------------
// The JSON form
// ------------------------------------------------------------------------------------------

base::OrderedJson toJson(const Story& story) {
  base::OrderedJson j = base::OrderedJson::object();
  j["interval"] = story.interval_;
  // The latest time seen is stored, and a load makes it the new start. The last living and rescue
  // counts are not stored.
  j["time"] = story.last_;
  base::OrderedJson fams = base::OrderedJson::array();
  for (const StoryFamily& f : story.families_) {
    base::OrderedJson o = base::OrderedJson::object();
    o["lineage"] = f.lineage;
    o["name"] = f.name;
    o["founder"] = f.founder;
    o["color"] = base::OrderedJson::array({f.color.r, f.color.g, f.color.b});
    o["peak"] = f.peak;
    fams.push_back(std::move(o));
  }
  j["families"] = std::move(fams);
  base::OrderedJson samples = base::OrderedJson::array();
  for (const StorySample& s : story.samples_) {
    // Each row is flat: [10, 3, 0, 12, 2, 1.5] is time 10, generation 3, 12 living of family 0 and
    // 1.5 of family 2.
    base::OrderedJson row = base::OrderedJson::array({s.time, s.generation});
    for (const StoryCount& c : s.counts) {
      row.push_back(c.family);
      row.push_back(c.living());
    }
    samples.push_back(std::move(row));
  }
  j["samples"] = std::move(samples);
  base::OrderedJson marks = base::OrderedJson::array();
  for (const StoryMark& m : story.marks_) marks.push_back(base::OrderedJson::array({m.time, markName(m.kind)}));
  j["marks"] = std::move(marks);
  return j;
}

namespace {

// Single values, their refusal led by the place.
base::Result<int> intAt(const base::Json& v, const std::string& where, std::string_view what, int lo, int hi) {
  auto r = base::readInt(v, what, lo, hi);
  if (!r) return base::makeError(where + ": " + r.error().message);
  return r;
}
base::Result<double> doubleAt(const base::Json& v, const std::string& where, std::string_view what) {
  auto r = base::readDouble(v, what);
  if (!r) return base::makeError(where + ": " + r.error().message);
  return r;
}

base::Result<StoryFamily> familyFromJson(const base::Json& j, const std::string& where) {
  if (!j.is_object()) return base::makeError(where + ": expected an object");
  StoryFamily f;
  base::ObjectReader r(j, where);
  // "founder" and "peak" may be missing and then stay empty and 0.
  r.require("lineage").require("name").require("color");
  // Lineages start at 1, as takeCensus makes no family for 0 or below.
  r.intField("lineage", f.lineage, 1, kMaxLineage);
  r.stringField("name", f.name, kStoryMaxTextBytes);
  r.stringField("founder", f.founder, kStoryMaxTextBytes);
  r.doubleField("peak", f.peak, 0, static_cast<double>(kStoryMaxCounts));
  if (!r.ok()) return r.status().error();
  if (hasControlBytes(f.name) || hasControlBytes(f.founder))
    return base::makeError(where + ": a name holds control characters");
  const base::Json* color = r.child("color");
  if (!color->is_array() || color->size() != 3) return base::makeError(where + ": \"color\": expected [r, g, b]");
  std::uint8_t rgb[3];
  for (std::size_t i = 0; i < 3; ++i) {
    auto v = intAt((*color)[i], where, "color", 0, 255);
    if (!v) return v.error();
    rgb[i] = static_cast<std::uint8_t>(*v);
  }
  f.color = Rgba{rgb[0], rgb[1], rgb[2], 255};
  return f;
}

base::Result<StorySample> sampleFromJson(const base::Json& j, const std::string& where, std::size_t families,
                                         double before, double lastTime) {
  // Time and generation make one pair and each family another, so a valid row has an even length
  // of at least 2.
  if (!j.is_array() || j.size() < 2 || j.size() % 2 != 0)
    return base::makeError(where + ": expected [time, generation, family, living, ...]");
  // One pair is the head of the row: 6 values are 3 pairs, hence 2 families.
  if (j.size() / 2 - 1 > kStoryMaxCounts)
    return base::makeError(fmt::format("{}: more than {} families", where, kStoryMaxCounts));
  StorySample s;
  auto t = doubleAt(j[0], where, "time");
  if (!t) return t.error();
  // A time equal to the one before passes, because addSample can write two samples with the same
  // time.
  if (*t < before || *t > lastTime)
    return base::makeError(fmt::format("{}: time {} is out of order (from {} to {})", where, *t, before, lastTime));
  s.time = *t;
  auto gen = intAt(j[1], where, "generation", 0, kMaxGeneration);
  if (!gen) return gen.error();
  s.generation = *gen;
  s.counts.reserve(j.size() / 2 - 1);
  for (std::size_t i = 2; i < j.size(); i += 2) {
    // The index must point into the families already read, because storyCsv uses it without a
    // check of its own.
    auto family = intAt(j[i], where, "family", 0, static_cast<int>(families) - 1);
    if (!family) return family.error();
    // Strictly rising, which also rules out a family listed twice.
    if (!s.counts.empty() && *family <= s.counts.back().family)
      return base::makeError(where + ": families must rise");
    auto living = doubleAt(j[i + 1], where, "living");
    if (!living) return living.error();
    if (*living <= 0 || *living > static_cast<double>(kStoryMaxCounts))
      return base::makeError(fmt::format("{}: living {} is out of range", where, *living));
    s.counts.push_back(StoryCount{static_cast<std::uint16_t>(*family), toHundredths(*living)});
  }
  return s;
}

}  // namespace

// Everything is read into local lists and moved into the story only at the end. Families come
// first, since the samples are checked against how many there are.
base::Result<Story> storyFromJson(const base::Json& j) {
  if (!j.is_object()) return base::makeError("story: expected an object");
  Story story;
  // These stand when a key is missing. Without "time" the limit is 0, so a sample or mark later
  // than 0 is refused.
  double interval = kStoryFirstInterval, time = 0;
  base::ObjectReader r(j, "story");
  r.doubleField("interval", interval, kStoryFirstInterval, kStoryMaxTime);
  r.doubleField("time", time, 0, kStoryMaxTime);
  if (!r.ok()) return r.status().error();

  std::vector<StoryFamily> families;
  std::unordered_map<int, int> byLineage;
  if (const base::Json* list = r.child("families")) {
    if (!list->is_array()) return base::makeError("story: \"families\": expected a list");
    if (list->size() > kStoryMaxFamilies)
      return base::makeError(fmt::format("story: \"families\": more than {}", kStoryMaxFamilies));
    families.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
      auto f = familyFromJson((*list)[i], fmt::format("story: families[{}]", i));
      if (!f) return f.error();
      // emplace leaves an existing entry alone and reports false, which is how a repeated lineage
      // is found.
      if (!byLineage.emplace(f->lineage, static_cast<int>(i)).second)
        return base::makeError(fmt::format("story: families[{}]: lineage {} twice", i, f->lineage));
      families.push_back(std::move(*f));
    }
  }
  std::vector<StorySample> samples;
  if (const base::Json* list = r.child("samples")) {
    if (!list->is_array()) return base::makeError("story: \"samples\": expected a list");
    // A full list is refused too: addSample merges on reaching the limit, so a written story is
    // always shorter.
    if (list->size() >= kStoryMaxSamples)
      return base::makeError(fmt::format("story: \"samples\": {} or more", kStoryMaxSamples));
    samples.reserve(kStoryMaxSamples);
    // Carries each sample's time to the next as its lower bound.
    double before = 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
      auto s = sampleFromJson((*list)[i], fmt::format("story: samples[{}]", i), families.size(), before, time);
      if (!s) return s.error();
      before = s->time;
      samples.push_back(std::move(*s));
    }
  }
  std::vector<StoryMark> marks;
  if (const base::Json* list = r.child("marks")) {
    if (!list->is_array()) return base::makeError("story: \"marks\": expected a list");
    if (list->size() > kStoryMaxMarks)
      return base::makeError(fmt::format("story: \"marks\": more than {}", kStoryMaxMarks));
    for (std::size_t i = 0; i < list->size(); ++i) {
      const base::Json& m = (*list)[i];
      const std::string where = fmt::format("story: marks[{}]", i);
      if (!m.is_array() || m.size() != 2 || !m[1].is_string())
        return base::makeError(where + ": expected [time, \"extinction\" or \"rescue\"]");
      auto t = doubleAt(m[0], where, "time");
      if (!t) return t.error();
      // Marks need only lie within the story's time; their order is not checked.
      if (*t < 0 || *t > time) return base::makeError(fmt::format("{}: time {} is out of range", where, *t));
      const std::string kind = m[1].get<std::string>();
      if (kind != "extinction" && kind != "rescue") return base::makeError(where + ": unknown kind");
      marks.push_back(StoryMark{*t, kind == "rescue" ? StoryMarkKind::Rescue : StoryMarkKind::Extinction});
    }
  }
  story.families_ = std::move(families);
  story.byLineage_ = std::move(byLineage);
  story.samples_ = std::move(samples);
  story.marks_ = std::move(marks);
  story.interval_ = interval;
  // runTime adds the session's seconds to this: a story saved at 3600 stands at 3610 ten seconds
  // after the load.
  story.start_ = time;
  story.last_ = time;
  story.version_ = nextVersion();
  return story;
}

// ------------------------------------------------------------------------------------------
// Texts and the CSV form
// ------------------------------------------------------------------------------------------

namespace {

std::string csvField(const std::string& s) {
  // Plain fields go out unquoted. In a quoted one each quote is doubled, so a"b,c becomes
  // "a""b,c".
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string storyCsv(const Story& story) {
  std::string out = "time_s,family,family_name,living\n";
  for (const StorySample& s : story.samples()) {
    for (const StoryCount& c : s.counts) {
      const StoryFamily& f = story.families()[c.family];
      // The family column holds the lineage number, not the index, so it still means something
      // without the families list.
      out += fmt::format("{},{},{},{}\n", s.time, f.lineage, csvField(f.name), c.living());
    }
  }
  return out;
}

std::string storyTimeText(double seconds) {
  // Negative, infinite and NaN times count as 0, and part seconds are dropped.
  const auto t = static_cast<long long>(std::max(0.0, std::floor(std::isfinite(seconds) ? seconds : 0)));
  // Each unit is what the larger ones leave over: 93784 gives d 1, h 2, m 3, s 4, and the text is
  // "1d 2h".
  const long long d = t / 86400, h = t / 3600 % 24, m = t / 60 % 60, s = t % 60;
  // A second unit of 0 is left out, and smaller ones are not used in its place: 3605 seconds read
  // "1h".
  auto two = [](long long a, const char* ua, long long b, const char* ub) {
    return b > 0 ? fmt::format("{}{} {}{}", a, ua, b, ub) : fmt::format("{}{}", a, ua);
  };
  if (d > 0) return two(d, "d", h, "h");
  if (h > 0) return two(h, "h", m, "m");
  if (m > 0) return two(m, "m", s, "s");
  return fmt::format("{}s", s);
}

void StoryShow::toggle() {
  // Tests open() and not open_, so pressing the key during an unattended showing closes it instead
  // of turning it into the player's page.
  if (open()) {
    open_ = false;
    autoUntil_.reset();
  } else {
    open_ = true;
  }
}

void StoryShow::setAuto(base::Duration every, base::TimePoint now) {
  every_ = every;
  // Ends an unattended showing at once; a page the player opened is not touched.
  autoUntil_.reset();
  if (every > base::Duration{0}) nextAuto_ = now + every;
  else nextAuto_.reset();
}

void StoryShow::update(base::TimePoint now) {
  if (autoUntil_ && now >= *autoUntil_) autoUntil_.reset();
  if (!nextAuto_ || now < *nextAuto_) return;
  // A page the player opened stays the player's; the showing is simply skipped.
  if (!open_) autoUntil_ = now + kStoryAutoShown;
  // Counted from now and not from the missed time, so a long pause is followed by one showing, not
  // by several in a row.
  nextAuto_ = now + every_;
}

base::Result<base::Duration> storyAutoEvery(std::string_view value) {
  if (value.empty()) return base::Duration{kStoryAutoEvery};
  int minutes = 0;
  // The length limit comes before the digits are added up, so the number stays at 9999 or less and
  // cannot overflow. Leading zeros count towards it: "0030" is 30, "00030" is refused.
  if (value.size() > 4) return base::makeError("STREAM_STORY_MINUTES: expected whole minutes from 0 to 1440");
  for (char c : value) {
    if (c < '0' || c > '9') return base::makeError("STREAM_STORY_MINUTES: expected whole minutes from 0 to 1440");
    minutes = minutes * 10 + (c - '0');
  }
  if (minutes > 1440) return base::makeError("STREAM_STORY_MINUTES: expected whole minutes from 0 to 1440");
  return base::Duration{std::chrono::minutes(minutes)};
}

std::string storyFileStem(std::string_view runKey) {
  std::string out;
  for (char c : runKey) {
    if (out.size() >= 100) break;
    // Works byte by byte, so a two-byte UTF-8 character becomes two underscores. No byte within
    // the limit is dropped, so only an empty key gives "run".
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    out += keep ? c : '_';
  }
  return out.empty() ? "run" : out;
}

}  // namespace game
