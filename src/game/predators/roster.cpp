/*
 * Runs the predators' side of the pond: who is in the roster, and what they do in each simulation
 * step. A step goes through movement, bumping, target choice and biting, and a bite only flags its
 * victim, so the roster shrinks after the biting loop has ended. The order of the roster matters,
 * because entry 0 is the lead and the only one that receives the steering flags. Predators can
 * hold each other as targets, so code that drops a predator also clears the links to and from it.
 * Results leave through the hooks in events, each tested before it is called.
 */
#include "game/world/highlight_kind.h"
#include "game/predators/roster.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/mathutil.h"
#include "game/predators/predator_draw.h"

namespace game {

namespace {

double dist(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

// With no hook set nothing blocks the view, so every sight test passes.
bool sightBlocked(const Pond& pond, double x0, double y0, double x1, double y1) {
  return pond.hooks.sightBlocked && pond.hooks.sightBlocked(x0, y0, x1, y1);
}

// Distance along one axis across the world's edge when that is shorter.
double wrappedDelta(double a, double b, int size) {
  // For a world 1000 wide, 990 and 10 differ by 980, and the way across the edge is 1000 - 980 =
  // 20. The fmod keeps size - d from going negative when the points are more than one world apart.
  // A size of 0 or less gives the plain distance.
  double d = std::abs(a - b);
  if (size > 0) {
    d = std::fmod(d, static_cast<double>(size));
    d = std::min(d, size - d);
  }
  return d;
}

}  // namespace

PredatorRoster::PredatorRoster() = default;

PredatorRoster::~PredatorRoster() {
  // Targets may point at each other; break the links so every predator is freed.
  for (auto& p : predators_) p->clearTarget();
}

// --- the roster ---

int PredatorRoster::unusedPredatorColor(base::Rng& rng) const {
  // Indices are wrapped before comparing, so one outside the palette still counts as using the
  // colour it wraps to.
  for (int c = 0; c < kPredatorColors; ++c) {
    const bool used = std::any_of(predators_.begin(), predators_.end(), [c](const PredatorPtr& p) {
      return base::posMod(p->colorIndex, kPredatorColors) == c;
    });
    if (!used) return c;
  }
  return rng.random(kPredatorColors);
}

bool PredatorRoster::addPredator(const Pond& pond, base::Rng& rng) {
  if (size() >= kMaxPredators) return false;
  auto p = Predator::NewPredatorFromEdge(pond.worldWidth, pond.worldHeight, rng);
  // The colour is picked before the predator joins the roster, so its initial colour does not
  // count as taken.
  p->SetColor(unusedPredatorColor(rng));
  // Read before push_back: in an empty roster the newcomer finds no lead and keeps the modes it
  // was made with. Later ones must run in auto mode, since steering reaches only entry 0.
  if (const auto first = lead()) {
    p->autoMode = true;
    p->opportunistic = first->opportunistic;
  }
  predators_.push_back(p);
  if (events.registerOnBoard) events.registerOnBoard(p);
  return true;
}

bool PredatorRoster::adoptPredator(PredatorPtr p) {
  if (!p || size() >= kMaxPredators) return false;
  predators_.push_back(std::move(p));
  // The pointer was moved from in the line above, so the hook gets the roster's own entry.
  if (events.registerOnBoard) events.registerOnBoard(predators_.back());
  return true;
}

void PredatorRoster::resetPredators(const Pond& pond, base::Rng& rng) {
  // Size and the lead's modes are read before the roster is cleared. An empty roster still yields
  // one predator.
  const int n = std::max(1, size());
  const auto first = lead();
  const bool opportunistic = first ? first->opportunistic : false;
  const bool autoMode = first ? first->autoMode : false;
  for (auto& p : predators_) p->clearTarget();
  predators_.clear();
  for (int i = 0; i < n; ++i) addPredator(pond, rng);
  // Only the lead gets the old auto mode back; addPredator has already put the others in auto
  // mode.
  if (const auto l = lead()) l->autoMode = autoMode;
  // addPredator copied the hunt mode from the new lead, not the old one, so it is set again on all
  // of them.
  for (auto& p : predators_) p->opportunistic = opportunistic;
}

bool PredatorRoster::removeNewestPredator() {
  if (size() <= 1) return false;
  // This copy keeps the predator alive after pop_back, for the unlinking and the hook below.
  const PredatorPtr gone = predators_.back();
  predators_.pop_back();
  forgetTarget(gone.get());
  gone->clearTarget();
  if (events.leaveBoard) events.leaveBoard(gone);
  return true;
}

void PredatorRoster::removeEatenPredators() {
  if (std::none_of(predators_.begin(), predators_.end(), [](const PredatorPtr& p) { return p->eaten; })) return;
  // Holding the old lead lets its auto mode be read after it has left the roster.
  const PredatorPtr oldLead = lead();
  std::vector<PredatorPtr> kept;
  std::vector<PredatorPtr> gone;
  for (auto& p : predators_) (p->eaten ? gone : kept).push_back(p);
  predators_ = std::move(kept);
  // The roster already holds only survivors here: forgetTarget cuts their links to the eaten one,
  // and clearTarget cuts its links to others.
  for (const auto& g : gone) {
    forgetTarget(g.get());
    g->clearTarget();
  }
  const PredatorPtr newLead = lead();
  // Nothing is handed on when the lead survived or when nobody is left.
  if (newLead && newLead != oldLead) {
    newLead->autoMode = oldLead->autoMode;
    if (!newLead->autoMode) newLead->clearTarget();  // the player steers it now
    status("Your predator was eaten! Next one takes over");
  }
}

void PredatorRoster::forgetTarget(const Predator* gone) {
  for (auto& p : predators_)
    if (p->targetPredator.get() == gone) p->targetPredator.reset();
}

std::string PredatorRoster::predatorCountStatus() const { return fmt::sprintf("Predators: %d", size()); }

void PredatorRoster::forgetCreatureTargets() {
  for (const auto& p : predators_) p->targetSwimlet.reset();
}

void PredatorRoster::resetRunCounters() {
  predatorBites = 0;
  predatorKills = 0;
  predatorFeedings = 0;
  predatorsEaten = 0;
}

// --- one simulation step ---

void PredatorRoster::updatePredatorMovement(const Pond& pond, base::Rng& rng) {
  for (std::size_t i = 0; i < predators_.size(); ++i) {
    const PredatorPtr p = predators_[i];
    p->prevX = p->x;
    p->prevY = p->y;
    p->hasPrev = true;
    // The state before the step is kept so that only the change between walking (0) and curled up
    // (1) is announced, not every step spent curled.
    const int was = p->state;
    const bool isLead = i == 0;
    p->UpdateManual(isLead && predatorLeftPush, isLead && predatorRightPush, isLead && predatorReverse,
                    pond.worldWidth, pond.worldHeight, rng);
    if (was == 0 && p->state == 1) {
      highlight(p->displayName() + " is starving and curls up into a tun");
      say("tun_curl", p, {{"predator", p->colorName()}});
    } else if (was == 1 && p->state == 0) {
      highlight(p->displayName() + " woke up hungry");
      say("tun_wake", p, {{"predator", p->colorName()}});
    }
  }
}

void PredatorRoster::collidePredators() {
  const std::size_t n = predators_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Starting j at i + 1 handles each pair once. Positions change at once, so later pairs see the
    // pushes of earlier ones.
    for (std::size_t j = i + 1; j < n; ++j) {
      Predator& a = *predators_[i];
      Predator& b = *predators_[j];
      double d = dist(a.x, a.y, b.x, b.y);
      if (!(d < kPredatorBumpDistance)) continue;
      double nx = 1, ny = 0;
      // Two predators on the same spot have no direction between them, and dividing by d would
      // fail. They are pushed apart along x with d taken as 1, so two walking ones move 17.5 each.
      if (d == 0) {
        d = 1;
      } else {
        nx = (b.x - a.x) / d;
        ny = (b.y - a.y) / d;
      }
      // At distance 30 the overlap is 6: two walking predators move 3 each, while a walking one
      // beside a curled one moves the full 6.
      const double overlap = kPredatorBumpDistance - d;
      const bool aCurled = a.isPrey(), bCurled = b.isPrey();
      // A curled predator is an immovable obstacle for a walking one.
      const double moveA = aCurled == bCurled ? overlap / 2 : (aCurled ? 0 : overlap);
      const double moveB = aCurled == bCurled ? overlap / 2 : (bCurled ? 0 : overlap);
      a.x -= nx * moveA;
      a.y -= ny * moveA;
      b.x += nx * moveB;
      b.y += ny * moveB;
      // A hunter touching its curled target keeps its heading, so the bump does not turn it away
      // from its meal.
      const bool aHuntsB = a.targetPredator.get() == &b && b.isPrey();
      const bool bHuntsA = b.targetPredator.get() == &a && a.isPrey();
      // Each normal points away from the other predator, hence the opposite signs for a and b.
      if (!aCurled && !aHuntsB) reflectHeading(a, -nx, -ny);
      if (!bCurled && !bHuntsA) reflectHeading(b, nx, ny);
      if (!aCurled && !bCurled) say("predator_bump", predators_[i], {{"predator", a.colorName()}, {"target", b.colorName()}});
    }
  }
}

int PredatorRoster::swarmMatesOf(const Pond& pond, const Swimlet& s) const {
  // A hook, when set, replaces the whole count below, including the boidActive test.
  if (events.swarmMates) return events.swarmMates(s);
  if (!s.boidActive) return 0;
  int m = 0;
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const auto& o = pond.rozirozu[static_cast<std::size_t>(i)];
    if (!o || o.get() == &s || !o->isAlive || !o->boidActive) continue;
    // Distances wrap, so creatures on opposite sides of the world's edge can be mates.
    const double dx = wrappedDelta(o->cx, s.cx, pond.worldWidth);
    const double dy = wrappedDelta(o->cy, s.cy, pond.worldHeight);
    if (dx * dx + dy * dy < 50.0 * 50.0) ++m;
  }
  return m;
}

