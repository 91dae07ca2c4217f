/*
 * Decides who in the pond speaks, when, and with which line. Reports end in note, which puts an
 * event in queue_ when it is big and not cooling, else in moments_, which holds one per trigger.
 * step runs the clock: it ages the bubbles, then tries the queue, then the waiting moments, then
 * events ambientEvents finds on the spot. speak turns an event into a bubble and stamps said_,
 * saidTrig_ and lastAt_, which later scoring, line choice and cooldowns read. All those stamps are
 * values of frame_.
 */
#include "game/narration/chatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "base/log.h"
#include "base/text.h"
#include "game/creatures/life.h"
#include "game/narration/names.h"
#include "game/swarm/swarm.h"

namespace game {

namespace {

constexpr int kFirstLineDelay = 120;   // ticks before the first line after a reset
constexpr int kBigGap = 120;           // ticks between a spoken line and a big one
constexpr int kBigMaxWait = 240;       // a big moment older than this is dropped
constexpr int kOrdinaryGap = 240;      // ordinary lines: 240 plus up to 239 more
constexpr int kMomentMaxAge = 180;
// Holds back ordinary lines after a highlight; the big queue does not look at it.
constexpr int kHighlightPause = 60;
constexpr int kRecentTrigger = 1200;   // a trigger spoken this recently scores 3 less
constexpr int kFreshLine = 10800;      // a line spoken this long ago counts as fresh again
constexpr int kAmbientSwimlets = 25;
constexpr double kBystanderRadius = 150;
constexpr double kPredatorWitnessRadius = 250;
// Counted in the pond's simulation steps since startRun, not in chatter ticks.
constexpr int kRecordMinSteps = 3000;

// The index times 45 is the angle in degrees. With y growing downwards, angles turn clockwise on
// screen, so 90 is south.
constexpr std::array<std::string_view, 8> kCompass = {"east", "southeast", "south", "southwest",
                                                      "west", "northwest", "north", "northeast"};

bool living(const SwimletPtr& s) { return s && s->isAlive; }

// Squared, so callers compare it with a squared radius and need no root.
double dist2(double x0, double y0, double x1, double y1) { return (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0); }

}  // namespace

// --- helpers ---

std::vector<std::size_t> jitteredOrder(std::span<const int> scores, base::Rng& rng, double spread) {
  // Each key is drawn once, before sorting. Drawing inside the comparison would give it changing
  // answers, which a sort may not have. A larger spread lets the jitter overturn larger gaps in
  // score.
  std::vector<std::pair<double, std::size_t>> keyed;
  keyed.reserve(scores.size());
  for (std::size_t i = 0; i < scores.size(); ++i) keyed.emplace_back(scores[i] + spread * rng.U(), i);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::size_t> order;
  order.reserve(keyed.size());
  for (const auto& k : keyed) order.push_back(k.second);
  return order;
}

// Tells whether a line is written in capitals. The blanks are cut out first, since their key names
// are not part of the spoken text. One small letter settles it as false, and two capitals are
// needed: "OH NO" is shouted, "A?" is not.
bool shouted(std::string_view text) {
  std::string fixed;
  std::size_t copied = 0;
  forEachBlank(text, [&](std::string_view blank) {
    // blank points into text, so the pointer difference is its position; one less is the opening
    // delimiter, and size plus 2 steps over both delimiters.
    const std::size_t open = static_cast<std::size_t>(blank.data() - text.data()) - 1;
    fixed.append(text.substr(copied, open - copied));
    copied = open + blank.size() + 2;
  });
  fixed.append(text.substr(copied));
  int capitals = 0;
  for (const char ch : fixed) {
    if (ch >= 'a' && ch <= 'z') return false;
    if (ch >= 'A' && ch <= 'Z') ++capitals;
  }
  return capitals >= 2;
}

// Copies the text between blanks and puts each value in its place. A blank whose value is absent
// or empty makes the whole line unusable, which is how pickLine passes over lines that ask for
// facts an event lacks.
std::optional<std::string> fillLine(std::string_view text, const ChatterVars& vars) {
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t copied = 0;
  // The callback cannot stop forEachBlank, so after a failure this flag makes it skip the
  // remaining blanks.
  bool ok = true;
  const bool loud = shouted(text);
  forEachBlank(text, [&](std::string_view blank) {
    if (!ok) return;
    const std::size_t open = static_cast<std::size_t>(blank.data() - text.data()) - 1;
    out.append(text.substr(copied, open - copied));
    const auto it = vars.find(std::string(blank));
    if (it == vars.end() || it->second.empty()) {
      ok = false;
      return;
    }
    // Marks where the value begins, so that a loud line raises the letters of the value and leaves
    // the text before it alone.
    const std::size_t at = out.size();
    out += it->second;
    // Letters outside ASCII keep their case: a name in another script is written as given.
    if (loud)
      for (std::size_t k = at; k < out.size(); ++k)
        if (out[k] >= 'a' && out[k] <= 'z') out[k] = static_cast<char>(out[k] - 'a' + 'A');
    copied = open + blank.size() + 2;
  });
  if (!ok) return std::nullopt;
  out.append(text.substr(copied));
  return out;
}

std::string_view compass(double degrees) {
  if (!std::isfinite(degrees)) return kCompass[0];
  // fmod keeps the sign, so -90 stays -90 and becomes 270, which is index 6, north.
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360;
  const long i = std::lround(d / 45);  // half away from zero
  // 350 / 45 rounds to 8, and the remainder brings it back to 0, east.
  return kCompass[static_cast<std::size_t>(i % 8)];
}

std::string_view compassTo(double x1, double y1, double x2, double y2) {
  return compass(std::atan2(y2 - y1, x2 - x1) * 180 / std::numbers::pi);
}

// Returns the mean and the least ratio of cell size to maximum size. Cells of 2 and 8 with maximum
// 10 give 0.5 and 0.2. Cells without a positive maximum are left out, which avoids a division by
// zero, and a body with no usable cell counts as full.
std::pair<double, double> fullness(const Swimlet& s) {
  double sum = 0, least = 1;
  int n = 0;
  for (const Cell& c : s.cells()) {
    if (!(c.maxSize > 0)) continue;
    const double r = c.size / c.maxSize;
    sum += r;
    least = std::min(least, r);
    ++n;
  }
  if (n == 0) return {1, 1};
  return {sum / n, std::min(least, 1.0)};
}

Rgba predatorSwatch(const Predator& p) {
  constexpr double r = 84, g = 113, b = 177;
  if (p.colorIndex == 0) return Rgba{84, 113, 177, 255};
  // The first nine entries act as a 3 x 3 matrix, one row for each output component. A value that
  // is not finite becomes 0 before rounding, since lround has no defined result for it.
  const ColorMatrix& m = p.colorFilter;
  const auto clamp8 = [](double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(std::isfinite(v) ? v : 0.0), 0L, 255L));
  };
  return Rgba{clamp8(m[0] * r + m[1] * g + m[2] * b), clamp8(m[3] * r + m[4] * g + m[5] * b),
              clamp8(m[6] * r + m[7] * g + m[8] * b), 255};
}

