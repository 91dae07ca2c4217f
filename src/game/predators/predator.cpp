/*
 * Creates predators at the world's edge and advances them one simulation step at a time.
 * UpdateManual is the step: it counts hunger, lets a curled-up predator only animate and wait, and
 * otherwise takes heading and speed from the entry walk, autoHunt or the player's pushes. The same
 * step then derives the leg flags and sprite index, moves, wraps and runs down the bite. Targets
 * are tested again at each use, so a dead creature or a woken predator stops counting before its
 * pointer is cleared.
 */
#include "game/predators/predator.h"

#include <cmath>
#include <numbers>

#include "base/angles.h"
#include "base/log.h"
#include "base/mathutil.h"

namespace game {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

double degrees(double radians) { return radians * 180.0 / kPi; }
double radians(double degrees) { return degrees * kPi / 180.0; }

}  // namespace

const char* predatorColorName(int colorIndex) {
  return kPredatorColorNames[static_cast<std::size_t>(base::posMod(colorIndex, kPredatorColors))];
}

ColorMatrix hueRotation(double r) {
  // Rotation about the grey axis with the luminance weights 0.213, 0.715, 0.072.
  const double c = std::cos(r), s = std::sin(r);
  // Each row sums to 1 at every angle, so greys keep their value. At angle 0 the cosine is 1 and
  // the sine 0, which leaves the identity.
  return ColorMatrix{
      0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715, 0.072 - c * 0.072 + s * 0.928,
      0.213 - c * 0.213 + s * 0.143, 0.715 + c * 0.285 + s * 0.140, 0.072 - c * 0.072 - s * 0.283,
      0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715, 0.072 + c * 0.928 + s * 0.072,
  };
}

// The start lies 50 outside the world, inside the wrap margin of 100, so the first step doesn't
// throw the predator to the opposite side. The goal is fixed here and doesn't follow a later
// change of W or H.
PredatorPtr Predator::NewPredatorFromEdge(int W, int H, base::Rng& rng) {
  auto p = std::make_shared<Predator>();
  p->enteringScreen = true;
  p->worldCenterX = 0.5 * W;
  p->worldCenterY = 0.5 * H;
  p->velocity = 2;
  switch (rng.random(4)) {
    case 0:  // top
      p->x = rng.U() * W;
      p->y = -50;
      p->angle = 90;
      break;
    case 1:  // right
      p->x = W + 50.0;
      p->y = rng.U() * H;
      p->angle = 180;
      break;
    case 2:  // bottom
      p->x = rng.U() * W;
      p->y = H + 50.0;
      p->angle = 270;
      break;
    default:  // left
      p->x = -50;
      p->y = rng.U() * H;
      p->angle = 0;
      break;
  }
  // Divides the circle into 32 sectors of 11.25 degrees: heading 90 gives 8 and 270 gives 24.
  // Setting it here lets the predator be drawn correctly before its first step.
  p->currentAngleIndex = base::toIntClamped(32 * base::wrapAngle(p->angle) / 360, 0, 31);
  return p;
}

void Predator::updateState() {
  ++framesSinceEating;
  // The count goes up before a strict comparison, so with the default threshold the predator curls
  // up on step 1201 without food.
  if (state == 0 && framesSinceEating > tunThreshold) {
    state = 1;
    tunTimer = 0;
    tunFrame = 0;
    tunFrameCounter = 0;
    velocity = 0;
    base::logLine("Predator: Entering tun state (starvation)");
  }
}

void Predator::endEntryWalkAtShore() {
  if (!enteringScreen) return;
  enteringScreen = false;
  base::logLine("Predator: Land in the way, normal mode short of the center");
}