double PredatorRoster::swarmFactor(const Pond& pond, const Swimlet& s) const {
  // The factor runs from 1 for a loner to 2 with four or more mates; two mates give 1.5.
  return 1 + 0.25 * std::min(swarmMatesOf(pond, s), 4);
}

void PredatorRoster::updatePredatorTargets(const Pond& pond) {
  if (pond.simSteps % 10 != 0) return;
  // Swarm mates of each slot, counted when first needed and shared by all predators.
  std::vector<int> mates(static_cast<std::size_t>(std::max(pond.numRozirozu, 0)), -1);
  for (std::size_t i = 0; i < predators_.size(); ++i) {
    const PredatorPtr p = predators_[i];
    // A predator in manual mode is skipped, so its target is neither replaced nor dropped here.
    if (p->autoMode) chooseTarget(p, pond, mates);
  }
}

void PredatorRoster::chooseTarget(const PredatorPtr& p, const Pond& pond, std::vector<int>& mates) const {
  // Saved before the target can be cleared, so the chatter hook at the end can compare old and
  // new.
  const SwimletPtr before = p->targetSwimlet;
  // r is the score a new candidate must beat. For creatures it is distance times swarm factor, for
  // curled predators plain distance.
  double r = kPredatorVision;
  SwimletPtr candSwimlet;
  PredatorPtr candPredator;

  if (const auto tp = p->targetPoint()) {
    const double d = dist(p->x, p->y, tp->first, tp->second);
    if (d > kPredatorVision) {
      // The hook runs before clearTarget, while the lost prey can still be read from p.
      if (events.chatterLostPrey) events.chatterLostPrey(p, p->targetSwimlet, false);
      p->clearTarget();
      base::debugf("Predator lost target - prey escaped vision radius");
    } else if (preyHidden(*p, pond)) {
      if (events.chatterLostPrey) events.chatterLostPrey(p, p->targetSwimlet, true);
      p->clearTarget();
      base::debugf("Predator lost target - prey went behind an island");
    } else {
      if (p->liveSwimletTarget()) {
        candSwimlet = p->targetSwimlet;
        r = d * swarmFactor(pond, *candSwimlet);
      }
      // r is left unchanged here; the loop over predators below scores this one again by its
      // distance.
      if (p->targetPredator && p->targetPredator->isPrey()) candPredator = p->targetPredator;
    }
  }

  // best tracks plain distance to the nearest visible creature, apart from r. It serves only the
  // chatter hook and does not affect the choice.
  double best = kPredatorVision;
  SwimletPtr nearestSeen;
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const SwimletPtr& s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (!s || !s->isAlive) continue;
    const double h = dist(p->x, p->y, s->x, s->y);
    // The swarm factor is at least 1, so a creature whose plain distance does not beat r cannot
    // win with its score either.
    if (!(h < best) && !(h < r)) continue;
    int seen = -1;  // the sight line is tested once, when first needed
    auto clear = [&] {
      if (seen < 0) seen = sightBlocked(pond, p->x, p->y, s->cx, s->cy) ? 0 : 1;
      return seen == 1;
    };
    if (h < best && clear()) {
      nearestSeen = s;
      best = h;
    }
    if (h < r) {
      int& m = mates[static_cast<std::size_t>(i)];
      if (m < 0) m = swarmMatesOf(pond, *s);
      // A creature 100 away with four mates scores 200, so a loner at 150 is preferred.
      const double effective = h * (1 + 0.25 * std::min(m, 4));
      // The score is compared first, so the sight line is tested only for a creature that would
      // win.
      if (effective < r && clear()) {
        candSwimlet = s;
        candPredator.reset();
        r = effective;
      }
    }
  }

  for (const auto& q : predators_) {
    if (q == p || !q->isPrey()) continue;
    const double h = dist(p->x, p->y, q->x, q->y);
    if (h < r && !sightBlocked(pond, p->x, p->y, q->x, q->y)) {
      candPredator = q;
      // Taking one kind of prey drops the other, so at most one candidate remains.
      candSwimlet.reset();
      r = h;
    }
  }

  // Without opportunistic mode a predator sticks to the target it has, and the candidates found
  // above are discarded.
  if (p->opportunistic || !p->hasTarget()) {
    p->targetSwimlet = std::move(candSwimlet);
    p->targetPredator = std::move(candPredator);
  }
  if (events.chatterTargets) events.chatterTargets(p, before, p->targetSwimlet, nearestSeen);
}