// --- set-up and reset ---

void Chatter::useLines(ChatterSet lines) {
  ownLines_ = std::move(lines);
}

void Chatter::setup() {
  if (ready_) return;
  // Lines handed to useLines win; the standard set is loaded when there are none.
  if (!ownLines_ && !lines_) lines_ = &loadChatter();
  lastAt_ = frame_ - kFirstLineDelay;
  nextAt_ = frame_ + kFirstLineDelay;
  ready_ = true;
}

void Chatter::reset() {
  for (Bubble& b : bubbles_) b.free();
  bubbles_.clear();
  // The clock returns to 0, so every stamp taken from it must go too: a trigger spoken at 5000
  // would otherwise seem to lie in the future and stay in cooldown for far too long.
  frame_ = 0;
  nextAt_ = lastAt_ = 0;
  moments_.clear();
  queue_.clear();
  said_.clear();
  saidTrig_.clear();
  lastSwimlet_.reset();
  lastPred_.reset();
  highlightAt_ = 0;
  families_.clear();
  // setup does nothing while ready_ is set, so it has to be cleared first for the start delays to
  // be set again.
  ready_ = false;
  setup();
}

void Chatter::startRun() { runStartStep_ = pond_ ? pond_->simSteps : 0; }

void Chatter::rerender() {
  for (Bubble& b : bubbles_) b.free();
}

// Looks up the line as written, with its blanks unfilled, because speak stores it under that text.
std::optional<int> Chatter::saidAt(const std::string& rawLine) const {
  const auto it = said_.find(rawLine);
  if (it == said_.end()) return std::nullopt;
  return it->second;
}

std::optional<int> Chatter::triggerSaidAt(const std::string& trigger) const {
  const auto it = saidTrig_.find(trigger);
  if (it == saidTrig_.end()) return std::nullopt;
  return it->second;
}

PondView Chatter::view() const {
  // The hook's answer wins; without one the whole pond counts as visible.
  if (hooks.visiblePond) return hooks.visiblePond();
  return PondView{0, pond_ ? pond_->worldWidth : 0, pond_ ? pond_->worldHeight : 0};
}

// --- reports ---

