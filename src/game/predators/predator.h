#pragma once
// One predator: a tardigrade with a heading, a speed, two sets of swinging legs, a bite that lasts
// a fixed number of steps and a hunger clock that curls it up into a tun when it starves.
// Everything here is counted in simulation steps; angles are degrees, 0 along +x, clockwise on
// screen. Nothing here draws (see predator_draw.h).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/random.h"
#include "game/creatures/swimlet.h"

namespace game {

inline constexpr int kPredatorColors = 8;
inline constexpr std::array<const char*, kPredatorColors> kPredatorColorNames = {
    "Blue", "Purple", "Magenta", "Red", "Amber", "Olive", "Green", "Teal"};

// The colour name of an index, taken modulo 8 (never negative).
const char* predatorColorName(int colorIndex);

// A 3 x 3 matrix on straight RGB (components 0..255), row-major.
using ColorMatrix = std::array<double, 9>;
// The identity turned in hue by `radians` (red toward yellow toward green for positive angles),
// keeping luminance.
ColorMatrix hueRotation(double radians);

class Predator;
using PredatorPtr = std::shared_ptr<Predator>;

class Predator {
 public:
  static constexpr int kMaxBiteTime = 15;
  static constexpr int kTunThreshold = 1200;
  static constexpr int kTunDuration = 600;
  static constexpr double kWrapMargin = 100;
  static constexpr double kMouthReach = 25;

  // A new predator just outside a random edge of a W x H world, walking in toward the middle.
  static PredatorPtr NewPredatorFromEdge(int W, int H, base::Rng& rng);

  // One simulation step. The lead passes the player's inputs; every other predator false.
  void UpdateManual(bool pushLeft, bool pushRight, bool reverse, int W, int H, base::Rng& rng);
  // Hunger: counts the step and curls up after kTunThreshold steps without food.
  void updateState();
  // Automatic steering for one step.
  void autoHunt(int W, int H, base::Rng& rng);

  // Replaces the targets (only in auto mode; a locked predator with a target keeps it).
  void SetTarget(SwimletPtr swimlet, PredatorPtr predator);
  // Starts a bite when none is in progress and the predator is awake.
  void Bite();
  // Resets hunger; a fed tun ends at the next step.
  void OnSuccessfulFeed();
  // Ends the entry walk where the predator stands, as reaching the middle does: land stood in
  // its way, and this place is as good as the middle. Nothing when it is not walking in.
  void endEntryWalkAtShore();

  std::pair<double, double> GetMouthPosition() const;
  double GetBiteRadius() const { return isBiting ? 30 : 20; }

  void SetColor(int i);
  void ToggleAutoMode();
  void ToggleHuntMode();
  const char* HuntModeName() const { return opportunistic ? "Opportunistic" : "Locked"; }
  const char* colorName() const { return predatorColorName(colorIndex); }
  // "Predator Blue".
  std::string displayName() const;

  // Only curled-up, uneaten predators are hunted or eaten.
  bool isPrey() const { return !eaten && state == 1; }
  // A living creature target, or else a prey predator target.
  bool hasTarget() const;
  void clearTarget() {
    targetSwimlet.reset();
    targetPredator.reset();
  }
  // The point hasTarget refers to: the creature's anchor, else the prey predator's position.
  std::optional<std::pair<double, double>> targetPoint() const;
  // The creature target when it is alive.
  const SwimletPtr* liveSwimletTarget() const;

  double x = 0, y = 0;
  double angle = 0;
  double velocity = 0;

  bool isBiting = false;
  int biteTimer = 0;
  int maxBiteTime = kMaxBiteTime;
  double leftLegPhase = 0, rightLegPhase = 0;

  bool autoMode = false;
  bool opportunistic = false;
  SwimletPtr targetSwimlet;
  PredatorPtr targetPredator;
  bool eaten = false;

  std::int64_t lastBiteFrame = -1;  // update tick of the last bite attempt
  std::vector<std::int64_t> recentKills;  // simulation steps of recent kills
  int kills = 0;
  int predatorsAte = 0;
  int boardID = 0;

  double prevX = 0, prevY = 0;
  bool hasPrev = false;

  int colorIndex = 0;
  ColorMatrix colorFilter = hueRotation(0);

  int state = 0;  // 0 normal, 1 tun
  int framesSinceEating = 0;
  int tunThreshold = kTunThreshold;
  int tunTimer = 0;
  int tunDuration = kTunDuration;
  bool exitingTun = false;
  int tunFrame = 0;
  int tunFrameCounter = 0;
  bool rightLegBack = false, leftLegBack = false;
  int currentAngleIndex = 0;

  bool enteringScreen = false;
  // Where the entry walk ends (or sooner, where land stops it: endEntryWalkAtShore).
  double worldCenterX = 0, worldCenterY = 0;
};

// Reflects the predator's heading on the unit normal (nx, ny) when it moves against it.
void reflectHeading(Predator& p, double nx, double ny);

}  // namespace game