void PredatorRoster::updatePredatorBites(Pond& pond, base::Rng& rng) {
  // Eaten predators stay in the list until the loop ends, which keeps the indices valid; the eaten
  // test stops them biting later in the same pass.
  for (std::size_t i = 0; i < predators_.size(); ++i) {
    const PredatorPtr p = predators_[i];
    if (p->eaten || !p->isBiting) continue;
    // At most one bite per update tick, however many steps the tick runs.
    if (p->lastBiteFrame == pond.updateCount) continue;
    p->lastBiteFrame = pond.updateCount;
    ++predatorBites;
    // Creatures come first; a curled predator is tried only when the bite caught no creature. A
    // bite that catches neither counts as a miss if the target is within 80 of the mouth.
    if (biteSwimlet(pond, p) || bitePredator(p, rng)) continue;
    if (const SwimletPtr* t = p->liveSwimletTarget()) {
      const auto [mx, my] = p->GetMouthPosition();
      if (dist((*t)->cx, (*t)->cy, mx, my) < 80 && events.chatterMissed) events.chatterMissed(p, *t);
    }
  }
  removeEatenPredators();
}

bool PredatorRoster::biteSwimlet(Pond& pond, const PredatorPtr& p) {
  const auto [mx, my] = p->GetMouthPosition();
  const double R = p->GetBiteRadius();
  // The first creature in slot order that qualifies is eaten, not the nearest, and a bite takes at
  // most one.
  for (int i = 0; i < pond.numRozirozu; ++i) {
    const SwimletPtr s = pond.rozirozu[static_cast<std::size_t>(i)];
    if (!s || !s->isAlive) continue;
    const double h = dist(s->x, s->y, mx, my);
    if (!(h < R)) continue;
    // A creature in a tight swarm slips away from the outer part of the bite.
    if (h >= 0.6 * R && swarmMatesOf(pond, *s) >= 3) continue;
    const int cells = s->cellCount();
    // This hook sees the victim still alive; chatterKill below sees it dead.
    if (events.createSlurpEffect) events.createSlurpEffect(s, mx, my);
    s->isAlive = false;
    if (events.chatterKill) events.chatterKill(p, s);
    p->OnSuccessfulFeed();
    predatorKilled(p, pond.simSteps);
    ++p->kills;
    ++predatorKills;
    predatorFeedings += cells;
    base::debugf("Swimlet %d eaten! Cells: %d, Total Bites: %d, Total Kills: %d, Total Cells: %d\n", i, cells,
                 predatorBites, predatorKills, predatorFeedings);
    return true;
  }
  return false;
}