void Chatter::note(const std::string& trigger, const SwimletPtr& swimlet, const PredatorPtr& pred, ChatterVars vars,
                   double x, double y) {
  setup();
  const ChatterTrigger* t = findTrigger(trigger);
  if (!t || hidden_) return;
  // Runs over the values before they are stored: empty ones are removed, so callers may pass an
  // empty viewer, and long ones are cut without splitting a character.
  for (auto it = vars.begin(); it != vars.end();) {
    if (it->second.empty()) {
      it = vars.erase(it);
      continue;
    }
    if (it->second.size() > kMaxBlankValueBytes)
      it->second = std::string(base::cutAtCharBoundary(it->second, kMaxBlankValueBytes));
    ++it;
  }
  ChatEvent e{trigger, swimlet, pred, x, y, std::move(vars), frame_};
  const auto spoken = saidTrig_.find(trigger);
  // The cooldown runs from the last time the trigger was spoken, not from its last report.
  const bool cooling = t->cooldown > 0 && spoken != saidTrig_.end() && frame_ - spoken->second < t->cooldown;
  // A big trigger still in cooldown is not lost: it falls through and competes as an ordinary
  // moment.
  if (t->big && !cooling) {
    // A full queue keeps the older events and drops the new one.
    if (static_cast<int>(queue_.size()) >= kMaxBigQueue) return;
    queue_.push_back(std::move(e));
    return;
  }
  const auto old = moments_.find(trigger);
  // Within one tick the higher score stays, and a tie goes to the newer report. A report from a
  // later tick replaces the old one whatever their scores.
  if (old != moments_.end() && old->second.at == frame_ && momentScore(old->second) > momentScore(e)) return;
  moments_[trigger] = std::move(e);
}

ChatterVars Chatter::swimletVars(const Swimlet& s) const {
  ChatterVars v;
  v["name"] = displayName(s);
  const std::string label = familyLabel(s);
  v["family"] = label;
  v["families"] = familyPlural(label);
  v["generation"] = std::to_string(s.generation);
  // Left out for none or one, so that lines with this blank cannot be filled then.
  if (s.children > 1) v["children"] = std::to_string(s.children);
  return v;
}

void Chatter::noteSwimlet(const std::string& trigger, const SwimletPtr& s, const ChatterVars& vars) {
  if (!s) return;
  ChatterVars all = swimletVars(*s);
  // The caller's values replace the speaker's own. A survivor telling of an extinct family thus
  // names that family, not its own.
  for (const auto& [k, v] : vars) all[k] = v;
  note(trigger, s, nullptr, std::move(all));
}

// Finds the nearest living swimlet strictly within the radius, but prefers kin: with a stranger at
// 20 and a relative at 140 inside a radius of 150, the relative is returned. Lineage 0 means no
// preference.
SwimletPtr Chatter::nearbySwimlet(const Swimlet* excluded, int lineage, double x, double y, double radius) const {
  if (!pond_) return nullptr;
  SwimletPtr best, bestKin;
  double bestD = radius * radius, bestKinD = radius * radius;
  for (int i = 0; i < pond_->numRozirozu; ++i) {
    const SwimletPtr& s = pond_->rozirozu[static_cast<std::size_t>(i)];
    if (!living(s) || s.get() == excluded) continue;
    const double d = dist2(s->cx, s->cy, x, y);
    if (d < bestD) {
      bestD = d;
      best = s;
    }
    if (lineage != 0 && s->lineage == lineage && d < bestKinD) {
      bestKinD = d;
      bestKin = s;
    }
  }
  return bestKin ? bestKin : best;
}

// Picks evenly in one pass without a list: the nth living swimlet replaces the choice with a
// chance of 1 in n. Of three, the first remains with 1/2 * 2/3 = 1/3. Returns null when none
// lives.
SwimletPtr Chatter::randomSwimlet() {
  if (!pond_) return nullptr;
  SwimletPtr chosen;
  int seen = 0;
  for (int i = 0; i < pond_->numRozirozu; ++i) {
    const SwimletPtr& s = pond_->rozirozu[static_cast<std::size_t>(i)];
    if (!living(s)) continue;
    ++seen;
    if (rng_.random(seen) == 0) chosen = s;
  }
  return chosen;
}

void Chatter::chatterNear(const std::string& trigger, const std::vector<std::pair<std::string, std::string>>& pairs,
                          double x, double y, double radius) {
  const SwimletPtr s = nearbySwimlet(nullptr, 0, x, y, radius);
  // With no one near, the event goes out without a speaker, anchored at the place itself.
  if (!s) {
    ChatterVars vars(pairs.begin(), pairs.end());
    note(trigger, nullptr, nullptr, std::move(vars), x, y);
    return;
  }
  ChatterVars vars(pairs.begin(), pairs.end());
  // The direction is seen from the speaker towards the place, so swapping the two points would
  // turn it round.
  vars["direction"] = std::string(compassTo(s->cx, s->cy, x, y));
  noteSwimlet(trigger, s, vars);
}