void Predator::UpdateManual(bool pushLeft, bool pushRight, bool reverse, int W, int H, base::Rng& rng) {
  updateState();

  // The step that curls the predator up already counts here. Each tun frame lasts 8 steps, so the
  // 8 frames repeat every 64.
  if (state == 1 && !exitingTun) {
    ++tunTimer;
    if (++tunFrameCounter >= 8) {
      tunFrameCounter = 0;
      tunFrame = (tunFrame + 1) % 8;
    }
    if (tunTimer >= tunDuration) {
      exitingTun = true;
      base::logLine("Predator: Exiting tun state");
    }
    return;  // curled up: no steering, no move, the bite clock stands still
  }
  // Reached one step after the timer ran out or after a feed, and state stays 1 until then, so
  // isPrey still holds. Clearing the hunger count keeps updateState from curling the predator up
  // again on the next step.
  if (exitingTun) {
    state = 0;
    exitingTun = false;
    tunTimer = 0;
    framesSinceEating = 0;
    base::logLine("Predator: Returned to normal state");
  }

  if (enteringScreen) {
    const double dx = worldCenterX - x, dy = worldCenterY - y;
    if (std::hypot(dx, dy) < 100) {
      enteringScreen = false;
      base::logLine("Predator: Reached center, normal mode");
    } else {
      // Turns by a tenth of the remaining difference, so 40 degrees off gives a turn of 4.
      // Differences up to 2 degrees are left alone.
      const double d = base::angleDiff(degrees(std::atan2(dy, dx)), angle);
      if (std::abs(d) > 2) angle += 0.1 * d;
      velocity = 4;
      leftLegPhase += 0.3;
      rightLegPhase += 0.3;
    }
  }

  // A separate test, not an else: a predator that reached the middle just above is steered
  // normally in this same step.
  if (!enteringScreen) {
    if (autoMode) {
      autoHunt(W, H, rng);
    } else if (pushLeft && pushRight) {
      velocity = reverse ? -2 : 2;
      leftLegPhase += 0.3;
      rightLegPhase += 0.3;
    } else if (pushLeft || pushRight) {
      // One push turns toward its side (left counter-clockwise); reverse mirrors the turn. The
      // legs on the side the predator turns toward swing.
      const bool clockwise = pushRight != reverse;
      // Exactly one push is held here, so pushRight alone tells the side. Left with reverse
      // compares false with true and turns clockwise, which is a growing angle because y points
      // down.
      angle += clockwise ? 3 : -3;
      velocity = 2;
      (clockwise ? rightLegPhase : leftLegPhase) += 0.3;
    } else {
      velocity *= 0.9;
    }
  }

  // Taking off whole turns keeps the phase small without changing the leg flags below, which
  // depend only on its place within a turn.
  if (leftLegPhase > 1000) leftLegPhase = std::fmod(leftLegPhase, kTwoPi);
  if (rightLegPhase > 1000) rightLegPhase = std::fmod(rightLegPhase, kTwoPi);
  rightLegBack = std::fmod(rightLegPhase, kTwoPi) > kPi;
  leftLegBack = std::fmod(leftLegPhase, kTwoPi) > kPi;

  if (angle > 360 || angle < -360) angle = std::fmod(angle, 360.0);
  currentAngleIndex = base::posMod(base::toIntClamped(32 * base::wrapAngle(angle) / 360, 0, 31), 32);

  const double a = radians(angle);
  x += std::cos(a) * velocity;
  y += std::sin(a) * velocity;

  const double m = kWrapMargin;
  // The comparisons are strict, so a predator set exactly on the far margin isn't outside it and
  // doesn't jump straight back.
  if (x < -m) {
    x = W + m;
  } else if (x > W + m) {
    x = -m;
  }
  if (y < -m) {
    y = H + m;
  } else if (y > H + m) {
    y = -m;
  }

  // The timer advances only while biting. A bite that autoHunt began earlier in this step gets its
  // first count here.
  if (isBiting && ++biteTimer >= maxBiteTime) {
    isBiting = false;
    biteTimer = 0;
  }
}