bool PredatorRoster::bitePredator(const PredatorPtr& p, base::Rng& rng) {
  const auto [mx, my] = p->GetMouthPosition();
  // A curled predator can be caught with its centre up to 20 beyond the normal bite radius.
  const double reach = p->GetBiteRadius() + 20;
  for (std::size_t i = 0; i < predators_.size(); ++i) {
    const PredatorPtr q = predators_[i];
    if (q == p || !q->isPrey()) continue;
    if (!(dist(q->x, q->y, mx, my) < reach)) continue;
    // Only flagged here; removeEatenPredators takes it out once all bites are resolved.
    q->eaten = true;
    createPredatorSlurpEffect(*q, mx, my, rng);
    p->OnSuccessfulFeed();
    ++predatorsEaten;
    ++p->predatorsAte;
    highlight(p->displayName() + " ate " + q->displayName());
    if (events.chatterPredatorEaten) events.chatterPredatorEaten(p, q);
    base::logf("Predator eaten! Total predators eaten: %d\n", predatorsEaten);
    return true;
  }
  return false;
}

void PredatorRoster::createPredatorSlurpEffect(const Predator& victim, double mouthX, double mouthY, base::Rng& rng) {
  // Returning here also draws no random numbers, so later draws from rng depend on whether the
  // hook is set.
  if (!events.addPredatorSlurpParticle) return;
  for (int i = 0; i < 6; ++i) {
    PredatorSlurpParticle part;
    part.x = victim.x + (rng.U() - 0.5) * 30;
    part.y = victim.y + (rng.U() - 0.5) * 30;
    part.toX = mouthX;
    part.toY = mouthY;
    if (!events.addPredatorSlurpParticle(part)) break;
  }
}