void Chatter::chatterKill(const PredatorPtr& pred, const SwimletPtr& victim) {
  if (!pred || !victim) return;
  const std::string colour = pred->colorName();
  // The victim is excluded by pointer, and its kin come first as witnesses.
  const SwimletPtr bystander = nearbySwimlet(victim.get(), victim->lineage, victim->cx, victim->cy, kBystanderRadius);
  if (bystander && coin()) {
    noteSwimlet("swimlet_eaten", bystander, {{"target", displayName(*victim)}, {"predator", colour}});
    return;
  }
  note("predator_eats_swimlet", nullptr, pred, {{"predator", colour}, {"target", displayName(*victim)}});
}

// One of three voices tells of it: a swimlet near the eaten predator, another predator, or the
// eater. A roll that finds no one to speak for it falls through to the eater, so every call with
// both predators leads to a note.
void Chatter::chatterPredatorEaten(const PredatorPtr& eater, const PredatorPtr& eaten) {
  if (!eater || !eaten) return;
  const ChatterVars vars{{"predator", eater->colorName()}, {"target", eaten->colorName()}};
  const int roll = rng_.random(3);
  if (roll == 0) {
    if (const SwimletPtr s = nearbySwimlet(nullptr, 0, eaten->x, eaten->y, kPredatorWitnessRadius)) {
      noteSwimlet("predator_eaten", s, vars);
      return;
    }
  } else if (roll == 1 && roster_) {
    for (const PredatorPtr& p : roster_->predators()) {
      // Leaves out the two involved, eaten predators and those in state 1; the first that remains
      // in roster order speaks.
      if (!p || p == eater || p == eaten || p->eaten || p->state == 1) continue;
      note("predator_eaten_rival", nullptr, p, {{"predator", p->colorName()}, {"target", eaten->colorName()}});
      return;
    }
  }
  note("predator_eats_tun", nullptr, eater, vars);
}

void Chatter::chatterPredatorArrives(const PredatorPtr& pred, const std::string& viewer) {
  if (!pred) return;
  // "@you" is treated as no viewer, which selects the triggers without one.
  const std::string who = viewer == "@you" ? std::string() : viewer;
  if (coin()) {
    // When no swimlet lives, control passes on and the predator announces itself.
    if (const SwimletPtr s = randomSwimlet()) {
      noteSwimlet(who.empty() ? "predator_arrives_swimlet" : "viewer_predator_swimlet", s,
                  {{"predator", pred->colorName()}, {"viewer", who}});
      return;
    }
  }
  note(who.empty() ? "predator_arrives" : "viewer_predator", nullptr, pred,
       {{"predator", pred->colorName()}, {"viewer", who}});
}

void Chatter::chatterBirth(const SwimletPtr& parent, const SwimletPtr& child) {
  if (coin()) noteSwimlet("birth_first_words", child);
  else noteSwimlet("birth_parent", parent);
}

// The dead cannot speak, so a neighbour does, a relative if one is in reach. With no one near,
// nothing is noted.
void Chatter::chatterStarved(const SwimletPtr& dead) {
  if (!dead) return;
  const SwimletPtr s = nearbySwimlet(dead.get(), dead->lineage, dead->cx, dead->cy, kBystanderRadius);
  if (s) noteSwimlet("swimlet_starved", s, {{"target", displayName(*dead)}});
}

// Compares the old and the new target with the nearest swimlet seen. A predator that passes over a
// nearest one with swarm mates was decoyed: with no target it is confused, and with a new target
// that has no mates it picks a loner. Any other new target speaks as hunted, and an unchanged one
// causes no line.
void Chatter::chatterTargets(const PredatorPtr& pred, const SwimletPtr& previous, const SwimletPtr& now,
                             const SwimletPtr& nearestSeen) {
  if (!pred || !pond_) return;
  const bool decoyed = nearestSeen && nearestSeen != now && swarmMates(*pond_, *nearestSeen) >= 1;
  if (!now) {
    if (decoyed) note("predator_confused", nullptr, pred, {{"predator", pred->colorName()}});
    return;
  }
  // Without this a pursuit would be reported again on each call with the same target.
  if (previous == now) return;
  if (decoyed && swarmMates(*pond_, *now) == 0) {
    note("predator_picks_loner", nullptr, pred, {{"predator", pred->colorName()}, {"target", displayName(*now)}});
    return;
  }
  noteSwimlet("hunted", now, {{"predator", pred->colorName()}});
}

void Chatter::chatterLostPrey(const PredatorPtr& pred, const SwimletPtr& prey, bool hidden) {
  if (!pred || !living(prey)) return;
  // The coin is tossed just for hidden prey; prey that got away in the open speaks for itself.
  if (hidden && coin()) {
    note("predator_blocked", nullptr, pred, {{"predator", pred->colorName()}, {"target", displayName(*prey)}});
    return;
  }
  noteSwimlet("escaped", prey, {{"predator", pred->colorName()}});
}