void Predator::autoHunt(int /*W*/, int /*H*/, base::Rng& rng) {
  const auto target = targetPoint();
  // No point means no usable target, but a pointer may still hold a dead creature; clearing
  // releases it.
  if (!target) {
    // Wandering: slow down to a stroll with a rare random turn.
    clearTarget();
    velocity *= 0.95;
    if (rng.U() < 0.02) angle += 60 * (rng.U() - 0.5);
    if (velocity < 1) velocity = 1;
    leftLegPhase += 0.1;
    rightLegPhase += 0.1;
    return;
  }
  const double dx = target->first - x, dy = target->second - y;
  const double d = base::angleDiff(degrees(std::atan2(dy, dx)), angle);
  if (std::abs(d) > 2) angle += 0.05 * d;
  // Speeding up from a stroll of 1 to the limit of 3 takes about 20 steps.
  velocity = std::min(velocity + 0.1, 3.0);
  leftLegPhase += 0.2;
  rightLegPhase += 0.2;
  // The distance is measured from the predator's position, not from its mouth, which lies 25
  // further ahead.
  if (std::hypot(dx, dy) < 40 && !isBiting && state == 0) {
    isBiting = true;
    biteTimer = 0;
  }
}

void Predator::SetTarget(SwimletPtr swimlet, PredatorPtr predator) {
  if (!autoMode) return;
  // hasTarget checks that the target is still usable, so a locked predator accepts a new one once
  // the old has died or uncurled.
  if (!opportunistic && hasTarget()) return;
  targetSwimlet = std::move(swimlet);
  targetPredator = std::move(predator);
}

void Predator::Bite() {
  if (isBiting || state != 0) return;
  isBiting = true;
  biteTimer = 0;
}

void Predator::OnSuccessfulFeed() {
  framesSinceEating = 0;
  if (state == 1) {
    exitingTun = true;
    base::logLine("Predator: Fed during tun state, exiting tun");
  }
}

std::pair<double, double> Predator::GetMouthPosition() const {
  const double a = radians(angle);
  return {x + kMouthReach * std::cos(a), y + kMouthReach * std::sin(a)};
}

// Each index turns the hue by 45 degrees. Index -1 becomes 7 and gives 315.
void Predator::SetColor(int i) {
  colorIndex = base::posMod(i, kPredatorColors);
  colorFilter = hueRotation(colorIndex * kTwoPi / kPredatorColors);
}

void Predator::ToggleAutoMode() {
  autoMode = !autoMode;
  if (!autoMode) {
    clearTarget();
    base::logLine("Predator: Auto mode DISABLED");
  } else {
    base::logLine("Predator: Auto mode ENABLED");
  }
}

void Predator::ToggleHuntMode() {
  opportunistic = !opportunistic;
  base::logf("Predator: Mode %s\n", HuntModeName());
}

std::string Predator::displayName() const { return std::string("Predator ") + colorName(); }

// The result points at the member itself, so it must not be used after the targets are replaced or
// cleared.
const SwimletPtr* Predator::liveSwimletTarget() const {
  return targetSwimlet && targetSwimlet->isAlive ? &targetSwimlet : nullptr;
}

bool Predator::hasTarget() const {
  return liveSwimletTarget() != nullptr || (targetPredator && targetPredator->isPrey());
}

std::optional<std::pair<double, double>> Predator::targetPoint() const {
  if (liveSwimletTarget()) return std::pair{targetSwimlet->x, targetSwimlet->y};
  if (targetPredator && targetPredator->isPrey()) return std::pair{targetPredator->x, targetPredator->y};
  return std::nullopt;
}

// Subtracts twice the part of the heading along the normal, which needs a normal of length 1.
// Heading 0 against normal (-1, 0) has s = -1 and turns to 180. The speed is untouched.
void reflectHeading(Predator& p, double nx, double ny) {
  const double a = radians(p.angle);
  const double hx = std::cos(a), hy = std::sin(a);
  const double s = hx * nx + hy * ny;
  if (s >= 0) return;  // already moving away
  p.angle = base::wrapAngle(degrees(std::atan2(hy - 2 * s * ny, hx - 2 * s * nx)));
}

}  // namespace game