void PredatorRoster::predatorKilled(const PredatorPtr& p, std::int64_t step) {
  auto& k = p->recentKills;
  // Kills 600 or more steps old are dropped. Kills at 100, 400 and 699 make a frenzy, since 699 -
  // 100 = 599; with the third at 700 the first no longer counts.
  k.erase(std::remove_if(k.begin(), k.end(), [step](std::int64_t e) { return !(step - e < 600); }), k.end());
  k.push_back(step);
  if (k.size() >= 3) {
    // Clearing the list means the next frenzy needs three new kills.
    k.clear();
    highlight(p->displayName() + " is on a feeding frenzy!");
    say("feeding_frenzy", p, {{"predator", p->colorName()}, {"count", "3"}});
  }
}

// --- queries ---

bool PredatorRoster::preyHidden(const Predator& p, const Pond& pond) const {
  // A live creature is checked before a predator target, and the line runs to its body centre.
  // With no target the answer is false.
  if (const SwimletPtr* s = p.liveSwimletTarget()) return sightBlocked(pond, p.x, p.y, (*s)->cx, (*s)->cy);
  if (p.targetPredator && p.targetPredator->isPrey())
    return sightBlocked(pond, p.x, p.y, p.targetPredator->x, p.targetPredator->y);
  return false;
}