void Chatter::chatterMissed(const PredatorPtr& pred, const SwimletPtr& target) {
  if (!pred || !target) return;
  if (coin()) noteSwimlet("bite_missed_swimlet", target, {{"predator", pred->colorName()}});
  else note("bite_missed_predator", nullptr, pred, {{"predator", pred->colorName()}, {"target", displayName(*target)}});
}

void Chatter::chatterRecord(const std::string& trigger, const SwimletPtr& previous, const SwimletPtr& now) {
  // A first holder has no predecessor and is passed over, as are changes in the first 3000 steps
  // of a run.
  if (!previous || !living(now) || previous == now || !pond_ || pond_->simSteps - runStartStep_ < kRecordMinSteps) return;
  noteSwimlet(trigger, now);
}

void Chatter::chatterExtinction() {
  const PondView v = view();
  // The middle of the visible pond anchors the line when no predator speaks; with one, follow
  // moves the anchor to it unless it has been eaten.
  const double mx = (v.left + v.right) / 2.0, my = v.height / 2.0;
  if (roster_ && roster_->lead() && coin()) {
    const PredatorPtr first = roster_->lead();
    note("extinction", nullptr, first, {{"predator", first->colorName()}}, mx, my);
    return;
  }
  note("extinction", nullptr, nullptr, {}, mx, my);
}

void Chatter::chatterRandomSwimlet(const std::string& trigger) {
  if (const SwimletPtr s = randomSwimlet()) noteSwimlet(trigger, s);
}

// Compares the living count of each family with the last call. The first loop reports and forgets
// families that are gone, the second reports a last member and brings the records up to date.
// Families that never had more than 3 living members get no line.
void Chatter::watchFamilies(const std::map<int, int>& counts, const std::map<int, SwimletPtr>& reps) {
  setup();
  for (auto it = families_.begin(); it != families_.end();) {
    const auto c = counts.find(it->first);
    const int now = c == counts.end() ? 0 : c->second;
    if (now == 0 && it->second.size != 0) {
      if (it->second.peak > 3) {
        // The speaker comes from another family, so the extinct family's names are passed from the
        // record.
        if (const SwimletPtr s = randomSwimlet())
          noteSwimlet("family_extinct", s, {{"families", it->second.plural}, {"family", it->second.name}});
      }
      it = families_.erase(it);
      continue;
    }
    ++it;
  }
  for (const auto& [lineage, count] : counts) {
    if (lineage == 0) continue;
    FamilyWatch& w = families_[lineage];
    const auto rep = reps.find(lineage);
    const SwimletPtr s = rep == reps.end() ? nullptr : rep->second;
    // Uses the old size before it is overwritten. A fall from 4 to 1 is reported once, because the
    // next call finds a size of 1.
    if (count == 1 && w.size > 1 && w.peak > 3 && s) noteSwimlet("last_of_family", s);
    w.size = count;
    w.peak = std::max(w.peak, count);
    if (s) {
      // Kept while a member lives, since after the last death there is no one left to ask for the
      // name.
      w.name = familyLabel(*s);
      w.plural = familyPlural(w.name);
    }
  }
}

void Chatter::checkFamilies() {
  if (!pond_) return;
  std::map<int, int> counts;
  std::map<int, SwimletPtr> reps;
  for (int i = 0; i < pond_->numRozirozu; ++i) {
    const SwimletPtr& s = pond_->rozirozu[static_cast<std::size_t>(i)];
    if (!living(s)) continue;
    // The first member seen has n = 1 and is taken at once, so every counted lineage has a
    // representative.
    const int n = ++counts[s->lineage];
    if (rng_.random(n) == 0) reps[s->lineage] = s;  // each living member equally likely
  }
  watchFamilies(counts, reps);
}

// --- speaking ---

int Chatter::momentScore(const ChatEvent& e) const {
  // A priority of 5 with a named swimlet gives 8; if that swimlet also spoke last it falls to 4,
  // and a trigger spoken within 1200 ticks brings it to 1.
  int score = 0;
  if (const ChatterTrigger* t = findTrigger(e.trigger)) score = t->prio;
  if (e.swimlet && !e.swimlet->name.empty()) score += 3;
  if ((e.swimlet && e.swimlet == lastSwimlet_.lock()) || (e.pred && e.pred == lastPred_.lock())) score -= 4;
  if (const auto it = saidTrig_.find(e.trigger); it != saidTrig_.end() && frame_ - it->second < kRecentTrigger)
    score -= 3;
  return score;
}

// Chooses a line for the event's trigger in its speaker's voice. A predator's voice goes before a
// swimlet's, and the first family voice serves when there is no speaker or the swimlet's voice is
// not a known one. Returns nothing when no line can be filled.
std::optional<Chatter::Picked> Chatter::pickLine(const ChatEvent& e) {
  std::string voice;
  if (e.pred) voice = kPredatorVoice;
  else if (e.swimlet && isFamilyVoice(e.swimlet->voice)) voice = e.swimlet->voice;
  else voice = kFamilyVoices[0];
  const auto byTrigger = lines().find(e.trigger);
  if (byTrigger == lines().end()) return std::nullopt;
  const auto byVoice = byTrigger->second.find(voice);
  if (byVoice == byTrigger->second.end()) return std::nullopt;
  const bool reading = hooks.chatReading && hooks.chatReading();
  std::vector<std::pair<const ChatterLine*, std::string>> fresh, recent;
  for (const ChatterLine& l : byVoice->second) {
    // Lines marked chat need someone's chat to be read, which the hook tells.
    if (l.chat && !reading) continue;
    std::optional<std::string> filled = fillLine(l.text, e.vars);
    if (!filled) continue;
    const auto said = said_.find(l.text);
    // Lines not spoken in the last 10800 ticks, 3 minutes, go first; the others are drawn from
    // when no fresh one is left.
    auto& into = said == said_.end() || frame_ - said->second >= kFreshLine ? fresh : recent;
    into.emplace_back(&l, std::move(*filled));
  }
  auto& from = fresh.empty() ? recent : fresh;
  if (from.empty()) return std::nullopt;
  auto& chosen = from[static_cast<std::size_t>(rng_.random(static_cast<int>(from.size())))];
  return Picked{chosen.first->text, std::move(chosen.second), voice};
}

// Checks again, at the moment of speaking, claims that may have become false while the event
// waited. A family's last member may have had a child, or swimlets may live again after an
// extinction. Triggers without a check here, and calls without a pond, count as holding.
bool Chatter::stillHolds(const ChatEvent& e) const {
  if (!pond_) return true;
  const auto countLiving = [&](auto&& which) {
    int n = 0;
    for (int i = 0; i < pond_->numRozirozu; ++i) {
      const SwimletPtr& s = pond_->rozirozu[static_cast<std::size_t>(i)];
      if (living(s) && which(*s)) ++n;
    }
    return n;
  };
  const auto all = [](const Swimlet&) { return true; };
  if (e.trigger == "extinction") return countLiving(all) == 0;
  if (e.trigger == "last_swimlet_alive") return countLiving(all) == 1;
  if (!e.swimlet) return true;
  const int lineage = e.swimlet->lineage;
  const auto kin = [lineage](const Swimlet& s) { return s.lineage == lineage; };
  if (e.trigger == "last_of_family") return countLiving(kin) == 1;
  if (e.trigger == "family_size_milestone") {
    const auto it = e.vars.find("count");
    int count = 0;
    if (it == e.vars.end()) return true;
    const std::string& v = it->second;
    // A count that cannot be read as a number does not block the line.
    if (std::from_chars(v.data(), v.data() + v.size(), count).ec != std::errc{}) return true;
    return countLiving(kin) >= count;
  }
  if (e.trigger == "family_extinct") {
    const auto it = e.vars.find("family");
    if (it == e.vars.end()) return true;
    // Compared by label, not lineage, because the event's swimlet is a survivor from another
    // family.
    return countLiving([&](const Swimlet& s) { return familyLabel(s) == it->second; }) == 0;
  }
  return true;
}