std::pair<PredatorPtr, double> PredatorRoster::nearestThreat(double x, double y) const {
  PredatorPtr best;
  double bestD = std::numeric_limits<double>::infinity();
  for (const auto& p : predators_) {
    // Curled predators are no threat. Distances are straight, not wrapped across the edge.
    if (p->state == 1) continue;
    const double d = dist(p->x, p->y, x, y);
    if (d < bestD) {
      bestD = d;
      best = p;
    }
  }
  return {best, bestD};
}

// --- keys ---

void PredatorRoster::steer(bool commaHeld, bool periodHeld, bool shiftHeld) {
  predatorLeftPush = commaHeld;
  predatorRightPush = periodHeld;
  // Shift alone does nothing; it reverses only together with a steering key.
  predatorReverse = shiftHeld && (commaHeld || periodHeld);
}

void PredatorRoster::clearSteering() { predatorLeftPush = predatorRightPush = predatorReverse = false; }

bool PredatorRoster::leadBite() {
  const auto l = lead();
  // A bite already running is not restarted, and a curled lead cannot bite.
  if (!l || l->isBiting || l->state != 0) return false;
  l->Bite();
  return true;
}

bool PredatorRoster::toggleLeadAuto() {
  const auto l = lead();
  if (!l) return false;
  l->ToggleAutoMode();
  return true;
}

bool PredatorRoster::toggleLeadHuntMode() {
  const auto l = lead();
  if (!l) return false;
  l->ToggleHuntMode();
  // All predators share one hunt mode, so the lead's new setting is copied to the rest.
  for (auto& p : predators_) p->opportunistic = l->opportunistic;
  status(std::string("Predator Mode: ") + l->HuntModeName());
  return true;
}

bool PredatorRoster::addPredatorByKey(const Pond& pond, base::Rng& rng) {
  if (!addPredator(pond, rng)) {
    status(fmt::sprintf("Predators: %d (max)", kMaxPredators));
    return false;
  }
  status(predatorCountStatus());
  if (events.chatterPredatorArrives) events.chatterPredatorArrives(predators_.back(), "");
  return true;
}

bool PredatorRoster::removeNewestByKey() {
  const bool removed = removeNewestPredator();
  status(predatorCountStatus());
  return removed;
}

// --- world geometry ---

void PredatorRoster::shiftWorld(double dx, double dy, int W, int H) {
  // Sizes are raised to at least 1 so that the wrap never divides by zero.
  const double w = std::max(W, 1), h = std::max(H, 1);
  for (auto& p : predators_) {
    p->x = base::posModF(p->x + dx, w);
    p->y = base::posModF(p->y + dy, h);
    // The previous position is set to the new one, so neither the shift nor a jump across the edge
    // (990 + 20 becoming 10 in a world 1000 wide) looks like movement.
    p->prevX = p->x;
    p->prevY = p->y;
    // The entry walk heads for the middle of the world as it is now.
    p->worldCenterX += dx;
    p->worldCenterY += dy;
  }
}

// --- helpers ---

void PredatorRoster::say(const std::string& trigger, const PredatorPtr& speaker, ChatterVars vars) const {
  if (events.note) events.note(trigger, speaker, vars);
}

void PredatorRoster::status(const std::string& text) const {
  if (events.setStatus) events.setStatus(text);
}

void PredatorRoster::highlight(const std::string& text) const {
  if (events.addHighlight) events.addHighlight(kHighlightPredators, text);
}

}  // namespace game