// Tries to give the event a bubble. Each refusal comes before any stamp is written, so after false
// the caller can go on to the next event as if this one had not been tried.
bool Chatter::speak(const ChatEvent& e) {
  if (e.swimlet && !e.swimlet->isAlive) return false;
  if (!e.swimlet && e.pred && e.pred->eaten) return false;
  if (!stillHolds(e)) return false;
  Bubble b;
  b.swimlet = e.swimlet;
  b.pred = e.pred;
  b.x = e.x;
  b.y = e.y;
  b.born = frame_;
  // The anchor must be at the speaker before the test against the view below.
  b.follow();
  const PondView v = view();
  if (b.x < v.left || b.x > v.right) return false;
  std::optional<Picked> line = pickLine(e);
  if (!line) return false;

  // Stored under the raw text, so the same line with another name in it counts as said too.
  said_[line->raw] = frame_;
  saidTrig_[e.trigger] = frame_;
  lastAt_ = frame_;
  lastSwimlet_ = e.swimlet;
  lastPred_ = e.pred;

  const ChatterTrigger* t = findTrigger(e.trigger);
  // Offered for a big trigger or a named swimlet, with the text as filled.
  if (hooks.offerChatPost && ((t && t->big) || (e.swimlet && !e.swimlet->name.empty()))) {
    std::string speaker, family;
    if (e.swimlet) {
      speaker = displayName(*e.swimlet);
      family = familyLabel(*e.swimlet);
    } else if (e.pred) {
      speaker = e.pred->displayName();
    }
    hooks.offerChatPost(ChatterPost{e.trigger, std::move(speaker), line->filled, std::move(family)});
  }

  b.text = line->filled;
  b.caption = line->voice == kFamilyVoices[0];
  // 20 bytes live 150 + 80 = 230 ticks; from 45 bytes on the limit of 330 applies.
  b.life = std::min(kMaxBubbleLife, 150 + 4 * static_cast<int>(b.text.size()));
  if (b.caption) b.edge = kCaptionEdge;
  else if (e.pred) b.edge = brightenEdge(predatorSwatch(*e.pred));
  else if (e.swimlet) b.edge = brightenEdge(bodyColor(*e.swimlet));
  else b.edge = kCaptionEdge;
  // Whether it is a caption is known just after the line is chosen, so the anchor, set to the top
  // of the body above, is worked out a second time.
  if (b.caption) b.follow();  // a caption hangs under the body
  bubbles_.push_back(std::move(b));
  while (static_cast<int>(bubbles_.size()) > kMaxBubbles) {
    bubbles_.front().free();
    bubbles_.pop_front();
  }
  base::debugf("Chatter (%s, %s): %s", e.trigger, line->voice, line->filled);
  return true;
}

// Looks over the pond for things worth a remark when nothing has been reported. One creature can
// add several events, for example one for its swarm and one for its hunger. They are returned best
// first by jittered score, so step can stop at the first that speaks.
std::vector<ChatEvent> Chatter::ambientEvents() {
  std::vector<ChatEvent> out;
  if (!pond_) return out;
  std::vector<SwimletPtr> alive;
  int oldest = 0;
  for (int i = 0; i < pond_->numRozirozu; ++i) {
    const SwimletPtr& s = pond_->rozirozu[static_cast<std::size_t>(i)];
    if (!living(s)) continue;
    alive.push_back(s);
    oldest = std::max(oldest, s->age);
  }
  // Shuffles from the end by swaps, so the 25 looked at below are a random sample rather than the
  // first in the pond's list.
  for (std::size_t i = alive.size(); i > 1; --i)
    std::swap(alive[i - 1], alive[static_cast<std::size_t>(rng_.random(static_cast<int>(i)))]);

  const auto add = [&](const char* trigger, const SwimletPtr& s, const PredatorPtr& p, ChatterVars vars) {
    out.push_back(ChatEvent{trigger, s, p, 0, 0, std::move(vars), frame_});
  };
  const std::size_t considered = std::min<std::size_t>(alive.size(), kAmbientSwimlets);
  for (std::size_t k = 0; k < considered; ++k) {
    const SwimletPtr& s = alive[k];
    const ChatterVars vars = swimletVars(*s);
    const auto [meanFull, leastFull] = fullness(*s);
    if (s->boidActive) {
      if (swarmMates(*pond_, *s) == 0) {
        ChatterVars v = vars;
        if (roster_) {
          if (const PredatorPtr threat = roster_->nearestThreat(s->cx, s->cy).first) v["predator"] = threat->colorName();
        }
        add("swarm_straggler", s, nullptr, std::move(v));
      } else {
        add(meanFull < 0.55 ? "swarm_hungry" : "swarming", s, nullptr, vars);
      }
    }
    // One cell under 0.3 is enough for starving, while plump and hungry go by the mean; at most
    // one of the three is added.
    if (leastFull < 0.3) add("starving", s, nullptr, vars);
    else if (meanFull > 0.92) add("plump", s, nullptr, vars);
    else if (meanFull < 0.55) add("hungry", s, nullptr, vars);
    // With the oldest at 8000 this needs 6000; with the oldest at 3200 the fixed 3000 decides.
    // oldest covers all the living, not just the sample.
    if (s->age >= 3000 && s->age >= 0.75 * oldest) add("old_age", s, nullptr, vars);
    if (s->children >= 5) add("many_children", s, nullptr, vars);
    for (const Cell& c : s->cells()) {
      if (c.cellType != kEye) continue;
      const double heading = lookCell(*pond_, c, rng_);
      if (heading != kNoHeading) {
        ChatterVars v = vars;
        v["direction"] = std::string(compass(heading));
        add("sees_food", s, nullptr, std::move(v));
      } else {
        add("sees_nothing", s, nullptr, vars);
      }
      // The first eye answers for the whole body.
      break;
    }
    // With four or fewer living, neither crowding nor loneliness is remarked on. Neighbours are
    // counted among all the living, within 45 and within 160 pixels.
    if (alive.size() > 4) {
      int near = 0, around = 0;
      for (const SwimletPtr& o : alive) {
        if (o == s) continue;
        const double d = dist2(s->cx, s->cy, o->cx, o->cy);
        if (d < 45.0 * 45.0) ++near;
        if (d < 160.0 * 160.0) ++around;
      }
      if (near >= 5) {
        ChatterVars v = vars;
        v["count"] = std::to_string(near);
        add("crowded", s, nullptr, std::move(v));
      } else if (around == 0) {
        add("alone", s, nullptr, vars);
      }
    }
  }
  if (roster_) {
    for (const PredatorPtr& p : roster_->predators()) {
      if (!p || p->eaten) continue;
      ChatterVars v{{"predator", p->colorName()}};
      if (p->state == 1) {
        add("tun_sleep_talk", nullptr, p, std::move(v));
      } else if (living(p->targetSwimlet) && !p->targetSwimlet->name.empty()) {
        v["target"] = displayName(*p->targetSwimlet);
        // At most one event per predator: state 1 goes first, then a named target, then hunger
        // above 70 percent of its threshold, such as 701 of 1000.
        add("predator_hunting_named", nullptr, p, std::move(v));
      } else if (p->framesSinceEating > p->tunThreshold * 7 / 10) {
        add("predator_hungry", nullptr, p, std::move(v));
      }
    }
  }
  std::vector<int> scores;
  scores.reserve(out.size());
  for (const ChatEvent& e : out) scores.push_back(momentScore(e));
  std::vector<ChatEvent> sorted;
  sorted.reserve(out.size());
  // Each index occurs once in the order, so moving the events out is sound; the scores were taken
  // before.
  for (const std::size_t i : jitteredOrder(scores, rng_, 2)) sorted.push_back(std::move(out[i]));
  return sorted;
}

// --- the clock ---

void Chatter::step() {
  setup();
  ++frame_;
  for (auto it = bubbles_.begin(); it != bubbles_.end();) {
    // Expired bubbles go before any new one is made; at an age equal to its life a bubble still
    // stands.
    if (frame_ - it->born > it->life) {
      it->free();
      it = bubbles_.erase(it);
    } else {
      it->follow();
      ++it;
    }
  }
  // While hidden, standing bubbles still follow and run out, but big moments are dropped rather
  // than saved up.
  if (hidden_) {
    queue_.clear();
    return;
  }
  // The big queue does not wait for nextAt_, just for 120 ticks since the last line of either
  // kind.
  if (!queue_.empty() && frame_ - lastAt_ >= kBigGap) {
    while (!queue_.empty()) {
      ChatEvent e = std::move(queue_.front());
      queue_.pop_front();
      if (frame_ - e.at > kBigMaxWait) continue;
      // An event that cannot be spoken is gone and the next is tried at once. Success pushes the
      // ordinary line back, so the two do not crowd each other.
      if (speak(e)) {
        nextAt_ = frame_ + kOrdinaryGap + rng_.random(kOrdinaryGap);
        break;
      }
    }
  }
  if (frame_ < nextAt_) return;
  if (highlightAt_ > 0 && frame_ - highlightAt_ < kHighlightPause) {
    // Looks again every 30 ticks: with a highlight at 1000 and a line due at 1010, the tries at
    // 1010 and 1040 are put off and 1070 goes ahead.
    nextAt_ = frame_ + 30;
    return;
  }
  // Set before anything is tried, so a round in which no one speaks also waits the full gap and
  // the ambient search does not run every tick.
  nextAt_ = frame_ + kOrdinaryGap + rng_.random(kOrdinaryGap);

  for (auto it = moments_.begin(); it != moments_.end();) {
    const ChatEvent& e = it->second;
    const bool gone = (e.swimlet && !e.swimlet->isAlive) || (e.pred && e.pred->eaten);
    if (frame_ - e.at > kMomentMaxAge || gone) it = moments_.erase(it);
    else ++it;
  }
  // One jitter per moment, drawn once (see jitteredOrder).
  std::vector<std::map<std::string, ChatEvent>::iterator> waiting;
  std::vector<int> scores;
  for (auto it = moments_.begin(); it != moments_.end(); ++it) {
    waiting.push_back(it);
    scores.push_back(momentScore(it->second));
  }
  for (const std::size_t i : jitteredOrder(scores, rng_)) {
    if (speak(waiting[i]->second)) {
      // The other stored iterators are not used after this erase, as the method returns at once.
      moments_.erase(waiting[i]);
      return;
    }
  }
  // Reached when no waiting moment could be spoken, so reported events go before ambient ones.
  for (const ChatEvent& e : ambientEvents())
    if (speak(e)) return;
}

}  // namespace game
